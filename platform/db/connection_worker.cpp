/*
 * Runs posted tasks one after another on a separate thread, through a Database that lives there.
 * post() numbers a task and queues it to the context object; runTask() executes it in the worker
 * thread and reports the outcome, exceptions included, through finished(). cancel() and abort()
 * bypass the queue and call the Database from the caller's thread, since a queued request would
 * wait behind the very call it should stop.
 */
#include "platform/db/connection_worker.h"

#include "platform/db/database_error.h"

#include <QMetaObject>

namespace db {

// Lives in the worker thread with its attachment as a child.
class ConnectionWorker::Context : public QObject {
public:
    Context() : database(new Database(this)) {}
    Database* database;
};

ConnectionWorker::ConnectionWorker(QObject* parent) : QObject(parent), m_context(new Context)
{
    m_context->moveToThread(&m_thread);
    // Deletes the context, and the Database with it, in the thread they belong to as that thread
    // ends.
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("ConnectionWorker"));
    m_thread.start();
}

ConnectionWorker::~ConnectionWorker()
{
    // Set before the cancel, so that tasks still queued behind the cancelled one are reported as
    // failed instead of run.
    m_stopping.store(true);
    cancel();
    stop();
}

quint64 ConnectionWorker::connect(const QString& databaseName, const QStringList& params)
{
    return post([databaseName, params](Database& database) {
        database.setDatabaseName(databaseName);
        database.setParams(params);
        database.connect();
    });
}

quint64 ConnectionWorker::post(Task task)
{
    const quint64 number = m_nextNumber.fetch_add(1);
    // After a stop the number is still returned, but no finished() follows for it.
    if (!m_thread.isRunning())
        return number;
    // Queued calls to one object run in the order they were posted.
    QMetaObject::invokeMethod(
        m_context, [this, number, task = std::move(task)] { runTask(number, task); }, Qt::QueuedConnection);
    return number;
}

void ConnectionWorker::runTask(quint64 number, const Task& task)
{
    if (m_stopping.load()) {
        emit finished(number, false, QStringLiteral("The connection worker is stopping"));
        return;
    }
    try {
        task(*m_context->database);
        emit finished(number, true, QString());
    } catch (const DatabaseError& error) {
        emit finished(number, false, error.message());
    } catch (const std::exception& error) {
        emit finished(number, false, QString::fromUtf8(error.what()));
    }
}

void ConnectionWorker::cancel()
{
    if (!m_context)
        return;
    try {
        m_context->database->cancelOperation();
    } catch (const DatabaseError&) {
        // Nothing running, or the attachment is gone: nothing to stop.
    }
}

void ConnectionWorker::abort()
{
    if (m_context)
        m_context->database->abortAttachment();
}

void ConnectionWorker::stop()
{
    if (!m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            try {
                if (m_context->database->connected())
                    m_context->database->disconnect();
            } catch (const DatabaseError&) {}
        },
        Qt::QueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // The context went with its thread; the null makes later cancel() and abort() calls do
    // nothing.
    m_context = nullptr;
}

} // namespace db
