/*
 * Runs a Firebird transaction through the client interface and keeps the registered clients
 * informed of its end. start turns the parameter strings into a parameter block and stores the
 * handle; a non-null m_transaction is what active() means. Commit and rollback go through end,
 * which tells clients before the handle goes away, while the retaining variants keep both handle
 * and cursors. Server calls on the handle are made inside a CallScope on the database and their
 * status is checked afterwards. Savepoints are plain SQL statements run on this transaction.
 */
#include "platform/db/transaction.h"

#include "platform/db/call_scope.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/fb_api.h"
#include "platform/db/fb_status.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/trace.h"

#include <algorithm>
#include <array>

namespace db {

namespace {

struct TpbItem {
    const char* name;
    unsigned char tag;
};

// Items without a value, looked up by lower-case name. lock_timeout is absent because it carries a
// number and is handled separately.
constexpr std::array tpbItems{
    TpbItem{"concurrency", isc_tpb_concurrency},
    TpbItem{"consistency", isc_tpb_consistency},
    TpbItem{"read_committed", isc_tpb_read_committed},
    TpbItem{"rec_version", isc_tpb_rec_version},
    TpbItem{"no_rec_version", isc_tpb_no_rec_version},
    TpbItem{"nowait", isc_tpb_nowait},
    TpbItem{"wait", isc_tpb_wait},
    TpbItem{"read", isc_tpb_read},
    TpbItem{"write", isc_tpb_write},
    TpbItem{"no_auto_undo", isc_tpb_no_auto_undo},
    TpbItem{"ignore_limbo", isc_tpb_ignore_limbo},
    TpbItem{"autocommit", isc_tpb_autocommit},
};

void appendTpbItem(Firebird::IXpbBuilder* builder, FbStatus& status, const QString& line)
{
    QString name = line.trimmed().toLower();
    // Both spellings are accepted: "isc_tpb_nowait" loses its 8-character prefix and is looked up
    // as "nowait".
    if (name.startsWith(u"isc_tpb_"))
        name = name.mid(8);
    if (name.startsWith(u"lock_timeout=")) {
        bool ok = false;
        // 13 is the length of "lock_timeout=", so "lock_timeout=10" yields 10. With a space before
        // the equals sign the prefix does not match and the line is reported as unknown.
        const int seconds = name.mid(13).toInt(&ok);
        if (!ok)
            throw DatabaseError(QStringLiteral("Paramètre de transaction invalide : %1").arg(line));
        builder->insertInt(status.get(), isc_tpb_lock_timeout, seconds);
    } else {
        const auto item = std::find_if(tpbItems.begin(), tpbItems.end(),
                                       [&](const TpbItem& candidate) { return name == QLatin1String(candidate.name); });
        if (item == tpbItems.end())
            throw DatabaseError(QStringLiteral("Paramètre de transaction inconnu : %1").arg(line.trimmed()));
        builder->insertTag(status.get(), item->tag);
    }
    status.check("transaction parameters");
}

} // namespace

Transaction::Transaction(Database* database, QObject* parent) : QObject(parent)
{
    setDatabase(database);
}

Transaction::~Transaction()
{
    // An exception must not leave the destructor. If the default action fails, the handle is
    // dropped locally, and clients still hear of a rollback.
    try {
        endWithDefaultAction();
    } catch (const DatabaseError&) {
        abandon();
    }
    // m_database is a QPointer, so it is null here if the database was destroyed first.
    if (m_database)
        m_database->unregisterTransaction(this);
}

void Transaction::setDatabase(Database* database)
{
    if (database == m_database)
        return;
    // The handle belongs to the current database's attachment, so it cannot follow the object to
    // another one.
    if (active())
        throw DatabaseError(QStringLiteral("Impossible de changer la base d'une transaction active"));
    if (m_database)
        m_database->unregisterTransaction(this);
    m_database = database;
    if (m_database)
        m_database->registerTransaction(this);
}

void Transaction::setParams(const QStringList& params)
{
    // Takes effect at the next start; a running transaction keeps the options it began with.
    m_params = params;
}

void Transaction::start()
{
    if (active())
        throw DatabaseError(QStringLiteral("La transaction est déjà active"));
    if (!m_database || !m_database->connected())
        throw DatabaseError(QStringLiteral("La base de données de la transaction n'est pas connectée"));
    FbStatus status;
    Firebird::IXpbBuilder* tpb = fb::util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::TPB, nullptr, 0);
    status.check("transaction parameters");
    // The builder must be disposed of on both paths, and its buffer must stay alive until
    // startTransaction has returned.
    try {
        for (const QString& line : m_params)
            if (!line.trimmed().isEmpty())
                appendTpbItem(tpb, status, line);
        const unsigned length = tpb->getBufferLength(status.get());
        const unsigned char* buffer = tpb->getBuffer(status.get());
        // No items at all: the server's defaults (concurrency, wait, write).
        const CallScope call(m_database);
        Firebird::ITransaction* transaction = m_database->handle()->startTransaction(
            status.get(), m_params.isEmpty() ? 0 : length, m_params.isEmpty() ? nullptr : buffer);
        if (status.failed()) {
            if (transaction)
                transaction->release();
            status.raise("start transaction");
        }
        // Set only after success, so a failed start leaves the object inactive and start can be
        // called again.
        m_transaction = transaction;
    } catch (...) {
        tpb->dispose();
        throw;
    }
    tpb->dispose();
    Trace::log(Trace::Misc, QStringLiteral("start transaction [%1]").arg(m_params.join(QStringLiteral(", "))));
}

bool Transaction::connectionAbortedBefore() const
{
    // Without a database or a watch the answer is false, so a lost connection during commit is
    // then reported as an unknown outcome.
    const CallWatch* watch = m_database ? m_database->callWatch() : nullptr;
    return watch && watch->aborted();
}

// lostBefore must be read before the commit call. Read afterwards, an abort that struck during the
// call would look like an earlier one, and the unknown outcome would be reported as a plain
// failure.
void Transaction::checkCommit(FbStatus& status, const char* context, bool lostBefore)
{
    try {
        status.check(context);
    } catch (const DatabaseError& error) {
        // A connection lost while the commit was on its way may have carried
        // it to the server or not: nobody here can tell which. One aborted
        // before the commit began carried nothing, and the server rolled back.
        if (!lostBefore && error.connectionLost())
            throw DatabaseError::commitInterrupted(error);
        throw;
    }
}

void Transaction::commit()
{
    end(true);
}

void Transaction::rollback()
{
    end(false);
}

// A commit takes two server calls, with the clients told in between; a rollback tells the clients
// first and then makes one call.
void Transaction::end(bool commit)
{
    if (!active())
        throw DatabaseError(QStringLiteral("La transaction n'est pas active"));
    FbStatus status;
    if (commit) {
        // The work is committed while the cursors live on, so a commit the
        // server refuses leaves the transaction active and every dataset with
        // its rows and edits: the user corrects and saves again. Only then do
        // the clients close and the transaction end.
        const bool lostBefore = connectionAbortedBefore();
        {
            const CallScope call(m_database);
            // If this fails, checkCommit throws before notifyClients runs, so the clients have not
            // closed anything.
            m_transaction->commitRetaining(status.get());
        }
        checkCommit(status, "commit", lostBefore);
    }
    // Clients still hold cursors on this transaction, so they must close while the handle is
    // valid.
    notifyClients(commit);
    {
        const CallScope call(m_database);
        if (commit)
            m_transaction->commit(status.get());
        else
            m_transaction->rollback(status.get());
    }
    // On failure the transaction stays active: the caller can still roll it back.
    status.check(commit ? "commit" : "rollback");
    // The handle is not released here: a successful hard commit or rollback has already released
    // the interface.
    m_transaction = nullptr;
    Trace::log(Trace::Misc, commit ? QStringLiteral("commit") : QStringLiteral("rollback"));
}

void Transaction::commitRetaining()
{
    if (!active())
        throw DatabaseError(QStringLiteral("La transaction n'est pas active"));
    FbStatus status;
    const bool lostBefore = connectionAbortedBefore();
    {
        const CallScope call(m_database);
        m_transaction->commitRetaining(status.get());
    }
    // No client is told, because a retaining commit leaves the transaction and its open cursors
    // usable.
    checkCommit(status, "commit retaining", lostBefore);
    Trace::log(Trace::Misc, QStringLiteral("commit retaining"));
}

void Transaction::rollbackRetaining()
{
    if (!active())
        throw DatabaseError(QStringLiteral("La transaction n'est pas active"));
    FbStatus status;
    {
        const CallScope call(m_database);
        m_transaction->rollbackRetaining(status.get());
    }
    status.check("rollback retaining");
    Trace::log(Trace::Misc, QStringLiteral("rollback retaining"));
}

void Transaction::endWithDefaultAction()
{
    // A no-op when inactive, which lets the destructor call it without a check.
    if (active())
        end(m_defaultAction == EndAction::Commit);
}

void Transaction::abandon()
{
    // Safe to repeat: the second call finds no handle and does not tell the clients again.
    if (!m_transaction)
        return;
    notifyClients(false);
    m_transaction->release();
    m_transaction = nullptr;
}

void Transaction::notifyEnding(bool committed)
{
    notifyClients(committed);
}

void Transaction::adoptHandle(Firebird::ITransaction* handle)
{
    // The same handle means the statement did not end the transaction, so there is nothing to
    // change or log.
    if (handle == m_transaction)
        return;
    // The old handle is overwritten without a release, since the server has already let it go.
    // Clients are not told here; notifyEnding has to come earlier, while their cursors are still
    // valid.
    m_transaction = handle;
    Trace::log(Trace::Misc,
               handle ? QStringLiteral("start transaction (statement)")
                      : QStringLiteral("transaction ended by statement"));
}

void Transaction::addClient(TransactionClient* client)
{
    // Null and repeated registrations are ignored, so a client is told once per ending and one
    // removeClient is enough.
    if (client && std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end())
        m_clients.push_back(client);
}

void Transaction::removeClient(TransactionClient* client)
{
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

void Transaction::notifyClients(bool committed)
{
    // A client may remove itself or another client while being told, which would invalidate
    // iterators over m_clients. The loop walks a copy and checks that each pointer is still
    // registered, so one removed meanwhile is not called; one added meanwhile is not told this
    // time.
    const std::vector<TransactionClient*> snapshot = m_clients;
    for (TransactionClient* client : snapshot)
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end())
            client->transactionEnding(committed);
}

void Transaction::savepoint(const QString& name)
{
    runSavepointCommand(QStringLiteral("SAVEPOINT "), name);
}

void Transaction::rollbackToSavepoint(const QString& name)
{
    runSavepointCommand(QStringLiteral("ROLLBACK TO SAVEPOINT "), name);
}

void Transaction::releaseSavepoint(const QString& name)
{
    runSavepointCommand(QStringLiteral("RELEASE SAVEPOINT "), name);
}

void Transaction::runSavepointCommand(const QString& command, const QString& name)
{
    // Checked first so that the error names the savepoint and no statement is prepared without a
    // transaction.
    if (!active())
        throw DatabaseError(QStringLiteral("Point de sauvegarde %1 : la transaction n'est pas active").arg(name));
    Statement statement(m_database, this);
    // Quoting allows spaces and quotes in the name, and makes its case significant: "s1" and "S1"
    // are different savepoints.
    statement.prepare(command + quoteIdentifier(name));
    statement.execute();
}

} // namespace db
