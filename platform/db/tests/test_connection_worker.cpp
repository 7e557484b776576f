// The connection worker: tasks in order on their own thread, cancel, finished.

#include "platform/db/connection_worker.h"
#include "platform/db/statement.h"
#include "platform/db/tests/test_support.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QThread>

#include <chrono>
#include <thread>

namespace db {
namespace {

struct Finished {
    quint64 number;
    bool succeeded;
    QString error;
};

// The worker is also the context object of the connection, so a report emitted on another thread
// is queued to the thread the worker object belongs to. Reports therefore arrive while a test
// processes events, which is what waitFor does.
class ConnectionWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&worker, &ConnectionWorker::finished, &worker,
                         [this](quint64 number, bool succeeded, const QString& error) {
                             reports.push_back({number, succeeded, error});
                         });
    }
    // The count is the total since the test began and includes the report for connect: one connect
    // and three tasks make 4.
    bool waitFor(size_t count)
    {
        return test::processEventsUntil([&] { return reports.size() >= count; }, 30000);
    }

    // The worker's thread needs the application object before it starts.
    bool applicationReady = (test::ensureCoreApplication(), true);
    // Declared before the worker, so it is destroyed after it and outlives the worker's use of its
    // path.
    test::TempDatabase database;
    ConnectionWorker worker;
    std::vector<Finished> reports;
};

TEST_F(ConnectionWorkerTest, RunsTasksInOrderOnItsOwnThread)
{
    const quint64 connected = worker.connect(database.path(), database.params());
    std::vector<int> order;
    QThread* mainThread = QThread::currentThread();
    QThread* taskThread = nullptr;
    const quint64 first = worker.post([&](Database& attachment) {
        taskThread = QThread::currentThread();
        EXPECT_TRUE(attachment.connected());
        order.push_back(1);
    });
    const quint64 second = worker.post([&](Database&) { order.push_back(2); });
    // The exception from prepare leaves the task uncaught here, and the worker has to turn it into
    // a failed report. The test looks for NOWHERE in capitals because Firebird folds unquoted
    // names to upper case.
    const quint64 failing = worker.post([](Database& attachment) {
        Transaction transaction(&attachment);
        Statement statement(&attachment, &transaction);
        statement.prepare(QStringLiteral("select x from nowhere"));
    });
    // Stops the test if fewer than four reports came, since the lines below index up to 3. The
    // fourth report also means that the tasks writing order and taskThread have ended.
    ASSERT_TRUE(waitFor(4));
    EXPECT_EQ(reports[0].number, connected);
    EXPECT_TRUE(reports[0].succeeded) << reports[0].error.toStdString();
    EXPECT_EQ(reports[1].number, first);
    EXPECT_EQ(reports[2].number, second);
    EXPECT_EQ(reports[3].number, failing);
    EXPECT_FALSE(reports[3].succeeded);
    EXPECT_TRUE(reports[3].error.contains(QStringLiteral("NOWHERE")));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_NE(taskThread, mainThread);
}

TEST_F(ConnectionWorkerTest, CancelStopsTheRunningStatement)
{
    worker.connect(database.path(), database.params());
    std::atomic_bool started{false};
    worker.post([&](Database& attachment) {
        Transaction transaction(&attachment);
        Statement statement(&attachment, &transaction);
        // Joining four copies of the table without a condition multiplies its row count by itself
        // four times, which keeps the count running long enough to be cancelled.
        statement.prepare(
            QStringLiteral("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d"));
        // Set after prepare, so the cancel is aimed at the execution and not at the preparation.
        started.store(true);
        statement.execute();
        statement.fetch();
    });
    const quint64 after = worker.post([](Database& attachment) {
        Transaction transaction(&attachment);
        Statement statement(&attachment, &transaction);
        statement.prepare(QStringLiteral("select 1 from rdb$database"));
        statement.execute();
        EXPECT_TRUE(statement.fetch());
    });
    ASSERT_TRUE(test::processEventsUntil([&] { return started.load(); }));
    // The flag goes up just before execute, so this pause gives the statement time to be running
    // when the cancel is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    worker.cancel();
    // Report 0 is the connect, 1 the cancelled count and 2 the task posted after it.
    ASSERT_TRUE(waitFor(3));
    EXPECT_FALSE(reports[1].succeeded);
    EXPECT_TRUE(reports[1].error.contains(QStringLiteral("cancelled"))) << reports[1].error.toStdString();
    // The next task runs normally on the same attachment.
    EXPECT_EQ(reports[2].number, after);
    EXPECT_TRUE(reports[2].succeeded) << reports[2].error.toStdString();
}

TEST_F(ConnectionWorkerTest, CancelWithNothingRunningIsHarmless)
{
    // Sent before any connect is queued. The successful report 0 below shows that this cancel is
    // not kept and applied to the connect that follows.
    worker.cancel();
    worker.connect(database.path(), database.params());
    ASSERT_TRUE(waitFor(1));
    worker.cancel();
    worker.stop();
    EXPECT_TRUE(reports[0].succeeded);
}

} // namespace
} // namespace db
