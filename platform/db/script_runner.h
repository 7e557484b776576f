#pragma once
// Runs an SQL script (schema files, patches, the administration tool's script
// window) statement by statement on a given Database and Transaction.
// "SET TERM" changes the terminator; "COMMIT" and "ROLLBACK" of the script end
// the transaction (the next statement starts it again); "SET SQL DIALECT 3",
// "SET NAMES" and isql's display settings are accepted; "SET AUTODDL" switches
// the commit after DDL. A failing statement is reported with its line to the
// failure handler, which says whether to go on; without a handler the first
// failure is raised as a DatabaseError naming the line.

#include "platform/db/database_error.h"
#include "platform/db/script_runner_splitter.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace db {

class Database;
class Transaction;

struct ScriptFailure {
    int line = 0;
    QString sql;
    DatabaseError error;
};

struct ScriptResult {
    int executed = 0; // statements that ran without error (local commands included)
    int failed = 0;
    bool stopped = false; // a handler asked to stop
};

class ScriptRunner : public QObject {
    Q_OBJECT
public:
    enum class Decision { Continue, Stop };
    using FailureHandler = std::function<Decision(const ScriptFailure&)>;

    ScriptRunner(Database* database, Transaction* transaction, QObject* parent = nullptr);

    // Commit (hard) after each DDL statement, as isql's AUTODDL does; off by default.
    void setCommitAfterDdl(bool on) { m_commitAfterDdl = on; }
    bool commitAfterDdl() const { return m_commitAfterDdl; }
    // Commit what is still open once the whole script ran without a stop; off by default.
    void setCommitAtEnd(bool on) { m_commitAtEnd = on; }
    void setFailureHandler(FailureHandler handler) { m_failureHandler = std::move(handler); }

    ScriptResult run(const QString& script);
    // Reads the file as UTF-8; an unreadable file raises DatabaseError.
    ScriptResult runFile(const QString& path);

signals:
    // Before each statement: its position among the script's statements.
    void statementStarting(int index, int count, int line);

private:
    enum class LocalCommand {
        None,
        Accepted,
        Commit,
        CommitRetaining,
        Rollback,
        RollbackRetaining,
        AutoDdlOn,
        AutoDdlOff
    };

    LocalCommand localCommand(const QString& sql) const;
    void runLocal(LocalCommand command);
    void execute(const QString& sql);
    bool handleFailure(const ScriptStatement& statement, const DatabaseError& error, ScriptResult& result);

    QPointer<Database> m_database;
    QPointer<Transaction> m_transaction;
    bool m_commitAfterDdl = false;
    bool m_commitAtEnd = false;
    FailureHandler m_failureHandler;
};

} // namespace db
