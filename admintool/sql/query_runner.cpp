/*
 * Runs the editor's text on the connection's long-lived transaction and writes the outcome to the
 * result buffer. ExecuteBatch() has a splitter cut the text into statements, which are run and
 * reported one by one; ExecuteAsScript() leaves the whole text to a script runner and reports its
 * errors afterwards. Both are framed by beginRun() and endRun() and work on m_run, a copy of the
 * settings taken at the start. Stop() reaches a run through two atomic flags, and a flush of the
 * buffer closes each run.
 */
#include "admintool/sql/query_runner.h"

#include "admintool/common/database_error_text.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/sql/history_sink.h"
#include "admintool/sql/query_connection.h"
#include "admintool/sql/result_buffer.h"
#include "admintool/sql/result_lister.h"
#include "admintool/sql/set_transaction_options.h"
#include "admintool/sql/sql_script_runner.h"
#include "admintool/sql/statement_splitter.h"
#include "platform/db/call_time_limit.h"
#include "platform/db/database_error.h"
#include "platform/db/script_runner_splitter.h"
#include "platform/db/statement.h"

#include <QElapsedTimer>
#include <QMutexLocker>

namespace wyn {

namespace {

QString oneLine(QString text)
{
    // The pair is replaced first, otherwise a Windows line break would turn into two blanks.
    return text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
}

// Brings all line break styles to one before splitting. Empty lines are kept, and an empty message
// gives one empty line.
QStringList messageLines(const QString& message)
{
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    return text.split(u'\n');
}

double secondsOf(qint64 milliseconds)
{
    return double(milliseconds) / 1000.0;
}

// A statement with fewer words than asked for gives a shorter list and so does not match.
bool beginsWith(const QString& S, const QStringList& words)
{
    return db::ScriptSplitter::leadingWords(S, int(words.size())) == words;
}

} // namespace

TQueryRunner::TQueryRunner(TQueryConnection& connection, TResultBuffer& buffer, QObject* parent)
    : QObject(parent),
      m_connection(connection),
      m_buffer(buffer)
{}

TQueryRunner::~TQueryRunner() = default;

QString TQueryRunner::transactionActiveText()
{
    return QStringLiteral("A transaction is already active: commit or roll it back first.");
}

// The mutex lets settings change while a run is going on. That run keeps its own copy in m_run, so
// the change counts from the next one.
void TQueryRunner::setSettings(const TSettings& settings)
{
    QMutexLocker lock(&m_settingsMutex);
    m_shared = settings;
}

TSettings TQueryRunner::settings() const
{
    QMutexLocker lock(&m_settingsMutex);
    return m_shared;
}

bool TQueryRunner::transactionActive() const
{
    return m_connection.transQuery().active();
}

void TQueryRunner::line(const QString& text)
{
    m_buffer.appendLine(text);
}

void TQueryRunner::Stop()
{
    // The flag is set before the cancel request, so the run still sees the stop when the
    // cancellation finds no operation to end.
    m_stopRequested.store(true);
    if (!m_executing.load())
        return;
    try {
        m_connection.database().cancelOperation();
    } catch (const db::DatabaseError&) {
        // Between statements there is nothing to cancel; the flag ends the run.
    }
}

// Clears the stop flag, so a Stop() made before the run has no effect on it. The buffer is cleared
// before the silent mode line is written, or that line would be lost. The euaBeginUpdate sent last
// is matched by the euaEndUpdate at the end of ExecuteBatch() and ExecuteAsScript(), not by
// endRun().
void TQueryRunner::beginRun()
{
    m_run = settings();
    m_stopRequested.store(false);
    m_buffer.UpdateResult({}, TEditorUpdateAction::euaClearMsg);
    if (m_run.ClearBuffer)
        m_buffer.UpdateResult({}, TEditorUpdateAction::euaClear);
    if (m_run.SilentMode)
        line(lc("lc_RunInSilent"));
    m_buffer.UpdateResult(lc("lc_ParsePrep"), TEditorUpdateAction::euaStatus);
    m_executing.store(true);
    emit executingChanged(true);
    m_buffer.UpdateResult({}, TEditorUpdateAction::euaBeginUpdate);
}

// Dropping m_executing first makes a late Stop() return without cancelling anything. The seconds
// are left to the caller, which holds the clock.
TQueryRunner::TRunSummary TQueryRunner::endRun(int statements, int errors)
{
    m_executing.store(false);
    TRunSummary summary;
    summary.statements = statements;
    summary.errors = errors;
    summary.stopped = m_stopRequested.load();
    emit executingChanged(false);
    if (m_history)
        m_history->runEnded();
    return summary;
}

TQueryRunner::TRunSummary TQueryRunner::ExecuteBatch(const QString& text)
{
    // A text of blanks and line breaks runs nothing and writes nothing.
    if (text.trimmed().isEmpty())
        return {};
    QElapsedTimer clock;
    clock.start();
    // The user's statements may run as long as they need: Stop ends them.
    const db::CallTimeLimit noLimit(&m_connection.database(), 0);
    beginRun();
    StatementSplitter::Result result;
    QString unexpected;
    // An exception is kept as text, so that endRun() and the closing buffer updates still happen.
    // The result then keeps its initial counts, because the assignment was not reached.
    try {
        const StatementSplitter::Mode mode =
            m_run.ComplexParser ? StatementSplitter::Mode::Token : StatementSplitter::Mode::Simple;
        StatementSplitter splitter(*this, mode, m_run.StopOnError);
        result = splitter.run(text);
    } catch (const std::exception& failure) {
        unexpected = QString::fromUtf8(failure.what());
    }
    TRunSummary summary = endRun(result.statementCount, result.errorCount);
    summary.seconds = secondsOf(clock.elapsed());
    const QString done = formatMessage(lc("lc_DoneStat"), summary.statements, summary.errors, summary.seconds);
    if (!unexpected.isEmpty())
        line(unexpected);
    m_buffer.UpdateResult(done, TEditorUpdateAction::euaStatus);
    // The summary always goes to the status; the listing gets it only in these two modes.
    if (m_run.SilentMode || m_run.SmartOutput) {
        line(done);
        line(QString());
    }
    m_buffer.UpdateResult({}, TEditorUpdateAction::euaEndUpdate);
    m_buffer.UpdateResult({}, TEditorUpdateAction::euaGoBottom);
    m_buffer.flush();
    return summary;
}

// Keeps the number for the status and failure messages of ExecuteStatement(), then separates
// statements with a blank line. Silent mode gets none, and smart output only once the buffer holds
// two lines.
bool TQueryRunner::executeStatement(const QString& statement, int statementNumber)
{
    m_statementNumber = statementNumber;
    const bool ran = ExecuteStatement(statement);
    if (!m_run.SilentMode) {
        if (!m_run.SmartOutput || m_buffer.lineCount() >= 2)
            line(QString());
    }
    return ran;
}

// Decides by the statement's first words where the server's kind is too coarse. "DELETE FROM T
// RETURNING ID" arrives as a procedure call and becomes Delete, while a real EXECUTE PROCEDURE
// matches no word and keeps its kind.
db::StatementKind TQueryRunner::effectiveKind(db::StatementKind serverKind, const QString& S,
                                              bool& updateOrInsert) const
{
    using db::StatementKind;
    updateOrInsert = beginsWith(S, {QStringLiteral("UPDATE"), QStringLiteral("OR"), QStringLiteral("INSERT")});
    // Firebird 3 reports DML with RETURNING as execute procedure.
    if (serverKind == StatementKind::ExecProcedure || serverKind == StatementKind::Insert) {
        const QString first = db::ScriptSplitter::leadingWords(S, 1).value(0);
        // This test comes before the one for UPDATE, since UPDATE OR INSERT begins with that word
        // too. The flag lets the caller choose the right message for the shared Insert kind.
        if (updateOrInsert || first == u"INSERT")
            return StatementKind::Insert;
        if (first == u"UPDATE")
            return StatementKind::Update;
        if (first == u"DELETE")
            return StatementKind::Delete;
    }
    return serverKind;
}

void TQueryRunner::startTransactionFor(const QString& S)
{
    db::Transaction& transaction = m_connection.transQuery();
    if (transaction.active())
        throw db::DatabaseError(transactionActiveText());
    // The statement's options are only lent to the transaction for this one start. They are taken
    // back on failure as well, or the next automatic start would inherit them.
    transaction.setParams(SetTransactionOptions::parameters(S));
    try {
        transaction.start();
    } catch (...) {
        transaction.setParams(TQueryConnection::queryTransactionParams());
        throw;
    }
    // Later automatic starts use the editor's own parameters again.
    transaction.setParams(TQueryConnection::queryTransactionParams());
}

void TQueryRunner::endTransactionFor(const QString& S, db::StatementKind kind)
{
    // Executing a typed COMMIT or ROLLBACK would end the transaction behind
    // the transaction object's back (Firebird 3 releases its handle); the
    // editor ends its own transaction instead, which leaves it inactive.
    const QStringList words = db::ScriptSplitter::leadingWords(S, 3);
    const bool retaining = words.contains(QStringLiteral("RETAIN"));
    db::Transaction& transaction = m_connection.transQuery();
    if (kind == db::StatementKind::Commit)
        retaining ? transaction.commitRetaining() : transaction.commit();
    else
        retaining ? transaction.rollbackRetaining() : transaction.rollback();
}

// Prepares the statement, lets its kind choose how it is run and reported, and returns whether it
// succeeded. Database errors and other standard exceptions are written to the buffer and become
// false, so the caller can go on with the next statement.
bool TQueryRunner::ExecuteStatement(const QString& S)
{
    using db::StatementKind;
    // Outside a run (a caller running one statement) the shared settings apply.
    if (!m_executing.load())
        m_run = settings();
    db::Transaction& transaction = m_connection.transQuery();
    db::Statement query(&m_connection.database(), &transaction);
    try {
        qint64 executionMilliseconds = 0;
        qint64 rows = 0;
        QElapsedTimer clock;
        // Must be handled before ensureStarted(): that call would open a transaction, and
        // startTransactionFor() refuses to work while one is active. This branch returns early, so
        // the statement does not reach the history.
        if (SetTransactionOptions::isSetTransaction(S)) {
            m_buffer.UpdateResult(formatMessage(lc("lc_ExecStmt"), m_statementNumber), TEditorUpdateAction::euaStatus);
            clock.start();
            startTransactionFor(S);
            m_buffer.UpdateResult({}, TEditorUpdateAction::euaSetOKStart);
            if (!quiet()) {
                line(lc("lc_TranStart"));
                line(formatMessage(lc("lc_ExecTime"), secondsOf(clock.elapsed())));
            }
            return true;
        }
        // Firebird prepares a statement within a transaction, so one has to be active first.
        transaction.ensureStarted();
        m_buffer.UpdateResult(formatMessage(lc("lc_ExecStmt"), m_statementNumber), TEditorUpdateAction::euaStatus);
        query.prepare(S);
        if (m_run.ShowPlan) {
            const QString plan = query.plan();
            if (!plan.isEmpty()) {
                line(plan);
                line(QString());
            }
        }
        // Reached only when the statement could be prepared. The line is remembered because a
        // fetch may still fail after many rows have been listed below it.
        const int markLine = m_buffer.UpdateResult({}, TEditorUpdateAction::euaSetOKStart);
        bool updateOrInsert = false;
        const StatementKind kind = effectiveKind(query.kind(), S, updateOrInsert);
        bool record = true;
        switch (kind) {
        case StatementKind::Select:
        case StatementKind::SelectForUpdate: {
            clock.start();
            query.execute();
            executionMilliseconds = clock.elapsed();
            // Restarting here separates the time to execute from the time to fetch and list the
            // rows.
            clock.restart();
            TResultLister lister(query, m_buffer, m_run, m_locale, m_stopRequested, m_connection.sqlDialect());
            const TResultLister::Outcome outcome = lister.ListResult();
            const qint64 fetchMilliseconds = clock.elapsed();
            rows = outcome.fetched;
            if (!m_run.SilentMode) {
                line(formatMessage(lc("lc_RowStat"), outcome.fetched, outcome.listed));
                line(formatMessage(lc("lc_TimeStat"), secondsOf(executionMilliseconds), secondsOf(fetchMilliseconds)));
            }
            // The rows read so far and their statistics stay in the listing. Returning here keeps
            // the failed statement out of the history.
            if (outcome.fetchFailed) {
                reportFetchFailure(markLine, outcome.fetchError, S);
                return false;
            }
            break;
        }
        case StatementKind::Commit:
        case StatementKind::Rollback:
            // The statement was prepared only to learn its kind. It is released before the
            // transaction it was prepared in ends.
            query.unprepare();
            clock.start();
            endTransactionFor(S, kind);
            executionMilliseconds = clock.elapsed();
            if (!quiet())
                line(formatMessage(lc("lc_ExecTime"), secondsOf(executionMilliseconds)));
            record = false;
            break;
        case StatementKind::Insert:
        case StatementKind::Update:
        case StatementKind::Delete:
        case StatementKind::Ddl:
        case StatementKind::ExecProcedure:
        case StatementKind::StartTransaction:
        case StatementKind::SetGenerator:
        case StatementKind::Savepoint: {
            clock.start();
            query.execute();
            executionMilliseconds = clock.elapsed();
            rows = query.rowsAffected();
            // Firebird completes the work of a DDL statement at commit, so with AutoDDL the change
            // is usable by the next statement. The row count is read before this.
            if (kind == StatementKind::Ddl && m_run.AutoDDL)
                transaction.commit();
            if (query.columnCount() > 0 && query.hasRow()) {
                // RETURNING and procedure outputs: the row is listed, not lost.
                TResultLister lister(query, m_buffer, m_run, m_locale, m_stopRequested, m_connection.sqlDialect());
                lister.ListResult();
            }
            if (!quiet()) {
                switch (kind) {
                case StatementKind::Insert:
                    line(formatMessage(lc(updateOrInsert ? "lc_UpdatedOrInserted" : "lc_Inserted"), rows));
                    break;
                case StatementKind::Update: line(formatMessage(lc("lc_Updated"), rows)); break;
                case StatementKind::Delete: line(formatMessage(lc("lc_Deleted"), rows)); break;
                case StatementKind::Ddl: line(lc("lc_DDLExec")); break;
                case StatementKind::ExecProcedure: line(lc("lc_Procexec")); break;
                case StatementKind::StartTransaction: line(lc("lc_TranStart")); break;
                case StatementKind::SetGenerator: line(lc("lc_GenSet")); break;
                default: break;
                }
                line(formatMessage(lc("lc_ExecTime"), secondsOf(executionMilliseconds)));
            }
            record = kind != StatementKind::StartTransaction;
            break;
        }
        default:
            // Unknown and BLOB segment statements are only prepared.
            break;
        }
        // Only successful statements get here. Kinds that were merely prepared are recorded with 0
        // milliseconds and 0 rows.
        if (record && m_history)
            m_history->UpdateHistory(S, executionMilliseconds, rows);
        query.close();
        return true;
    } catch (const db::DatabaseError& failure) {
        reportFailure(databaseErrorText(failure), S);
    } catch (const std::exception& failure) {
        reportFailure(QString::fromUtf8(failure.what()), S);
    }
    return false;
}

// Writes the failure twice: shortened to single lines for the message list, and with its own line
// breaks in the listing.
void TQueryRunner::reportFailure(const QString& message, const QString& S)
{
    m_buffer.UpdateResult(QVariantList{m_statementNumber, oneLine(message), oneLine(S)},
                          TEditorUpdateAction::euaSetFailStart);
    line(formatMessage(lc("lc_StmtNr"), m_statementNumber));
    for (const QString& messageLine : messageLines(message))
        line(messageLine);
    if (quiet())
        line(QString());
}

// markLine is the line returned when the statement was marked as started. The buffer's current end
// is no substitute, since rows have been added since.
void TQueryRunner::reportFetchFailure(int markLine, const QString& message, const QString& S)
{
    // The listing is already written: the statement's own mark turns to
    // failed and the message list gets its row.
    m_buffer.AddGutterMark(markLine, TResultBuffer::kFailImage);
    m_buffer.AddMessage(TResultBuffer::kFailImage, m_statementNumber, oneLine(message), oneLine(S),
                        QString::number(markLine));
}

// Reads the shared settings instead of m_run, because it is called between runs and m_run may be
// out of date. An error from the commit or rollback goes to the caller before any line is written.
void TQueryRunner::finishTransaction(bool commit)
{
    const TSettings current = settings();
    QElapsedTimer clock;
    clock.start();
    db::Transaction& transaction = m_connection.transQuery();
    if (transaction.active())
        commit ? transaction.commit() : transaction.rollback();
    if (!(current.SilentMode || current.SmartOutput)) {
        line(formatMessage(lc(commit ? "lc_TranComTime" : "lc_TranRolTime"), secondsOf(clock.elapsed())));
        line(QString());
        m_buffer.UpdateResult({}, TEditorUpdateAction::euaGoBottom);
    }
    m_buffer.flush();
}

// The connection is tested only when a transaction is active, so the usual case costs no call to
// the server. Returns true only when a transaction was abandoned.
bool TQueryRunner::DropLostTransaction()
{
    if (!transactionActive() || m_connection.database().testConnection())
        return false;
    // The server ended the attachment and rolled its work back: there is
    // nothing left to commit, and asking would only fail on every close.
    m_connection.transQuery().abandon();
    return true;
}

// Returns true when a transaction was committed or rolled back here, and false when nothing was
// left to decide. The lost attachment is checked before the question, so the user is not asked
// about work that is already gone. Without a confirmCommit function the work is rolled back.
bool TQueryRunner::CheckTransaction(const std::function<bool()>& confirmCommit)
{
    if (!m_connection.connected() || !transactionActive() || DropLostTransaction())
        return false;
    if (confirmCommit && confirmCommit())
        Commit();
    else
        Rollback();
    return true;
}

void TQueryRunner::Commit()
{
    finishTransaction(true);
}

void TQueryRunner::Rollback()
{
    finishTransaction(false);
}

TQueryRunner::TRunSummary TQueryRunner::ExecuteAsScript(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    QElapsedTimer clock;
    clock.start();
    // The named object lives until the end of the function, so the limit of 0 covers the
    // validation as well as the execution.
    const db::CallTimeLimit noLimit(&m_connection.database(), 0);
    beginRun();
    m_scriptErrors.clear();
    m_scriptStatements.clear();
    int statements = 0;
    // Adds to both lists together, so an error and its statement share an index. The loop after
    // the run relies on that.
    auto record = [this](const QString& error, int lineNumber, const QString& statement) {
        m_scriptErrors.append(formatMessage(lc("lc_ErrorAtLine"), lineNumber, error));
        m_scriptStatements.append(statement);
    };
    TSqlScriptRunner script(m_connection.database(), m_connection.transQuery(), m_stopRequested);
    script.OnParse = [&](const QString&, const QString&) { ++statements; };
    script.OnParseError = [&](const QString& error, int lineNumber, const QString& statement) {
        record(error, lineNumber, statement);
    };
    script.OnExecuteError = [&](const QString& error, bool& continueRun, int lineNumber, const QString& statement) {
        record(error, lineNumber, statement);
        // continueRun is how the script runner learns whether to go on after this error.
        continueRun = !m_run.StopOnError;
        ++statements;
    };
    try {
        const QString prepared = TSqlScriptRunner::prepareScript(text);
        script.setAutoDDL(m_run.AutoDDL);
        // With StopOnError the script is validated first, and nothing is executed when that fails.
        // Otherwise it starts at once, and statements before a faulty one take effect.
        if (!m_run.StopOnError || script.ValidateScript(prepared))
            script.ExecuteScript(prepared);
    } catch (const std::exception& failure) {
        const QString message = formatMessage(QStringLiteral("Unexpected error during script execution: %s"),
                                              QString::fromUtf8(failure.what()));
        // The window shows it in its error box; the error blocks and the summary still follow.
        emit unexpectedScriptError(message);
    }
    // Counts the recorded errors only; an unexpected exception is announced by the signal above
    // and does not add to them.
    TRunSummary summary = endRun(statements, int(m_scriptErrors.size()));
    summary.seconds = secondsOf(clock.elapsed());
    // The errors are numbered from 1 in the order they were recorded, which is not the position of
    // the statement in the script. The line number is already part of the message text.
    for (qsizetype index = 0; index < m_scriptErrors.size(); ++index) {
        m_buffer.UpdateResult(
            QVariantList{int(index + 1), oneLine(m_scriptErrors[index]), oneLine(m_scriptStatements[index])},
            TEditorUpdateAction::euaSetFailStart);
        for (const QString& messageLine : messageLines(m_scriptErrors[index]))
            line(messageLine);
        line(QString());
    }
    const QString done = formatMessage(lc("lc_DoneStat"), summary.statements, summary.errors, summary.seconds);
    m_buffer.UpdateResult(done, TEditorUpdateAction::euaStatus);
    // Unlike in ExecuteBatch(), the summary is written to the listing in every mode, as no
    // statement has reported its own outcome there.
    line(done);
    line(QString());
    m_buffer.UpdateResult({}, TEditorUpdateAction::euaEndUpdate);
    m_buffer.UpdateResult({}, TEditorUpdateAction::euaGoBottom);
    m_buffer.flush();
    return summary;
}

} // namespace wyn
