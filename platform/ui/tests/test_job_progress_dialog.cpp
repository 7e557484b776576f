// The progress dialog of a job: text, bar and "Annuler" while the job runs,
// the button asking for the cancel and disabled once asked, the dialog gone
// when the job ends; a job working on this thread can still be cancelled.

#include "platform/job/local_job.h"
#include "platform/job/thread_job.h"
#include "platform/ui/job_progress_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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

class JobProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
};

TEST_F(JobProgressDialogTest, ShowsTheJobAndItsButtonCancelsIt)
{
    std::atomic_int steps{0};
    job::ThreadJob job([&steps](job::Progress& progress) {
        progress.setText(QStringLiteral("Export de l'état"));
        for (;;) {
            progress.checkCancelled();
            progress.setProgress(++steps % 50, 100);
            QThread::msleep(1);
        }
    });
    ui::JobProgressDialog dialog(&job, QStringLiteral("Export"));
    dialog.setMinimumDuration(0);
    job.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isVisible() && dialog.pbProgress->maximum() == 100; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.lbText->text() == QStringLiteral("Export de l'état"); }, 30000));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export"));
    EXPECT_EQ(dialog.btAnnuler->text(), QStringLiteral("Annuler"));
    EXPECT_TRUE(dialog.btAnnuler->isEnabled());

    QTest::mouseClick(dialog.btAnnuler, Qt::LeftButton);
    EXPECT_TRUE(job.cancelRequested());
    EXPECT_FALSE(dialog.btAnnuler->isEnabled());
    job.waitForFinished();
    EXPECT_EQ(job.status(), job::Job::Status::Cancelled);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Coarse timers may fire a few milliseconds before they are due: the dialog
// then shows a little later rather than never.
TEST_F(JobProgressDialogTest, ATimerFiringBeforeTheMinimumDurationStillShowsTheDialog)
{
    job::ThreadJob job([](job::Progress& progress) {
        for (;;) {
            progress.checkCancelled();
            QThread::msleep(1);
        }
    });
    ui::JobProgressDialog dialog(&job);
    dialog.setMinimumDuration(300);
    job.start();
    QTimer* showTimer = dialog.findChild<QTimer*>();
    ASSERT_NE(showTimer, nullptr);
    showTimer->stop();
    QMetaObject::invokeMethod(showTimer, "timeout", Qt::DirectConnection);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isVisible(); }, 5000));
    job.requestCancel();
    job.waitForFinished();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(JobProgressDialogTest, QuickWorkShowsNothingAndASucceededJobAcceptsTheDialog)
{
    job::LocalJob job([](job::Progress& progress) { progress.setProgress(1, 1); });
    ui::JobProgressDialog dialog(&job);
    dialog.setMinimumDuration(60 * 60 * 1000);
    bool shown = false;
    QObject::connect(&job, &job::Job::progressChanged, &dialog, [&] { shown = shown || dialog.isVisible(); });
    EXPECT_TRUE(job.exec());
    EXPECT_FALSE(shown);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Traitement en cours"));
}

// The work runs on this thread, so only the dialog's own turns of the event
// loop can deliver the click, which the work queues at its third step.
TEST_F(JobProgressDialogTest, LocalWorkHearsTheButtonBetweenItsSteps)
{
    ui::JobProgressDialog* shownDialog = nullptr;
    int stepsDone = 0;
    bool modal = false;
    job::LocalJob job([&](job::Progress& progress) {
        for (int step = 1; step <= 10; ++step) {
            progress.checkCancelled();
            ++stepsDone;
            if (step == 3) {
                modal = shownDialog->isVisible() && shownDialog->windowModality() == Qt::ApplicationModal;
                QMetaObject::invokeMethod(shownDialog->btAnnuler, &QPushButton::click, Qt::QueuedConnection);
            }
            progress.setProgress(step, 10);
        }
    });
    ui::JobProgressDialog dialog(&job);
    shownDialog = &dialog;
    dialog.setMinimumDuration(0);
    EXPECT_FALSE(job.exec());
    EXPECT_EQ(job.status(), job::Job::Status::Cancelled);
    EXPECT_EQ(stepsDone, 3);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(dialog.btAnnuler->isEnabled());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(JobProgressDialogTest, BarFollowsDoneAndTotal)
{
    struct Case {
        qint64 done;
        qint64 total;
        int minimum;
        int maximum;
        int value;
    };
    const qint64 fourGigabytes = qint64(4) << 30;
    const Case cases[] = {
        {3, 10, 0, 10, 3},
        {0, 0, 0, 0, -1}, // total unknown: the bar moves without end
        {fourGigabytes / 4, fourGigabytes, 0, 1000000, 250000}, // beyond int: scaled
        {12, 10, 0, 10, 10}, // never past the end
    };
    for (const Case& c : cases) {
        job::LocalJob job([&c](job::Progress& progress) { progress.setProgress(c.done, c.total); });
        ui::JobProgressDialog dialog(&job);
        dialog.setMinimumDuration(60 * 60 * 1000);
        job.exec();
        EXPECT_EQ(dialog.pbProgress->minimum(), c.minimum) << c.done << "/" << c.total;
        EXPECT_EQ(dialog.pbProgress->maximum(), c.maximum) << c.done << "/" << c.total;
        if (c.value >= 0) {
            EXPECT_EQ(dialog.pbProgress->value(), c.value) << c.done << "/" << c.total;
        }
    }
}

TEST_F(JobProgressDialogTest, FollowedDialogGoesWithItsJob)
{
    job::LocalJob job([](job::Progress&) {});
    QPointer<ui::JobProgressDialog> dialog = ui::JobProgressDialog::follow(&job, QStringLiteral("Copie"), nullptr);
    job.start();
    job.waitForFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 30000));
}

} // namespace
