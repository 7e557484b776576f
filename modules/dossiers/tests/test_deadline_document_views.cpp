// The deadline list's views split the deadlines without overlap (reached,
// coming, done), and the documents index names for each document the window
// that opens it, on the demonstration database.

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::firstValue;

// Queries the views behind the deadline list and the documents index directly, without a window,
// on a new copy of the demonstration database for each test. The first test adds deadlines at the
// edges of the date and done rules and compares the numbers in each view, which numbers() folds
// into one text. The second reads a document's row as one joined text and checks where it links.
class DeadlineDocumentViewsTest : public ::testing::Test {
protected:
    void SetUp() override { database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With)); }
    // The inner query sorts before list() joins the values, giving a text such as '1,90'. View and
    // column names are put into the SQL by arg(), since a parameter can't stand for a name.
    QString numbers(const QString& view, const QString& column)
    {
        return firstValue(*database,
                          QStringLiteral("select list(%2, ',') from (select %2 from %1 order by %2)").arg(view, column))
            .toString();
    }
    std::unique_ptr<db::Database> database;
};

// Deadlines 90, 91 and 92 hang on follow-up 3 and sit on the borders between views. In the counts
// at the end, a comparison with '' also rejects null, so a row without its contact name, type
// label or administrative number lowers the count.
TEST_F(DeadlineDocumentViewsTest, EachDeadlineIsReachedComingOrDoneAndAllListsEveryOne)
{
    // Due today and not done: it must count as reached already, not as coming.
    testdb::execute(*database,
                    QStringLiteral("insert into GEN_SUIVI_INDIV_ECH (NUM_ECH, NUM_SUIVI_ECH, DATE_ECH, "
                                   "REALISE_ECH, LIBELLE_ECH) values (90, 3, current_date, 0, 'Ce jour')"));
    // Due tomorrow with a null done flag: null has to be treated as not done, or the deadline
    // would drop out of each of the three views.
    testdb::execute(*database,
                    QStringLiteral("insert into GEN_SUIVI_INDIV_ECH (NUM_ECH, NUM_SUIVI_ECH, DATE_ECH, "
                                   "REALISE_ECH, LIBELLE_ECH) values (91, 3, current_date + 1, null, "
                                   "'Demain')"));
    // Done although its date is 30 days ahead: the flag outweighs the date, so it belongs with the
    // done ones.
    testdb::execute(*database,
                    QStringLiteral("insert into GEN_SUIVI_INDIV_ECH (NUM_ECH, NUM_SUIVI_ECH, DATE_ECH, "
                                   "REALISE_ECH, LIBELLE_ECH) values (92, 3, current_date + 30, 1, "
                                   "'Fait d''avance')"));
    EXPECT_EQ(numbers(QStringLiteral("V_GEN_SUIV_ECH_TERME"), QStringLiteral("NUM_ECH")), QStringLiteral("1,90"));
    EXPECT_EQ(numbers(QStringLiteral("V_GEN_SUIV_ECH_VENIR"), QStringLiteral("NUM_ECH")), QStringLiteral("3,4,91"));
    EXPECT_EQ(numbers(QStringLiteral("V_GEN_SUIV_ECH_PASSE"), QStringLiteral("NUM_ECH")), QStringLiteral("2,92"));
    // The three views hold 2, 3 and 2 deadlines, and these seven are exactly the sum, so none is
    // lost or listed twice.
    EXPECT_EQ(numbers(QStringLiteral("V_GEN_SUIV_ECH_ALL"), QStringLiteral("NUM_ECH")),
              QStringLiteral("1,2,3,4,90,91,92"));
    // The list's columns are there in each view, the type filter's too.
    for (const char* view : {"V_GEN_SUIV_ECH_VENIR", "V_GEN_SUIV_ECH_PASSE"})
        EXPECT_EQ(firstValue(*database,
                             QStringLiteral("select count(*) from %1 where NUM_ACT_ECH = 900002 and "
                                            "NOM_INDIV_ECH > '' and LIB_ACT_ECH > '' and "
                                            "NUM_ADM_SUIVI_ECH > ''")
                                 .arg(QString::fromLatin1(view)))
                      .toInt(),
                  QString::fromLatin1(view).endsWith(QStringLiteral("VENIR")) ? 2 : 1)
            << view;
}

TEST_F(DeadlineDocumentViewsTest, ADocumentOfAFollowUpLinksToItAndOneOfAContactToTheCard)
{
    // The call is inserted first because document 9501 refers to it by number.
    testdb::execute(*database, QStringLiteral("insert into GEN_APPEL_TEL (NUM_APPEL_TEL) values (9500)"));
    testdb::execute(*database,
                    QStringLiteral("insert into GEN_SUIVI_DOC (NUM_DOC, NUM_APPEL_DOC, LIBELLE_DOC) "
                                   "values (9501, 9500, 'demande.pdf')"));
    // Joins seven fields with '|'. In SQL a null makes the whole joined text null, so the
    // follow-up number and type label, which a contact's document lacks, are replaced by ''. A
    // document that is not in the view gives an empty text too.
    auto row = [this](int numDoc) {
        return firstValue(*database,
                          QStringLiteral("select LINK_DOC || '|' || trim(LIB_LINK_DOC) || '|' || "
                                         "coalesce(NUM_SUIVI_DOC, '') || '|' || coalesce(LIB_ACT_DOC, '') || '|' || "
                                         "NUM_INDIV_DOC || '|' || NOM_INDIV_DOC || '|' || EST_SOC_INDIV_DOC "
                                         "from V_GEN_SUIVI_CONS_DOC where NUM_DOC = ?"),
                          {numDoc})
            .toString();
    };
    // The name and the company flag are read from the database rather than written out, so the
    // check is that the view agrees with the follow-up and the contact.
    EXPECT_EQ(
        row(102),
        QStringLiteral("2|Suivi|4|Conseil en élevage|1|")
            + firstValue(*database, QStringLiteral("select NOM_INDIV_SUIV from V_GEN_SUIV_ALL where NUM_SUIV = 4"))
                  .toString()
            + QStringLiteral("|")
            + firstValue(*database,
                         QStringLiteral("select EST_SOC_INDIV from GEN_INDIV where NUM_INDIV = 1 and SEQ_INDIV = 0"))
                  .toString());
    // The two empty fields between the bars are the follow-up number and the type label, which
    // this document doesn't have.
    EXPECT_EQ(row(103), QStringLiteral("1|Individu|||22|GAEC de Kerlan|1"));
    // A request's document is listed with its request only.
    EXPECT_TRUE(row(9501).isEmpty());
}

} // namespace
