/*
 * Builds the database component, its four transactions and the helpers that share one system
 * statement, then connects and fills in the values the rest of the tool reads. ConnectDatabase
 * runs in a fixed order: target and parameters, connection, server information, identifier
 * dialect, version text. The list methods run a query through m_systemQuery and leave the shaping
 * of the rows to ObjectLines.
 */
#include "admintool/metadata/dm_wyn_main.h"

#include "admintool/common/connection_helpers.h"
#include "admintool/extract/ib_utils.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/metadata/metadata_sql.h"
#include "admintool/metadata/object_lines.h"
#include "platform/db/database_error.h"

namespace wyn {

namespace {

// With rec_version a reader gets the last committed version of a row instead of being stopped by
// another transaction's pending change.
const QStringList systemTransactionParams{QStringLiteral("read_committed"), QStringLiteral("rec_version")};

} // namespace

// Members are initialised in the order the class declares them, whatever the order here. The
// statement needs IBDB and transSystem, the query needs the statement, and the helpers need the
// query, so moving a declaration can hand out something not yet built.
Tdm_wyn_Main::Tdm_wyn_Main(QObject* parent)
    : QObject(parent),
      IBDB(new db::Database(this)),
      transDB(makeTransaction()),
      transSystem(makeTransaction()),
      transExtract(makeTransaction()),
      transExport(makeTransaction()),
      m_ibsqlSystem(IBDB, transSystem),
      m_extract(std::make_unique<TQIBExtract>()),
      m_systemQuery(m_ibsqlSystem, *transSystem),
      m_lookups(m_systemQuery),
      m_privilegeLists(m_systemQuery),
      m_privilegeStatements(m_systemQuery),
      m_details(m_systemQuery, m_databaseInfo),
      m_extraction(*m_extract)
{
    m_extract->setDatabase(IBDB);
    m_extract->setTransaction(transExtract);
    m_extract->setShowSystem(true);
}

Tdm_wyn_Main::~Tdm_wyn_Main()
{
    // IBDB and the transactions are children of this object and are deleted later, by the QObject
    // base, so the statement is released while both still exist.
    m_ibsqlSystem.unprepare();
}

db::Transaction* Tdm_wyn_Main::makeTransaction()
{
    // IBDB is built first: the member order of the class guarantees it.
    auto* transaction = new db::Transaction(IBDB, this);
    transaction->setParams(systemTransactionParams);
    transaction->setDefaultAction(db::EndAction::Commit);
    return transaction;
}

void Tdm_wyn_Main::ApplyActiveConnection()
{
    IBDB->setDatabaseName(ConnectionHelpers::connectionTarget(ActiveConnection));
    IBDB->setParams(ConnectionHelpers::connectParameterLines(ActiveConnection));
}

void Tdm_wyn_Main::ConnectDatabase()
{
    ApplyActiveConnection();
    IBDB->connect();
    RefreshDatabaseInfo();
    // A reported dialect of 1 is used as it is; 0, meaning none was reported, becomes 3.
    IBUtils::setUtilsSQLDialect(m_databaseInfo.sqlDialect > 0 ? m_databaseInfo.sqlDialect : 3);
    ServerVersionText = m_databaseInfo.serverVersion;
}

void Tdm_wyn_Main::DisconnectDatabase()
{
    // The statement is prepared against this connection, so it is released before the connection
    // closes.
    m_ibsqlSystem.unprepare();
    if (IBDB->connected())
        IBDB->disconnect();
}

void Tdm_wyn_Main::RefreshDatabaseInfo()
{
    m_databaseInfo = IBDB->info();
}

void Tdm_wyn_Main::ProbeDescriptionColumn()
{
    // Emptied first and set only after both probes pass, so a failure in either one leaves it
    // empty.
    DescriptionColumn.clear();
    try {
        m_systemQuery.select(QString::fromLatin1(MetadataSql::ProbeIndexDescription));
        m_systemQuery.select(QString::fromLatin1(MetadataSql::ProbeGeneratorDescription));
        DescriptionColumn = QStringLiteral(",RDB$DESCRIPTION");
    } catch (const db::DatabaseError&) {
        // A database without the columns: the queries go without them.
    }
}

void Tdm_wyn_Main::GetObjects(const QString& sql, QStringList& list, bool clearList, bool includeDesc,
                              const QVariantList& parameters)
{
    ObjectLines::GetObjects(m_systemQuery.select(sql, parameters), list, clearList, includeDesc);
}

void Tdm_wyn_Main::GetObjectsEx(const QString& sql, QStringList& list, bool clearList, bool includeDesc,
                                const QVariantList& parameters)
{
    ObjectLines::GetObjectsEx(m_systemQuery.select(sql, parameters), list, clearList, includeDesc);
}

void Tdm_wyn_Main::GetDistinctObjects(const QString& sql, QStringList& list, bool clearList,
                                      const QVariantList& parameters)
{
    GetObjects(sql, list, clearList, true, parameters);
    // Works on the whole list: with clearList false, entries that were there before the call are
    // filtered too.
    list = ObjectLines::distinctByName(list);
}

void Tdm_wyn_Main::GetDependInfo(const QString& sql, const QString& /*relation*/, const QString& objectName,
                                 QStringList& list, const QVariantList& parameters)
{
    // Cleared outside the try, so a failing query leaves an empty list and not the previous
    // object's rows.
    list.clear();
    try {
        list = ObjectLines::dependInfo(m_systemQuery.select(sql, parameters), objectName);
    } catch (const db::DatabaseError&) {
        // Dependencies are a help for the eye: a failing query shows none.
    }
}

} // namespace wyn
