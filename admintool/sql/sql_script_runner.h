#pragma once
// Runs an SQL script on the editor's attachment and transaction, statement by
// statement, with the events the SQL editor reports through: OnParse after
// each element that succeeded, OnParseError for a syntax error found while
// validating, OnExecuteError for an element that failed (the handler says
// whether to go on). It obeys SET TERM, COMMIT and ROLLBACK [WORK] [RETAIN],
// SET AUTODDL and the automatic DDL commit, and, unlike a script component
// that cannot be told to pause, it stops between statements and through the
// attachment's cancel when asked.
//
// Validation: Firebird has no parse-only call, so each statement is prepared
// in a read-only transaction that is rolled back; only a syntax failure (SQL
// code -104) counts, as an unknown table may be created by an earlier
// statement of the same script.

#include <QString>

#include <atomic>
#include <functional>

namespace db {
class Database;
class DatabaseError;
class Transaction;
} // namespace db

namespace wyn {

class TSqlScriptRunner {
public:
    using ParseHandler = std::function<void(const QString& kind, const QString& statement)>;
    using ParseErrorHandler = std::function<void(const QString& error, int line, const QString& statement)>;
    using ExecuteErrorHandler =
        std::function<void(const QString& error, bool& continueRun, int line, const QString& statement)>;

    TSqlScriptRunner(db::Database& database, db::Transaction& transaction, const std::atomic_bool& stopRequested);

    void setAutoDDL(bool on) { m_autoDDL = on; }
    ParseHandler OnParse;
    ParseErrorHandler OnParseError;
    ExecuteErrorHandler OnExecuteError;

    // The script text after the editor's preparation: COMMIT WORK statements
    // turned into COMMIT outside literals and quoted names. Comments stay: a
    // statement runs with those inside it.
    static QString prepareScript(const QString& script);

    // True when no statement has a syntax error (each one raised OnParseError).
    bool ValidateScript(const QString& script);
    void ExecuteScript(const QString& script);

private:
    enum class Local { None, Ignored, Commit, CommitRetaining, Rollback, RollbackRetaining, AutoDdlOn, AutoDdlOff };
    static Local localCommand(const QString& statement);
    void runLocal(Local command);
    // Returns the element's kind for OnParse.
    QString execute(const QString& statement);

    db::Database& m_database;
    db::Transaction& m_transaction;
    const std::atomic_bool& m_stopRequested;
    bool m_autoDDL = false;
};

} // namespace wyn
