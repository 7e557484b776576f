// The views the requests list reads: the labels of a request's step, people,
// follow-up and tied actions (a task, an action or a programme of either
// tree), its duration, and which requests count as in progress.

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::execute;
using testdb::firstValue;

// googletest finds this by argument-dependent lookup, so it has to stand in the global namespace
// beside QString, outside the unnamed one below. Without it a failed comparison would list the
// string as a container of characters instead of readable text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Each test works on its own fresh copy of the demonstration database, so the updates it makes to
// the requests cannot change what another test counts or reads.
class RequestViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = EmbeddedTestDatabase::freshCopy(DemoData::With);
        admin = EmbeddedTestDatabase::connect(path);
    }

    // A null value comes back as an empty string here. Where null itself matters, a test calls
    // firstValue and checks isNull().
    QString text(const QString& sql, const QVariantList& params = {})
    {
        return firstValue(*admin, sql, params).toString();
    }

    // Kept so that a test can open the same copy again under another user.
    QString path;
    std::unique_ptr<db::Database> admin;
};

TEST_F(RequestViewsTest, ARequestShowsTheLabelsOfItsStepPeopleAndFollowUp)
{
    // Demo request 1: Claire Martin (2) asked Yann Le Breton (3) about contact 1.
    execute(*admin, QStringLiteral("update GEN_APPEL_TEL set NUM_SUIV_TEL = 4 where NUM_APPEL_TEL = 1"));
    // Values are compared as text, which lets one table cover labels, names and the number 900002
    // alike.
    struct Case {
        const char* column;
        const char* expected;
    } cases[] = {
        {"LIB_ETAPE_TEL", "A traiter"},
        {"LIB_ORIGIN_TEL", "Téléphone"},
        {"LIB_INIT_TEL", "L'adhérent"},
        {"NOM_CONS_TEL", "LE BRETON Yann"},
        {"FULL_NOM_CONS_CRE_TEL", "MARTIN Claire"},
        {"NOM_CONS_MODIF_TEL", "MARTIN Claire"},
        {"NUM_ACT_TEL", "900002"},
    };
    // A column name cannot be a statement parameter, so it is put into the SQL text. The streamed
    // name tells which column failed.
    for (const Case& c : cases)
        EXPECT_EQ(
            text(QStringLiteral("select %1 from V_GEN_APPEL_TEL where NUM_APPEL_TEL = 1").arg(QLatin1String(c.column))),
            QString::fromUtf8(c.expected))
            << c.column;
    // Only the end of the label is fixed, so the wording before the colon may change without
    // breaking the test.
    EXPECT_TRUE(text(QStringLiteral("select LIB_SUIV_TEL from V_GEN_APPEL_TEL where NUM_APPEL_TEL = 1"))
                    .endsWith(QStringLiteral(": ELEV-2024-007")));
    EXPECT_FALSE(text(QStringLiteral("select NOM_INDIV_TEL from V_GEN_APPEL_TEL where NUM_APPEL_TEL = 1")).isEmpty());
    // A request without follow-up has none to show.
    EXPECT_TRUE(firstValue(*admin, QStringLiteral("select LIB_SUIV_TEL from V_GEN_APPEL_TEL where NUM_APPEL_TEL = 4"))
                    .isNull());
}

// Both trees use the numbers 10, 11 and 12, so one number written to both columns checks the two
// chains of labels in one pass. A number tied at a given depth fills the labels down to that
// depth: 11 is an action, so it gives its follow-up or programme and itself, and the task stays
// empty. 999 exists in neither tree, and the request must still be listed, with no labels.
TEST_F(RequestViewsTest, ATiedTaskActionOrProgrammeShowsTheLabelsAboveIt)
{
    // The demonstration trees: follow-up 10 > action 11 > task 12, programme 10 > action 11 > task 12.
    struct Case {
        int tied;
        const char* follow;
        const char* programme;
    } cases[] = {
        {12, "Suivi technique|Diagnostic|Visite initiale", "Élevage laitier|Conseil en alimentation|Visite de ration"},
        {11, "Suivi technique|Diagnostic|", "Élevage laitier|Conseil en alimentation|"},
        {10, "Suivi technique||", "Élevage laitier||"},
        {999, "||", "||"},
    };
    for (const Case& c : cases) {
        execute(*admin,
                QStringLiteral("update GEN_APPEL_TEL set NUM_ACTION_TPS_TEL = ?, NUM_ACTION_PRG_TEL = ? "
                               "where NUM_APPEL_TEL = 1"),
                {c.tied, c.tied});
        // Joining text with null gives null in SQL. Without the coalesce, one missing label would
        // blank the whole line and hide the labels that are there.
        EXPECT_EQ(text(QStringLiteral("select coalesce(LIB_SUIV_TPS_TEL, '') || '|' || coalesce(LIB_ACT_TPS_TEL, '') "
                                      "|| '|' || coalesce(LIB_TAC_TPS_TEL, '') from V_GEN_APPEL_TEL "
                                      "where NUM_APPEL_TEL = 1")),
                  QString::fromUtf8(c.follow))
            << c.tied;
        EXPECT_EQ(text(QStringLiteral("select coalesce(LIB_PRG_TEL, '') || '|' || coalesce(LIB_ACT_PRG_TEL, '') "
                                      "|| '|' || coalesce(LIB_TAC_PRG_TEL, '') from V_GEN_APPEL_TEL "
                                      "where NUM_APPEL_TEL = 1")),
                  QString::fromUtf8(c.programme))
            << c.tied;
    }
    // The loop ends with the unknown number 999, so a real task is tied again before its
    // programme's tax label is read.
    execute(*admin, QStringLiteral("update GEN_APPEL_TEL set NUM_ACTION_PRG_TEL = 12 where NUM_APPEL_TEL = 1"));
    EXPECT_EQ(text(QStringLiteral("select LIB_FISCAL_PRG_TEL from V_GEN_APPEL_TEL where NUM_APPEL_TEL = 1")),
              QStringLiteral("Assujetti à la TVA"));
}

TEST_F(RequestViewsTest, TheActiveViewLeavesOutClosedRequestsAndDurationsCountDays)
{
    // Demo request 3 is closed; the others are in progress.
    EXPECT_EQ(text(QStringLiteral("select list(NUM_APPEL_TEL, ',') from (select NUM_APPEL_TEL from "
                                  "V_GEN_APPEL_TEL_ACTIF order by NUM_APPEL_TEL)")),
              QStringLiteral("1,2,4,5,6"));
    EXPECT_EQ(text(QStringLiteral("select list(NUM_APPEL_TEL, ',') from (select NUM_APPEL_TEL from "
                                  "V_GEN_APPEL_TEL order by NUM_APPEL_TEL)")),
              QStringLiteral("1,2,3,4,5,6"));
    // From the 20th at 18:00 to the 25th at 08:00 only 4 days and 14 hours pass, yet 5 is
    // expected: the dates are subtracted and the hours are ignored.
    execute(*admin,
            QStringLiteral("update GEN_APPEL_TEL set DATE_DEB_TEL = '2026-10-20 18:00', "
                           "DATE_CLOS_TEL = '2026-10-25 08:00' where NUM_APPEL_TEL = 3"));
    EXPECT_EQ(text(QStringLiteral("select NB_JOURS_CLOS_TEL from V_GEN_APPEL_TEL where NUM_APPEL_TEL = 3")),
              QStringLiteral("5"));
    // An open request counts to today.
    execute(*admin,
            QStringLiteral("update GEN_APPEL_TEL set DATE_DEB_TEL = dateadd(-3 day to current_timestamp) "
                           "where NUM_APPEL_TEL = 4"));
    // The start was set relative to the current time, so the expected 3 does not depend on the day
    // the test runs.
    EXPECT_EQ(text(QStringLiteral("select NB_JOURS_CLOS_TEL from V_GEN_APPEL_TEL_ACTIF where NUM_APPEL_TEL = 4")),
              QStringLiteral("3"));
    // A request without a step is still to be handled.
    execute(*admin, QStringLiteral("update GEN_APPEL_TEL set NUM_ETAPE_TEL = null where NUM_APPEL_TEL = 4"));
    // A comparison with null is neither true nor false in SQL, so a view that only compared the
    // step with the closed one would lose this request.
    EXPECT_EQ(text(QStringLiteral("select count(*) from V_GEN_APPEL_TEL_ACTIF where NUM_APPEL_TEL = 4")),
              QStringLiteral("1"));
}

TEST_F(RequestViewsTest, AnAdviserReadsBothViews)
{
    // Connects to the same copy as TAM_0_2 instead of the administrator, so the counts also show
    // that this user may read both views. 6 and 5 are the demonstration requests with and without
    // the closed one.
    auto claire = EmbeddedTestDatabase::connect(path, QStringLiteral("TAM_0_2"), QStringLiteral("USERRUO"));
    EXPECT_EQ(firstValue(*claire, QStringLiteral("select count(*) from V_GEN_APPEL_TEL")).toInt(), 6);
    EXPECT_EQ(firstValue(*claire, QStringLiteral("select count(*) from V_GEN_APPEL_TEL_ACTIF")).toInt(), 5);
}

} // namespace
