#pragma once
// The online backup as a job on a thread of its own, below normal priority,
// while the user goes on working: its text is the backup's status, which the
// main window shows on its status button; it ends Succeeded when the run went
// to its end, whatever the status says of the outcome. The application's
// closing stops its transfer at once.

#include "core/framework/UOnlineBackup.h"

#include "platform/job/thread_job.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

class TOnlineBackupJob : public job::ThreadJob {
    Q_OBJECT
public:
    explicit TOnlineBackupJob(TOnlineBackup::Settings settings, QObject* parent = nullptr);

    // From the main thread's closing: a running transfer stops, and so the
    // upload fails; any other step ends the run when it is done.
    void applicationClosing();
    // Once finished.
    TOnlineBackup::Outcome outcome() const;
    // Once finished: the failure's text and cause (TOnlineBackup::failureText), empty after a success.
    QString failureText() const;

private:
    struct Result {
        mutable QMutex mutex;
        TOnlineBackup::Outcome outcome = TOnlineBackup::Outcome::NotRun;
        QString failureText;
    };
    TOnlineBackupJob(TOnlineBackup::Settings settings, std::shared_ptr<Result> result, QObject* parent);

    std::shared_ptr<std::atomic_bool> m_closing;
    std::shared_ptr<Result> m_result;
};
