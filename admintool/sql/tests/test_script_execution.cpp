// "Execute as script": preparation, validation, error blocks and the summary.

#include "admintool/sql/sql_script_runner.h"
#include "admintool/sql/tests/sql_test_database.h"

#include <gtest/gtest.h>

namespace wyn::test {
namespace {

TEST(ScriptPreparation, WorksOnTokens)
{
    struct Case {
        QString script;
        QString prepared;
    };
    // Only the commit statement is rewritten: it becomes upper case and loses WORK with the blanks
    // before it, while the blank before the terminator stays. The same words inside a literal, and
    // "--" inside quotes or a real comment, pass unchanged.
    for (const Case& testCase : {
             Case{"commit work;", "COMMIT;"},
             Case{"Commit   Work ;", "COMMIT ;"},
             Case{"insert into t values ('commit work');", "insert into t values ('commit work');"},
             Case{"select a from t; -- note\r\nselect b from t;", "select a from t; -- note\r\nselect b from t;"},
             Case{"insert into t values ('x--y');", "insert into t values ('x--y');"},
             Case{"select \"a--b\" from t;", "select \"a--b\" from t;"},
             Case{"/* block */ commit;", "/* block */ COMMIT;"},
         })
        EXPECT_EQ(TSqlScriptRunner::prepareScript(testCase.script).toStdString(), testCase.prepared.toStdString());
}

// GoogleTest builds a new fixture object for each test, so no test works with the database member
// of another.
class ScriptExecutionTest : public ::testing::Test {
protected:
    SqlTestDatabase database;
};

TEST_F(ScriptExecutionTest, TwoFailuresOfFiveGiveTwoNumberedBlocks)
{
    TSettings settings = EditorCore::defaultSettings();
    settings.AutoDDL = true; // the table must be committed before the inserts can use it
    EditorCore core(database, settings);
    const auto summary = core.runner.ExecuteAsScript("create table A (ID integer);\n"
                                                     "insert into NOWHERE values (1);\n"
                                                     "insert into A values (1);\n"
                                                     "insert into A values ('x');\n"
                                                     "commit;\n");
    EXPECT_EQ(summary.statements, 5);
    EXPECT_EQ(summary.errors, 2);
    const QString text = core.maskedText();
    // The heading of an error block gives the source line, 2 and then 4, and an empty line
    // separates the second block from what precedes it.
    EXPECT_TRUE(text.startsWith("Error at line 2: Dynamic SQL Error\nSQL error code = -204\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n\nError at line 4: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\nDone: 5 statements, 2 errors, 0.00 s\n\n")) << text.toStdString();
    ASSERT_EQ(core.buffer.messages().size(), 2);
    EXPECT_EQ(core.buffer.messages()[0].number, 1);
    EXPECT_EQ(core.buffer.messages()[1].number, 2);
    // The statement is kept without its terminator.
    EXPECT_EQ(core.buffer.messages()[1].statement, "insert into A values ('x')");
    EXPECT_EQ(database.scalar("select count(*) from A").toInt(), 1);
}

TEST_F(ScriptExecutionTest, SyntaxErrorWithStopOnErrorRunsNothing)
{
    TSettings settings = EditorCore::defaultSettings();
    // With StopOnError the whole script is checked before its first statement runs, which the zero
    // count and the absent table below confirm.
    settings.StopOnError = true;
    EditorCore core(database, settings);
    // The insert names a table the script creates: not a parse error.
    const auto summary = core.runner.ExecuteAsScript("create table FIRST (ID integer);\n"
                                                     "insert into FIRST values (1);\n"
                                                     "selec nothing;\n");
    EXPECT_EQ(summary.errors, 1);
    EXPECT_EQ(summary.statements, 0);
    EXPECT_FALSE(database.tableExists("FIRST"));
    EXPECT_TRUE(core.buffer.text().startsWith("Error at line 3: ")) << core.buffer.text().toStdString();
}

TEST_F(ScriptExecutionTest, StopOnErrorStopsAtTheFailingStatement)
{
    TSettings settings = EditorCore::defaultSettings();
    settings.StopOnError = true;
    settings.AutoDDL = true;
    EditorCore core(database, settings);
    // The second statement is valid SQL and fails only when the server converts 'x' to an integer.
    // It therefore gets through the check made before the run, unlike the syntax error of the
    // previous test.
    const auto summary = core.runner.ExecuteAsScript("create table B (ID integer);\n"
                                                     "insert into B values ('x');\n"
                                                     "create table C (ID integer);\n");
    // The failing statement is included in the count: one success and one failure give 2, and the
    // third is never started.
    EXPECT_EQ(summary.statements, 2);
    EXPECT_EQ(summary.errors, 1);
    // B outlives the later failure because AutoDDL committed its creation straight away.
    EXPECT_TRUE(database.tableExists("B"));
    EXPECT_FALSE(database.tableExists("C"));
}

TEST_F(ScriptExecutionTest, CommitWorkCommentsAndLiteralsRunAsWritten)
{
    database.execute({"create table T (V varchar(10))"});
    EditorCore core(database);
    const auto summary = core.runner.ExecuteAsScript("insert into T values ('x--y'); -- note\n"
                                                     "select V from T; -- note\n"
                                                     "commit work;\n");
    EXPECT_EQ(summary.errors, 0) << core.buffer.text().toStdString();
    // The comments that follow the first two terminators do not count as statements of their own.
    EXPECT_EQ(summary.statements, 3);
    // The script's "commit work" has to be recognised as the end of the transaction, not merely
    // sent without an error.
    EXPECT_FALSE(core.runner.transactionActive());
    EXPECT_EQ(database.scalar("select V from T").toString(), "x--y");
}

TEST_F(ScriptExecutionTest, AProcedureKeepsTheCommentsOfItsBodyInBothRunModes)
{
    // Holds both kinds of comment, and the server's stored source is compared with this text at
    // the end. A comment dropped on the way to the server would fail the test.
    const QString body = QStringLiteral("begin\n  -- the author's note\n  R = 1; /* why */\n  suspend;\nend");
    // The body contains semicolons, so the script switches the terminator to ^ around it;
    // otherwise the first semicolon in the body would end the create statement. %1 takes the
    // procedure name and %2 the body.
    const QString script = QStringLiteral("-- before the procedure\nSET TERM ^ ;\n/* header */\n"
                                          "create procedure %1 returns (R integer) as\n%2^\nSET TERM ; ^\n");
    TSettings settings = EditorCore::defaultSettings();
    settings.AutoDDL = true;
    EditorCore core(database, settings);
    auto summary = core.runner.ExecuteAsScript(script.arg(QStringLiteral("AS_SCRIPT"), body));
    EXPECT_EQ(summary.errors, 0) << core.buffer.text().toStdString();
    // ComplexParser selects how ExecuteBatch cuts the script, by text when false and by tokens
    // when true. Each pass uses its own procedure name, because all three procedures are created
    // in the same database.
    for (const bool tokenMode : {false, true}) {
        settings.ComplexParser = tokenMode;
        EditorCore batch(database, settings);
        const QString name = tokenMode ? QStringLiteral("BY_TOKENS") : QStringLiteral("BY_TEXT");
        summary = batch.runner.ExecuteBatch(script.arg(name, body));
        EXPECT_EQ(summary.errors, 0) << batch.buffer.text().toStdString();
    }
    for (const char* name : {"AS_SCRIPT", "BY_TEXT", "BY_TOKENS"}) {
        const QString source = database
                                   .scalar(QStringLiteral("select rdb$procedure_source from rdb$procedures where "
                                                          "rdb$procedure_name = '%1'")
                                               .arg(QString::fromLatin1(name)))
                                   .toString();
        // The script has a line break between "as" and the body. Trimming removes such outer
        // blanks, while everything inside the body must match exactly.
        EXPECT_EQ(source.trimmed(), body) << name;
    }
}

TEST_F(ScriptExecutionTest, SetTermProcedureAndSilentSummary)
{
    TSettings settings = EditorCore::defaultSettings();
    // In silent mode the buffer gets just the opening line and the summary; the row that the
    // select returns does not appear.
    settings.SilentMode = true;
    settings.AutoDDL = true;
    settings.StopOnError = true; // validation passes the procedure and the select of it
    EditorCore core(database, settings);
    const auto summary =
        core.runner.ExecuteAsScript("SET TERM ^ ;\n"
                                    "create procedure P returns (R integer) as begin R = 1; suspend; end^\n"
                                    "SET TERM ; ^\n"
                                    "select R from P;\n");
    EXPECT_EQ(summary.errors, 0) << core.buffer.text().toStdString();
    // The two SET TERM lines are not counted here, which leaves the create and the select.
    // StatementSplitter::Result differs: its statementCount includes such directives.
    EXPECT_EQ(core.maskedText().toStdString(), "Running in silent mode...\nDone: 2 statements, 0 errors, 0.00 s\n\n");
}

} // namespace
} // namespace wyn::test
