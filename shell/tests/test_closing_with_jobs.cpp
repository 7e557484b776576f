// The main window's closing while a job runs (the backup, once it runs as
// one): it asks, stays open when told no, and otherwise waits for the job's
// end with its event loop running before it journals the disconnection.

#include "shell_test_support.h"

#include "core/framework/UAM012A.h"
#include "shell/UMainRUO.h"
#include "shell/USplash.h"

#include "platform/job/thread_job.h"

#include <QPushButton>
#include <QSemaphore>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

using shelltest::ShellEnvironment;

class ClosingWithJobsTest : public ::testing::Test {
protected:
    ClosingWithJobsTest()
    {
        shelltest::prepareMainWindow(env, splash, window, [this](int code) { endings << code; });
    }
    ~ClosingWithJobsTest() override
    {
        release.release();
        window.reset();
        splash.reset();
    }
    int disconnections()
    {
        return env.count("select count(*) from APP_SESSION where TYPE_SES = 'F' and ID_LOG_SES = 'Tamro'");
    }

    ShellEnvironment env;
    std::unique_ptr<TFSplash> splash;
    std::unique_ptr<TFMainRUO> window;
    QList<int> endings;
    QSemaphore release;
    std::atomic_bool ended{false};
    // Runs until the test lets it end.
    job::ThreadJob backup{[this](job::Progress&) {
        if (!release.tryAcquire(1, 60000))
            throw std::runtime_error("never released");
        ended = true;
    }};
};

TEST_F(ClosingWithJobsTest, AsksThenWaitsForTheJobBeforeEnding)
{
    ASSERT_TRUE(window->FormShow()) << env.recorder.lastText().toStdString();
    window->watchJob(&backup);
    backup.start();

    env.recorder.answers = {ui::MessageAnswer::No};
    window->close();
    EXPECT_EQ(env.recorder.lastText(), "Une sauvegarde est en cours, quitter tout de meme ?");
    EXPECT_TRUE(endings.isEmpty());
    EXPECT_EQ(disconnections(), 0);
    EXPECT_TRUE(backup.isRunning());

    env.recorder.answers = {ui::MessageAnswer::Yes};
    QTimer::singleShot(0, window.get(), [this] { release.release(); });
    window->close();
    EXPECT_TRUE(ended.load());
    EXPECT_TRUE(backup.succeeded());
    EXPECT_EQ(endings, QList<int>{0});
    EXPECT_EQ(disconnections(), 1);
}

} // namespace
