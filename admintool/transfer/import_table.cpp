/*
 * Prepares a select over the target table to learn its columns, then has the lookup, insert and
 * update texts built from the column and key names. modifySql builds a narrower update on demand
 * from the same keys. Names are stored unquoted and get their quotes only where SQL is put
 * together.
 */
#include "admintool/transfer/import_table.h"

#include "admintool/extract/ib_utils.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace wyn {

QString ImportTable::selectAllSql(const QString& tableName)
{
    return QStringLiteral("select * from %1").arg(IBUtils::QuoteIdentifier(tableName));
}

QStringList ImportTable::columnNames() const
{
    QStringList names;
    for (const db::ColumnInfo& column : columns)
        names.append(column.name);
    return names;
}

int ImportTable::columnIndex(const QString& name) const
{
    // Exact match, unlike isKey: the name must be spelled as the column description has it.
    for (int index = 0; index < columns.size(); ++index) {
        if (columns.at(index).name == name)
            return index;
    }
    return -1;
}

QString ImportTable::modifySql(const QStringList& writtenColumns) const
{
    // For table T, written column NAME and key ID this gives update "T" set "NAME"=:"NAME" where
    // "ID"=:"OLD_ID". An empty list would leave the set clause blank, so at least one column is
    // needed.
    QStringList assignments;
    for (const QString& name : writtenColumns) {
        const QString quoted = IBUtils::QuoteIdentifier(name);
        assignments.append(quoted + QStringLiteral("=:") + quoted);
    }
    // The row is the one the lookup found: by its keys, or by every column
    // when the table has none, as the full modify statement finds it.
    QStringList conditions;
    // The OLD_ prefix keeps the searched value apart from the new one when a key column is itself
    // written.
    for (const QString& key : keys.isEmpty() ? columnNames() : keys)
        conditions.append(IBUtils::QuoteIdentifier(key) + QStringLiteral("=:")
                          + IBUtils::QuoteIdentifier(QStringLiteral("OLD_") + key));
    // One arg call with three texts fills the places in a single pass, so a percent sign in a name
    // is not taken for a placeholder.
    return QStringLiteral("update %1 set %2 where %3")
        .arg(IBUtils::QuoteIdentifier(FTable), assignments.join(u','), conditions.join(QStringLiteral(" and ")));
}

bool ImportTable::isKey(const QString& name) const
{
    return keys.contains(name, Qt::CaseInsensitive);
}

ImportTable ImportTable::describe(db::Database& database, const QString& tableName, const QString& keyFields)
{
    ImportTable table;
    table.FTable = tableName;
    for (const QString& key : keyFields.split(u',', Qt::SkipEmptyParts))
        table.keys.append(key.trimmed());
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement statement(&database, &transaction);
    // Preparing is enough to describe the columns; the select is not executed.
    statement.prepare(selectAllSql(tableName));
    for (int index = 0; index < statement.columnCount(); ++index)
        table.columns.append(statement.column(index));
    transaction.commit();
    // The builders take the keys as written in SQL: quoted, so that any name holds.
    QStringList quotedKeys;
    for (const QString& key : table.keys)
        quotedKeys.append(IBUtils::QuoteIdentifier(key));
    const QString keys = quotedKeys.join(u',');
    const QStringList names = table.columnNames();
    table.FRefreshSQL = IBUtils::BuildRefreshSQL(names, tableName, keys);
    table.FInsertSQL = IBUtils::BuildInsertSQL(names, tableName);
    table.FModifySQL = IBUtils::BuildUpdateSQL(names, tableName, keys);
    return table;
}

} // namespace wyn
