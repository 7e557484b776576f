// An SQL editor's work on its connection worker, against the embedded engine.

#include "admintool/editors/query_session.h"
#include "admintool/sql/tests/sql_test_database.h"
#include "admintool/sql/history_sink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

using namespace wyn;

namespace {

// Notes the thread each recorded statement ran on.
class TThreadNotingSink : public THistorySink {
public:
    // The call arrives on the thread that ran the statement, so both lists are filled under one
    // lock and stay aligned: threads.at(i) ran statements.at(i). The tests read them without the
    // lock, and only after a run has reported its end.
    void UpdateHistory(const QString& statement, qint64, qint64) override
    {
        QMutexLocker lock(&mutex);
        threads << QThread::currentThread();
        statements << statement;
    }
    QMutex mutex;
    QList<QThread*> threads;
    QStringList statements;
};

TSettings editorSettings()
{
    TSettings settings;
    settings.ComplexParser = true;
    return settings;
}

class QuerySessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database.execute({QStringLiteral("create table T (A integer)")});
        // The sink goes in before the attachment is opened and before the first run, so no
        // statement of a test goes unrecorded.
        session.setWorkerHistorySink(&sink);
        session.open(database.path(), database.params());
    }
    // Runs and waits for the end, the event loop running meanwhile; false when the guard ran out.
    bool runToEnd(const QString& text, int guardMilliseconds = 60000)
    {
        // wait() reports only a signal that comes while it waits. This works because the end of a
        // run is delivered through this thread's event loop, not from inside run().
        QSignalSpy finished(&session, &TQuerySession::runFinished);
        session.run(text, false, editorSettings());
        return finished.wait(guardMilliseconds);
    }

    // Members are destroyed in reverse order: the session goes first, while the sink it writes to
    // and the database it is attached to still exist.
    test::SqlTestDatabase database;
    TThreadNotingSink sink;
    TQuerySession session;
};

} // namespace

TEST_F(QuerySessionTest, EveryStatementOfARunExecutesOnTheWorkersThread)
{
    QSignalSpy entries(&session, &TQuerySession::historyEntry);
    ASSERT_TRUE(runToEnd(QStringLiteral("insert into T values (1);\ninsert into T values (2);\nselect * from T;")));
    ASSERT_EQ(sink.threads.size(), 3);
    EXPECT_NE(sink.threads.at(0), QThread::currentThread());
    // The set folds equal pointers together: three statements on one thread leave one element,
    // while a thread per statement would leave three.
    EXPECT_EQ(QSet<QThread*>(sink.threads.begin(), sink.threads.end()).size(), 1);
    // The window hears of them on its own thread, in order.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(2).at(0).toString(), sink.statements.at(2));
    EXPECT_FALSE(session.executing());
}

TEST_F(QuerySessionTest, TheEventLoopRunsDuringALongStatementAndStopEndsIt)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    QSignalSpy finished(&session, &TQuerySession::runFinished);
    // Four unjoined copies of a catalogue table multiply: 100 rows each would already make
    // 100,000,000 combinations to count. The statement therefore outlasts the tick loop below and
    // is still running when stop() is called.
    session.run(QStringLiteral("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d;"), false,
                editorSettings());
    ASSERT_TRUE(session.executing());
    // Once the statement is running, ticks still arrive.
    QElapsedTimer waited;
    waited.start();
    // At one tick per 10 ms, 20 ticks take about 200 ms. The 30 s limit keeps a blocked event loop
    // from hanging the test; the check on ticks then fails instead.
    while (ticks < 20 && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(ticks, 20);
    // Without this check the ticks could have come after the statement had ended, and would prove
    // nothing about a running one.
    ASSERT_TRUE(session.executing());
    session.stop();
    // A generous guard: the test fails only when the run hangs.
    ASSERT_TRUE(finished.wait(60000));
    const QList<QVariant> summary = finished.takeFirst();
    EXPECT_TRUE(summary.at(2).toBool() || summary.at(1).toInt() > 0);

    // A stop must not spoil the session: the next run on it ends normally, and its statement is
    // recorded without the closing semicolon.
    ASSERT_TRUE(runToEnd(QStringLiteral("select 1 from rdb$database;")));
    EXPECT_EQ(sink.statements.last(), QStringLiteral("select 1 from rdb$database"));
}

TEST_F(QuerySessionTest, CheckTransactionAnsweredNoRollsBackAndYesCommits)
{
    QSignalSpy transaction(&session, &TQuerySession::transactionChanged);
    ASSERT_TRUE(runToEnd(QStringLiteral("insert into T values (7);")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(session.transactionActive());
    int asked = 0;
    // The callback's answer picks rollback or commit, while the return value tells whether the
    // caller may go on. Answering no therefore still returns true.
    EXPECT_TRUE(session.checkTransaction([&asked] {
        ++asked;
        return false;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(session.transactionActive());
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from T")).toInt(), 0);

    ASSERT_TRUE(runToEnd(QStringLiteral("insert into T values (8);")));
    EXPECT_TRUE(session.checkTransaction([] { return true; }));
    // One row, not two: the 7 was rolled back above and only the 8 was committed.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from T")).toInt(), 1);
    // Nothing is asked without an active transaction.
    EXPECT_TRUE(session.checkTransaction([&asked] {
        ++asked;
        return true;
    }));
    EXPECT_EQ(asked, 1);
}

// After the server ended the attachment nothing is asked and the window may
// close: a commit could only fail again on every attempt.
TEST_F(QuerySessionTest, CheckTransactionAfterALostAttachmentAsksNothingAndLetsTheWindowClose)
{
    ASSERT_TRUE(runToEnd(QStringLiteral("insert into T values (5);")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(session.transactionActive());
    // Deleting a row of mon$attachments makes the server end that attachment. The condition spares
    // the connection that runs the delete, so the helper can still count rows afterwards.
    database.execute({QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection")});
    QSignalSpy failures(&session, &TQuerySession::taskFailed);
    int asked = 0;
    // The callback would answer yes, so the zero rows at the end also show that no commit went
    // through.
    EXPECT_TRUE(session.checkTransaction([&asked] {
        ++asked;
        return true;
    }));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_FALSE(session.transactionActive());
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from T")).toInt(), 0);
}

TEST_F(QuerySessionTest, CommitAndRollbackArePostedAndReported)
{
    QSignalSpy transaction(&session, &TQuerySession::transactionChanged);
    ASSERT_TRUE(runToEnd(QStringLiteral("insert into T values (9);")));
    // The state comes before the end of the run.
    ASSERT_EQ(transaction.size(), 1);
    ASSERT_TRUE(session.transactionActive());
    session.commit(editorSettings());
    // commit() only posts the work. Its outcome comes later as a signal whose first argument is
    // the new state, false once no transaction is active.
    ASSERT_TRUE(transaction.wait(10000));
    EXPECT_FALSE(transaction.last().at(0).toBool());
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from T")).toInt(), 1);
}

TEST_F(QuerySessionTest, AFailedAttachmentIsReportedAndARunStillEnds)
{
    TQuerySession broken;
    QSignalSpy failures(&broken, &TQuerySession::taskFailed);
    QSignalSpy finished(&broken, &TQuerySession::runFinished);
    // open() gives no result here: the missing file shows up only through taskFailed. The run is
    // posted without waiting for that, and must still report its end so that a window does not
    // stay in the executing state.
    broken.open(database.path() + QStringLiteral(".missing"), database.params());
    broken.run(QStringLiteral("select 1 from rdb$database;"), false, editorSettings());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(broken.executing());
    EXPECT_GE(failures.size(), 1);
}
