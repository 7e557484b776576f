// The contact requests' tables: the stamps and the creator a request gets,
// its closing date, the history rows of its step and assignee changes with
// the headings the record draws, and what goes with a deleted request.

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::execute;
using testdb::firstValue;

// Writes requests through SQL and reads back what the database added by itself: numbers, stamps,
// creator, closing date, history rows and headings. Each test gets a fresh copy of the
// demonstration data, so its changes never reach another test. Most writes go through the claire
// connection, and nearly all results are read through admin as text, so a write must be committed
// before it can be checked. The printer here has to stay in the global namespace beside QString,
// where GoogleTest finds it by argument lookup and shows failing values as readable text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

class RequestSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = EmbeddedTestDatabase::freshCopy(DemoData::With);
        admin = EmbeddedTestDatabase::connect(path);
        // Updates each step label if its number exists and inserts it otherwise, so the headings
        // test can count on these exact words. Only the first entry spells out the pair type; the
        // others take theirs from it.
        for (const auto& [number, label] : {std::pair{953001, "Ouvert"}, {953002, "En cours"}, {953003, "Clôturé"}})
            execute(*admin,
                    QStringLiteral("update or insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) "
                                   "values (?, 953, ?) matching (NUM_REF_SP)"),
                    {number, QString::fromUtf8(label)});
        // Claire Martin works under her own account.
        claire = EmbeddedTestDatabase::connect(path, QStringLiteral("TAM_0_2"), QStringLiteral("USERRUO"));
    }

    // Null becomes an empty string here, so the queries turn nulls into a visible word or dash
    // before comparing.
    QString text(const QString& sql, const QVariantList& params = {})
    {
        return firstValue(*admin, sql, params).toString();
    }

    // Leaves out the number, creator and dates so that the database has to supply them.
    int create(int step, int assignee)
    {
        execute(*claire,
                QStringLiteral("insert into GEN_APPEL_TEL (MOTIF_TEL, NUM_ETAPE_TEL, NUM_CONS_TEL, NUM_INDIV_TEL) "
                               "values ('Question sur les aides', ?, ?, 1)"),
                {step, assignee});
        // The highest number is the new request as long as numbers grow and nothing else inserts
        // into this copy.
        return firstValue(*admin, QStringLiteral("select max(NUM_APPEL_TEL) from GEN_APPEL_TEL")).toInt();
    }

    QString path;
    std::unique_ptr<db::Database> admin;
    // Rows written here are recorded under consultant 2, the author the tests expect.
    std::unique_ptr<db::Database> claire;
};

TEST_F(RequestSchemaTest, ARequestGetsItsNumberStampsCreatorAndClosingDate)
{
    // Assignee 3 differs from creator 2, so mixing up the two columns would show.
    const int request = create(953001, 3);
    EXPECT_GT(request, 0);
    struct Case {
        const char* what;
        // Holds one placeholder, filled with the request's number.
        const char* sql;
        const char* expected;
    } opened[] = {
        {"creator", "select NUM_CONS_CRE_TEL from GEN_APPEL_TEL where NUM_APPEL_TEL = ?", "2"},
        {"modifier", "select NUM_CONS_MODIF_TEL from GEN_APPEL_TEL where NUM_APPEL_TEL = ?", "2"},
        {"stamps",
         "select iif(DATE_CRE_TEL is not null and DATE_MOD_TEL is not null, 'oui', 'non') "
         "from GEN_APPEL_TEL where NUM_APPEL_TEL = ?",
         "oui"},
        {"sequence and alert",
         "select SEQ_INDIV_TEL || '/' || ALERTE_CONS_TEL from GEN_APPEL_TEL "
         "where NUM_APPEL_TEL = ?",
         "0/0"},
        {"not closed", "select coalesce(DATE_CLOS_TEL, 'ouvert') from GEN_APPEL_TEL where NUM_APPEL_TEL = ?", "ouvert"},
    };
    for (const Case& c : opened)
        EXPECT_EQ(text(QLatin1String(c.sql), {request}), QLatin1String(c.expected)) << c.what;

    // Someone else cannot rewrite who created it.
    execute(*admin, QStringLiteral("update GEN_APPEL_TEL set NUM_CONS_CRE_TEL = 4 where NUM_APPEL_TEL = ?"), {request});
    // The update raises no error; the creator simply stays 2 instead of becoming 4.
    EXPECT_EQ(text(QStringLiteral("select NUM_CONS_CRE_TEL from GEN_APPEL_TEL where NUM_APPEL_TEL = ?"), {request}),
              QStringLiteral("2"));

    execute(*claire, QStringLiteral("update GEN_APPEL_TEL set NUM_ETAPE_TEL = 953003 where NUM_APPEL_TEL = ?"),
            {request});
    // The two words differ in length, and Firebird pads the shorter one to six characters, so
    // without the trim "clos" would not match.
    EXPECT_EQ(text(QStringLiteral("select trim(iif(DATE_CLOS_TEL is null, 'ouvert', 'clos')) from GEN_APPEL_TEL "
                                  "where NUM_APPEL_TEL = ?"),
                   {request}),
              QStringLiteral("clos"));
    // Created closed, as a quick record of an answered call.
    const int closed = create(953003, 2);
    // Here the insert itself must set the closing date, since no step change follows.
    EXPECT_EQ(text(QStringLiteral("select trim(iif(DATE_CLOS_TEL is null, 'ouvert', 'clos')) from GEN_APPEL_TEL "
                                  "where NUM_APPEL_TEL = ?"),
                   {closed}),
              QStringLiteral("clos"));
}

TEST_F(RequestSchemaTest, StepAndAssigneeChangesWriteTheHistoryWithItsHeadings)
{
    const int request = create(953001, 3);
    // A new subject alone adds no history row: none of the four rows expected below stands for it.
    execute(*claire, QStringLiteral("update GEN_APPEL_TEL set MOTIF_TEL = 'Autre objet' where NUM_APPEL_TEL = ?"),
            {request});
    execute(*claire, QStringLiteral("update GEN_APPEL_TEL set NUM_ETAPE_TEL = 953002 where NUM_APPEL_TEL = ?"),
            {request});
    execute(*claire, QStringLiteral("update GEN_APPEL_TEL set NUM_CONS_TEL = 4 where NUM_APPEL_TEL = ?"), {request});
    // A comment row is inserted directly, without an author; the database fills in consultant 2.
    execute(*claire,
            QStringLiteral("insert into GEN_APPEL_TEL_AVANCEMENT (NUM_TEL_AVC, OBS_AVC, ALLOW_MODIF_AVC) "
                           "values (?, 'Rappeler lundi', 1)"),
            {request});

    // Joins the rows into one string, in the order of the inner query. Each nullable column needs
    // its dash, because one null would make the whole concatenation null and the list would drop
    // that row.
    const QString rows = text(
        QStringLiteral("select list(coalesce(NUM_OLD_ETAP_AVC, '-') || '>' || coalesce(NUM_NEW_ETAP_AVC, '-') || ' ' "
                       "|| coalesce(NUM_OLD_CONS_DEST_AVC, '-') || '>' || coalesce(NUM_NEW_CONS_DEST_AVC, '-') || ' ' "
                       "|| NUM_CONS_AVC || ' ' || ALLOW_MODIF_AVC, '|') from (select * from GEN_APPEL_TEL_AVANCEMENT "
                       "where NUM_TEL_AVC = ? order by NUM_AVC)"),
        {request});
    // Each entry reads old>new step, old>new assignee, author, then the modifiable flag. Creation
    // has no old values, giving "->953001 ->3 2 0". A step change repeats the unchanged assignee
    // as 3>3, and the comment row has neither pair.
    EXPECT_EQ(rows, QStringLiteral("->953001 ->3 2 0|953001>953002 3>3 2 0|953002>953002 3>4 2 0|->- ->- 2 1"));

    // Skips the first 19 characters, which hold the date and time and so change with every run.
    const QString headings = text(QStringLiteral("select list(substring(LIBELLE_AVC from 20), '|') from (select * from "
                                                 "V_GEN_APPEL_TEL_AVANCEMENT where NUM_TEL_AVC = ? order by NUM_AVC)"),
                                  {request});
    // Unchanged pairs are left out: 3>3 yields only the step part, and 953002>953002 only the
    // assignee. With no old step the new one stands without an arrow, and a row with neither pair
    // is headed as a comment.
    EXPECT_EQ(headings,
              QString::fromUtf8("Claire MARTIN : étape Ouvert : affecté à Yann LE BRETON|"
                                "Claire MARTIN : étape Ouvert -> En cours|"
                                "Claire MARTIN : affecté à Anne GUILLOU|"
                                "Claire MARTIN : commentaire"));
    // The heading starts with the date and time of the row.
    EXPECT_EQ(text(QStringLiteral("select first 1 substring(LIBELLE_AVC from 3 for 1) || substring(LIBELLE_AVC from 14 "
                                  "for 1) from V_GEN_APPEL_TEL_AVANCEMENT where NUM_TEL_AVC = ?"),
                   {request}),
              QStringLiteral("/:"));
}

TEST_F(RequestSchemaTest, ADeletedRequestTakesItsHistoryAndQuestionsWithIt)
{
    // Creation already writes a history row, so the delete has one to remove.
    const int request = create(953001, 3);
    // Entry 3 is one of the demonstration's knowledge-base entries.
    execute(*claire, QStringLiteral("insert into LIA_APPEL_BCN (NUM_APPEL_LIA, NUM_BCN_LIA) values (?, 3)"), {request});
    // Names only the request; the history and link rows must go without statements of their own.
    execute(*claire, QStringLiteral("delete from GEN_APPEL_TEL where NUM_APPEL_TEL = ?"), {request});
    EXPECT_EQ(text(QStringLiteral("select count(*) from GEN_APPEL_TEL_AVANCEMENT where NUM_TEL_AVC = ?"), {request}),
              QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("select count(*) from LIA_APPEL_BCN where NUM_APPEL_LIA = ?"), {request}),
              QStringLiteral("0"));
    // A history row names an existing request.
    EXPECT_THROW(execute(*claire,
                         QStringLiteral("insert into GEN_APPEL_TEL_AVANCEMENT (NUM_TEL_AVC, OBS_AVC) "
                                        "values (?, 'orphelin')"),
                         {request}),
                 db::DatabaseError);
}

// The counts come before the new request, which would otherwise raise the open ones from 5 to 6.
// One closed and five open make the six that its number must exceed.
TEST_F(RequestSchemaTest, TheDemonstrationHasOpenAndClosedRequestsWithTwoAdvisersComments)
{
    struct Case {
        const char* what;
        const char* sql;
        const char* expected;
    } cases[] = {
        {"the four lists", "select list(distinct NUM_CAT_REF_SP) from REF_SP where NUM_CAT_REF_SP between 950 and 953",
         "950,951,952,953"},
        {"closed, with its date",
         "select count(*) from GEN_APPEL_TEL where NUM_ETAPE_TEL = 953003 "
         "and DATE_CLOS_TEL is not null",
         "1"},
        {"open", "select count(*) from GEN_APPEL_TEL where NUM_ETAPE_TEL <> 953003", "5"},
        {"comment authors",
         "select list(distinct NUM_CONS_AVC) from GEN_APPEL_TEL_AVANCEMENT where ALLOW_MODIF_AVC = 1", "1,2,3"},
        {"every history row has its author", "select count(*) from GEN_APPEL_TEL_AVANCEMENT where NUM_CONS_AVC is null",
         "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(QLatin1String(c.sql)), QLatin1String(c.expected)) << c.what;
    // New requests are numbered after the demonstration's.
    EXPECT_GT(create(953001, 2), 6);
}

} // namespace
