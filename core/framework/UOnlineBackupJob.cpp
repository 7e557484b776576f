/*
 * Runs one backup on the job's thread and passes its outcome back through a mutex-guarded Result
 * that the thread's function and the job object own together.
 */
#include "core/framework/UOnlineBackupJob.h"

#include <QMutexLocker>
#include <QThread>

TOnlineBackupJob::TOnlineBackupJob(TOnlineBackup::Settings settings, QObject* parent)
    : TOnlineBackupJob(std::move(settings), std::make_shared<Result>(), parent)
{}

// The lambda takes its copy of result before m_result is moved in, because the base is built
// first; m_closing points to the very flag the backup's settings hold.
TOnlineBackupJob::TOnlineBackupJob(TOnlineBackup::Settings settings, std::shared_ptr<Result> result, QObject* parent)
    : job::ThreadJob(
        [settings, result](job::Progress& progress) {
            QThread::currentThread()->setPriority(QThread::LowPriority);
            TOnlineBackup backup(settings, progress);
            backup.BackupData();
            // Locked only once the run is over, so readers never wait for a backup.
            const QMutexLocker lock(&result->mutex);
            result->outcome = backup.outcome();
            result->failureText = backup.failureText();
        },
        parent),
      m_closing(settings.closing),
      m_result(std::move(result))
{}

TOnlineBackup::Outcome TOnlineBackupJob::outcome() const
{
    const QMutexLocker lock(&m_result->mutex);
    return m_result->outcome;
}

QString TOnlineBackupJob::failureText() const
{
    const QMutexLocker lock(&m_result->mutex);
    return m_result->failureText;
}

void TOnlineBackupJob::applicationClosing()
{
    m_closing->store(true);
}
