#pragma once
// The detail lines ("Label: value") of one domain, column, index, constraint,
// trigger, file or routine, as the object explorer shows them, and a domain
// as a TDomainInfo record. Every list is emptied first.

#include "admintool/metadata/domain_info.h"

#include <QString>
#include <QStringList>

namespace db {
struct DatabaseInfo;
}

namespace wyn {

class SystemQuery;
struct QueryRows;

class ObjectDetails {
public:
    // The database information gives the dialect the type texts follow.
    ObjectDetails(SystemQuery& query, const db::DatabaseInfo& databaseInfo);

    void GetDomainInfo(const QString& domainName, QStringList& list);
    void GetDomainInfo(const QString& domainName, TDomainInfo& info);
    void GetFieldInfo(const QString& relation, const QString& fieldName, QStringList& list);
    void GetIndexInfo(const QString& relation, const QString& indexName, QStringList& list);
    void GetForeignInfo(const QString& relation, const QString& constraintName, QStringList& list);
    void GetPKInfo(const QString& relation, const QString& constraintName, QStringList& list);
    void GetUniqueInfo(const QString& relation, const QString& constraintName, QStringList& list);
    void GetCheckInfo(const QString& relation, const QString& constraintName, QStringList& list);
    void GetTriggerInfo(const QString& triggerName, QStringList& list);
    void GetFileInfo(const QString& fileName, QStringList& list);
    // Inputs first, outputs with "OUT " before their type.
    void GetProcParams(const QString& procedureName, QStringList& list);
    // "ARG<position>=type", or the argument's own name for a PSQL function.
    void GetFuncParams(const QString& functionName, QStringList& list);

    // The text after "DEFAULT" (from 8 characters after the word) or after
    // "CHECK" (from 6), at most 255 characters, trimmed.
    static QString cutDefault(const QString& source);
    static QString cutCheck(const QString& source);
    // "1:10,0:5" from the (lower, upper) pairs.
    static QString boundsText(const QList<QPair<int, int>>& bounds);

private:
    QueryRows domainRows(const QString& domainName, bool& descriptionSelected);
    void keyColumnsLine(const char* sql, const QString& relation, const QString& constraintName, QStringList& list);

    SystemQuery& m_query;
    const db::DatabaseInfo& m_databaseInfo;
};

} // namespace wyn
