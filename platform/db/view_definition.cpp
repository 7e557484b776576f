/*
 * Rebuilds a view's CREATE statement from two catalogue queries run in the caller's transaction:
 * the first gives the view's source, the second its column names in position order, and both are
 * then joined into one text.
 */
#include "platform/db/view_definition.h"

#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"

#include <QStringList>

namespace db {

QString viewDefinition(Database& database, Transaction& transaction, const QString& viewName)
{
    QString source;
    {
        Statement view(&database, &transaction);
        // A plain table has no view BLR, so its name finds no row here.
        view.prepare(QStringLiteral("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ? "
                                    "AND RDB$VIEW_BLR IS NOT NULL"));
        view.setParam(0, viewName);
        view.execute();
        if (!view.fetch())
            return {};
        source = view.value(0).toString();
    }
    QStringList columns;
    Statement fields(&database, &transaction);
    fields.prepare(QStringLiteral(
        "SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"));
    fields.setParam(0, viewName);
    fields.execute();
    // Trimming drops the blanks that pad catalogue names, which quoting would otherwise keep as
    // part of the name.
    while (fields.fetch())
        columns << quoteIdentifier(fields.value(0).toString().trimmed());
    return QStringLiteral("CREATE VIEW %1 (%2) AS\r\n%3;")
        .arg(quoteIdentifier(viewName), columns.join(QStringLiteral(", ")), source.trimmed());
}

} // namespace db
