#pragma once
// Reads what the metadata pages of the table window show, with the
// catalogue queries of the window, on the data module's system statement
// inside a transaction of the statement that is committed in any case.

#include "admintool/table/table_nodes.h"

#include <QList>
#include <functional>
#include <QString>
#include <QStringList>

namespace db {
class Statement;
struct DatabaseInfo;
} // namespace db

namespace wyn {

class TTableCatalogue {
public:
    // descriptionColumn: ",RDB$DESCRIPTION" or empty.
    TTableCatalogue(db::Statement& statement, const db::DatabaseInfo& info, const QString& descriptionColumn);

    // The key lists are comma text as IBUtils gives them.
    QList<TFieldNode> fields(const QString& objectName, const QString& primaryKeys, const QString& foreignFields,
                             const QString& uniqueFields);
    QList<TPrimaryKeyNode> primaryKey(const QString& objectName);
    QList<TForeignKeyNode> foreignKeys(const QString& objectName);
    QList<TCheckNode> checks(const QString& objectName);
    QList<TUniqueNode> uniques(const QString& objectName);
    // primaryKeys: the key's columns, to tell the primary index.
    QList<TIndexNode> indices(const QString& objectName, const QString& primaryKeys);

    // The text of a default source after its DEFAULT keyword.
    static QString cutDefault(const QString& source);

private:
    void run(const QString& sql, const QString& objectName, const std::function<void()>& eachRow);
    QString text(const char* column, int occurrence = 1) const;
    int integer(const char* column, int fallback = 0) const;
    bool isNull(const char* column, int occurrence = 1) const;
    int columnOf(const char* column, int occurrence) const;
    QList<TPrimaryKeyNode> keyConstraint(const QString& objectName, const char* constraintType);

    db::Statement& m_statement;
    const db::DatabaseInfo& m_info;
    QString m_descriptionColumn;
};

} // namespace wyn
