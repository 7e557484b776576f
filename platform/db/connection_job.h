#pragma once
// A job whose work runs on a connection worker, through the worker's own
// attachment: database work off the main thread (statistics, extractions,
// backups), since the main thread's connection serves the main thread only.
// The job either queues its work on a worker the caller keeps (in order with
// the worker's other tasks) or attaches through a worker of its own for its
// work alone. A cancel request also stops the statement the work is running,
// through the attachment's cancel; the work then ends as cancelled.

#include "platform/job/job.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {

class ConnectionWorker;
class Database;

class ConnectionJob : public job::Job {
    Q_OBJECT
public:
    using Work = std::function<void(Database& database, job::Progress& progress)>;

    // On a worker the caller keeps, attached or attaching before (its tasks run in order).
    ConnectionJob(ConnectionWorker* worker, Work work, QObject* parent = nullptr);
    // On a worker of its own, attached for the work and detached after it.
    ConnectionJob(const QString& databaseName, const QStringList& params, Work work, QObject* parent = nullptr);
    // Asks a running work to cancel and waits for it.
    ~ConnectionJob() override;

    static inline const QString WorkerStoppedText =
        QStringLiteral("Traitement impossible : la connexion de travail est arrêtée");

protected:
    void launch() override;
    void run() override;
    void cancelling() override;

private:
    struct Task;
    void onWorkerFinished(quint64 taskNumber, bool succeeded, const QString& error);

    Work m_work;
    QString m_databaseName;
    QStringList m_params;
    std::unique_ptr<ConnectionWorker> m_ownWorker;
    QPointer<ConnectionWorker> m_worker;
    std::shared_ptr<Task> m_task;
    Database* m_database = nullptr;
    quint64 m_taskNumber = 0;
};

} // namespace db
