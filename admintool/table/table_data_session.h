#pragma once
// The data page's work off the GUI thread: an attachment of the page's own on
// a connection worker, carrying the page's transaction transData (read
// committed, record version) and every statement the page runs: the opening
// and the blocks of its rows, the record count, Empty table, BLOB values, the
// apply of the cached edits under a savepoint, Commit and Rollback. The jobs
// run raw statements only and hand plain values back.
//
// The opening, the count and Empty table are posted and answer by signal, so
// the window stays responsive and Stop (cancel) can end them; the user
// started them and may stop them, so they run under no call time limit. A
// block, a BLOB and an apply are short and waited for. A task that fails on a
// lost connection closes the session: the next one attaches again.

#include "admintool/table/table_data_types.h"
#include "platform/db/blob_id.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace db {
class ConnectionWorker;
class Database;
} // namespace db

class QTimer;

namespace wyn {

class TTableDataSession : public QObject {
    Q_OBJECT
public:
    explicit TTableDataSession(QObject* parent = nullptr);
    // Commits transData and lets the attachment go.
    ~TTableDataSession() override;

    // Queues the attachment; a failure comes as failed().
    void open(const QString& databaseName, const QStringList& params);
    bool isOpen() const { return m_worker != nullptr; }
    // Ends transData (commit) and the attachment; waits.
    void close();
    // The server is lost: the attachment is closed from this side first and
    // transData let go, so that nothing waits for the server.
    void abandon();

    // Posted: prepares and runs the select and reads the first block; opened() or failed().
    void openStatement(const QString& sql, int blockRows);
    // Waited for: the next rows of the open cursor (none once it ended).
    TDataBlock fetchBlock(int rows);
    // Posted: the single value of a one-value query; counted() or failed().
    void countRows(const QString& sql);
    // Posted: the statement in a transaction of its own, committed; emptied() or failed().
    void executeAlone(const QString& sql);
    // Waited for: a BLOB's value on transData (text for a text BLOB, else bytes).
    QVariant readBlob(const db::BlobId& id, bool text);
    // Waited for: runs every change under a savepoint of transData; any
    // failure (a modify or delete that touched no row or several among them)
    // rolls back to the savepoint and raises, so that nothing of the list stays written.
    void apply(const QList<TRowChange>& changes, const TEditStatements& statements);
    // Waited for. commitRetaining keeps the cursor reading on.
    void commit(bool retaining);
    void rollback();
    bool transactionActive() const { return m_transactionActive.load(); }
    // Waited for: when the server ended the attachment (an administrator, a
    // shutdown), transData is let go without a server call, the session
    // closes and true comes back; the next open attaches again.
    bool closeIfLost();
    bool busy() const { return m_posted.load() > 0; }
    // From the GUI thread: stops the running statement. A server that leaves
    // the cancel unanswered past kStopAnswerMilliseconds has the attachment
    // aborted from this side; the task then fails and the session closes.
    void cancel();
    static constexpr int kStopAnswerMilliseconds = 3000;

    // The message of an apply refused because a row was not found or not unique.
    static QString rowNotAppliedText();
    // The message of an apply refused because another user changed the row since it was read.
    static QString rowChangedElsewhereText();
    // The message of cached edits dropped because the attachment was lost.
    static QString editsLostText();

signals:
    void opened(const wyn::TDataOpening& opening);
    void counted(const QVariant& value);
    void emptied();
    void failed(const QString& message);
    // In place of failed() when a posted task met a lost connection (not one
    // Stop closed): the session is closed already.
    void connectionLost(const QString& message);
    void busyChanged(bool busy);

private:
    class Core;
    // What a posted task tells the GUI thread once it succeeded.
    using Completion = std::function<void()>;
    void post(std::function<Completion(Core&)> work, std::function<void(const QString&)> onFailure);
    void wait(const std::function<void(Core&)>& work);
    void publishState(Core& core);

    std::unique_ptr<db::ConnectionWorker> m_worker;
    Core* m_core = nullptr;
    std::atomic_int m_posted{0};
    std::atomic_bool m_transactionActive{false};
    QTimer* m_stopDeadline;
    bool m_abortedByStop = false;
    // Raised by every close: what a posted task of an earlier attachment reports is dropped.
    quint64 m_generation = 0;
};

} // namespace wyn

Q_DECLARE_METATYPE(wyn::TDataOpening)
