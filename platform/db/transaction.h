#pragma once
// A Firebird transaction on one Database, started with parameter strings
// ("concurrency", "read_committed", "rec_version", "no_rec_version", "nowait",
// "wait", "read", "write", "consistency"; no strings = server defaults). One
// destroyed while active ends with its default action.

#include "platform/db/database.h"
#include "platform/db/transaction_client.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

namespace Firebird {
class ITransaction;
}

namespace db {

class FbStatus;

enum class EndAction { Rollback, Commit };

class Transaction : public QObject {
    Q_OBJECT
public:
    explicit Transaction(Database* database = nullptr, QObject* parent = nullptr);
    ~Transaction() override;

    void setDatabase(Database* database);
    Database* database() const { return m_database; }

    void setParams(const QStringList& params); // checked when the transaction starts
    QStringList params() const { return m_params; }
    // Started with "read_committed": it sees what others commit while it runs.
    bool readsCommitted() const { return m_params.contains(QStringLiteral("read_committed"), Qt::CaseInsensitive); }

    void setDefaultAction(EndAction action) { m_defaultAction = action; }
    EndAction defaultAction() const { return m_defaultAction; }

    void start(); // raises when already active
    void commit(); // tells clients first
    void rollback(); // tells clients first
    void commitRetaining();
    void rollbackRetaining();
    void endWithDefaultAction(); // nothing when not active
    // Savepoints inside the active transaction (raises when it is not):
    // rolling back to one undoes what came after it and keeps the transaction
    // and the savepoint; releasing one (and those set after it) keeps the work.
    void savepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);
    void releaseSavepoint(const QString& name);
    bool active() const { return m_transaction != nullptr; }
    // Starts the transaction unless it is active (for datasets opening on it).
    void ensureStarted()
    {
        if (!active())
            start();
    }

    void addClient(TransactionClient* client);
    void removeClient(TransactionClient* client);

    Firebird::ITransaction* handle() const { return m_transaction; }
    // Drops the handle without a server call (the connection is gone); clients are told of a rollback.
    void abandon();

    // For a statement the server runs as a transaction command (typed COMMIT,
    // ROLLBACK, SET TRANSACTION). Clients are told before a hard end, as by
    // commit()/rollback().
    void notifyEnding(bool committed);
    // The handle the server handed back after such a statement. When it is
    // not ours the server has let ours go (nothing is left to release):
    // nullptr leaves the transaction inactive, a new handle makes it active.
    void adoptHandle(Firebird::ITransaction* handle);

private:
    void end(bool commit);
    void runSavepointCommand(const QString& command, const QString& name);
    void notifyClients(bool committed);
    // True when the watchdog had aborted the attachment already.
    bool connectionAbortedBefore() const;
    // Raises the commit's failure; one cut off by a lost connection as of unknown outcome.
    static void checkCommit(FbStatus& status, const char* context, bool lostBefore);

    QPointer<Database> m_database;
    QStringList m_params;
    EndAction m_defaultAction = EndAction::Rollback;
    Firebird::ITransaction* m_transaction = nullptr;
    std::vector<TransactionClient*> m_clients;
};

} // namespace db
