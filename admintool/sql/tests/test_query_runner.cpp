// Statement runs on the embedded engine, checked as the exact buffer text.

#include "admintool/sql/tests/sql_test_database.h"

#include <gtest/gtest.h>

namespace wyn::test {
namespace {

// GoogleTest builds a new fixture for each test, so tables never leak from one test into another,
// while several runs within one test share the database.
class QueryRunnerTest : public ::testing::Test {
protected:
    QString run(const QString& text, TSettings settings = EditorCore::defaultSettings())
    {
        // The core lives only for this call. Marks and messages are copied into the fixture before
        // it goes, and the text is returned with its times masked.
        EditorCore core(database, settings);
        core.runner.ExecuteBatch(text);
        lastMarks = core.buffer.gutterMarks();
        lastMessages = core.buffer.messages();
        return core.maskedText();
    }

    SqlTestDatabase database;
    QHash<int, int> lastMarks;
    QList<TResultMessage> lastMessages;
};

// The line layout puts name and type above a ruler, then the rows, a second ruler and a line of
// totals. A number is right-aligned in 12 characters and followed by two spaces, which gives the
// ruler its 14 dashes.
TEST_F(QueryRunnerTest, SelectOneInTheLineLayout)
{
    EXPECT_EQ(run("select 1 from rdb$database").toStdString(),
              "    CONSTANT  \n"
              "     INTEGER  \n"
              "--------------\n"
              "           1  \n"
              "--------------\n"
              "           1  \n"
              "\n"
              "1 row(s) fetched (1 row(s) listed).\n"
              "Exec time: 0.00 s / Fetch time: 0.00 s\n"
              "\n");
    EXPECT_EQ(lastMarks.value(0), TResultBuffer::kOkImage);
}

// Text is left-aligned and has "-" in place of a total. A column is at least as wide as its type
// name: C holds 3 characters, but VARCHAR(3) takes 10, so with the two spaces it fills 12. ID is
// governed by its declared length of 30 instead, which exceeds its type name.
TEST_F(QueryRunnerTest, TextColumnWidths)
{
    database.execute({"create table W (ID varchar(30), C varchar(3))", "insert into W values ('a', 'b')"});
    EXPECT_EQ(run("select ID, C from W").toStdString(),
              "ID                               C           \n"
              "VARCHAR(30)                      VARCHAR(3)  \n"
              "---------------------------------------------\n"
              "a                                b           \n"
              "---------------------------------------------\n"
              "-                                -           \n"
              "\n"
              "1 row(s) fetched (1 row(s) listed).\n"
              "Exec time: 0.00 s / Fetch time: 0.00 s\n"
              "\n");
}

// Leaving rows out of the listing must not leave them out of the sums. Both rows are fetched, so
// the total is 2 + 3 = 5 although the two rulers stand directly together and the statistics say
// that 0 were listed.
TEST_F(QueryRunnerTest, OnlyErrorsListsNoRowButTotalsAll)
{
    database.execute({"create table N (V integer)", "insert into N values (2)", "insert into N values (3)"});
    TSettings settings = EditorCore::defaultSettings();
    settings.OnlyErrors = true;
    EXPECT_EQ(run("select V from N", settings).toStdString(),
              "           V  \n"
              "     INTEGER  \n"
              "--------------\n"
              "--------------\n"
              "           5  \n"
              "\n"
              "2 row(s) fetched (0 row(s) listed).\n"
              "Exec time: 0.00 s / Fetch time: 0.00 s\n"
              "\n");
}

// A null adds nothing to the total and does not turn it into a null. The row shows 2.50 with the
// column's two decimals, while the total is written as 2.5. The type name has 14 characters, more
// than the usual 12 of a number, so the column grows to 16 with its two spaces.
TEST_F(QueryRunnerTest, NullInANumericColumnLeavesTheTotal)
{
    database.execute({"create table N (V numeric(15,2))", "insert into N values (2.5)", "insert into N values (null)"});
    // The explicit order puts the null row second, as the exact text requires.
    EXPECT_EQ(run("select V from N order by V nulls last").toStdString(),
              "             V  \n"
              "NUMERIC(18, 2)  \n"
              "----------------\n"
              "          2.50  \n"
              "        (null)  \n"
              "----------------\n"
              "           2.5  \n"
              "\n"
              "2 row(s) fetched (2 row(s) listed).\n"
              "Exec time: 0.00 s / Fetch time: 0.00 s\n"
              "\n");
}

// The column layout writes one "name: value" line per field and an empty line after each row.
// Another empty line precedes the statistics, hence the two in a row after the last record. Types,
// rulers and totals do not appear, and a null reads "(null)" in a text field too.
TEST_F(QueryRunnerTest, ColumnLayout)
{
    database.execute({"create table P (ID integer, NAME varchar(10), OK boolean)",
                      "insert into P values (1, 'one', true)", "insert into P values (2, null, false)"});
    TSettings settings = EditorCore::defaultSettings();
    settings.FormatType = TFormatType::ftColumn;
    EXPECT_EQ(run("select * from P order by ID", settings).toStdString(),
              "ID: 1\n"
              "NAME: one\n"
              "OK: TRUE\n"
              "\n"
              "ID: 2\n"
              "NAME: (null)\n"
              "OK: FALSE\n"
              "\n"
              "\n"
              "2 row(s) fetched (2 row(s) listed).\n"
              "Exec time: 0.00 s / Fetch time: 0.00 s\n"
              "\n");
}

// The statements build on each other, so their order decides the counts. The first finds ID 1 and
// changes it, the insert adds a second row, the update without a condition then touches 2 rows,
// and the delete removes one of them. DDL reports no row count.
TEST_F(QueryRunnerTest, KindsReportTheirRows)
{
    database.execute({"create table K (ID integer primary key, V varchar(5))", "insert into K values (1, 'a')"});
    EXPECT_EQ(run("update or insert into K values (1, 'b') matching (ID);"
                  "insert into K values (2, 'c');"
                  "update K set V = 'd';"
                  "delete from K where ID = 2;"
                  "create table K2 (X integer)")
                  .toStdString(),
              "1 row(s) updated or inserted.\n"
              "Exec time: 0.00 s\n"
              "\n"
              "1 row(s) inserted.\n"
              "Exec time: 0.00 s\n"
              "\n"
              "2 row(s) updated.\n"
              "Exec time: 0.00 s\n"
              "\n"
              "1 row(s) deleted.\n"
              "Exec time: 0.00 s\n"
              "\n"
              "DDL executed.\n"
              "Exec time: 0.00 s\n"
              "\n");
}

// An insert with a returning clause is listed like a select, totals included, but closes like an
// insert: it reports the inserted row and has no fetch time. The total sums any numeric column, so
// even the ID gives 7.
TEST_F(QueryRunnerTest, ReturningRowIsListed)
{
    database.execute({"create table R (ID integer, V varchar(5))"});
    EXPECT_EQ(run("insert into R values (7, 'x') returning ID, V").toStdString(),
              "          ID  V           \n"
              "     INTEGER  VARCHAR(5)  \n"
              "--------------------------\n"
              "           7  x           \n"
              "--------------------------\n"
              "           7  -           \n"
              "\n"
              "1 row(s) inserted.\n"
              "Exec time: 0.00 s\n"
              "\n");
}

// Rolling back to the savepoint undoes the second insert and keeps the first, so the count is 1.
// With a savepoint that did nothing it would be 2.
TEST_F(QueryRunnerTest, SavepointAndRollbackTo)
{
    database.execute({"create table S (ID integer)"});
    EditorCore core(database);
    core.runner.ExecuteBatch("insert into S values (1);savepoint A;insert into S values (2);rollback to savepoint A;"
                             "select count(*) from S");
    const QString text = core.maskedText();
    // The second insert's report must follow directly on the time line of the statement before it,
    // so the savepoint between the inserts has to end its own report the same way.
    EXPECT_TRUE(text.contains("\nExec time: 0.00 s\n\n1 row(s) inserted.")) << text.toStdString();
    EXPECT_TRUE(text.contains("           1  \n--------------")) << text.toStdString();
}

// The fraction .0050 is 50 ten-thousandths of a second, which is 5 milliseconds. Its leading zeros
// have to be kept, since ".5" would read as half a second.
TEST_F(QueryRunnerTest, TimestampMillisecondsHaveThreeDigits)
{
    EXPECT_TRUE(run("select cast('2026-03-04 05:06:07.0050' as timestamp) as T from rdb$database")
                    .contains("2026-03-04 05:06:07.005"));
}

// Silent mode still reports a failure in full, between its opening line and the summary. Column 15
// is where the table name starts in the statement, counted from 1.
TEST_F(QueryRunnerTest, FailureBlockInSilentMode)
{
    TSettings settings = EditorCore::defaultSettings();
    settings.SilentMode = true;
    EXPECT_EQ(run("select x from nowhere", settings).toStdString(),
              "Running in silent mode...\n"
              "Statement #1:\n"
              "Dynamic SQL Error\n"
              "SQL error code = -204\n"
              "Table unknown\n"
              "NOWHERE\n"
              "At line 1, column 15\n"
              "\n"
              "Done: 1 statements, 1 errors, 0.00 s\n"
              "\n");
    ASSERT_EQ(lastMessages.size(), 1);
    EXPECT_EQ(lastMessages[0].number, 1);
    EXPECT_EQ(lastMessages[0].statement, "select x from nowhere");
    EXPECT_EQ(lastMessages[0].info, "1");
    EXPECT_EQ(lastMarks.value(1), TResultBuffer::kFailImage);
}

// The second statement fails, so the remaining three never start. The failed one is included in
// the count, which gives 2 statements and 1 error whichever way the text is cut.
TEST_F(QueryRunnerTest, StopOnErrorRunsTwoOfFiveInBothModes)
{
    for (const bool complex : {true, false}) {
        TSettings settings = EditorCore::defaultSettings();
        settings.ComplexParser = complex;
        settings.StopOnError = true;
        EditorCore core(database, settings);
        const auto summary =
            core.runner.ExecuteBatch("select 1 from rdb$database;select x from nowhere;select 3 from rdb$database;"
                                     "select 4 from rdb$database;select 5 from rdb$database");
        EXPECT_EQ(summary.statements, 2);
        EXPECT_EQ(summary.errors, 1);
        // The expected status is built from the summary's own seconds, so it can be compared
        // without masking the time.
        EXPECT_EQ(core.buffer.status(),
                  QStringLiteral("Done: 2 statements, 1 errors, %1 s").arg(QString::number(summary.seconds, 'f', 2)));
    }
}

} // namespace
} // namespace wyn::test

namespace wyn::test {
namespace {

TEST_F(QueryRunnerTest, PlanBooleanLockAndProcedureOutputs)
{
    // The procedure body contains semicolons. It can be given as one string because execute takes
    // a list of whole statements and does not cut them.
    database.execute({"create table B (ID integer, OK boolean)", "insert into B values (1, true)", "create generator G",
                      "create procedure TWICE (X integer) returns (Y integer) as begin Y = X * 2; end"});
    TSettings settings = EditorCore::defaultSettings();
    settings.ShowPlan = true;
    const QString text =
        run("select ID, OK from B with lock;execute procedure TWICE(21);set generator G to 5", settings);
    // The plan comes first, followed by an empty line and then the listing it belongs to.
    EXPECT_TRUE(text.startsWith("PLAN (B NATURAL)\n\n          ID  OK       \n     INTEGER  BOOLEAN  \n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("           1  TRUE     \n")) << text.toStdString();
    // The procedure's output parameter is listed as a row under its own name: 21 * 2 = 42.
    EXPECT_TRUE(text.contains("           Y  \n     INTEGER  \n--------------\n          42  \n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nProcedure executed.\nExec time: 0.00 s\n")) << text.toStdString();
    // This statement starts with "set" as the client-side directives do, but it must be executed
    // and get its own report.
    EXPECT_TRUE(text.contains("\nGenerator set.\nExec time: 0.00 s\n")) << text.toStdString();
}

// Smart output drops the insert's report and keeps the select's listing and statistics. In
// exchange it ends with a summary line, which counts the unreported insert as well: 2 statements.
TEST_F(QueryRunnerTest, SmartOutputKeepsSelectStatisticsOnly)
{
    database.execute({"create table T (ID integer)"});
    TSettings settings = EditorCore::defaultSettings();
    settings.SmartOutput = true;
    EXPECT_EQ(run("insert into T values (4);select ID from T", settings).toStdString(),
              "          ID  \n"
              "     INTEGER  \n"
              "--------------\n"
              "           4  \n"
              "--------------\n"
              "           4  \n"
              "\n"
              "1 row(s) fetched (1 row(s) listed).\n"
              "Exec time: 0.00 s / Fetch time: 0.00 s\n"
              "\n"
              "Done: 2 statements, 0 errors, 0.00 s\n"
              "\n");
}

} // namespace
} // namespace wyn::test

namespace wyn::test {
namespace {

// Clearing the buffer is on by default, yet the earlier line survives. A blank text must therefore
// be turned away before the buffer is cleared, in both ways of running.
TEST_F(QueryRunnerTest, BlankTextRunsAndWritesNothing)
{
    EditorCore core(database);
    core.buffer.appendLine("kept");
    for (const QString blank : {"", "  \r\n\t "}) {
        EXPECT_EQ(core.runner.ExecuteBatch(blank).statements, 0);
        EXPECT_EQ(core.runner.ExecuteAsScript(blank).statements, 0);
    }
    EXPECT_EQ(core.buffer.text(), "kept\n");
}

// Successful statements leave nothing of their own in silent mode, not even an empty line, so the
// summary follows the notice directly.
TEST_F(QueryRunnerTest, ClearBufferAndSilentSeparators)
{
    TSettings settings = EditorCore::defaultSettings();
    settings.SilentMode = true;
    database.execute({"create table T (ID integer)"});
    EditorCore core(database, settings);
    core.runner.ExecuteBatch("insert into T values (1);update T set ID = 2");
    EXPECT_EQ(core.maskedText().toStdString(), "Running in silent mode...\nDone: 2 statements, 0 errors, 0.00 s\n\n");
    // ClearBuffer (on by default) empties the buffer at the next run.
    core.runner.ExecuteBatch("delete from T");
    EXPECT_EQ(core.maskedText().toStdString(), "Running in silent mode...\nDone: 1 statements, 0 errors, 0.00 s\n\n");
}

} // namespace
} // namespace wyn::test
