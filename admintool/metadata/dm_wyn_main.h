/*
 * Gathers the catalogue work behind one object, so that windows need only this class and not the
 * helpers. Most methods here are inline forwards to a helper member; the lookups, privilege lists,
 * privilege statements and details run over m_systemQuery, while extraction works through
 * m_extract. A connection starts with ActiveConnection being filled in, followed by
 * ConnectDatabase. Because the system statement is shared, the order in which the private members
 * are declared is part of the design.
 */
#pragma once
// The administration tool's data module: the one database component, the
// transactions of the system statement, the extraction and the export, the
// system statement every catalogue query runs on, and the operations that
// read the catalogue and change privileges. The settings, the data folder,
// the stores and the service components join it with the main window.

#include "admintool/common/ib_connection.h"
#include "admintool/extract/qib_extract.h"
#include "admintool/metadata/catalogue_lookups.h"
#include "admintool/metadata/domain_info.h"
#include "admintool/metadata/object_details.h"
#include "admintool/metadata/object_extraction.h"
#include "admintool/metadata/object_type.h"
#include "admintool/metadata/privilege_lists.h"
#include "admintool/metadata/privilege_statements.h"
#include "admintool/metadata/system_query.h"
#include "platform/db/database.h"
#include "platform/db/database_info.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace wyn {

// A QObject so that the database and the transactions can be its children and be deleted with it.
class Tdm_wyn_Main : public QObject {
    Q_OBJECT
public:
    explicit Tdm_wyn_Main(QObject* parent = nullptr);
    ~Tdm_wyn_Main() override;

    // The pointers below are set once in the constructor and owned through the QObject parent, so
    // callers use them but must not delete them.
    db::Database* IBDB;
    db::Transaction* transDB;
    // Carries the system statement and with it the catalogue queries; ending it elsewhere affects
    // whatever the shared statement is doing.
    db::Transaction* transSystem;
    // Given to the extractor, which keeps a long extraction apart from the catalogue queries on
    // transSystem.
    db::Transaction* transExtract;
    db::Transaction* transExport;
    // Input of ApplyActiveConnection: a change made here has no effect on IBDB until that method
    // or ConnectDatabase runs.
    TIBConnection ActiveConnection;

    // The same statement object that systemQuery uses, so a caller that prepares it directly
    // replaces what a query left in it.
    db::Statement& ibsqlSystem() { return m_ibsqlSystem; }
    // What the server reported at the last connection.
    const db::DatabaseInfo& IBDBInfo() const { return m_databaseInfo; }
    // Returned by reference to the one extractor that ExtractObject uses as well; options changed
    // here also apply there.
    TQIBExtract& IBExtract() { return *m_extract; }
    SystemQuery& systemQuery() { return m_systemQuery; }

    // IBDB takes the database path and parameters of ActiveConnection.
    void ApplyActiveConnection();
    // Applies ActiveConnection, connects, reads the database information and
    // sets the identifier dialect and the version text.
    void ConnectDatabase();
    // May be called without a connection: the statement is unprepared in either case and the
    // disconnect is skipped.
    void DisconnectDatabase();
    // DescriptionColumn becomes ",RDB$DESCRIPTION" when indices and
    // generators both keep descriptions, else empty.
    void ProbeDescriptionColumn();
    // Re-reads the database information (site name, dialect, version).
    void RefreshDatabaseInfo();

    // Lists (the parameters fill the statement's "?" in order).
    void GetObjects(const QString& sql, QStringList& list, bool clearList, bool includeDesc,
                    const QVariantList& parameters = {});
    // Takes the same arguments as GetObjects and differs in how ObjectLines turns the rows into
    // list entries.
    void GetObjectsEx(const QString& sql, QStringList& list, bool clearList, bool includeDesc,
                      const QVariantList& parameters = {});
    // Has no includeDesc: descriptions are always requested, and entries are then reduced to one
    // per name.
    void GetDistinctObjects(const QString& sql, QStringList& list, bool clearList, const QVariantList& parameters = {});
    // Rows that fail are skipped; so is a query that fails.
    void GetDependInfo(const QString& sql, const QString& relation, const QString& objectName, QStringList& list,
                       const QVariantList& parameters = {});

    // The three kind tests below each cost a query and keep no result, so a loop over many names
    // runs one statement per name.
    bool IsView(const QString& name) { return m_lookups.IsView(name); }
    bool IsTable(const QString& name) { return m_lookups.IsTable(name); }
    bool IsProcedure(const QString& name) { return m_lookups.IsProcedure(name); }
    // Counts by reading the table, so the time grows with its size.
    qint64 GetRecordCount(const QString& objectName) { return m_lookups.GetRecordCount(objectName); }
    // Reads with a step of 0, which leaves the generator where it is.
    qint64 GetGenValue(const QString& generatorName) { return m_lookups.GetGenValue(generatorName); }
    // An empty result can mean no description, an unsupported kind or a failed query; the caller
    // cannot tell them apart.
    QString GetDescription(const QString& objectName, TObjectType type)
    {
        return m_lookups.GetDescription(objectName, type);
    }
    bool IsPsqlFunction(const QString& functionName) { return m_lookups.IsPsqlFunction(functionName); }

    void GetGrantList(const QString& objectName, QStringList& list) { m_privilegeLists.GetGrantList(objectName, list); }
    // The kind is needed beside the name because a user and a procedure may share a name and hold
    // different privileges.
    void GetGrantListForUser(const QString& grantee, TObjectType granteeKind, QStringList& list)
    {
        m_privilegeLists.GetGrantListForUser(grantee, granteeKind, list);
    }
    void GetGrants(const QString& objectName, QStringList& list) { m_privilegeLists.GetGrants(objectName, list); }
    void GetGrantsForUser(const QString& grantee, TObjectType granteeKind, QStringList& list)
    {
        m_privilegeLists.GetGrantsForUser(grantee, granteeKind, list);
    }
    // In the three methods below granteeKind falls back to User, so it must be passed whenever the
    // grantee is something else.
    void SetPrivsTo(bool set, TObjectType objectType, const QString& objectName, const QString& username,
                    const QString& privileges, TGranteeKind granteeKind = TGranteeKind::User)
    {
        m_privilegeStatements.SetPrivsTo(set, objectType, objectName, username, privileges, granteeKind);
    }
    void SetGrantTo(bool set, TObjectType objectType, const QString& objectName, const QString& username,
                    const QString& privilege, bool grantOption, TGranteeKind granteeKind = TGranteeKind::User)
    {
        m_privilegeStatements.SetGrantTo(set, objectType, objectName, username, privilege, grantOption, granteeKind);
    }
    // Concerns the right to pass privileges on, where SetPrivsTo concerns the privileges
    // themselves.
    void SetGrantOptionTo(bool set, TObjectType objectType, const QString& objectName, const QString& username,
                          const QString& privileges, TGranteeKind granteeKind = TGranteeKind::User)
    {
        m_privilegeStatements.SetGrantOptionTo(set, objectType, objectName, username, privileges, granteeKind);
    }

    void ExtractObject(const QString& objectName, TObjectType type, bool withData, QStringList& list)
    {
        m_extraction.ExtractObject(objectName, type, withData, list);
    }

    // Direct access to the helper behind the Get...Info and Get...Params forwards below.
    ObjectDetails& details() { return m_details; }
    void GetDomainInfo(const QString& name, QStringList& list) { m_details.GetDomainInfo(name, list); }
    // Chosen by the type of the second argument: a TDomainInfo receives separate fields, a
    // QStringList receives lines.
    void GetDomainInfo(const QString& name, TDomainInfo& info) { m_details.GetDomainInfo(name, info); }
    void GetFieldInfo(const QString& relation, const QString& name, QStringList& list)
    {
        m_details.GetFieldInfo(relation, name, list);
    }
    void GetIndexInfo(const QString& relation, const QString& name, QStringList& list)
    {
        m_details.GetIndexInfo(relation, name, list);
    }
    void GetForeignInfo(const QString& relation, const QString& name, QStringList& list)
    {
        m_details.GetForeignInfo(relation, name, list);
    }
    void GetPKInfo(const QString& relation, const QString& name, QStringList& list)
    {
        m_details.GetPKInfo(relation, name, list);
    }
    void GetUniqueInfo(const QString& relation, const QString& name, QStringList& list)
    {
        m_details.GetUniqueInfo(relation, name, list);
    }
    void GetCheckInfo(const QString& relation, const QString& name, QStringList& list)
    {
        m_details.GetCheckInfo(relation, name, list);
    }
    void GetTriggerInfo(const QString& name, QStringList& list) { m_details.GetTriggerInfo(name, list); }
    void GetFileInfo(const QString& name, QStringList& list) { m_details.GetFileInfo(name, list); }
    void GetProcParams(const QString& name, QStringList& list) { m_details.GetProcParams(name, list); }
    void GetFuncParams(const QString& name, QStringList& list) { m_details.GetFuncParams(name, list); }

private:
    // Needs IBDB to be set, and is called from the constructor's initialiser list, so IBDB must
    // stay declared before the transactions.
    db::Transaction* makeTransaction();

    // Declared after IBDB and transSystem, which it is built from, and before m_systemQuery, which
    // refers to it.
    db::Statement m_ibsqlSystem;
    // Stands before m_details, which is constructed with it; a refresh assigns to this same
    // object.
    db::DatabaseInfo m_databaseInfo;
    // Must precede m_extraction, which is constructed from the object it points to.
    std::unique_ptr<TQIBExtract> m_extract;
    // The four helpers declared after it are constructed from it and, as members are destroyed in
    // reverse order, go before it.
    SystemQuery m_systemQuery;
    CatalogueLookups m_lookups;
    PrivilegeLists m_privilegeLists;
    PrivilegeStatements m_privilegeStatements;
    ObjectDetails m_details;
    ObjectExtraction m_extraction;
};

} // namespace wyn
