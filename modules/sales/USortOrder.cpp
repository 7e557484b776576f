/*
 * Keeps the sort columns in m_columns, the first entry sorting first, and turns them into SQL.
 * click() changes that list, while orderBy(), apply() and state() read it, so a refused click
 * leaves the statement as it was.
 */
#include "modules/sales/USortOrder.h"

#include "core/framework/UListSearchBuilder.h"

bool TSortOrder::click(const QString& field, bool ctrl)
{
    if (m_columns.size() >= Slots)
        return false;
    if (!ctrl) {
        if (!m_columns.isEmpty() && m_columns.first().field == field) {
            m_columns.first().descending = !m_columns.first().descending;
            // With a, b and c sorted, a plain click on a keeps a alone, now reversed; b and c are
            // dropped.
            m_columns = {m_columns.first()};
        } else {
            m_columns = {Column{field, false}};
        }
        return true;
    }
    for (Column& column : m_columns)
        if (column.field == field) {
            column.descending = !column.descending;
            return true;
        }
    m_columns.append(Column{field, false});
    return true;
}

QString TSortOrder::orderBy() const
{
    if (m_columns.isEmpty())
        return {};
    QStringList parts;
    for (const Column& column : m_columns)
        parts << TListSearchBuilder::quoteIdentifier(column.field)
                + (column.descending ? QStringLiteral(" desc") : QString());
    return QStringLiteral(" order by ") + parts.join(u',');
}

QString TSortOrder::apply(const QString& sql) const
{
    if (m_columns.isEmpty())
        return sql;
    QString rest;
    QString ordering;
    TListSearchBuilder::splitOrderBy(sql, rest, ordering);
    // The newline keeps the order out of a line comment that may end the statement.
    return rest.trimmed() + u'\n' + orderBy();
}

int TSortOrder::state(const QString& field) const
{
    for (const Column& column : m_columns)
        if (column.field == field)
            return column.descending ? 2 : 1;
    return 0;
}
