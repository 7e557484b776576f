#pragma once
// An SQL editor's work off the GUI thread: one attachment on a connection
// worker of the editor's own, and on that worker's thread the editor's
// connection (transQuery), result buffer and runner. The window only posts:
// a run, a commit or a rollback never makes it wait, and what a run writes
// comes back through queued signals. The one wait is settling the
// transaction before the editor lets its attachment go.

#include "admintool/sql/query_runner.h"
#include "admintool/sql/result_chunk.h"
#include "admintool/sql/settings.h"

#include <QObject>
#include <QTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace db {
class ConnectionWorker;
}

namespace wyn {

class THistorySink;

class TQuerySession : public QObject {
    Q_OBJECT
public:
    explicit TQuerySession(QObject* parent = nullptr);
    // Rolls back what is left and lets the attachment go.
    ~TQuerySession() override;

    // Queues the attachment and the editor's core on a new worker; a failure comes as taskFailed.
    void open(const QString& databaseName, const QStringList& params);
    bool isOpen() const { return m_worker != nullptr; }

    // Queues a run with a copy of settings; runFinished follows.
    void run(const QString& text, bool asScript, const TSettings& settings);
    bool executing() const { return m_executing.load(); }
    // From the GUI thread while a run is in progress: the statement is cancelled
    // at once. A server that leaves the cancel unanswered past
    // kStopAnswerMilliseconds (one stopped, not killed) has the attachment
    // aborted from this side: the run ends, and attachmentAborted follows its end.
    void stop();
    static constexpr int kStopAnswerMilliseconds = 3000;

    // With the settings of the moment, which decide whether the buffer gets a line.
    void commit(const TSettings& settings);
    void rollback(const TSettings& settings);
    // As the runner last reported it.
    bool transactionActive() const { return m_transactionActive.load(); }
    // The window's question, asked here on the GUI thread when a transaction
    // is active: true commits, false rolls back; waits for the worker. False
    // when the commit or rollback failed (its message comes as taskFailed).
    // Nothing is asked when the server ended the attachment: the server
    // rolled the transaction back, and the window may close.
    bool checkTransaction(const std::function<bool()>& confirmCommit, const TSettings& settings = {});
    // Settles nothing: ends the core and the attachment (the caller checked the transaction).
    void close();
    // The server is lost: the attachment is closed from this side first, so
    // that nothing waits for the server (a run ends, the transaction is let go).
    void abandon();

    // Also told of every recorded statement, on the worker's thread, before
    // the window hears of it (set before open; it must outlive the session).
    void setWorkerHistorySink(THistorySink* sink) { m_workerSink = sink; }

    // The history header's parts, known once the core exists.
    QString server() const;
    QString fileName() const;

signals:
    void chunksReady(const wyn::TResultChunks& chunks);
    void executingChanged(bool executing);
    void runFinished(int statements, int errors, bool stopped);
    void transactionChanged(bool active);
    // A statement that ran successfully outside a script.
    void historyEntry(const QString& statement, qint64 elapsedMilliseconds, qint64 rows);
    void unexpectedScriptError(const QString& message);
    void taskFailed(const QString& message);
    // After the run that Stop ended by aborting the attachment: nothing more runs on it.
    void attachmentAborted();

private:
    class Core;
    void post(std::function<void(Core&)> work);
    // On the worker's thread after a task: the runner's state, sent to the window's thread.
    void publishState(Core& core);
    // Waits for the worker: drops a transaction whose attachment the server ended.
    bool dropLostTransaction();
    void finishRun(int statements, int errors, bool stopped);

    std::unique_ptr<db::ConnectionWorker> m_worker;
    // Made, used and ended on the worker's thread only.
    Core* m_core = nullptr;
    // The core's runner, for Stop from the window's thread.
    std::atomic<TQueryRunner*> m_runner{nullptr};
    std::atomic_bool m_executing{false};
    std::atomic_bool m_transactionActive{false};
    // A Stop may come before the runner has begun its run, which would forget
    // it: it is sent again until the run has ended.
    QTimer* m_stopRepeater;
    QTimer* m_stopDeadline;
    bool m_abortedByStop = false;
    // Set on the worker's thread when a posted task met a lost connection.
    std::atomic_bool m_attachmentLost{false};
    THistorySink* m_workerSink = nullptr;
    QString m_server;
    QString m_fileName;
};

} // namespace wyn
