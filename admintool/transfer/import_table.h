#pragma once
// The table an import writes into: its columns as "select * from" describes
// them, its key columns, and the lookup, insert and modify statements
// generated once from them (the table name and every column a quoted
// identifier, every value a parameter).

#include "platform/db/column_info.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace wyn {

struct ImportTable {
    QString FTable;
    QStringList keys;
    QList<db::ColumnInfo> columns;
    QString FRefreshSQL;
    QString FInsertSQL;
    QString FModifySQL;

    // The update of a found row that writes only the given columns: a column
    // the file does not fill keeps what another user may have written since
    // the row was read.
    QString modifySql(const QStringList& writtenColumns) const;

    QStringList columnNames() const;
    int columnIndex(const QString& name) const;
    bool isKey(const QString& name) const;

    // keyFields: comma text as the caller has them. Raises what failed.
    static ImportTable describe(db::Database& database, const QString& tableName, const QString& keyFields);
    // "select * from %s" with the table quoted.
    static QString selectAllSql(const QString& tableName);
};

} // namespace wyn
