// Database jobs: the work runs off the main thread on an attachment of its
// own, a cancel stops its running statement, a failure keeps the server's
// message and type, and a shared worker runs the jobs in order.

#include "platform/db/connection_job.h"
#include "platform/db/connection_worker.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/tests/test_support.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

namespace db {
namespace {

// Opens its own transaction on the given attachment, so it must run on the thread that is using
// that attachment. A count without grouping gives exactly one row, hence the single unchecked
// fetch.
qint64 relationCount(Database& attachment)
{
    Transaction transaction(&attachment);
    Statement statement(&attachment, &transaction);
    statement.prepare(QStringLiteral("select count(*) from rdb$relations"));
    statement.execute();
    statement.fetch();
    return statement.value(0).toLongLong();
}

class ConnectionJobTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the application object exists before the
    // database is created. The comma expression only serves to run the call at that point.
    bool applicationReady = (test::ensureCoreApplication(), true);
    test::TempDatabase database;
};

TEST_F(ConnectionJobTest, RunsOnAnAttachmentOfItsOwnOffTheMainThread)
{
    QThread* mainThread = QThread::currentThread();
    std::atomic<QThread*> workThread{nullptr};
    std::atomic<Database*> attachmentUsed{nullptr};
    qint64 counted = 0;
    // This body runs on the job's thread. The pointers it hands back are atomic; the plain counter
    // is read only after exec() has returned.
    ConnectionJob job(database.path(), database.params(), [&](Database& attachment, job::Progress& progress) {
        workThread = QThread::currentThread();
        attachmentUsed = &attachment;
        progress.setText(QStringLiteral("Comptage des tables"));
        counted = relationCount(attachment);
        progress.setProgress(1, 1);
    });
    std::vector<QThread*> progressThreads;
    // The job is also the receiver, so the slot runs in the thread the job object belongs to, here
    // the main one. The body reports a text and a progress step, yet exactly one notification is
    // expected.
    QObject::connect(&job, &job::Job::progressChanged, &job,
                     [&] { progressThreads.push_back(QThread::currentThread()); });
    EXPECT_TRUE(job.exec()) << job.errorMessage().toStdString();
    EXPECT_GT(counted, 0);
    EXPECT_NE(workThread.load(), mainThread);
    EXPECT_NE(attachmentUsed.load(), &database.database());
    EXPECT_EQ(job.text(), QStringLiteral("Comptage des tables"));
    EXPECT_EQ(progressThreads, std::vector<QThread*>{mainThread});
}

TEST_F(ConnectionJobTest, CancelStopsTheRunningStatement)
{
    std::atomic_bool started{false};
    ConnectionJob job(database.path(), database.params(), [&](Database& attachment, job::Progress&) {
        Transaction transaction(&attachment);
        Statement statement(&attachment, &transaction);
        // Joining the table to itself four times without a condition makes the row count grow with
        // the fourth power: 100 rows would already give 100 million combinations. That keeps the
        // statement busy long enough to be cancelled.
        statement.prepare(
            QStringLiteral("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d"));
        // The flag has to be set before execute(), which may block until the cancel; the pause in
        // the test covers the gap between the two.
        started.store(true);
        statement.execute();
        statement.fetch();
    });
    job.start();
    // Start returns while the job is still connecting, so the test waits up to 30 s for the body
    // to reach its statement.
    ASSERT_TRUE(test::processEventsUntil([&] { return started.load(); }, 30000));
    // The statement must be running at the server when the cancel comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    job.requestCancel();
    job.waitForFinished();
    EXPECT_EQ(job.status(), job::Job::Status::Cancelled);
    // A cancelled job still keeps the error that ended its statement.
    EXPECT_THROW(job.rethrowError(), DatabaseError);
}

TEST_F(ConnectionJobTest, FailureKeepsTheServerMessageAndType)
{
    ConnectionJob job(database.path(), database.params(), [](Database& attachment, job::Progress&) {
        Transaction transaction(&attachment);
        Statement statement(&attachment, &transaction);
        // Prepare alone raises the error, since the server looks up the table at that point.
        // Unquoted names are folded to upper case, so the message is searched for NOWHERE.
        statement.prepare(QStringLiteral("select x from nowhere"));
    });
    QString reported;
    QObject::connect(&job, &job::Job::finished, &job,
                     [&reported](job::Job::Status, const QString& message) { reported = message; });
    EXPECT_FALSE(job.exec());
    EXPECT_EQ(job.status(), job::Job::Status::Failed);
    EXPECT_TRUE(reported.contains(QStringLiteral("NOWHERE"))) << reported.toStdString();
    // Catching DatabaseError shows that the type survives the change of thread; any other
    // exception type would escape and fail the test.
    try {
        job.rethrowError();
        ADD_FAILURE() << "no error kept";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), reported);
    }
}

TEST_F(ConnectionJobTest, JobsOnASharedWorkerRunInOrderOnItsAttachment)
{
    // Declared before the jobs, so it is destroyed after them and their pointer to it stays valid.
    ConnectionWorker worker;
    worker.connect(database.path(), database.params());
    // Needs no lock: the jobs run one after the other on the worker, and the test reads it only
    // after both waits.
    std::vector<int> order;
    std::atomic<Database*> first{nullptr};
    std::atomic<Database*> second{nullptr};
    ConnectionJob one(&worker, [&](Database& attachment, job::Progress&) {
        first = &attachment;
        relationCount(attachment);
        order.push_back(1);
    });
    ConnectionJob two(&worker, [&](Database& attachment, job::Progress&) {
        second = &attachment;
        order.push_back(2);
    });
    one.start();
    two.start();
    // Waiting for the second job first does not change the order, which follows from the two
    // start() calls.
    two.waitForFinished();
    one.waitForFinished();
    EXPECT_TRUE(one.succeeded()) << one.errorMessage().toStdString();
    EXPECT_TRUE(two.succeeded()) << two.errorMessage().toStdString();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(first.load(), second.load());
}

TEST_F(ConnectionJobTest, AStoppedWorkerFailsTheJobWithoutRunningIt)
{
    ConnectionWorker worker;
    // Stopped before the job is even created, so exec() must report the failure itself instead of
    // waiting for a worker that will not take the job.
    worker.stop();
    bool ran = false;
    ConnectionJob job(&worker, [&ran](Database&, job::Progress&) { ran = true; });
    EXPECT_FALSE(job.exec());
    EXPECT_FALSE(ran);
    EXPECT_EQ(job.errorMessage(), ConnectionJob::WorkerStoppedText);
}

} // namespace
} // namespace db
