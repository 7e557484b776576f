#pragma once
// An attachment of its own on a thread of its own, for long database work
// that must not hold up the window: tasks are queued and run in order on the
// worker thread, each reported by finished(); cancel(), from any thread,
// stops the running statement through the attachment's cancel. The
// attachment is made by the first task (connect()) and released when the
// worker stops.

#include "platform/db/database.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

namespace db {

class ConnectionWorker : public QObject {
    Q_OBJECT
public:
    using Task = std::function<void(Database&)>;

    explicit ConnectionWorker(QObject* parent = nullptr);
    // Cancels the running task, runs nothing more and waits for the thread.
    ~ConnectionWorker() override;

    // Queues the attachment; its failure is reported like any task's.
    quint64 connect(const QString& databaseName, const QStringList& params);
    // Queues a task; returns its number, which finished() carries.
    quint64 post(Task task);
    // Safe from any thread; nothing happens when no statement runs.
    void cancel();
    // Safe from any thread: closes the attachment from this side, for a
    // server that answers no cancel; the running task and every later one
    // fail with the lost-connection error.
    void abort();
    // Runs what is queued, detaches and ends the thread.
    void stop();
    // False once stopped: posted tasks no longer run.
    bool running() const { return m_thread.isRunning(); }

signals:
    // error is the failure's message when succeeded is false.
    void finished(quint64 taskNumber, bool succeeded, const QString& error);

private:
    class Context;
    void runTask(quint64 number, const Task& task);

    QThread m_thread;
    Context* m_context = nullptr;
    std::atomic<quint64> m_nextNumber{1};
    std::atomic_bool m_stopping{false};
};

} // namespace db
