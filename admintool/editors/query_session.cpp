/*
 * Runs an SQL editor's statements on a worker thread while the window stays usable. The window's
 * thread posts tasks to the worker; these use the Core, which is created, used and deleted there,
 * and report back through queued calls on the session. Atomic members carry the little that both
 * threads read: the runner to stop, whether a run is under way and whether a transaction is
 * active. open() has to come first, and close() has the Core deleted before the worker ends.
 */
#include "admintool/editors/query_session.h"

#include "admintool/common/database_error_text.h"
#include "admintool/sql/history_sink.h"
#include "admintool/sql/query_connection.h"
#include "admintool/sql/result_buffer.h"
#include "platform/db/connection_worker.h"
#include "platform/db/database_error.h"

#include <QScopeGuard>

#include <future>

namespace wyn {

// What lives on the worker's thread: the editor's connection over the
// worker's attachment, its buffer and its runner, and the relay that sends
// the history entries back to the window's thread.
class TQuerySession::Core : public THistorySink {
public:
    Core(db::Database& database, TQuerySession* session, THistorySink* workerSink)
        : connection(database),
          runner(connection, buffer),
          m_session(session),
          m_workerSink(workerSink)
    {
        // The runner reports its history here, and UpdateHistory passes it on. The signals
        // connected below are queued because they are emitted on the worker's thread.
        runner.setHistorySink(this);
        QObject::connect(&buffer, &TResultBuffer::chunksReady, session, &TQuerySession::chunksReady,
                         Qt::QueuedConnection);
        QObject::connect(&runner, &TQueryRunner::unexpectedScriptError, session, &TQuerySession::unexpectedScriptError,
                         Qt::QueuedConnection);
    }

    void UpdateHistory(const QString& AText, qint64 AET, qint64 AR) override
    {
        // Called directly on the worker's thread, before the window hears of the entry.
        if (m_workerSink)
            m_workerSink->UpdateHistory(AText, AET, AR);
        // The queued call captures the session and not this Core, which may be deleted before the
        // call runs.
        TQuerySession* session = m_session;
        QMetaObject::invokeMethod(
            session, [session, AText, AET, AR] { emit session->historyEntry(AText, AET, AR); }, Qt::QueuedConnection);
    }

    // The runner is built over the connection and the buffer, so it is declared after them and
    // destroyed before them.
    TQueryConnection connection;
    TResultBuffer buffer;
    TQueryRunner runner;

private:
    TQuerySession* m_session;
    THistorySink* m_workerSink;
};

// Sets up the two timers of stop(): one repeats the request while the run lasts, the other gives
// the server a limited time before the connection is cut.
TQuerySession::TQuerySession(QObject* parent)
    : QObject(parent),
      m_stopRepeater(new QTimer(this)),
      m_stopDeadline(new QTimer(this))
{
    m_stopDeadline->setSingleShot(true);
    m_stopDeadline->setInterval(kStopAnswerMilliseconds);
    connect(m_stopDeadline, &QTimer::timeout, this, [this] {
        if (!m_executing.load() || !m_worker)
            return;
        // The cancel went unanswered: the connection is closed from this
        // side, so that the run returns and the window is the user's again.
        m_abortedByStop = true;
        m_worker->abort();
    });
    m_stopRepeater->setInterval(100);
    connect(m_stopRepeater, &QTimer::timeout, this, [this] {
        // Null until the worker has built the Core, and again once close() has begun.
        if (TQueryRunner* runner = m_runner.load())
            runner->Stop();
    });
}

TQuerySession::~TQuerySession()
{
    // The window may be going too: it hears nothing of this last close.
    blockSignals(true);
    close();
}

void TQuerySession::open(const QString& databaseName, const QStringList& params)
{
    if (m_worker)
        return;
    m_worker = std::make_unique<db::ConnectionWorker>();
    // What a worker reports once the session let it go (its last tasks on a
    // dead attachment) is nobody's failure.
    const db::ConnectionWorker* worker = m_worker.get();
    // The captured worker pointer is only compared, never followed, so a late report of a worker
    // already let go is recognised and ignored.
    connect(m_worker.get(), &db::ConnectionWorker::finished, this,
            [this, worker](quint64, bool succeeded, const QString& error) {
                if (succeeded || m_worker.get() != worker)
                    return;
                emit taskFailed(error);
                // A commit or rollback that met a lost connection: the next run attaches again.
                if (m_attachmentLost.exchange(false))
                    QMetaObject::invokeMethod(
                        this,
                        [this, worker] {
                            // Runs from the event loop because close() destroys the worker whose
                            // signal is being handled. By then a new worker or a new run may have
                            // started, and both are left alone.
                            if (m_worker.get() == worker && !m_executing.load())
                                close();
                        },
                        Qt::QueuedConnection);
            });
    m_worker->connect(databaseName, params);
    m_worker->post([this](db::Database& database) {
        // A failed attachment leaves m_core null; tasks posted later then report that the editor
        // is not connected.
        if (!database.connected())
            return;
        m_core = new Core(database, this, m_workerSink);
        m_runner.store(&m_core->runner);
        const QString server = m_core->connection.server();
        const QString file = m_core->connection.fileName();
        // These two are plain members read by the window, so they are set on its thread.
        QMetaObject::invokeMethod(
            this,
            [this, server, file] {
                m_server = server;
                m_fileName = file;
            },
            Qt::QueuedConnection);
    });
}

// Wraps work for the worker: it needs a Core, and the transaction state is published whether the
// work succeeds or throws.
void TQuerySession::post(std::function<void(Core&)> work)
{
    if (!m_worker)
        return;
    m_worker->post([this, work = std::move(work)](db::Database&) {
        if (!m_core)
            throw db::DatabaseError(QStringLiteral("The SQL editor is not connected"));
        try {
            work(*m_core);
        } catch (const db::DatabaseError& error) {
            // Stored before the error is thrown on, because the handler of finished in open()
            // reads it.
            if (error.connectionLost())
                m_attachmentLost.store(true);
            publishState(*m_core);
            // The worker reports the message alone: WYN's text goes with it.
            throw db::DatabaseError(databaseErrorText(error), error.firebirdCode(), error.sqlCode());
        } catch (...) {
            publishState(*m_core);
            throw;
        }
        publishState(*m_core);
    });
}

void TQuerySession::publishState(Core& core)
{
    const bool active = core.runner.transactionActive();
    // The exchange yields the previous value, so transactionChanged goes out only on a real
    // change.
    if (m_transactionActive.exchange(active) != active)
        QMetaObject::invokeMethod(
            this, [this, active] { emit transactionChanged(active); }, Qt::QueuedConnection);
}

void TQuerySession::run(const QString& text, bool asScript, const TSettings& settings)
{
    // The exchange tests and claims in one step; a second run is ignored until finishRun or
    // close() clears the flag.
    if (!m_worker || m_executing.exchange(true))
        return;
    emit executingChanged(true);
    m_worker->post([this, text, asScript, settings](db::Database&) {
        TQueryRunner::TRunSummary summary;
        // Stands when the run throws or has no Core, so that runFinished still reports an error.
        summary.errors = 1;
        // The window learns of the end of every run, also of one that could not start.
        const auto finish = qScopeGuard([this, &summary] {
            // The summary is copied, as the local is gone when the queued call runs. The guard
            // fires after publishState, so transactionChanged reaches the window before
            // runFinished.
            QMetaObject::invokeMethod(
                this, [this, summary] { finishRun(summary.statements, summary.errors, summary.stopped); },
                Qt::QueuedConnection);
        });
        if (!m_core)
            throw db::DatabaseError(QStringLiteral("The SQL editor is not connected"));
        try {
            m_core->runner.setSettings(settings);
            summary = asScript ? m_core->runner.ExecuteAsScript(text) : m_core->runner.ExecuteBatch(text);
        } catch (...) {
            // Flushed before the guard posts finishRun, so that chunks sent now arrive ahead of
            // runFinished.
            m_core->buffer.flush();
            publishState(*m_core);
            throw;
        }
        m_core->buffer.flush();
        publishState(*m_core);
    });
}

void TQuerySession::finishRun(int statements, int errors, bool stopped)
{
    m_stopRepeater->stop();
    m_stopDeadline->stop();
    // Cleared before the signals, so that a slot may start the next run.
    m_executing.store(false);
    emit executingChanged(false);
    emit runFinished(statements, errors, stopped);
    if (m_abortedByStop) {
        m_abortedByStop = false;
        emit attachmentAborted();
    }
}

void TQuerySession::stop()
{
    // Without a runner there is no Core to ask, so the request goes to the worker itself.
    if (TQueryRunner* runner = m_runner.load())
        runner->Stop();
    else if (m_worker)
        m_worker->cancel();
    if (m_executing.load()) {
        m_stopRepeater->start();
        // A repeated stop does not restart the deadline, or pressing the button again would put
        // off the abort.
        if (!m_stopDeadline->isActive())
            m_stopDeadline->start();
    }
}

void TQuerySession::commit(const TSettings& settings)
{
    // The settings are captured by value and applied on the worker's thread, just before they are
    // needed.
    post([settings](Core& core) {
        core.runner.setSettings(settings);
        core.runner.Commit();
    });
}

void TQuerySession::rollback(const TSettings& settings)
{
    post([settings](Core& core) {
        core.runner.setSettings(settings);
        core.runner.Rollback();
    });
}

// True means that the window may let the attachment go. A no from confirmCommit rolls back; it
// does not cancel. Only a failed commit or rollback gives false.
bool TQuerySession::checkTransaction(const std::function<bool()>& confirmCommit, const TSettings& settings)
{
    if (!m_worker || !m_transactionActive.load() || dropLostTransaction())
        return true;
    const bool commitIt = confirmCommit();
    auto settled = std::make_shared<std::promise<QString>>();
    std::future<QString> answer = settled->get_future();
    m_worker->post([this, commitIt, settled, settings](db::Database&) {
        QString failure;
        try {
            // Asked again on the worker, since the transaction may have ended while the user was
            // deciding.
            if (m_core && m_core->runner.transactionActive()) {
                m_core->runner.setSettings(settings);
                if (commitIt)
                    m_core->runner.Commit();
                else
                    m_core->runner.Rollback();
            }
        } catch (const db::DatabaseError& error) {
            failure = databaseErrorText(error);
        }
        if (m_core)
            publishState(*m_core);
        // Set after publishState, so m_transactionActive is up to date when the waiting thread
        // goes on.
        settled->set_value(failure);
    });
    // The only wait on the worker: the window cannot let the attachment go half settled.
    const QString failure = answer.get();
    if (!failure.isEmpty()) {
        emit taskFailed(failure);
        return false;
    }
    return true;
}

// Blocks until the worker has answered and needs m_worker to be set, which checkTransaction tests
// first.
bool TQuerySession::dropLostTransaction()
{
    auto tested = std::make_shared<std::promise<bool>>();
    std::future<bool> dropped = tested->get_future();
    m_worker->post([this, tested](db::Database&) {
        bool lost = false;
        if (m_core) {
            lost = m_core->runner.DropLostTransaction();
            publishState(*m_core);
        }
        tested->set_value(lost);
    });
    return dropped.get();
}

void TQuerySession::close()
{
    if (!m_worker)
        return;
    // Comes before m_runner is cleared, because stop() needs the runner to interrupt the
    // statement.
    if (m_executing.load())
        stop();
    m_runner.store(nullptr);
    m_stopRepeater->stop();
    m_stopDeadline->stop();
    m_abortedByStop = false;
    // The Core has to be deleted on the thread it lives on, so this is the last task before the
    // worker stops.
    m_worker->post([this](db::Database&) {
        delete m_core;
        m_core = nullptr;
    });
    m_worker->stop();
    m_worker.reset();
    const bool wasActive = m_transactionActive.exchange(false);
    m_executing.store(false);
    // The window's Commit and Rollback follow at once.
    if (wasActive)
        emit transactionChanged(false);
}

void TQuerySession::abandon()
{
    if (!m_worker)
        return;
    // Cuts the connection first, as the stop deadline does, and then takes the ordinary way out.
    m_worker->abort();
    close();
}

QString TQuerySession::server() const
{
    // Filled by a queued call after open() and not cleared by close(), so it keeps the last
    // attachment's value.
    return m_server;
}

QString TQuerySession::fileName() const
{
    return m_fileName;
}

} // namespace wyn
