#include "core/framework/UOnlineBackupJob.h"

#include <QThread>

TOnlineBackupJob::TOnlineBackupJob(TOnlineBackup::Settings settings, QObject* parent)
    : TOnlineBackupJob(std::move(settings),
                       std::make_shared<std::atomic<TOnlineBackup::Outcome>>(TOnlineBackup::Outcome::NotRun), parent)
{}

TOnlineBackupJob::TOnlineBackupJob(TOnlineBackup::Settings settings,
                                   std::shared_ptr<std::atomic<TOnlineBackup::Outcome>> outcome, QObject* parent)
    : job::ThreadJob(
        [settings, outcome](job::Progress& progress) {
            QThread::currentThread()->setPriority(QThread::LowPriority);
            TOnlineBackup backup(settings, progress);
            backup.BackupData();
            outcome->store(backup.outcome());
        },
        parent),
      m_closing(settings.closing),
      m_outcome(std::move(outcome))
{}

void TOnlineBackupJob::applicationClosing()
{
    m_closing->store(true);
}
