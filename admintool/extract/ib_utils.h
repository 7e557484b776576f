#pragma once
// The tool's small database helpers: identifier quoting for generated SQL,
// one-value queries and statements that handle their transaction, type texts
// of columns and result descriptors, key column lists, the editing statements
// of editable datasets, BLOB-to-lines loading, server timestamps, the services
// file entry of the database server and a connection check.

#include "platform/db/column_info.h"
#include "platform/db/database_info.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Database;
class Query;
class Statement;
class Transaction;
} // namespace db

namespace wyn {

struct SQLTypeInfo {
    QString typeText;
    QString baseName;
    int length = 0;
    int scale = 0;
    QString blobSubType;
};

class IBUtils {
public:
    // The dialect QuoteIdentifier follows; the connection sets it to the
    // attached database's dialect (3 until then).
    static int UtilsSQLDialect();
    static void setUtilsSQLDialect(int dialect);
    static bool UtilsAutoTransaction();
    static void setUtilsAutoTransaction(bool on);

    // Dialect 1: upper case. Otherwise between double quotes, inner double
    // quotes doubled so that any name gives valid SQL.
    static QString QuoteIdentifier(const QString& name);
    static QString QuoteIdentifier(const QString& name, int dialect);
    // The identifier form of generated DDL: as QuoteIdentifier, trimmed in dialect 1.
    static QString IdentifierForm(const QString& name, int dialect);
    // A name generated DDL gives as it was read (users, external functions):
    // trimmed and bare while the dialect reads it so, quoted where it needs it.
    static QString AsReadForm(const QString& name, int dialect);

    // Null for no row or a null single value; a QVariantList for several columns.
    static QVariant GetSQLValue(db::Statement& statement, const QString& sql);
    static qint64 ExecSQLStatement(db::Statement& statement, const QString& sql);

    static QString GetSQLTypeName(const db::DatabaseInfo& info, int fieldType, int subType, int fieldLength,
                                  int precision, int characterLength, int scale);
    static SQLTypeInfo GetSQLTypeInfo(const db::DatabaseInfo& info, int fieldType, int subType, int fieldLength,
                                      int precision, int characterLength, int scale);

    static QString GetPKFields(db::Statement& statement, const QString& tableName);
    static QString GetFKFields(db::Statement& statement, const QString& tableName);
    static QString GetUniqueFields(db::Statement& statement, const QString& tableName);

    // The editing statements of a query over one table; keyFields is comma
    // text, empty for every field.
    static QString BuildUpdateSQL(db::Query& query, const QString& tableName, const QString& keyFields);
    static QString BuildInsertSQL(db::Query& query, const QString& tableName, bool requiredOnly);
    static QString BuildDeleteSQL(db::Query& query, const QString& tableName, const QString& keyFields);
    static QString BuildRefreshSQL(db::Query& query, const QString& tableName, const QString& keyFields);
    // The same from field names, for callers that know them without a query.
    static QString BuildUpdateSQL(const QStringList& fields, const QString& tableName, const QString& keyFields);
    static QString BuildInsertSQL(const QStringList& fields, const QString& tableName);
    static QString BuildDeleteSQL(const QStringList& fields, const QString& tableName, const QString& keyFields);
    static QString BuildRefreshSQL(const QStringList& fields, const QString& tableName, const QString& keyFields);

    // sqlType is an XSQLVAR code (448 VARCHAR ... 580 INT64, 32764 BOOLEAN).
    static QString GetXSQLVarTypeText(int sqlType, int size, const db::ColumnInfo& column, int dialect);

    // False when the statement has no such column or no current row; a BLOB
    // that cannot be read raises db::DatabaseError.
    static bool BlobFieldToStrings(db::Statement& statement, const QString& columnName, QStringList& lines);

    static void BeginTransaction(db::Transaction& transaction, bool force);
    static void EndTransaction(db::Transaction& transaction, bool force);

    static QDateTime IBTimestampToDateTime(qint32 dayNumber, quint32 time);
    // Adds "gds_db\t\t\t3050/tcp" to the given services file when no line names gds_db.
    static void AddServicesEntry(const QString& servicesFile);
    // The services file of this system.
    static QString servicesFilePath();
    // Attaches again a database whose attachment was lost; false without a
    // database name, db::DatabaseError (why the server refused) when the
    // attachment cannot be made.
    static bool CheckConnected(db::Database& database);

private:
    static QString keyColumnsFromIndexRows(db::Statement& statement, const QString& tableName, const char* flagColumn);
    static QStringList keyList(const QStringList& quotedFields, const QString& keyFields);
    static QString whereOldPart(const QStringList& keys);
};

} // namespace wyn
