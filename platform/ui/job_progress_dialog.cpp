/*
 * Follows one job through its signals. jobStarted starts the clock and the timer, showWhenDue
 * decides whether the dialog appears, and jobEnded closes it with the result. Until m_ended is
 * set, Escape and the close button only ask for a cancel; afterwards they close as usual. For work
 * on this thread, the progress and text signals also do what the blocked event loop cannot.
 */
#include "platform/ui/job_progress_dialog.h"

#include "platform/job/job.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace ui {

namespace {

// A bar counts in int: larger totals (bytes of a big transfer) are scaled.
constexpr qint64 ScaledMaximum = 1000000;

} // namespace

JobProgressDialog::JobProgressDialog(job::Job* job, const QString& title, QWidget* parent)
    : QDialog(parent),
      m_job(job),
      m_showTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("JobProgressDialog"));
    setWindowTitle(title.isEmpty() ? DefaultTitle : title);
    lbText = new QLabel(this);
    lbText->setObjectName(QStringLiteral("lbText"));
    lbText->setMinimumWidth(320);
    lbText->setWordWrap(true);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 0);
    btAnnuler = new QPushButton(CancelText, this);
    btAnnuler->setObjectName(QStringLiteral("btAnnuler"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btAnnuler);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbText);
    layout->addWidget(pbProgress);
    layout->addLayout(buttons);
    connect(btAnnuler, &QPushButton::clicked, this, &JobProgressDialog::requestCancel);

    m_showTimer->setSingleShot(true);
    m_showTimer->setTimerType(Qt::PreciseTimer);
    connect(m_showTimer, &QTimer::timeout, this, &JobProgressDialog::showWhenDue);
    // Without a job the dialog counts as ended, so it can be closed normally.
    if (!job) {
        m_ended = true;
        return;
    }
    connect(job, &job::Job::started, this, &JobProgressDialog::jobStarted);
    connect(job, &job::Job::progressChanged, this, &JobProgressDialog::showProgress);
    connect(job, &job::Job::textChanged, this, &JobProgressDialog::showText);
    connect(job, &job::Job::cancelRequestReceived, this, &JobProgressDialog::showCancelRequested);
    connect(job, &job::Job::finished, this, &JobProgressDialog::jobEnded);
    // Covers a job deleted without finishing; if both signals come, m_ended makes the second do
    // nothing.
    connect(job, &QObject::destroyed, this, &JobProgressDialog::jobEnded);
    // Signals sent before the connections were made are lost, so the job's present state is read
    // here. For a job already running, the minimum duration counts from this moment.
    showText(job->text());
    if (job->cancelRequested())
        showCancelRequested();
    if (job->isRunning())
        jobStarted();
    else if (job->isFinished())
        m_ended = true;
}

JobProgressDialog::~JobProgressDialog() = default;

JobProgressDialog* JobProgressDialog::follow(job::Job* job, const QString& title, QWidget* parent)
{
    auto* dialog = new JobProgressDialog(job, title, parent);
    // With no job, or one already finished, no end signal will come. The returned dialog is then
    // valid only until the event loop handles the deletion.
    if (!job || job->isFinished())
        dialog->deleteLater();
    else
        connect(job, &job::Job::finished, dialog, &QObject::deleteLater);
    return dialog;
}

void JobProgressDialog::setMinimumDuration(int milliseconds)
{
    m_minimumDuration = milliseconds;
    if (m_sinceStart.isValid() && !m_ended) {
        // The new duration counts from the start: set to 2000 after 300 ms, it leaves 1700; set to
        // 200, it is already past and the call below shows the dialog at once.
        m_showTimer->start(qMax(0, milliseconds - int(m_sinceStart.elapsed())));
        showWhenDue();
    }
}

void JobProgressDialog::jobStarted()
{
    m_sinceStart.start();
    m_showTimer->start(m_minimumDuration);
    showWhenDue();
}

void JobProgressDialog::showWhenDue()
{
    if (m_ended || isVisible() || !m_sinceStart.isValid())
        return;
    // A coarse timer may fire a little early: the dialog is then due a few
    // milliseconds later, never forgotten.
    const qint64 remaining = m_minimumDuration - m_sinceStart.elapsed();
    if (remaining > 0) {
        if (!m_showTimer->isActive())
            m_showTimer->start(int(remaining));
        return;
    }
    const bool localWork = m_job && m_job->isPerformingHere();
    // Window modality blocks the parent's window only, so without a parent the whole application
    // is blocked. It is set before show because a change on a visible window waits for the next
    // show.
    setWindowModality(localWork || !parentWidget() ? Qt::ApplicationModal : Qt::WindowModal);
    show();
}

void JobProgressDialog::showProgress(qint64 done, qint64 total)
{
    if (total <= 0) {
        pbProgress->setRange(0, 0);
    } else if (total <= std::numeric_limits<int>::max()) {
        pbProgress->setRange(0, int(total));
        pbProgress->setValue(int(qBound(qint64(0), done, total)));
    } else {
        pbProgress->setRange(0, int(ScaledMaximum));
        // Multiplied before dividing, since the integer division alone would give 0 until the end.
        // With done at 1,000,000,000 of 4,000,000,000 the bar stands at 250,000 of 1,000,000.
        pbProgress->setValue(int(qBound(qint64(0), done, total) * ScaledMaximum / total));
    }
    letLocalWorkBreathe();
}

void JobProgressDialog::showText(const QString& text)
{
    lbText->setText(text);
    letLocalWorkBreathe();
}

// Work on this thread keeps the event loop from running: each of its steps
// is the moment to paint and to hear the button.
void JobProgressDialog::letLocalWorkBreathe()
{
    if (!m_job || !m_job->isPerformingHere())
        return;
    // The timer cannot fire while the work holds this thread, so the due time is checked here.
    // Events are processed only once the dialog is visible; a click on the button then reaches
    // requestCancel from inside the job's own step.
    showWhenDue();
    if (isVisible())
        QCoreApplication::processEvents();
}

void JobProgressDialog::requestCancel()
{
    if (m_job)
        m_job->requestCancel();
    // The button is disabled at once, without waiting for the job to report the request.
    showCancelRequested();
}

void JobProgressDialog::showCancelRequested()
{
    btAnnuler->setEnabled(false);
}

void JobProgressDialog::reject()
{
    if (m_ended)
        QDialog::reject();
    else
        requestCancel();
}

void JobProgressDialog::closeEvent(QCloseEvent* event)
{
    if (m_ended) {
        QDialog::closeEvent(event);
        return;
    }
    // The window stays open until the job really ends, when jobEnded closes it.
    event->ignore();
    requestCancel();
}

void JobProgressDialog::jobEnded()
{
    if (m_ended)
        return;
    // Set before done, whose signals may run other code that comes back here.
    m_ended = true;
    m_showTimer->stop();
    // A job that has been deleted counts as not succeeded, so the dialog ends as Rejected.
    const bool succeeded = m_job && m_job->succeeded();
    done(succeeded ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace ui
