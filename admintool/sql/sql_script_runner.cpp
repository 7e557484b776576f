/*
 * Runs or validates a script that db::ScriptSplitter has cut into statements. ExecuteScript strips
 * the leading comments and hands each statement to execute, which picks one of three ways: a local
 * command acts on the transaction or the DDL flag, SET TRANSACTION starts the transaction with its
 * own options, and the rest goes to the server. ValidateScript only prepares, in a transaction of
 * its own. Both loops read the shared stop flag before each statement.
 */
#include "admintool/sql/sql_script_runner.h"

#include "admintool/sql/query_connection.h"
#include "admintool/sql/set_transaction_options.h"
#include "admintool/sql/sql_tokenizer.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/script_runner_splitter.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QStringList>

namespace wyn {

namespace {

constexpr int kSyntaxErrorSqlCode = -104;

const QString& transactionActiveText()
{
    static const QString text = QStringLiteral("A transaction is already active: commit or roll it back first.");
    return text;
}

// The comments before a statement's first word lie between statements; those
// inside it (a procedure's notes) go to the server with it.
QString withoutLeadingComments(const QString& statement)
{
    SqlTokenizer tokenizer(statement, QString());
    for (SqlToken token = tokenizer.current(); token.kind != SqlTokenKind::EndOfText; token = tokenizer.next()) {
        if (token.kind != SqlTokenKind::WhiteSpace && token.kind != SqlTokenKind::Comment)
            return statement.mid(token.start);
    }
    // Nothing but blanks and comments leaves an empty statement, which localCommand answers with
    // Ignored because it has no words.
    return {};
}

} // namespace

TSqlScriptRunner::TSqlScriptRunner(db::Database& database, db::Transaction& transaction,
                                   const std::atomic_bool& stopRequested)
    : m_database(database),
      m_transaction(transaction),
      m_stopRequested(stopRequested)
{}

QString TSqlScriptRunner::prepareScript(const QString& script)
{
    QString result;
    result.reserve(script.size());
    SqlTokenizer tokenizer(script, QString());
    for (SqlToken token = tokenizer.current(); token.kind != SqlTokenKind::EndOfText; token = tokenizer.next()) {
        // Only plain words are compared, so COMMIT inside a literal, a quoted name or a comment is
        // copied unchanged.
        if (token.kind == SqlTokenKind::Identifier && token.text.compare(u"COMMIT", Qt::CaseInsensitive) == 0) {
            // COMMIT WORK becomes COMMIT; blanks and the word WORK are dropped.
            SqlTokenizer lookahead(script.mid(token.start + token.length), QString());
            // A second tokenizer reads ahead, so the main one has not moved if WORK does not
            // follow and the blanks are then copied as usual.
            SqlToken after = lookahead.current();
            qsizetype skipped = 0;
            while (after.kind == SqlTokenKind::WhiteSpace) {
                skipped += after.length;
                after = lookahead.next();
            }
            result += QStringLiteral("COMMIT");
            if (after.kind == SqlTokenKind::Identifier && after.text.compare(u"WORK", Qt::CaseInsensitive) == 0) {
                // The position just past WORK in the script. For "COMMIT  WORK;" it is 0 + 6 + 2 +
                // 4 = 12; the loop stops on WORK, which ends at 12, and the for step then moves on
                // to the semicolon.
                const qsizetype end = token.start + token.length + skipped + after.length;
                while (tokenizer.current().start + tokenizer.current().length < end)
                    tokenizer.next();
            }
            continue;
        }
        result += tokenizer.source(token);
    }
    return result;
}

TSqlScriptRunner::Local TSqlScriptRunner::localCommand(const QString& statement)
{
    const QStringList words = db::ScriptSplitter::leadingWords(statement, 4);
    if (words.isEmpty())
        return Local::Ignored;
    const QString& first = words[0];
    // With the optional WORK removed, COMMIT WORK RETAIN and COMMIT RETAIN take the same path
    // below.
    QStringList rest = words.mid(1);
    if (!rest.isEmpty() && rest[0] == u"WORK")
        rest.removeFirst();
    if (first == u"COMMIT")
        return !rest.isEmpty() && rest[0] == u"RETAIN" ? Local::CommitRetaining : Local::Commit;
    // ROLLBACK TO names a savepoint and does not end the transaction, so it falls through to None
    // and is sent to the server.
    if (first == u"ROLLBACK" && !(!rest.isEmpty() && rest[0] == u"TO"))
        return !rest.isEmpty() && rest[0] == u"RETAIN" ? Local::RollbackRetaining : Local::Rollback;
    if (first == u"SET" && words.size() >= 2) {
        // Every form except OFF switches the flag on, a bare SET AUTODDL included.
        if (words[1] == u"AUTODDL")
            return words.size() >= 3 && words[2] == u"OFF" ? Local::AutoDdlOff : Local::AutoDdlOn;
        if (words[1] == u"SQL" || words[1] == u"NAMES")
            return Local::Ignored;
    }
    return Local::None;
}

void TSqlScriptRunner::runLocal(Local command)
{
    switch (command) {
    case Local::Commit:
        // Without an active transaction, the commit and rollback commands do nothing and still
        // count as succeeded.
        if (m_transaction.active())
            m_transaction.commit();
        break;
    case Local::CommitRetaining:
        if (m_transaction.active())
            m_transaction.commitRetaining();
        break;
    case Local::Rollback:
        if (m_transaction.active())
            m_transaction.rollback();
        break;
    case Local::RollbackRetaining:
        if (m_transaction.active())
            m_transaction.rollbackRetaining();
        break;
    case Local::AutoDdlOn: m_autoDDL = true; break;
    case Local::AutoDdlOff: m_autoDDL = false; break;
    case Local::None:
    case Local::Ignored: break;
    }
}

QString TSqlScriptRunner::execute(const QString& statement)
{
    const Local command = localCommand(statement);
    if (command != Local::None) {
        runLocal(command);
        return db::ScriptSplitter::leadingWords(statement, 1).value(0);
    }
    if (SetTransactionOptions::isSetTransaction(statement)) {
        // Checked before the parameters are touched, so a refused statement leaves the running
        // transaction and its settings alone.
        if (m_transaction.active())
            throw db::DatabaseError(transactionActiveText());
        // The options hold for this one start. The ordinary parameters are put back on success and
        // on failure alike; otherwise the next ensureStarted would reuse the options of this
        // statement.
        m_transaction.setParams(SetTransactionOptions::parameters(statement));
        try {
            m_transaction.start();
        } catch (...) {
            m_transaction.setParams(TQueryConnection::queryTransactionParams());
            throw;
        }
        m_transaction.setParams(TQueryConnection::queryTransactionParams());
        return QStringLiteral("SET TRANSACTION");
    }
    m_transaction.ensureStarted();
    db::Statement query(&m_database, &m_transaction);
    query.prepare(statement);
    query.execute();
    query.close();
    // Commits the whole transaction, so earlier uncommitted data changes of the script become
    // permanent together with the DDL.
    if (query.kind() == db::StatementKind::Ddl && m_autoDDL)
        m_transaction.commit();
    return db::ScriptSplitter::leadingWords(statement, 1).value(0);
}

bool TSqlScriptRunner::ValidateScript(const QString& script)
{
    // A separate transaction keeps validation from starting or ending the editor's own.
    db::Transaction readOnly(&m_database);
    readOnly.setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    bool valid = true;
    for (const db::ScriptStatement& statement : db::ScriptSplitter::split(script)) {
        // After a stop, the result speaks only for the statements reached so far.
        if (m_stopRequested.load())
            break;
        // These are carried out by execute itself and not by the server as statements, so they are
        // not prepared.
        if (localCommand(statement.sql) != Local::None || SetTransactionOptions::isSetTransaction(statement.sql))
            continue;
        try {
            readOnly.ensureStarted();
            db::Statement query(&m_database, &readOnly);
            query.prepare(withoutLeadingComments(statement.sql));
        } catch (const db::DatabaseError& failure) {
            // Other failures are passed over; an unknown table, for example, has SQL code -204.
            if (failure.sqlCode() != kSyntaxErrorSqlCode)
                continue;
            valid = false;
            if (OnParseError)
                OnParseError(failure.message(), statement.line, statement.sql);
        }
    }
    if (readOnly.active())
        readOnly.rollback();
    return valid;
}

void TSqlScriptRunner::ExecuteScript(const QString& script)
{
    for (const db::ScriptStatement& statement : db::ScriptSplitter::split(script)) {
        if (m_stopRequested.load())
            return;
        const QString sql = withoutLeadingComments(statement.sql);
        try {
            const QString kind = execute(sql);
            if (OnParse)
                OnParse(kind, sql);
        } catch (const db::DatabaseError& failure) {
            // Starts false, so without a handler the run ends at the first failure. Nothing is
            // rolled back here: the work of earlier statements stays in the transaction.
            bool continueRun = false;
            if (OnExecuteError)
                OnExecuteError(failure.message(), continueRun, statement.line, sql);
            if (!continueRun || m_stopRequested.load())
                return;
        }
    }
}

} // namespace wyn
