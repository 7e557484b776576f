// The editor's transaction seen from a second attachment, typed transaction
// statements, and stopping a run from another thread.

#include "admintool/sql/tests/sql_test_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace wyn::test {
namespace {

// The checks go through the database object, whose queries use attachments of their own. What they
// find there has been committed, whatever the editor itself can see.
class QueryTransactionTest : public ::testing::Test {
protected:
    SqlTestDatabase database;
};

TEST_F(QueryTransactionTest, AutoDdlOffKeepsTheTableUncommittedUntilCommit)
{
    TSettings settings = EditorCore::defaultSettings();
    settings.AutoDDL = true;
    EditorCore core(database, settings);
    // The directive comes first because it affects the statements after it. It changes the
    // settings of this run only, so the shared settings still have AutoDDL on afterwards.
    const auto summary = core.runner.ExecuteBatch("SET AUTODDL OFF;\ncreate table LATER (ID integer);");
    EXPECT_EQ(summary.errors, 0);
    EXPECT_FALSE(core.runner.runSettings().AutoDDL);
    EXPECT_TRUE(core.runner.settings().AutoDDL);
    // Firebird stores unquoted names in upper case, so the lookup has to use that spelling.
    EXPECT_FALSE(database.tableExists("LATER"));
    EXPECT_TRUE(core.runner.transactionActive());
    core.runner.Commit();
    EXPECT_TRUE(database.tableExists("LATER"));
    EXPECT_FALSE(core.runner.transactionActive());
    EXPECT_TRUE(core.maskedText().endsWith("Transaction commited. Elapsed time: 0.00 s\n\n"));

    // The next run starts from the shared settings again: DDL is committed at once.
    core.runner.ExecuteBatch("create table AT_ONCE (ID integer)");
    EXPECT_TRUE(core.runner.runSettings().AutoDDL);
    EXPECT_TRUE(database.tableExists("AT_ONCE"));
}

TEST_F(QueryTransactionTest, UncommittedInsertIsInvisibleAndGoneAfterRollback)
{
    database.execute({"create table T (ID integer)"});
    EditorCore core(database);
    core.runner.ExecuteBatch("insert into T values (1)");
    // The editor has inserted the row, but a separate attachment must not see it before a commit.
    EXPECT_EQ(database.scalar("select count(*) from T").toInt(), 0);
    core.runner.Rollback();
    EXPECT_FALSE(core.runner.transactionActive());
    EXPECT_TRUE(core.maskedText().endsWith("Transaction rolled back. Elapsed time: 0.00 s\n\n"));
    // This run starts a new transaction on the same connection, and its count of 0 shows that the
    // rollback really removed the row.
    core.runner.ExecuteBatch("select count(*) from T");
    EXPECT_TRUE(core.maskedText().contains("           0  \n")) << core.maskedText().toStdString();
}

// Exactly one of the two settings is on in each pass, so either of them alone has to keep the
// commit quiet. The comparison uses the line count taken after the select, since the run itself
// may write.
TEST_F(QueryTransactionTest, SilentAndSmartCommitsWriteNothing)
{
    for (const bool silent : {true, false}) {
        TSettings settings = EditorCore::defaultSettings();
        settings.SilentMode = silent;
        settings.SmartOutput = !silent;
        EditorCore core(database, settings);
        core.runner.ExecuteBatch("select 1 from rdb$database");
        const int lines = core.buffer.lineCount();
        core.runner.Commit();
        EXPECT_EQ(core.buffer.lineCount(), lines);
    }
}

// Each pass inserts one row and ends the transaction in a different spelling. The two commits keep
// their rows and the two rollbacks drop theirs, so the final count is 2.
TEST_F(QueryTransactionTest, TypedCommitAndRollbackEndTheEditorsTransaction)
{
    database.execute({"create table T (ID integer)"});
    for (const QString statement : {"commit", "COMMIT WORK", "rollback", "rollback work"}) {
        EditorCore core(database);
        const auto summary = core.runner.ExecuteBatch("insert into T values (1);" + statement);
        EXPECT_EQ(summary.errors, 0) << core.buffer.text().toStdString();
        EXPECT_FALSE(core.runner.transactionActive()) << statement.toStdString();
        // The next statement starts a new transaction normally.
        EXPECT_EQ(core.runner.ExecuteBatch("select count(*) from T").errors, 0);
        EXPECT_TRUE(core.runner.transactionActive());
    }
    EXPECT_EQ(database.scalar("select count(*) from T").toInt(), 2);
}

// The row becomes visible to others while the editor's transaction stays active, which tells this
// form apart from a plain commit.
TEST_F(QueryTransactionTest, CommitRetainKeepsTheTransaction)
{
    database.execute({"create table T (ID integer)"});
    EditorCore core(database);
    EXPECT_EQ(core.runner.ExecuteBatch("insert into T values (1);commit retain").errors, 0);
    EXPECT_TRUE(core.runner.transactionActive());
    EXPECT_EQ(database.scalar("select count(*) from T").toInt(), 1);
}

TEST_F(QueryTransactionTest, SetTransactionStartsOrRefuses)
{
    EditorCore core(database);
    // Nothing has run on this connection yet, so no transaction is active and the statement can
    // start one with its own options.
    EXPECT_EQ(core.runner.ExecuteBatch("set transaction read only isolation level snapshot").errors, 0);
    EXPECT_TRUE(core.runner.transactionActive());
    EXPECT_TRUE(core.maskedText().contains("Transation started.\nExec time: 0.00 s\n"));
    // The transaction is read-only: a write fails in it.
    database.execute({"create table T (ID integer)"});
    EXPECT_EQ(core.runner.ExecuteBatch("insert into T values (1)").errors, 1);

    // The failed insert left the read-only transaction active, so a second start is refused as an
    // error of that statement. The refusal must not end the transaction already running.
    const auto summary = core.runner.ExecuteBatch("set transaction");
    EXPECT_EQ(summary.errors, 1);
    EXPECT_TRUE(core.buffer.text().contains("Statement #1:\n" + TQueryRunner::transactionActiveText() + "\n"));
    EXPECT_TRUE(core.runner.transactionActive());

    // Once the read-only transaction is gone, the same insert succeeds, because the run starts a
    // new one that allows writing.
    core.runner.Rollback();
    EXPECT_EQ(core.runner.ExecuteBatch("insert into T values (1)").errors, 0);
}

// Relation ids 0, 1 and 2 give the divisors -3, -2 and -1, so three rows arrive. Id 3 divides by
// zero during the fetch. The error is noted as Q[3], the column and the row counted from 0, and
// the rows already listed remain.
TEST_F(QueryTransactionTest, FetchFailureKeepsTheListedRowsAndCountsAsFailed)
{
    TSettings settings = EditorCore::defaultSettings();
    EditorCore core(database, settings);
    const auto summary = core.runner.ExecuteBatch(
        "select 10 / (rdb$relation_id - 3) as Q from rdb$relations where rdb$relation_id < 6 order by rdb$relation_id");
    EXPECT_EQ(summary.errors, 1);
    const QString text = core.maskedText();
    EXPECT_TRUE(text.contains("3 row(s) fetched (3 row(s) listed).")) << text.toStdString();
    EXPECT_TRUE(text.contains("Data errors: (1)\nQ[3]: ")) << text.toStdString();
    ASSERT_EQ(core.buffer.messages().size(), 1);
    // The mark stands at the statement's first line and shows failure, although the listing itself
    // began normally.
    EXPECT_EQ(core.buffer.gutterMark(0), TResultBuffer::kFailImage);
}

// Runs on a second thread, because the test's own thread is blocked inside the run it wants to
// stop. The runner is passed by reference, so the thread must be joined before the core is
// destroyed.
void stopLater(TQueryRunner& runner, int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    runner.Stop();
}

// A statement that no test run sees end by itself (some 10^15 rows to count):
// what ends it is the cancellation.
const char* const kEndlessStatement = "insert into C select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, "
                                      "rdb$fields d, rdb$fields e, rdb$fields f";

TEST_F(QueryTransactionTest, StopCancelsALongStatementAndTheNextBatchRuns)
{
    database.execute({"create table C (N bigint)"});
    EditorCore core(database);
    // Half a second gives the statement time to start, so that the stop meets it while it is
    // executing.
    std::thread stopper(stopLater, std::ref(core.runner), 500);
    const auto summary = core.runner.ExecuteBatch(QString::fromLatin1(kEndlessStatement)
                                                  + QStringLiteral(";select 2 from rdb$database"));
    stopper.join();
    EXPECT_TRUE(summary.stopped);
    // The select behind the cancelled insert is never begun. The cancelled statement counts both
    // as run and as failed.
    EXPECT_EQ(summary.statements, 1);
    EXPECT_EQ(summary.errors, 1);
    // The server's own cancellation error, reported for the running statement.
    EXPECT_TRUE(core.buffer.text().contains("Statement #1:\noperation was cancelled\n"))
        << core.buffer.text().toStdString();
    ASSERT_EQ(core.buffer.messages().size(), 1);
    EXPECT_EQ(core.buffer.messages()[0].number, 1);

    // The stop request belongs to the run it ended. If it carried over, this batch would be
    // reported as stopped too.
    const auto next = core.runner.ExecuteBatch("select 2 from rdb$database");
    EXPECT_FALSE(next.stopped);
    EXPECT_EQ(next.errors, 0);
}

// Here the stop arrives while rows are being fetched, not while the statement is executing. The
// rows listed so far stay, followed by the note and the statistics, and the statement is not
// counted as an error. The four-way join supplies enough rows to outlast the delay: 50 relations
// would give 50^4, over six million.
TEST_F(QueryTransactionTest, StopDuringAListingWritesCancelled)
{
    EditorCore core(database);
    std::thread stopper(stopLater, std::ref(core.runner), 500);
    const auto summary = core.runner.ExecuteBatch(
        "select a.rdb$relation_id from rdb$relations a, rdb$relations b, rdb$relations c, rdb$relations d;"
        "select 2 from rdb$database");
    stopper.join();
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.statements, 1);
    EXPECT_EQ(summary.errors, 0);
    const QString text = core.buffer.text();
    // The listing can be very long, so a failure message shows just its last 500 characters.
    EXPECT_TRUE(text.contains("\nCancelled.\n")) << text.right(500).toStdString();
    EXPECT_TRUE(text.contains(" row(s) fetched (")) << text.right(500).toStdString();
    EXPECT_EQ(core.runner.ExecuteBatch("select 2 from rdb$database").errors, 0);
}

} // namespace
} // namespace wyn::test

namespace wyn::test {
namespace {

TEST_F(QueryTransactionTest, CheckTransactionSettlesAsAnswered)
{
    database.execute({"create table T (ID integer)"});
    for (const bool commit : {true, false}) {
        EditorCore core(database);
        int questions = 0;
        // No statement has run yet, so there is no transaction to settle. The call returns false
        // and must not ask.
        EXPECT_FALSE(core.runner.CheckTransaction([&] {
            ++questions;
            return commit;
        }));
        core.runner.ExecuteBatch("insert into T values (1)");
        // The open insert makes it ask exactly once. It returns true for either answer, and the
        // transaction is over in both cases: true commits it, false rolls it back. Only the first
        // pass leaves its row, hence the final count of 1.
        EXPECT_TRUE(core.runner.CheckTransaction([&] {
            ++questions;
            return commit;
        }));
        EXPECT_EQ(questions, 1);
        EXPECT_FALSE(core.runner.transactionActive());
    }
    EXPECT_EQ(database.scalar("select count(*) from T").toInt(), 1);
}

TEST_F(QueryTransactionTest, StopEndsAScript)
{
    database.execute({"create table C (N bigint)", "create table AFTER_STOP (N bigint)"});
    EditorCore core(database);
    std::thread stopper(stopLater, std::ref(core.runner), 500);
    const auto summary = core.runner.ExecuteAsScript(
        "insert into C select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d;\n"
        "insert into AFTER_STOP values (1);\n");
    stopper.join();
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.errors, 1);
    EXPECT_TRUE(core.buffer.text().contains("cancelled")) << core.buffer.text().toStdString();
    // Without this commit the check below would prove nothing, since an insert that had run would
    // still be invisible to the other attachment.
    core.runner.Commit();
    EXPECT_EQ(database.scalar("select count(*) from AFTER_STOP").toInt(), 0);
}

// The editor's attachment is ended by the server (an administrator, a
// shutdown): the next statement fails naming the cause, and the transaction
// the server rolled back is let go without a question instead of failing
// every attempt to close the editor.
TEST_F(QueryTransactionTest, ALostAttachmentFailsTheNextStatementAndLetsItsTransactionGo)
{
    database.execute({"create table T (ID integer)"});
    EditorCore core(database);
    core.runner.ExecuteBatch("insert into T values (1)");
    ASSERT_TRUE(core.runner.transactionActive());
    // Deleting rows from Firebird's monitoring table ends the attachments they describe. The
    // condition spares the attachment that runs the statement, so the editor's is the one that
    // goes.
    database.execute({"delete from mon$attachments where mon$attachment_id <> current_connection"});
    EXPECT_EQ(core.runner.ExecuteBatch("select count(*) from T").errors, 1);
    EXPECT_TRUE(core.buffer.text().contains("connection shutdown")) << core.buffer.text().toStdString();
    int questions = 0;
    // With the transaction already let go there is nothing to settle, so the callback that counts
    // questions must not be called.
    EXPECT_FALSE(core.runner.CheckTransaction([&] {
        ++questions;
        return true;
    }));
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(core.runner.transactionActive());
    // The row was never committed, and the server discarded it together with the attachment.
    EXPECT_EQ(database.scalar("select count(*) from T").toInt(), 0);
}

} // namespace
} // namespace wyn::test
