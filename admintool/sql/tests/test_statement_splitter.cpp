// The splitter over a recording executor: what each mode sends to the server.

#include "admintool/sql/statement_splitter.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace wyn {
namespace {

// Takes the place of the server: it records what the splitter sends and fails on request, so the
// tests can check the cutting without a database. No SQL is validated, which is why texts such as
// "s1" will do.
class RecordingExecutor : public BatchExecutor {
public:
    bool executeStatement(const QString& statement, int) override
    {
        statements.append(statement);
        // The statement is appended first, so the list size is its own 1-based number. With
        // failing set to {2} the second call returns false, and that statement is recorded all the
        // same.
        return !failing.contains(int(statements.size()));
    }
    // Never asks for a halt, so a run ends with its text or, when stopping on errors is on, at a
    // failure.
    bool keepRunning() const override { return true; }
    bool autoDDL() const override { return autoDdl; }
    void setAutoDDL(bool on) override { autoDdl = on; }

    QStringList statements;
    QList<int> failing; // 1-based numbers of executed statements that fail
    bool autoDdl = false;
};

// The expected list and statementCount may differ in length: directives such as SET TERM are
// counted but not sent to the executor.
struct Case {
    const char* name;
    StatementSplitter::Mode mode;
    QString text;
    QStringList expected; // as sent, trimmed for the comparison in simple mode
    int statementCount;
    // The terminator in force when the run is over. It is ";" unless the script changes it and
    // does not change it back.
    QString terminatorAfter = QStringLiteral(";");
};

constexpr auto Token = StatementSplitter::Mode::Token;
constexpr auto Simple = StatementSplitter::Mode::Simple;

// Holds four statements, of which two are sent: the procedure and the select. The semicolon after
// EXIT does not cut because ^ is in force there, and the second SET TERM must itself end with ^
// for the same reason.
const QString kProcedureScript = QStringLiteral("SET TERM ^ ;\r\n"
                                                "CREATE PROCEDURE P AS\r\nBEGIN\r\n  EXIT;\r\nEND^\r\n"
                                                "SET TERM ; ^\r\n"
                                                "select 1 from rdb$database;");

// Comments inside the procedure must reach the server, while those before, between and after
// statements must vanish without being counted. That leaves two directives and the procedure, a
// count of 3.
const QString kCommentedProcedureScript =
    QStringLiteral("-- the script's own note\r\nSET TERM ^ ;\r\n"
                   "/* before the procedure */\r\n"
                   "CREATE PROCEDURE P AS\r\nBEGIN\r\n  -- why; it exits\r\n  EXIT; /* done */\r\nEND^\r\n"
                   "-- after it\r\nSET TERM ; ^\r\n");

// Several texts appear once for each mode. Where the modes differ, both results are intended:
// simple mode cuts at a terminator inside a literal, so 'a;b' becomes two pieces, while token mode
// sends it whole. Closed comments protect a terminator in both modes.
std::vector<Case> cases()
{
    return {
        {"two statements with final terminator",
         Simple,
         "select 1 from rdb$database;select 2 from rdb$database;",
         {"select 1 from rdb$database", "select 2 from rdb$database"},
         2},
        {"two statements without final terminator",
         Simple,
         "select 1 from rdb$database;select 2 from rdb$database",
         {"select 1 from rdb$database", "select 2 from rdb$database"},
         2},
        {"two statements token mode",
         Token,
         "select 1 from rdb$database;\nselect 2 from rdb$database",
         {"select 1 from rdb$database", "select 2 from rdb$database"},
         2},
        {"empty piece simple",
         Simple,
         "select 1 from rdb$database;;select 2 from rdb$database",
         {"select 1 from rdb$database", "select 2 from rdb$database"},
         2},
        {"empty piece token",
         Token,
         "select 1 from rdb$database;;select 2 from rdb$database",
         {"select 1 from rdb$database", "select 2 from rdb$database"},
         2},
        {"literal cut in simple mode", Simple, "insert into t values ('a;b')", {"insert into t values ('a", "b')"}, 2},
        {"literal kept in token mode", Token, "insert into t values ('a;b')", {"insert into t values ('a;b')"}, 1},
        {"procedure script token",
         Token,
         kProcedureScript,
         {"CREATE PROCEDURE P AS\r\nBEGIN\r\n  EXIT;\r\nEND", "select 1 from rdb$database"},
         4},
        {"procedure script simple",
         Simple,
         kProcedureScript,
         {"CREATE PROCEDURE P AS\r\nBEGIN\r\n  EXIT;\r\nEND", "select 1 from rdb$database"},
         4},
        {"directive inside a literal runs token",
         Token,
         "insert into notes values ('use SET TERM ^ here');select 1 from t",
         {"insert into notes values ('use SET TERM ^ here')", "select 1 from t"},
         2},
        {"directive inside a literal runs simple",
         Simple,
         "insert into notes values ('use SET TERM ^ here');select 1 from t",
         {"insert into notes values ('use SET TERM ^ here')", "select 1 from t"},
         2},
        {"line comment kept inside the statement", Simple, "select a--x\r\nfrom t", {"select a--x\r\nfrom t"}, 1},
        {"line comment on the last line", Simple, "select a from t -- note", {"select a from t -- note"}, 1},
        {"unclosed block comment stays",
         Simple,
         "select a from t; /* open ; end",
         {"select a from t", "/* open", "end"},
         3},
        {"block comment kept, its terminator does not cut",
         Simple,
         "select /* ; */ a from t",
         {"select /* ; */ a from t"},
         1},
        {"comments kept in token mode",
         Token,
         "select a -- c;\r\nfrom t /* ; */;",
         {"select a -- c;\r\nfrom t /* ; */"},
         1},
        {"comments between statements dropped token",
         Token,
         "-- header\r\nselect 1 from t; /* between */ select 2 from t;\r\n-- the end",
         {"select 1 from t", "select 2 from t"},
         2},
        {"comments between statements dropped simple",
         Simple,
         "-- header\r\nselect 1 from t; /* between */ select 2 from t;\r\n-- the end",
         {"select 1 from t", "select 2 from t"},
         2},
        {"procedure body keeps its notes token",
         Token,
         kCommentedProcedureScript,
         {"CREATE PROCEDURE P AS\r\nBEGIN\r\n  -- why; it exits\r\n  EXIT; /* done */\r\nEND"},
         3},
        {"procedure body keeps its notes simple",
         Simple,
         kCommentedProcedureScript,
         {"CREATE PROCEDURE P AS\r\nBEGIN\r\n  -- why; it exits\r\n  EXIT; /* done */\r\nEND"},
         3},
        {"q literal",
         Token,
         "select q'{;}' from rdb$database;select 2 from rdb$database",
         {"select q'{;}' from rdb$database", "select 2 from rdb$database"},
         2},
        {"word terminator",
         Token,
         "SET TERM GO ;\nselect 1 from rdb$database GO\nselect 2 from good GO",
         {"select 1 from rdb$database", "select 2 from good"},
         3,
         "GO"},
        {"terminator of two characters",
         Token,
         "SET TERM !! ;\nselect 1 from t!!select 2 from t!!",
         {"select 1 from t", "select 2 from t"},
         3,
         "!!"},
        {"dialect and autoddl directives do not run",
         Simple,
         "SET SQL DIALECT 3;SET AUTODDL;select 1 from t",
         {"select 1 from t"},
         3},
    };
}

TEST(StatementSplitter, CutsAndRunsTheStatementsOfEachMode)
{
    for (const Case& testCase : cases()) {
        SCOPED_TRACE(testCase.name);
        RecordingExecutor executor;
        StatementSplitter splitter(executor, testCase.mode, false);
        const StatementSplitter::Result result = splitter.run(testCase.text);
        QStringList sent = executor.statements;
        // Simple mode sends a statement with the blanks around it, so these are trimmed before the
        // comparison. Token mode is compared as sent and must deliver no outer blanks by itself.
        if (testCase.mode == Simple)
            for (QString& statement : sent)
                statement = statement.trimmed();
        // Joining with a bar, which none of the texts contains, compares number, order and content
        // of the pieces in one step, and a failure prints them all.
        EXPECT_EQ(sent.join(u'|').toStdString(), testCase.expected.join(u'|').toStdString());
        EXPECT_EQ(result.statementCount, testCase.statementCount);
        EXPECT_EQ(splitter.terminator(), testCase.terminatorAfter);
    }
}

TEST(StatementSplitter, SimpleModeKeepsTheBlanksAroundAStatement)
{
    RecordingExecutor executor;
    // The line break before the statement is sent along and only the terminator is taken off. The
    // table above cannot show this because it trims simple mode results.
    StatementSplitter(executor, Simple, false).run("\r\nselect 1 from t;");
    ASSERT_EQ(executor.statements.size(), 1);
    EXPECT_EQ(executor.statements[0], "\r\nselect 1 from t");
}

TEST(StatementSplitter, AutoDdlDirectivesChangeTheRunsCopyInOrder)
{
    struct AutoCase {
        QString text;
        bool before;
        bool after;
    };
    // Each start value is chosen so that the outcome tells something: the first two cases must
    // flip it, and the third must switch it off and on again, ending at true because the last
    // directive wins.
    for (const AutoCase& autoCase :
         {AutoCase{"SET AUTODDL OFF;", true, false}, AutoCase{"set autoddl on;", false, true},
          AutoCase{"SET AUTODDL OFF;SET AUTODDL ON", true, true}}) {
        for (const auto mode : {Token, Simple}) {
            RecordingExecutor executor;
            executor.autoDdl = autoCase.before;
            StatementSplitter(executor, mode, false).run(autoCase.text);
            EXPECT_EQ(executor.autoDdl, autoCase.after) << autoCase.text.toStdString();
            // The directives act through setAutoDDL alone, and nothing may be sent to the server
            // for them.
            EXPECT_TRUE(executor.statements.isEmpty());
        }
    }
}

TEST(StatementSplitter, StopOnErrorEndsAfterTheFirstFailure)
{
    for (const auto mode : {Token, Simple}) {
        RecordingExecutor executor;
        executor.failing = {2};
        // The third constructor argument turns on stopping at errors. The failing statement is
        // still counted and recorded, so the result is 2 statements with 1 error, and s3 to s5 are
        // never sent.
        const auto result = StatementSplitter(executor, mode, true).run("s1;s2;s3;s4;s5");
        EXPECT_EQ(result.statementCount, 2);
        EXPECT_EQ(result.errorCount, 1);
        EXPECT_EQ(executor.statements.size(), 2);
    }
    // The counterpart without stopping: all five statements run, and the failure of s2 only raises
    // the error count.
    RecordingExecutor executor;
    executor.failing = {2};
    const auto result = StatementSplitter(executor, Simple, false).run("s1;s2;s3;s4;s5");
    EXPECT_EQ(result.statementCount, 5);
    EXPECT_EQ(result.errorCount, 1);
}

TEST(StatementSplitter, CommentRemovalOfTheSimpleMode)
{
    struct CommentCase {
        QString text;
        QString expected;
    };
    for (const CommentCase& commentCase : {
             CommentCase{"a--x\r\nb", "a\r\nb"},
             CommentCase{"a /* b */ c -- d", "a  c "},
             CommentCase{"a /* open -- not a comment\r\nb", "a /* open -- not a comment\r\nb"},
             CommentCase{"-- one\r\n-- two\r\nc", "\r\n\r\nc"},
         })
        EXPECT_EQ(StatementSplitter::removeComments(commentCase.text), commentCase.expected);
}

TEST(StatementSplitter, SymbolTerminatorCutsStraightAfterAWord)
{
    RecordingExecutor executor;
    // The $ inside rdb$database must stay in the name while the $$ right behind it ends the
    // statement, with no blank between them to help.
    const auto result = StatementSplitter(executor, Token, false)
                            .run("SET TERM $$ ;\nexecute block as begin end$$\nselect 1 from rdb$database$$");
    EXPECT_EQ(executor.statements.join(u'|').toStdString(), "execute block as begin end|select 1 from rdb$database");
    // The SET TERM directive makes the count 3 although two statements were sent.
    EXPECT_EQ(result.statementCount, 3);
}

} // namespace
} // namespace wyn
