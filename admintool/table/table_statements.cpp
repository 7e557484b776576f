/*
 * Composes SQL texts from an object's name and its column names; nothing is executed here. Every
 * identifier goes through IBUtils::QuoteIdentifier, and Select and ViewDefinition share
 * columnLines for their column lists.
 */
#include "admintool/table/table_statements.h"

#include "admintool/extract/ib_utils.h"

namespace wyn {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

} // namespace

QStringList TTableStatements::columnLines(const QStringList& fields)
{
    QStringList lines;
    // Each column gets its own line, with a comma after all but the last; an empty list gives no
    // lines.
    for (int index = 0; index < fields.size(); ++index)
        lines << IBUtils::QuoteIdentifier(fields.at(index))
                + (index + 1 < fields.size() ? QStringLiteral(",") : QString());
    return lines;
}

QString TTableStatements::Select(const QStringList& fields, const QString& objectName)
{
    QStringList lines{QStringLiteral("select")};
    lines << columnLines(fields);
    lines << QStringLiteral("from %1").arg(IBUtils::QuoteIdentifier(objectName));
    return lines.join(kLineBreak);
}

QString TTableStatements::ViewDefinition(const QStringList& fields, const QString& objectName)
{
    // The prefix is joined on before quoting, so that it becomes part of the identifier.
    QStringList lines{
        QStringLiteral("create view %1 (").arg(IBUtils::QuoteIdentifier(QStringLiteral("VW_") + objectName))};
    lines << columnLines(fields);
    // The empty entry leaves a blank line between "as" and the select.
    lines << QStringLiteral(") as") << QString();
    return lines.join(kLineBreak) + kLineBreak + Select(fields, objectName);
}

QString TTableStatements::InsertRequired(const QStringList& requiredFields, const QString& objectName)
{
    QStringList names;
    QStringList parameters;
    // Both lists grow in step, so columns and parameters match by position: A and B give (A,B) and
    // (:A,:B), quoting aside.
    for (const QString& field : requiredFields) {
        names << IBUtils::QuoteIdentifier(field);
        parameters << QLatin1Char(':') + IBUtils::QuoteIdentifier(field);
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(IBUtils::QuoteIdentifier(objectName), names.join(QLatin1Char(',')), parameters.join(QLatin1Char(',')));
}

} // namespace wyn
