/*
 * Builds the SELECT text of an axis from a base selection and the columns of an attribute view.
 * Each column is matched to an attribute for its caption, the caption becomes an alias that fits
 * the name limits and is not yet taken, and columns without a match are left out. View names are
 * made separately and come back empty when unusable; build() inserts the name it is given
 * unchanged, so check it first.
 */
#include "modules/analysis/AxisSqlBuilder.h"

#include "platform/db/sql_quoting.h"

#include <QRegularExpression>

namespace analysis {

namespace {

// An empty code falls back to the number: number 12 with prefix C_ gives C_12.
QString codeOrNumber(const QString& code, int number, const QString& numberPrefix)
{
    return code.isEmpty() ? numberPrefix + QString::number(number) : code;
}

QString withoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// Whole characters only: a surrogate pair is never split.
QString leftCharacters(const QString& text, int characters)
{
    const QList<uint> units = text.toUcs4();
    return units.size() <= characters ? text : QString::fromUcs4(units.constData(), characters);
}

// Drops blank lines at the end, then trailing blanks and one comma, since build() puts its own
// comma between items. "A,", "B, " and an empty line become "A," and "B".
QString baseWithoutFinalComma(const QString& baseSelection)
{
    QStringList lines = baseSelection.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty()) {
        QString last = lines.last();
        while (!last.isEmpty() && last.back().isSpace())
            last.chop(1);
        if (last.endsWith(u','))
            last.chop(1);
        lines.last() = last;
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

QString AxisSqlBuilder::typeViewName(const QString& typeCode, int typeNumber)
{
    const QString name = QStringLiteral("V_ATTR_DEP_") + codeOrNumber(typeCode, typeNumber, QString());
    return isSafeViewName(name) ? name : QString();
}

// Type code T and an item numbered 3 without a code give V_ATTR_DEP_T_C_3.
QString AxisSqlBuilder::tableItemViewName(const QString& typeCode, int typeNumber, const AttributeDefinition& item)
{
    const QString name = QStringLiteral("V_ATTR_DEP_") + codeOrNumber(typeCode, typeNumber, QString()) + u'_'
        + codeOrNumber(item.code, item.number, QStringLiteral("C_"));
    return isSafeViewName(name) ? name : QString();
}

bool AxisSqlBuilder::isSafeViewName(const QString& name)
{
    // Left unquoted in the axis text, so the server folds it as it did when
    // it created the view; anything else is taken for a missing view.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(name).hasMatch() && name.toUtf8().size() <= kNameBytes;
}

QString AxisSqlBuilder::fittedLabel(const QString& prefix, const QString& label)
{
    return leftCharacters(prefix + label, kLabelLength);
}

// Characters and UTF-8 bytes are limited separately, as an accented letter takes two bytes. Blanks
// are trimmed after each cut, so the result never ends in one.
QString AxisSqlBuilder::cutToNameLimits(const QString& text)
{
    QString cut = withoutTrailingBlanks(leftCharacters(text, kAliasCharacters));
    while (cut.toUtf8().size() > kNameBytes)
        cut = withoutTrailingBlanks(leftCharacters(cut, int(cut.toUcs4().size()) - 1));
    return cut;
}

QString AxisSqlBuilder::aliasFor(const QString& caption)
{
    QString text = caption;
    text.replace(u'\'', u' ');
    return cutToNameLimits(QStringLiteral("Attr : ") + text);
}

// Numbers repeats from 2: a second "Attr : X" becomes "Attr : X 2". When the ending does not fit,
// the stem is shortened and the ending kept, otherwise the cut would remove what makes the alias
// unique.
QString AxisSqlBuilder::uniqueAlias(const QString& alias, const QStringList& taken)
{
    if (!taken.contains(alias))
        return alias;
    for (int suffix = 2;; ++suffix) {
        const QString ending = u' ' + QString::number(suffix);
        QString stem = alias;
        QString candidate = stem + ending;
        while (cutToNameLimits(candidate) != candidate && !stem.isEmpty()) {
            stem = withoutTrailingBlanks(leftCharacters(stem, int(stem.toUcs4().size()) - 1));
            candidate = stem + ending;
        }
        if (!taken.contains(candidate))
            return candidate;
    }
}

// For code COL, COL_SUIV gives the label and LIB_COL_SUIV gives "Libellé " before it. The first
// matching attribute wins; no match gives nullopt.
std::optional<QString> AxisSqlBuilder::captionOf(const QString& column, const QList<AttributeDefinition>& attributes)
{
    // The view names its columns after the codes in upper case, whatever case they are stored in.
    const auto names = [&column](const QString& expected) {
        return column.compare(expected, Qt::CaseInsensitive) == 0;
    };
    for (const AttributeDefinition& attribute : attributes) {
        const QString code = codeOrNumber(attribute.code, attribute.number, QStringLiteral("C_"));
        if (names(code + QStringLiteral("_SUIV")))
            return attribute.label;
        if (names(QStringLiteral("LIB_") + code + QStringLiteral("_SUIV")))
            return QStringLiteral("Libellé ") + attribute.label;
    }
    return std::nullopt;
}

QString AxisSqlBuilder::build(const QString& baseSelection, const QString& viewName, const QStringList& viewColumns,
                              const QList<AttributeDefinition>& attributes)
{
    QStringList items{baseWithoutFinalComma(baseSelection)};
    QStringList aliases;
    for (const QString& column : viewColumns) {
        const std::optional<QString> caption = captionOf(column, attributes);
        if (!caption)
            continue;
        // Two attributes may share a label, or differ only past the cut, so each alias is compared
        // with those already used.
        const QString alias = uniqueAlias(aliasFor(*caption), aliases);
        aliases.append(alias);
        items.append(db::quoteIdentifier(column) + u' ' + db::delimitedIdentifier(alias));
    }
    return items.join(QStringLiteral(",\r\n")) + QStringLiteral("\r\nfrom ") + viewName;
}

} // namespace analysis
