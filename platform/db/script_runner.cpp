/*
 * Executes a script's statements in order on one Firebird connection and transaction. The text is
 * split completely first; each statement is then either recognised as a command handled on the
 * client side (commit, rollback, isql settings) or sent to the server through fbclient's object
 * interface. Errors from both paths arrive as DatabaseError in one loop, where the failure handler
 * decides whether to go on. The loop shares the transaction and the commit-after-DDL switch with
 * the commands it runs, so a setting met in the script acts on the statements after it.
 */
#include "platform/db/script_runner.h"

#include "platform/db/charset_codec.h"
#include "platform/db/database.h"
#include "platform/db/trace.h"
#include "platform/db/transaction.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <firebird/Interface.h>

#include <memory>
#include <vector>

namespace db {

namespace {

constexpr unsigned scriptDialect = 3;

// An fbclient status whose failure becomes the layer's DatabaseError.
class CallStatus {
public:
    // m_wrapper is built from m_status, so m_status must stay declared before it: members are
    // initialised in declaration order.
    CallStatus() : m_status(Firebird::fb_get_master_interface()->getStatus()), m_wrapper(m_status) {}
    ~CallStatus() { m_status->dispose(); }
    CallStatus(const CallStatus&) = delete;
    CallStatus& operator=(const CallStatus&) = delete;

    Firebird::CheckStatusWrapper* get() { return &m_wrapper; }
    bool failed() { return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    void check()
    {
        if (!failed())
            return;
        // The error is built first because the vector belongs to the status that clearException()
        // empties; once cleared, the same CallStatus can serve another call.
        DatabaseError error = DatabaseError::fromStatusVector(m_wrapper.getErrors());
        m_wrapper.clearException();
        throw error;
    }

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Releases an fbclient statement however its execution ends.
struct StatementHandle {
    Firebird::IStatement* statement = nullptr;
    ~StatementHandle()
    {
        if (statement) {
            // A status of its own keeps the outcome of the free apart from the error that may be
            // unwinding execute(). A successful free() also gives up the interface reference;
            // after a failed one it is still held and must be released here.
            CallStatus status;
            statement->free(status.get());
            if (status.failed())
                statement->release();
        }
    }
};

// isql settings that change only what isql prints.
bool isDisplaySetting(const QString& word)
{
    static const QStringList words = {QStringLiteral("ECHO"),
                                      QStringLiteral("LIST"),
                                      QStringLiteral("HEADING"),
                                      QStringLiteral("COUNT"),
                                      QStringLiteral("STATS"),
                                      QStringLiteral("PLAN"),
                                      QStringLiteral("PLANONLY"),
                                      QStringLiteral("WARNINGS"),
                                      QStringLiteral("WNG"),
                                      QStringLiteral("BAIL"),
                                      QStringLiteral("BLOBDISPLAY"),
                                      QStringLiteral("BLOB"),
                                      QStringLiteral("TIME"),
                                      QStringLiteral("ROWCOUNT"),
                                      QStringLiteral("WIDTH"),
                                      QStringLiteral("SQLDA_DISPLAY"),
                                      QStringLiteral("EXPLAIN"),
                                      QStringLiteral("PER_TABLE_STATS"),
                                      QStringLiteral("KEEP_TRAN_PARAMS")};
    return words.contains(word);
}

// Scripts create accounts: their passwords stay out of the trace.
QString traceText(const QString& sql)
{
    // The inner group takes a doubled quote as part of the literal, so PASSWORD 'a''b' is masked
    // whole instead of up to the first inner quote.
    static const QRegularExpression password(QStringLiteral("(PASSWORD\\s+)'(?:[^']|'')*'"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString text = sql;
    text.replace(password, QStringLiteral("\\1'*****'"));
    return text;
}

} // namespace

ScriptRunner::ScriptRunner(Database* database, Transaction* transaction, QObject* parent)
    : QObject(parent),
      m_database(database),
      m_transaction(transaction)
{}

ScriptResult ScriptRunner::runFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("Impossible de lire le script %1 : %2").arg(path, file.errorString()));
    return run(QString::fromUtf8(file.readAll()));
}

ScriptResult ScriptRunner::run(const QString& script)
{
    // Both are QPointers, so this also catches a database or transaction destroyed since the
    // runner was built.
    if (!m_database || !m_transaction)
        throw DatabaseError(QStringLiteral("Script sans base de données ou sans transaction"));
    const std::vector<ScriptStatement> statements = ScriptSplitter::split(script);
    ScriptResult result;
    const int count = int(statements.size());
    for (int index = 0; index < count; ++index) {
        const ScriptStatement& statement = statements[size_t(index)];
        emit statementStarting(index, count, statement.line);
        try {
            // localCommand() throws for commands refused in a script, such as CONNECT; inside the
            // try they reach the failure handler just as a server error does.
            const LocalCommand command = localCommand(statement.sql);
            if (command == LocalCommand::None)
                execute(statement.sql);
            else
                runLocal(command);
            ++result.executed;
        } catch (const DatabaseError& error) {
            if (Trace::enabled(Trace::Error))
                Trace::log(Trace::Error,
                           QStringLiteral("script, ligne %1 : %2").arg(statement.line).arg(error.message()));
            // A stop returns at once and skips the commit at the end, so an open transaction is
            // left to the caller.
            if (!handleFailure(statement, error, result))
                return result;
        }
    }
    // Also reached when statements failed and the handler chose to continue: what succeeded is
    // then committed. Being outside the try, a failing commit goes straight to the caller, without
    // the handler or a line number.
    if (m_commitAtEnd && m_transaction->active())
        m_transaction->commit();
    return result;
}

// Returns true to go on with the next statement. Without a handler it throws out of run()'s catch
// block, so the caller gets no ScriptResult; the new error adds the line to the message and keeps
// both error codes.
bool ScriptRunner::handleFailure(const ScriptStatement& statement, const DatabaseError& error, ScriptResult& result)
{
    ++result.failed;
    if (!m_failureHandler)
        throw DatabaseError(QStringLiteral("Ligne %1 : %2").arg(statement.line).arg(error.message()),
                            error.firebirdCode(), error.sqlCode());
    if (m_failureHandler({statement.line, statement.sql, error}) == Decision::Stop) {
        result.stopped = true;
        return false;
    }
    return true;
}

ScriptRunner::LocalCommand ScriptRunner::localCommand(const QString& sql) const
{
    // Four words cover the longest form tested, SET SQL DIALECT 3. Below, rest.value(n) gives an
    // empty string for an absent word, so a lone SET fails the comparisons instead of reading past
    // the list.
    const QStringList words = ScriptSplitter::leadingWords(sql, 4);
    if (words.isEmpty())
        return LocalCommand::None;
    const QString& first = words.at(0);
    const QStringList rest = words.mid(1);
    if (first == QLatin1String("COMMIT") || first == QLatin1String("ROLLBACK")) {
        QStringList options = rest;
        // WORK carries no meaning: COMMIT WORK RETAIN leaves RETAIN and gives CommitRetaining,
        // while COMMIT WORK leaves nothing and gives Commit.
        options.removeAll(QStringLiteral("WORK"));
        if (options.contains(QStringLiteral("TO"))) // rollback to a savepoint: the server's
            return LocalCommand::None;
        const bool retaining =
            options.contains(QStringLiteral("RETAIN")) || options.contains(QStringLiteral("RETAINING"));
        if (first == QLatin1String("COMMIT"))
            return retaining ? LocalCommand::CommitRetaining : LocalCommand::Commit;
        return retaining ? LocalCommand::RollbackRetaining : LocalCommand::Rollback;
    }
    if (first == QLatin1String("CREATE") && rest.value(0) == QLatin1String("DATABASE"))
        throw DatabaseError(QStringLiteral("CREATE DATABASE n'est pas pris en charge dans un script"));
    if (first == QLatin1String("CONNECT"))
        throw DatabaseError(QStringLiteral("CONNECT n'est pas pris en charge dans un script"));
    if (first != QLatin1String("SET"))
        return LocalCommand::None;
    const QString setting = rest.value(0);
    if (setting == QLatin1String("SQL") && rest.value(1) == QLatin1String("DIALECT")) {
        if (rest.value(2) != QLatin1String("3"))
            throw DatabaseError(QStringLiteral("Seul le dialecte SQL 3 est pris en charge"));
        return LocalCommand::Accepted;
    }
    // SET NAMES changes nothing here: execute() encodes with the database's codec whatever the
    // script names.
    if (setting == QLatin1String("NAMES") || isDisplaySetting(setting))
        return LocalCommand::Accepted;
    if (setting == QLatin1String("AUTODDL"))
        return rest.value(1) == QLatin1String("OFF") ? LocalCommand::AutoDdlOff : LocalCommand::AutoDdlOn;
    if (setting == QLatin1String("TRANSACTION"))
        throw DatabaseError(QStringLiteral("SET TRANSACTION n'est pas pris en charge dans un script"));
    return LocalCommand::None; // SET GENERATOR, SET STATISTICS...: the server's
}

// Without an active transaction a commit or rollback does nothing, yet run() still counts it as
// executed.
void ScriptRunner::runLocal(LocalCommand command)
{
    switch (command) {
    case LocalCommand::Commit:
        if (m_transaction->active())
            m_transaction->commit();
        break;
    case LocalCommand::CommitRetaining:
        if (m_transaction->active())
            m_transaction->commitRetaining();
        break;
    case LocalCommand::Rollback:
        if (m_transaction->active())
            m_transaction->rollback();
        break;
    case LocalCommand::RollbackRetaining:
        if (m_transaction->active())
            m_transaction->rollbackRetaining();
        break;
    case LocalCommand::AutoDdlOn: m_commitAfterDdl = true; break;
    case LocalCommand::AutoDdlOff: m_commitAfterDdl = false; break;
    case LocalCommand::Accepted:
    case LocalCommand::None: break;
    }
}

// Statements go to the server as they are written: PSQL bodies hold ":NAME"
// variables that must not be taken for parameters, so the layer's Statement
// (which maps them) is not used here.
void ScriptRunner::execute(const QString& sql)
{
    if (!m_database->connected())
        throw DatabaseError(QStringLiteral("La base de données n'est pas connectée"));
    // Started on demand, because an earlier COMMIT or ROLLBACK of the script, or a commit after
    // DDL, may have ended it.
    m_transaction->ensureStarted();
    if (Trace::enabled(Trace::Prepare))
        Trace::log(Trace::Prepare, QStringLiteral("script : %1").arg(traceText(sql)));
    const QByteArray text = m_database->codec().encode(sql);
    CallStatus status;
    StatementHandle handle;
    handle.statement =
        m_database->handle()->prepare(status.get(), m_transaction->handle(), unsigned(text.size()), text.constData(),
                                      scriptDialect, Firebird::IStatement::PREPARE_PREFETCH_TYPE);
    status.check();
    const unsigned type = handle.statement->getType(status.get());
    status.check();
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
        // The cursor is opened and closed without a fetch: the rows of a script's SELECT are not
        // used.
        Firebird::IResultSet* cursor =
            handle.statement->openCursor(status.get(), m_transaction->handle(), nullptr, nullptr, nullptr, 0);
        status.check();
        cursor->close(status.get());
        status.check();
    } else {
        Firebird::IMessageMetadata* output = handle.statement->getOutputMetadata(status.get());
        status.check();
        // EXECUTE PROCEDURE or a RETURNING clause yields an output message that needs room even
        // though nothing reads it. A message length of 0 gives a null buffer.
        std::vector<unsigned char> buffer(output ? output->getMessageLength(status.get()) : 0u);
        handle.statement->execute(status.get(), m_transaction->handle(), nullptr, nullptr, output,
                                  buffer.empty() ? nullptr : buffer.data());
        // Released before the check, which throws on failure and would otherwise leak the metadata
        // reference.
        if (output)
            output->release();
        status.check();
    }
    // Firebird completes DDL at commit, so without this a later INSERT into a table the script has
    // just created could fail. A commit that fails here counts as a failure of this statement.
    if (type == isc_info_sql_stmt_ddl && m_commitAfterDdl)
        m_transaction->commit();
}

} // namespace db
