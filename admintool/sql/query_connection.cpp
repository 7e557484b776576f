/*
 * Holds the database and the transaction that the editor's statements share. Both constructors
 * leave m_database pointing at the attachment in use, so the other methods work alike for an owned
 * and a given one; only disconnect() has to tell them apart.
 */
#include "admintool/sql/query_connection.h"

#include "platform/db/database_error.h"

#include <QRegularExpression>

namespace wyn {

namespace {

// "host:path" and "host/port:path"; a one-letter prefix is a Windows drive.
const QRegularExpression& remoteName()
{
    // The host needs at least two characters, so "C:\data\a.fdb" does not match and counts as
    // local. "srv/3050:/data/a.fdb" gives "srv/3050" and "/data/a.fdb".
    static const QRegularExpression pattern(QStringLiteral("^([^:/\\\\]{2,}(?:/[0-9A-Za-z_]+)?):(.+)$"));
    return pattern;
}

} // namespace

TQueryConnection::TQueryConnection(QObject* parent)
    : QObject(parent),
      m_ownDatabase(std::make_unique<db::Database>()),
      m_database(m_ownDatabase.get()),
      m_transQuery(m_database)
{
    m_transQuery.setParams(queryTransactionParams());
}

TQueryConnection::TQueryConnection(db::Database& database, QObject* parent)
    : QObject(parent),
      m_database(&database),
      m_givenDatabase(true),
      m_transQuery(m_database)
{
    m_transQuery.setParams(queryTransactionParams());
}

TQueryConnection::~TQueryConnection()
{
    // A destructor must not let an exception out, so a database error while disconnecting is
    // dropped.
    try {
        disconnect();
    } catch (const db::DatabaseError&) {}
}

// Also used by the query runner to restore the defaults after a SET TRANSACTION statement.
const QStringList& TQueryConnection::queryTransactionParams()
{
    static const QStringList params = {QStringLiteral("read_committed"), QStringLiteral("rec_version")};
    return params;
}

void TQueryConnection::connect(const QString& databaseName, const QStringList& params)
{
    m_database->setDatabaseName(databaseName);
    m_database->setParams(params);
    m_database->connect();
}

void TQueryConnection::disconnect()
{
    if (m_givenDatabase) {
        // The attachment is its owner's; only the editor's transaction ends here.
        if (m_transQuery.active())
            m_transQuery.rollback();
        return;
    }
    if (m_database->connected())
        m_database->disconnect();
}

QString TQueryConnection::server() const
{
    const QRegularExpressionMatch match = remoteName().match(m_database->databaseName());
    return match.hasMatch() ? match.captured(1) : QString();
}

QString TQueryConnection::fileName() const
{
    const QRegularExpressionMatch match = remoteName().match(m_database->databaseName());
    // A local name has no host part to remove and is returned whole.
    return match.hasMatch() ? match.captured(2) : m_database->databaseName();
}

} // namespace wyn
