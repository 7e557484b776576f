/*
 * Decides filter states, rewrites the data page's statement and reads sort orders back from it,
 * all in static functions that keep no state. The filter, sort and count functions parse the
 * statement anew and have TSQLParser replace single clauses. The entries that sortFieldsOf cuts
 * from the ORDER BY text are the form that sortMarkerOf expects.
 */
#include "admintool/table/data_page_rules.h"

#include "admintool/common/sql_parser.h"
#include "admintool/extract/ib_utils.h"

namespace wyn {

namespace {

// Returns a name without its enclosing quotes and with doubled quotes halved: "A""B" in quotes
// becomes A"B. A name without quotes is only trimmed.
QString bareName(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

} // namespace

bool TDataPageRules::nextFiltered(const QString& trimmedText, bool byFilterAction, const QString& filterInForce,
                                  bool filtered)
{
    // The empty text is tested before the action, so the Filter action cannot turn on a filter
    // that has no text.
    if (trimmedText.isEmpty())
        return false;
    if (byFilterAction)
        return !filtered;
    // Case does not count as a change: "id = 1" typed over "ID = 1" keeps the present state.
    if (trimmedText.compare(filterInForce, Qt::CaseInsensitive) != 0)
        return true;
    return filtered;
}

QString TDataPageRules::filteredStatement(const QString& statement, const QString& filter)
{
    TSQLParser parser;
    parser.setSQL(statement);
    parser.Parse();
    return parser.ReplaceBody(TSQLParser::kwWhere, filter, TOrderDir::odAscending);
}

// "select * from T order by NAME desc, ID" gives "NAME=desc" and "ID". The keyword is searched in
// an upper-case copy, but the entries are cut from the original, so they keep their case. At most
// 1024 characters after the keyword are read.
QStringList TDataPageRules::sortFieldsOf(const QString& statement)
{
    const QString upper = statement.toUpper();
    const qsizetype at = upper.indexOf(QLatin1String("ORDER BY"));
    if (at < 0)
        return {};
    // Blanks after the commas would start an item with "=": each item is trimmed first.
    QStringList items = statement.mid(at + 8, 1024).trimmed().split(u',');
    for (QString& item : items) {
        item = item.trimmed();
        // Runs of blanks are shortened before the last replacement, because each blank left
        // becomes a "=". "ID", three blanks and "DESC" shrink to one blank here and end as
        // "ID=DESC".
        item.replace(QLatin1String("   "), QLatin1String(" "));
        item.replace(QLatin1String("  "), QLatin1String(" "));
        item.replace(u' ', u'=');
    }
    // A trailing comma, or an ORDER BY with nothing after it, leaves an empty entry that names no
    // column.
    items.removeAll(QString());
    return items;
}

int TDataPageRules::sortMarkerOf(const QStringList& sortFields, const QString& fieldName)
{
    for (const QString& item : sortFields) {
        const qsizetype equals = item.indexOf(u'=');
        const QString name = equals < 0 ? item : item.left(equals);
        const QString value = equals < 0 ? QString() : item.mid(equals + 1);
        // The whole entry is compared as well as the part before "=", so a quoted name that itself
        // contains "=" is still found.
        if (bareName(item).compare(fieldName, Qt::CaseInsensitive) != 0
            && bareName(name).compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        // The first matching entry decides. "NAME=desc" gives -1; an entry without a direction, or
        // with anything other than DESC, gives 1.
        return value.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? -1 : 1;
    }
    return 0;
}

QString TDataPageRules::sortedStatement(const QString& statement, const QString& fieldName, bool* descending)
{
    TSQLParser parser;
    parser.setSQL(statement);
    parser.Parse();
    const QString orderBy = parser.OrderBy().trimmed();
    const QString quoted = IBUtils::QuoteIdentifier(fieldName);
    const bool first =
        orderBy.startsWith(quoted, Qt::CaseInsensitive) || orderBy.startsWith(fieldName, Qt::CaseInsensitive);
    // Clicking one title repeatedly alternates: ascending, descending, ascending. Only this field
    // is passed on as the new ORDER BY, so the other sort entries are dropped.
    const TOrderDir direction =
        first && parser.OrderDirection() == TOrderDir::odAscending ? TOrderDir::odDescending : TOrderDir::odAscending;
    if (descending)
        *descending = direction == TOrderDir::odDescending;
    return parser.ReplaceBody(TSQLParser::kwOrderBy, quoted, direction);
}

QString TDataPageRules::countStatement(const QString& statement)
{
    TSQLParser parser;
    parser.setSQL(statement);
    parser.Parse();
    // The ORDER BY goes because a count has no rows to sort. The result is not used here: the next
    // call relies on the parser having kept this change.
    parser.ReplaceBody(TSQLParser::kwOrderBy, QString(), TOrderDir::odAscending);
    return parser.ReplaceBody(TSQLParser::kwSelect, QStringLiteral("count(*)"), TOrderDir::odAscending);
}

QString TDataPageRules::plainStatement(const QString& objectName)
{
    return QStringLiteral("select * from %1").arg(IBUtils::QuoteIdentifier(objectName));
}

// Only the beginning is compared, so the plain statement still matches with a WHERE or ORDER BY
// added behind it.
bool TDataPageRules::startsWithPlainStatement(const QString& statement, const QString& objectName)
{
    return statement.startsWith(plainStatement(objectName), Qt::CaseInsensitive);
}

QString TDataPageRules::cutToSize(const QString& text, int size)
{
    return size > 0 && text.size() > size ? text.left(size) : text;
}

QString TDataPageRules::characterSetCause(const QString& message, const QString& connectionCharset)
{
    // The server's text (transliteration) and the database layer's own (a
    // character a character set cannot hold), in English or French.
    const bool transliteration = message.contains(QStringLiteral("transliterate"), Qt::CaseInsensitive)
        || message.contains(QStringLiteral("cannot be carried by the character set"))
        || message.contains(QStringLiteral("ne peut pas être enregistré dans le jeu de caractères"));
    if (!transliteration)
        return {};
    // A blank character set is named NONE in the text, so that the message does not have a gap.
    const QString charset = connectionCharset.trimmed().isEmpty() ? QStringLiteral("NONE") : connectionCharset;
    return QStringLiteral("The data holds characters that the connection's character set %1 cannot carry. "
                          "Connect with the database's character set (UTF8 for most databases) to see them.")
        .arg(charset);
}

} // namespace wyn
