// Jobs: a cancel stops the work between two steps and leaves nothing half
// written, a failure comes back with its message and its type, progress and
// the end reach the job's own thread, and a local job runs where it lives.

#include "platform/job/local_job.h"
#include "platform/job/thread_job.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these are
// static rather than locals. The first SetUp() creates the instance and later ones get the same
// one.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "platform_job_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics must outlive it at exit.
    static auto* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// One finished signal as received. Tests count these to check that a job ends exactly once.
struct Ending {
    job::Job::Status status;
    QString message;
};

// Googletest builds a new fixture for each test, so the endings and the folder start out empty.
// Jobs are locals of the test body and are destroyed before these members, which the lambda in
// watch() writes to.
class JobTest : public ::testing::Test {
protected:
    void SetUp() override { application(); }

    void watch(job::Job& job)
    {
        // With the job as context, the lambda runs on the thread the job lives on, even if the
        // signal is emitted from the work's thread. endThreads records the thread so that a test
        // can check this.
        QObject::connect(&job, &job::Job::finished, &job, [this](job::Job::Status status, const QString& message) {
            endings.push_back({status, message});
            endThreads.push_back(QThread::currentThread());
        });
    }

    std::vector<Ending> endings;
    std::vector<QThread*> endThreads;
    QTemporaryDir folder;
};

// Ten steps, each written to the file and reported, the work waiting after
// each one until the test has heard of it: the test decides where the cancel
// falls, as a user's click would.
TEST_F(JobTest, CancelledHalfWayStopsBetweenStepsAndLeavesNoFile)
{
    const QString path = folder.filePath(QStringLiteral("export.txt"));
    // Declared before the job, as the work refers to them from its own thread: they must still
    // exist while the job's destructor waits for that thread.
    QSemaphore heard;
    std::atomic<QThread*> workThread{nullptr};
    std::atomic_int stepsWritten{0};
    job::ThreadJob job([&](job::Progress& progress) {
        workThread = QThread::currentThread();
        // Local to the work, so the exception raised by checkCancelled() destroys it uncommitted,
        // and QSaveFile then removes its temporary file.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write");
        for (int step = 1; step <= 10; ++step) {
            // Checked before the write: a cancel asked during step 4 is found at the start of step
            // 5, when four lines are written and the fifth is not.
            progress.checkCancelled();
            file.write(QByteArray::number(step) + '\n');
            ++stepsWritten;
            progress.setText(QStringLiteral("Étape %1").arg(step));
            progress.setProgress(step, 10);
            // Waits up to 30 seconds for the progress slot, so a lost notification fails the test
            // instead of hanging it.
            if (!heard.tryAcquire(1, 30000))
                throw std::runtime_error("the test stopped listening");
        }
        file.commit();
    });
    watch(job);
    std::vector<qint64> doneSeen;
    std::vector<QThread*> progressThreads;
    QObject::connect(&job, &job::Job::progressChanged, &job, [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, 10);
        doneSeen.push_back(done);
        progressThreads.push_back(QThread::currentThread());
        // The cancel is asked before the semaphore is released. The other way round, the work
        // could pass the check of step 5 before it saw the request.
        if (done == 4)
            job.requestCancel();
        heard.release();
    });
    job.start();
    // The work stands still until the slot below progressChanged has run on this thread, so this
    // wait has to let the job's signals be delivered.
    job.waitForFinished();

    EXPECT_EQ(job.status(), job::Job::Status::Cancelled);
    ASSERT_EQ(endings.size(), size_t(1));
    EXPECT_EQ(endings[0].status, job::Job::Status::Cancelled);
    EXPECT_TRUE(endings[0].message.isEmpty());
    EXPECT_EQ(stepsWritten.load(), 4);
    EXPECT_EQ(doneSeen, (std::vector<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(job.done(), 4);
    EXPECT_EQ(job.text(), QStringLiteral("Étape 4"));
    EXPECT_FALSE(QFile::exists(path));
    // Hidden files are listed too, so that a temporary file left by QSaveFile would be noticed
    // under whatever name it has.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Progress and the end arrive on the job's thread, the work ran on another.
    QThread* mainThread = QThread::currentThread();
    EXPECT_NE(workThread.load(), mainThread);
    for (QThread* thread : progressThreads)
        EXPECT_EQ(thread, mainThread);
    EXPECT_EQ(endThreads, std::vector<QThread*>{mainThread});
}

// The counterpart of the cancelled export: with no cancel, the loop reaches commit() and the file
// appears under its final name. Steps are written without separators, hence "123".
TEST_F(JobTest, UncancelledWorkSucceedsAndItsFileIsComplete)
{
    const QString path = folder.filePath(QStringLiteral("export.txt"));
    job::ThreadJob job([&](job::Progress& progress) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write");
        for (int step = 1; step <= 3; ++step) {
            progress.checkCancelled();
            file.write(QByteArray::number(step));
            progress.setProgress(step, 3);
        }
        file.commit();
    });
    watch(job);
    EXPECT_TRUE(job.exec());
    ASSERT_EQ(endings.size(), size_t(1));
    EXPECT_EQ(endings[0].status, job::Job::Status::Succeeded);
    EXPECT_EQ(job.done(), 3);
    EXPECT_EQ(job.total(), 3);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("123"));
}

// A type of its own, so that the test can tell whether the original exception was kept or only a
// std::runtime_error with the same text. The accents and quotes in the message also check that
// what() is read as UTF-8.
struct DiskFull : std::runtime_error {
    DiskFull() : std::runtime_error("Disque plein : « E: »") {}
};

TEST_F(JobTest, FailureReportsItsMessageAndIsRaisedAgainWithItsType)
{
    job::ThreadJob job([](job::Progress& progress) {
        progress.setProgress(1, 2);
        throw DiskFull();
    });
    watch(job);
    EXPECT_FALSE(job.exec());
    EXPECT_EQ(job.status(), job::Job::Status::Failed);
    ASSERT_EQ(endings.size(), size_t(1));
    EXPECT_EQ(endings[0].status, job::Job::Status::Failed);
    EXPECT_EQ(endings[0].message, QStringLiteral("Disque plein : « E: »"));
    EXPECT_EQ(job.errorMessage(), endings[0].message);
    EXPECT_EQ(job.done(), 1); // the progress before the failure still arrives
    EXPECT_THROW(job.rethrowError(), DiskFull);
}

// A failure after a cancel request counts as Cancelled with an empty message, yet rethrowError()
// still raises the work's own exception.
TEST_F(JobTest, FailureThatFollowsACancelRequestIsACancellation)
{
    // A transfer or a statement stopped by the cancel raises its own error.
    job::ThreadJob job([](job::Progress& progress) {
        // This progress is what triggers the cancel, through the slot connected below. Without it
        // the loop that follows would never end.
        progress.setProgress(1, 2);
        while (!progress.cancelRequested())
            QThread::yieldCurrentThread();
        throw std::runtime_error("Transfert annulé");
    });
    watch(job);
    QObject::connect(&job, &job::Job::progressChanged, &job, [&job] { job.requestCancel(); });
    EXPECT_FALSE(job.exec());
    EXPECT_EQ(job.status(), job::Job::Status::Cancelled);
    EXPECT_TRUE(job.errorMessage().isEmpty());
    EXPECT_THROW(job.rethrowError(), std::runtime_error);
}

// Two requests before exec() give one notice, the work function is never called, and finished
// still comes once.
TEST_F(JobTest, CancelledBeforeItsWorkBeganDoesNone)
{
    bool ran = false;
    job::ThreadJob job([&ran](job::Progress&) { ran = true; });
    watch(job);
    int cancelNotices = 0;
    QObject::connect(&job, &job::Job::cancelRequestReceived, &job, [&cancelNotices] { ++cancelNotices; });
    job.requestCancel();
    job.requestCancel();
    // exec() on a job cancelled beforehand returns false, like one cancelled on the way.
    EXPECT_FALSE(job.exec());
    EXPECT_FALSE(ran);
    EXPECT_EQ(job.status(), job::Job::Status::Cancelled);
    EXPECT_EQ(cancelNotices, 1);
    ASSERT_EQ(endings.size(), size_t(1));
}

// Steps are recorded as positive numbers and their notifications as negative ones, so a single
// list shows how they interleave. The slot for step 2 asks for the cancel, step 3 stops at its
// check before adding anything, and the list ends as 1, -1, 2, -2.
TEST_F(JobTest, LocalJobExecRunsAtOnceWithoutAnEventLoop)
{
    std::vector<int> order;
    QThread* workThread = nullptr;
    job::LocalJob job([&](job::Progress& progress) {
        workThread = QThread::currentThread();
        for (int step = 1; step <= 5; ++step) {
            progress.checkCancelled();
            order.push_back(step);
            progress.setProgress(step, 5);
        }
    });
    watch(job);
    // Heard at once, on this thread, while the work waits: a cancel from
    // here falls exactly between two steps.
    QObject::connect(&job, &job::Job::progressChanged, &job, [&](qint64 done) {
        order.push_back(int(-done));
        if (done == 2)
            job.requestCancel();
    });
    EXPECT_FALSE(job.exec());
    // Same thread for the work and the test, which is what allows order to be a plain vector with
    // no lock.
    EXPECT_EQ(workThread, QThread::currentThread());
    EXPECT_EQ(order, (std::vector<int>{1, -1, 2, -2}));
    EXPECT_EQ(job.status(), job::Job::Status::Cancelled);
    ASSERT_EQ(endings.size(), size_t(1));
}

TEST_F(JobTest, LocalJobStartRunsAtTheNextTurnOfTheEventLoop)
{
    bool ran = false;
    job::LocalJob job([&ran](job::Progress&) { ran = true; });
    watch(job);
    job.start();
    // start() has only posted the work, so nothing has run yet although the job already counts as
    // running. The wait below has to process the posted call.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(job.isRunning());
    job.waitForFinished();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(job.succeeded());
    ASSERT_EQ(endings.size(), size_t(1));
}

// The work loops until it is cancelled, so leaving the inner scope ends only if the destructor
// asks for the cancel. No event loop runs here to help it.
TEST_F(JobTest, DestroyingARunningJobStopsItsWork)
{
    // Both outlive the inner scope: the work uses them until its thread ends, and the flag is read
    // after the job is gone.
    std::atomic_bool stopped{false};
    QSemaphore running;
    {
        job::ThreadJob job([&](job::Progress& progress) {
            running.release();
            try {
                for (;;) {
                    progress.checkCancelled();
                    QThread::yieldCurrentThread();
                }
            } catch (const job::Cancelled&) {
                // Set before the thread ends, and the destructor waits for that end, so the value
                // is there when the test reads it.
                stopped = true;
                throw;
            }
        });
        job.start();
        // Makes sure the work has begun. A job destroyed earlier might never enter the try block,
        // and stopped would stay false.
        ASSERT_TRUE(running.tryAcquire(1, 30000));
    }
    EXPECT_TRUE(stopped.load());
}

} // namespace
