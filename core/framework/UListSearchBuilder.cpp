#include "core/framework/UListSearchBuilder.h"

#include "core/framework/USqlClauseScanner.h"
#include "platform/db/sql_quoting.h"

namespace {

QStringList nonEmptyLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        QString kept = line;
        while (kept.endsWith(u'\r') || (kept.size() && kept.back().isSpace()))
            kept.chop(1);
        if (!kept.trimmed().isEmpty())
            lines << kept;
    }
    return lines;
}

// Adds a condition with " and ", or starts the condition when there is none
// yet (a list without search fields must not begin with a dangling "and").
void appendCondition(QString& where, const QString& condition)
{
    if (where.isEmpty())
        where = QStringLiteral("WHERE ") + condition;
    else
        where += QStringLiteral(" and ") + condition;
}

} // namespace

TListSearchBuilder::Comparison TListSearchBuilder::parseSearchText(const QString& text)
{
    Comparison comparison;
    if (text.startsWith(QStringLiteral(">=")) || text.startsWith(QStringLiteral("<="))
        || text.startsWith(QStringLiteral("<>"))) {
        comparison.op = text.left(2);
        comparison.value = text.mid(2);
    } else if (text.startsWith(u'>') || text.startsWith(u'<')) {
        comparison.op = text.left(1);
        comparison.value = text.mid(1);
    } else {
        comparison.op = QStringLiteral(" LIKE ");
        comparison.value = QStringLiteral("%") + text;
        comparison.suffix = QStringLiteral("%");
    }
    // A date typed dd/mm/yyyy reaches the server as dd.mm.yyyy.
    comparison.value.replace(u'/', u'.');
    return comparison;
}

QString TListSearchBuilder::quoteIdentifier(const QString& name)
{
    return db::delimitedIdentifier(name);
}

QString TListSearchBuilder::quoteLiteral(const QString& text)
{
    return db::quoteLiteral(text);
}

QString TListSearchBuilder::fieldCondition(const QString& field, const Comparison& comparison)
{
    return QStringLiteral(" UPPER(cast(") + quoteIdentifier(field)
        + QStringLiteral(" as varchar(4096)) COLLATE FR_FR) ") + comparison.op + QStringLiteral(" UPPER(")
        + quoteLiteral(comparison.value + comparison.suffix) + QStringLiteral(" COLLATE FR_FR) ");
}

void TListSearchBuilder::splitOrderBy(const QString& sql, QString& rest, QString& orderBy)
{
    const int at = TSqlClauseScanner::findOrderBy(sql);
    if (at < 0) {
        rest = sql;
        orderBy.clear();
        return;
    }
    rest = sql.left(at);
    orderBy = sql.mid(at);
}

QStringList TListSearchBuilder::build(const TListSearchRequest& request)
{
    QString base;
    QString ordering;
    // The aliases' select keeps its ordering inside the derived table: there
    // it may name the columns it renames and its tables' aliases, which the
    // outer select does not know.
    if (request.useAliases)
        base = request.sqlAliases;
    else
        splitOrderBy(request.baseStatement, base, ordering);
    if (!request.useAliases) {
        const int where = TSqlClauseScanner::findWhere(base);
        if (where >= 0)
            base = base.left(where);
    }

    const Comparison comparison = parseSearchText(request.searchText);
    QString where;
    for (const QString& field : request.fields) {
        if (field.isEmpty())
            continue;
        where += where.isEmpty() ? QStringLiteral("WHERE (") : QStringLiteral(" or ");
        where += fieldCondition(field, comparison);
    }
    if (!where.isEmpty())
        where += u')';
    if (request.activite != -1 && !request.fieldAct.isEmpty())
        appendCondition(where, request.fieldAct + u'=' + QString::number(request.activite));
    if (!request.whereClause.isEmpty())
        appendCondition(where, request.whereClause);
    if (!request.whereSearch.isEmpty()) {
        if (where.left(5).compare(QStringLiteral("WHERE"), Qt::CaseInsensitive) == 0) {
            QString extra = request.whereSearch;
            extra = extra.mid(TSqlClauseScanner::skipLeadingKeyword(extra, QStringLiteral("WHERE")));
            where += QStringLiteral(" and ") + extra;
        } else {
            where = request.whereSearch;
        }
    }

    QStringList lines = nonEmptyLines(base);
    if (request.useAliases) {
        // The select becomes a derived table filtered on its aliases; without
        // a condition the derived table still has to be closed.
        const int whereAt = TSqlClauseScanner::findWhere(where);
        if (whereAt >= 0)
            where.insert(whereAt, QStringLiteral(") "));
        else
            where.prepend(u')');
        lines = QStringList{QStringLiteral("SELECT * FROM (") + lines.join(u'\n') + u'\n' + where};
    } else if (!where.isEmpty()) {
        lines << where;
    }
    if (!ordering.isEmpty())
        lines << nonEmptyLines(ordering).join(u' ');
    return lines;
}
