// The follow-ups' deadlines and notes in the shipped schema, and the header
// and deadline views the dossier lists, the calendar and the alerts read.

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::execute;
using testdb::firstValue;

// Works on the tables and views alone, without forms: what these tests see is done by the
// database's own defaults, triggers, constraints and views.
class FollowUpSchemaTest : public ::testing::Test {
protected:
    void SetUp() override { database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With)); }

    // Gives the first value of the first row as an integer. It also serves to read a generated
    // number, where null would come out as 0.
    int count(const QString& sql) { return firstValue(*database, sql).toInt(); }

    std::unique_ptr<db::Database> database;
};

TEST_F(FollowUpSchemaTest, DeadlinesTakeANumberAndAnOpenStateAndNeedALabel)
{
    // Neither a number nor a state is supplied: NUM_ECH is left out and REALISE_ECH is an explicit
    // null, to which a column default would not apply.
    execute(*database,
            QStringLiteral("insert into GEN_SUIVI_INDIV_ECH (NUM_SUIVI_ECH, DATE_ECH, REALISE_ECH, "
                           "LIBELLE_ECH) values (3, current_date, null, 'Visite')"));
    EXPECT_EQ(firstValue(*database,
                         QStringLiteral("select REALISE_ECH from GEN_SUIVI_INDIV_ECH "
                                        "where LIBELLE_ECH = 'Visite'"))
                  .toInt(),
              0);
    // A missing number would read as 0, so a value above 4 shows that the database gave one.
    EXPECT_GT(count(QStringLiteral("select NUM_ECH from GEN_SUIVI_INDIV_ECH where LIBELLE_ECH = 'Visite'")), 4);
    // Without LIBELLE_ECH the insert is refused.
    EXPECT_ANY_THROW(execute(*database, QStringLiteral("insert into GEN_SUIVI_INDIV_ECH (NUM_SUIVI_ECH) values (3)")));
    // Notes get their number in the same way as deadlines.
    execute(*database, QStringLiteral("insert into GEN_SUIVI_INDIV_PT (NUM_SUIV_PT, OBS_PT) values (3, 'Appel')"));
    EXPECT_GT(count(QStringLiteral("select NUM_PT from GEN_SUIVI_INDIV_PT where OBS_PT = 'Appel'")), 3);
}

TEST_F(FollowUpSchemaTest, DeletingAFollowUpDeletesItsDeadlinesAndNotesAndClearsSwitches)
{
    // Ties follow-up 2 to follow-up 1, so that deleting 1 has a link to clear.
    execute(*database, QStringLiteral("update GEN_SUIVI_INDIV set NUM_NEW_SUIV = 1 where NUM_SUIV = 2"));
    // The attribute row is deleted by its own statement. The deadlines and notes get none, so
    // their disappearance below is the work of the schema.
    execute(*database, QStringLiteral("delete from ATTR_900001 where NUM_SUIV = 1"));
    execute(*database, QStringLiteral("delete from GEN_SUIVI_INDIV where NUM_SUIV = 1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from GEN_SUIVI_INDIV_ECH where NUM_SUIVI_ECH = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from GEN_SUIVI_INDIV_PT where NUM_SUIV_PT = 1")), 0);
    // Follow-up 2 stays and only its link becomes null; the link neither blocks the delete nor
    // takes 2 along with it.
    EXPECT_TRUE(
        firstValue(*database, QStringLiteral("select NUM_NEW_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = 2")).isNull());
}

// The last check joins seven columns with ||, which gives null as soon as one part is null, so it
// also shows that none of them is missing.
TEST_F(FollowUpSchemaTest, DeadlinesReachedAreTheOpenOnesDueTodayOrEarlier)
{
    // Removes the demonstration deadlines, so that the counts and lists below rest on the four
    // rows of this test.
    execute(*database, QStringLiteral("delete from GEN_SUIVI_INDIV_ECH"));
    // Three open deadlines, one each for yesterday, today and tomorrow, and a fourth for yesterday
    // that is already done. Each row tests one side of the view's condition.
    const char* const rows[] = {
        "insert into GEN_SUIVI_INDIV_ECH (NUM_SUIVI_ECH, DATE_ECH, REALISE_ECH, LIBELLE_ECH) "
        "values (1, current_date - 1, 0, 'hier')",
        "insert into GEN_SUIVI_INDIV_ECH (NUM_SUIVI_ECH, DATE_ECH, REALISE_ECH, LIBELLE_ECH) "
        "values (1, current_date, 0, 'aujourdhui')",
        "insert into GEN_SUIVI_INDIV_ECH (NUM_SUIVI_ECH, DATE_ECH, REALISE_ECH, LIBELLE_ECH) "
        "values (1, current_date + 1, 0, 'demain')",
        "insert into GEN_SUIVI_INDIV_ECH (NUM_SUIVI_ECH, DATE_ECH, REALISE_ECH, LIBELLE_ECH) "
        "values (1, current_date - 1, 1, 'fait')",
    };
    for (const char* row : rows)
        execute(*database, QString::fromLatin1(row));
    // The inner select sorts by date so that the joined text has a fixed order. "demain" is left
    // out for its date and "fait" for its state, while today's deadline already counts as reached.
    EXPECT_EQ(firstValue(*database,
                         QStringLiteral("select list(LIBELLE_ECH, ' ') from (select LIBELLE_ECH from "
                                        "V_GEN_SUIV_ECH_TERME order by DATE_ECH)"))
                  .toString(),
              QStringLiteral("hier aujourdhui"));
    // The other view has no such condition: done and future deadlines are in it too.
    EXPECT_EQ(count(QStringLiteral("select count(*) from V_GEN_SUIV_ECH_ALL")), 4);
    // The follow-up's number, adviser, contact and type come with each deadline.
    EXPECT_EQ(firstValue(*database,
                         QStringLiteral("select NUM_ADM_SUIVI_ECH || '|' || NUM_CONS_ECH || '|' || "
                                        "NOM_CONS_ECH || '|' || NUM_INDIV_ECH || '|' || NOM_INDIV_ECH "
                                        "|| '|' || NUM_ACT_ECH || '|' || LIB_ACT_ECH from "
                                        "V_GEN_SUIV_ECH_ALL where LIBELLE_ECH = 'demain'"))
                  .toString(),
              QStringLiteral("INST-2024-012|3|LE BRETON Yann|2|LE GALL Pierre|900001|Installation"));
}

TEST_F(FollowUpSchemaTest, HeaderViewsSplitFollowUpsByTheirEndDate)
{
    // Follow-up 3 ends today and 4 ended yesterday, which puts one on each side of the limit.
    execute(*database, QStringLiteral("update GEN_SUIVI_INDIV set DATE_FIN_SUIV = current_date where NUM_SUIV = 3"));
    execute(*database,
            QStringLiteral("update GEN_SUIVI_INDIV set DATE_FIN_SUIV = current_date - 1 where NUM_SUIV = 4"));
    // The view's name goes into the text with arg() because a statement's parameters can stand for
    // values only, not for names.
    auto numbers = [this](const char* view) {
        return firstValue(*database,
                          QStringLiteral("select list(NUM_SUIV_ET, ' ') from (select NUM_SUIV_ET from %1 "
                                         "order by NUM_SUIV_ET)")
                              .arg(QLatin1String(view)))
            .toString();
    };
    // A follow-up whose end date is today is still current; it becomes past the day after. Number
    // 1 is current as in the demonstration data, and 2 was past already.
    EXPECT_EQ(numbers("V_GEN_SUIV_ENTETE_EC"), QStringLiteral("1 3"));
    EXPECT_EQ(numbers("V_GEN_SUIV_ENTETE_PAS"), QStringLiteral("2 4"));
    // The two views above share out these four without overlap or gap.
    EXPECT_EQ(numbers("V_GEN_SUIV_ENTETE_ALL"), QStringLiteral("1 2 3 4"));
    // The lists by type join the attribute table on NUM_SUIV_ET; the end reason comes with its label.
    EXPECT_EQ(firstValue(*database,
                         QStringLiteral("select V.LIB_MOTIF_FIN_SUIV || '|' || A.C_3 from "
                                        "V_GEN_SUIV_ENTETE_ALL V inner join  ATTR_900001 ATTR on "
                                        "V.NUM_SUIV_ET=ATTR.NUM_SUIV join ATTR_900001 A on A.NUM_SUIV = "
                                        "ATTR.NUM_SUIV where V.NUM_SUIV_ET = 2"))
                  .toString(),
              QStringLiteral("Objectif atteint|Maraîchage"));
}

TEST_F(FollowUpSchemaTest, AHistoryCopyNamesTheTypeOfTheFollowUpTiedToIt)
{
    // Trimmed so that blanks padding the column do not matter to the comparison.
    EXPECT_EQ(firstValue(*database,
                         QStringLiteral("select TYP_DOSSIER_INDIV from V_GEN_INDIV_HISTO "
                                        "where NUM_INDIV = 1 and SEQ_INDIV = 3"))
                  .toString()
                  .trimmed(),
              QStringLiteral("Installation"));
    // The same person's copy 7 gives null and not an empty text: the view keeps the row even when
    // there is no type to name.
    EXPECT_TRUE(firstValue(*database,
                           QStringLiteral("select TYP_DOSSIER_INDIV from V_GEN_INDIV_HISTO "
                                          "where NUM_INDIV = 1 and SEQ_INDIV = 7"))
                    .isNull());
}

} // namespace
