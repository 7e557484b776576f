#pragma once
// Keeps a window from closing under its running jobs. From the window's
// closeEvent it asks the user, through the message service, whether to close
// anyway, then waits for the jobs to end with the event loop running (the
// windows paint and timers fire; user input waits, so that nothing new
// starts). Work that is not a job yet is watched through a running check.
// A job whose work runs below the close on this same thread (a local job
// whose progress let the close in) cannot be waited for: it is asked to
// cancel and the window stays open until it has stopped.

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QCloseEvent;

namespace job {
class Job;
}

namespace ui {

class JobCloseGuard {
public:
    explicit JobCloseGuard(QString question = DefaultQuestion);

    void setQuestion(const QString& question) { m_question = question; }
    // Watched until it ends.
    void watch(job::Job* job);
    void setRunningCheck(std::function<bool()> running) { m_running = std::move(running); }
    bool anyRunning() const;

    // True when the window may close: nothing runs, or the user said yes.
    bool confirmClose() const;
    // Returns once every watched job has ended.
    void waitForJobs() const;
    // Both, for a closeEvent: the event is accepted once the jobs have ended,
    // or ignored when the window stays open (answer no, or a close that comes
    // while an earlier one waits).
    bool handleClose(QCloseEvent* event);

    static inline const QString DefaultQuestion = QStringLiteral("Un traitement est en cours, fermer tout de même ?");

private:
    QList<job::Job*> runningJobs() const;

    QString m_question;
    QList<QPointer<job::Job>> m_jobs;
    std::function<bool()> m_running;
    bool m_waiting = false;
};

// Waits, as the guard does, for jobs that run elsewhere.
void waitForJobs(const QList<job::Job*>& jobs);

} // namespace ui
