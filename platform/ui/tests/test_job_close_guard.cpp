// A window that closes while its job runs asks first, through the message
// service; answered no it stays open, answered yes it waits for the job's end
// with the event loop running, then closes.

#include "platform/job/local_job.h"
#include "platform/job/thread_job.h"
#include "platform/ui/job_close_guard.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>

namespace {

void ensureApplication()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the whole run
    }
}

class WindowWithJob : public QWidget {
public:
    ui::JobCloseGuard guard;

protected:
    void closeEvent(QCloseEvent* event) override { guard.handleClose(event); }
};

// Work that runs until the test lets it end.
class HeldJob {
public:
    HeldJob()
        : job([this](job::Progress&) {
              if (!release.tryAcquire(1, 60000))
                  throw std::runtime_error("never released");
              ended = true;
          })
    {}
    QSemaphore release;
    std::atomic_bool ended{false};
    job::ThreadJob job;
};

class JobCloseGuardTest : public ::testing::Test {
protected:
    void SetUp() override { window.show(); }

    bool applicationReady = (ensureApplication(), true);
    ui::MessageRecorder recorder;
    WindowWithJob window;
};

TEST_F(JobCloseGuardTest, AnsweredNoTheWindowStaysOpenAndTheJobRuns)
{
    HeldJob held;
    window.guard.watch(&held.job);
    held.job.start();
    recorder.answers = {ui::MessageAnswer::No};
    EXPECT_FALSE(window.close());
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].kind, ui::MessageKind::Confirmation);
    EXPECT_EQ(recorder.lastText(), QStringLiteral("Un traitement est en cours, fermer tout de même ?"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(held.job.isRunning());
    held.release.release();
    held.job.waitForFinished();
}

TEST_F(JobCloseGuardTest, AnsweredYesTheCloseWaitsForTheJobsEnd)
{
    HeldJob held;
    window.guard.watch(&held.job);
    held.job.start();
    recorder.answers = {ui::MessageAnswer::Yes};
    // Let go from the event loop the close keeps running while it waits; a
    // second close meanwhile asks nothing more.
    QTimer::singleShot(0, &window, [&] {
        window.close();
        held.release.release();
    });
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(held.ended.load());
    EXPECT_TRUE(held.job.succeeded());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(recorder.shown.size(), 1);
}

TEST_F(JobCloseGuardTest, NothingRunningClosesWithoutAQuestion)
{
    job::LocalJob finished([](job::Progress&) {});
    finished.exec();
    window.guard.watch(&finished);
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(recorder.shown.isEmpty());
}

TEST_F(JobCloseGuardTest, WorkThatIsNoJobIsWatchedThroughItsRunningCheck)
{
    bool running = true;
    window.guard.setQuestion(QStringLiteral("Une sauvegarde est en cours, quitter tout de meme ?"));
    window.guard.setRunningCheck([&running] { return running; });
    recorder.answers = {ui::MessageAnswer::Yes};
    QTimer::singleShot(0, &window, [&running] { running = false; });
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(running);
    EXPECT_EQ(recorder.lastText(), QStringLiteral("Une sauvegarde est en cours, quitter tout de meme ?"));
}

// A close that comes from the progress of a job running on this thread
// cannot wait for it: the job is asked to cancel and the window stays.
TEST_F(JobCloseGuardTest, LocalJobBelowTheCloseIsCancelledAndTheWindowStays)
{
    bool closed = true;
    job::LocalJob job([&](job::Progress& progress) {
        closed = window.close();
        progress.checkCancelled();
    });
    window.guard.watch(&job);
    recorder.answers = {ui::MessageAnswer::Yes};
    EXPECT_FALSE(job.exec());
    EXPECT_FALSE(closed);
    EXPECT_EQ(job.status(), job::Job::Status::Cancelled);
    EXPECT_TRUE(window.isVisible());
}

} // namespace
