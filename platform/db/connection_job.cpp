#include "platform/db/connection_job.h"

#include "platform/db/call_time_limit.h"
#include "platform/db/connection_worker.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"

#include <QMetaObject>
#include <QScopeGuard>

#include <condition_variable>
#include <mutex>

namespace db {

// Shared by the job and the task queued on the worker, which may outlive the
// job: the task runs nothing once the job is gone, and the job's destructor
// waits while the task runs.
struct ConnectionJob::Task {
    std::mutex mutex;
    std::condition_variable ended;
    ConnectionJob* job = nullptr;
    bool began = false;
    bool running = false;
};

ConnectionJob::ConnectionJob(ConnectionWorker* worker, Work work, QObject* parent)
    : job::Job(parent),
      m_work(std::move(work)),
      m_worker(worker)
{}

ConnectionJob::ConnectionJob(const QString& databaseName, const QStringList& params, Work work, QObject* parent)
    : job::Job(parent),
      m_work(std::move(work)),
      m_databaseName(databaseName),
      m_params(params),
      m_ownWorker(std::make_unique<ConnectionWorker>()),
      m_worker(m_ownWorker.get())
{}

ConnectionJob::~ConnectionJob()
{
    if (!m_task)
        return;
    if (isRunning())
        requestCancel();
    std::unique_lock lock(m_task->mutex);
    m_task->job = nullptr;
    m_task->ended.wait(lock, [this] { return !m_task->running; });
}

void ConnectionJob::launch()
{
    if (!m_worker || !m_worker->running()) {
        QMetaObject::invokeMethod(
            this, [this] { failWithoutRunning(WorkerStoppedText); }, Qt::QueuedConnection);
        return;
    }
    m_task = std::make_shared<Task>();
    m_task->job = this;
    connect(m_worker, &ConnectionWorker::finished, this, &ConnectionJob::onWorkerFinished);
    m_taskNumber = m_worker->post([task = m_task](Database& database) {
        std::unique_lock lock(task->mutex);
        ConnectionJob* job = task->job;
        if (!job)
            return;
        task->began = true;
        task->running = true;
        lock.unlock();
        job->m_database = &database;
        job->perform();
        lock.lock();
        task->running = false;
        task->ended.notify_all();
    });
}

// A worker that stops before the task's turn never runs it, and says so.
void ConnectionJob::onWorkerFinished(quint64 taskNumber, bool succeeded, const QString& error)
{
    if (taskNumber != m_taskNumber || succeeded || !isRunning())
        return;
    bool began = false;
    {
        std::lock_guard lock(m_task->mutex);
        began = m_task->began;
    }
    if (!began)
        failWithoutRunning(error);
}

void ConnectionJob::run()
{
    Database& database = *m_database;
    // The user ends a job through its cancel: its calls may run as long as
    // they need (a backup, a statistics pass), the watchdog leaves them be.
    const CallTimeLimit noLimit(&database, 0);
    if (!m_ownWorker) {
        m_work(database, *this);
        return;
    }
    database.setDatabaseName(m_databaseName);
    database.setParams(m_params);
    database.connect();
    const auto detach = qScopeGuard([&database] {
        try {
            database.disconnect();
        } catch (const DatabaseError&) {
            // The work's own outcome is the one to report.
        }
    });
    m_work(database, *this);
}

void ConnectionJob::cancelling()
{
    if (!m_task || !m_worker)
        return;
    // Only the statement of this job's own work: another task of a shared
    // worker must not be stopped.
    std::lock_guard lock(m_task->mutex);
    if (m_task->running)
        m_worker->cancel();
}

} // namespace db
