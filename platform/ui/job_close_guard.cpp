/*
 * Delays a window's close until its work has ended. handleClose is the way in: confirmClose puts
 * the question, then waitForJobs pauses in short event loops and looks again after each. Jobs are
 * held by QPointer, so one deleted during a wait simply drops out, and the lists of plain pointers
 * are built anew for each round.
 */
#include "platform/ui/job_close_guard.h"

#include "platform/job/job.h"
#include "platform/os/soft_assert.h"
#include "platform/ui/message_service.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QScopedValueRollback>
#include <QTimer>

namespace ui {

namespace {

// Work that is no job says nothing when it ends: it is looked at again each second.
constexpr int RunningCheckInterval = 1000;

QList<job::Job*> runningOf(const QList<QPointer<job::Job>>& jobs)
{
    QList<job::Job*> running;
    for (const QPointer<job::Job>& job : jobs)
        if (job && job->isRunning())
            running.append(job);
    return running;
}

void waitOnce(const QList<job::Job*>& jobs, bool polling)
{
    QEventLoop pause;
    for (job::Job* job : jobs) {
        QObject::connect(job, &job::Job::finished, &pause, &QEventLoop::quit);
        // A job deleted without a finished signal would otherwise leave the pause without its
        // wake-up. One job's end is enough to quit, as the callers loop.
        QObject::connect(job, &QObject::destroyed, &pause, &QEventLoop::quit);
    }
    if (polling)
        QTimer::singleShot(RunningCheckInterval, &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

JobCloseGuard::JobCloseGuard(QString question) : m_question(std::move(question)) {}

void JobCloseGuard::watch(job::Job* job)
{
    TAMRO_ASSERT(job, return );
    // Only deleted and finished jobs are dropped; one that is not running but has not finished
    // stays watched.
    m_jobs.removeIf([](const QPointer<job::Job>& watched) { return !watched || watched->isFinished(); });
    if (!m_jobs.contains(job))
        m_jobs.append(job);
}

QList<job::Job*> JobCloseGuard::runningJobs() const
{
    return runningOf(m_jobs);
}

bool JobCloseGuard::anyRunning() const
{
    return !runningJobs().isEmpty() || (m_running && m_running());
}

bool JobCloseGuard::confirmClose() const
{
    if (!anyRunning())
        return true;
    if (!messages().confirm(m_question))
        return false;
    bool below = false;
    // The jobs are listed after the answer, so those that ended while the question was open no
    // longer count.
    for (job::Job* job : runningJobs()) {
        if (job->isPerformingHere()) {
            job->requestCancel();
            below = true;
        }
    }
    return !below;
}

void JobCloseGuard::waitForJobs() const
{
    while (anyRunning()) {
        const QList<job::Job*> jobs = runningJobs();
        for (job::Job* job : jobs)
            TAMRO_ASSERT(!job->isPerformingHere(), return );
        waitOnce(jobs, bool(m_running));
    }
}

bool JobCloseGuard::handleClose(QCloseEvent* event)
{
    if (m_waiting || !confirmClose()) {
        event->ignore();
        return false;
    }
    // Set while the wait runs its event loop, so that a second close is ignored above; the flag is
    // restored on return.
    const QScopedValueRollback<bool> waiting(m_waiting, true);
    waitForJobs();
    event->accept();
    return true;
}

void waitForJobs(const QList<job::Job*>& jobs)
{
    const QList<QPointer<job::Job>> watched(jobs.begin(), jobs.end());
    for (QList<job::Job*> running = runningOf(watched); !running.isEmpty(); running = runningOf(watched)) {
        for (job::Job* job : running)
            TAMRO_ASSERT(!job->isPerformingHere(), return );
        waitOnce(running, false);
    }
}

} // namespace ui
