/*
 * Turns rows already read into text lines of the form "prefix*name=value" and takes such lines
 * apart again. Both GetObjects variants go through one fill loop and differ only in the columns
 * they take the value and prefix from. The grouping by name relies on the same split at the first
 * "=" that the name and value readers use.
 */
#include "admintool/metadata/object_lines.h"

#include "admintool/common/comma_text.h"

#include <QHash>

namespace wyn {

namespace {

// Columns A, B, C, D give "C*A=B", or "C*A=D" with lastColumnValue. A single column gives "A=",
// and without includeDesc the name stands alone.
QString lineOf(const QueryRows& rows, size_t row, bool includeDesc, bool lastColumnValue)
{
    const int columns = rows.columnCount();
    QString line = rows.text(row, 0);
    if (!includeDesc)
        return line;
    line += QLatin1Char('=');
    if (columns >= 2)
        line += rows.text(row, lastColumnValue ? columns - 1 : 1);
    if (columns >= 3) {
        QString prefix;
        if (lastColumnValue) {
            for (int column = 2; column < columns && prefix.isEmpty(); ++column)
                prefix = rows.text(row, column);
        } else {
            prefix = rows.text(row, 2);
        }
        // From three columns on the "*" is written even when the prefix is empty, so the line then
        // starts with "*".
        line = prefix + QLatin1Char('*') + line;
    }
    return line;
}

void fill(const QueryRows& rows, QStringList& list, bool clearList, bool includeDesc, bool ex)
{
    if (clearList)
        list.clear();
    list.reserve(list.size() + qsizetype(rows.rows.size()));
    for (size_t row = 0; row < rows.rows.size(); ++row)
        list << lineOf(rows, row, includeDesc, ex);
}

} // namespace

// A line without "=" is all name and has no value. "A=b=c" splits into "A" and "b=c", and a prefix
// such as "3*" stays part of the name.
QString ObjectLines::nameOf(const QString& line)
{
    const int at = line.indexOf(QLatin1Char('='));
    return at < 0 ? line : line.left(at);
}

QString ObjectLines::valueOf(const QString& line)
{
    const int at = line.indexOf(QLatin1Char('='));
    return at < 0 ? QString() : line.mid(at + 1);
}

void ObjectLines::GetObjects(const QueryRows& rows, QStringList& list, bool clearList, bool includeDesc)
{
    fill(rows, list, clearList, includeDesc, false);
}

void ObjectLines::GetObjectsEx(const QueryRows& rows, QStringList& list, bool clearList, bool includeDesc)
{
    fill(rows, list, clearList, includeDesc, true);
}

QStringList ObjectLines::distinctByName(const QStringList& lines)
{
    struct Group {
        QString name;
        QStringList values;
    };
    // The hash holds positions in this vector, not pointers, because the vector may move its
    // groups as it grows. The vector also keeps the order of first appearance, which the hash
    // would lose.
    std::vector<Group> groups;
    QHash<QString, size_t> byName;
    for (const QString& line : lines) {
        const QString name = nameOf(line);
        const QString key = name.toUpper();
        auto found = byName.constFind(key);
        if (found == byName.constEnd()) {
            found = byName.insert(key, groups.size());
            groups.push_back({name, {}});
        }
        // The group exists by now, so a name whose values are all empty still gets its line.
        QString value = valueOf(line);
        if (value.isEmpty())
            continue;
        // Blanks are replaced before the duplicate test, so "a b" and "a_b" count as one value.
        // Values, unlike names, are compared with case.
        value.replace(QLatin1Char(' '), QLatin1Char('_'));
        QStringList& values = groups[found.value()].values;
        if (!values.contains(value))
            values << value;
    }
    QStringList result;
    result.reserve(qsizetype(groups.size()));
    for (const Group& group : groups)
        result << group.name + QLatin1Char('=') + CommaText::join(group.values);
    return result;
}

QStringList ObjectLines::dependInfo(const QueryRows& rows, const QString& objectName)
{
    QStringList fields;
    const int relation = rows.columnIndex(QStringLiteral("RELATION"));
    const int field = rows.columnIndex(QStringLiteral("RDB$FIELD_NAME"));
    // Without either column there is nothing to match, and the result is an empty list, not an
    // error.
    if (relation < 0 || field < 0)
        return fields;
    for (size_t row = 0; row < rows.rows.size(); ++row) {
        if (rows.text(row, relation) == objectName && !rows.isNull(row, field))
            fields << rows.text(row, field);
    }
    return fields;
}

} // namespace wyn
