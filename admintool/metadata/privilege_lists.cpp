/*
 * Reads privilege rows from the catalogue and shapes them into "name=letters" lines. The raw lists
 * hold one line per privilege, with an extra "G" line where a row carries the grant option;
 * grouping then joins the letters of each name. The lists by object and by grantee differ in what
 * stands before the "=". The output list is emptied or replaced on each call, so earlier content
 * does not survive.
 */
#include "admintool/metadata/privilege_lists.h"

#include "admintool/metadata/dependency_codes.h"
#include "admintool/metadata/metadata_sql.h"
#include "admintool/metadata/object_lines.h"
#include "admintool/metadata/system_query.h"

#include <QHash>
#include <QSet>

namespace wyn {

namespace {

const QLatin1String grantOptionLetter("G");

// Several privileges of one grantee can carry the grant option, but the "G" line must appear once,
// or grouping would repeat the letter.
void addOnce(QStringList& list, const QString& line)
{
    if (!list.contains(line))
        list << line;
}

} // namespace

PrivilegeLists::PrivilegeLists(SystemQuery& query) : m_query(query) {}

// The match is exact and with case. Callers pass text that QueryRows has trimmed, so a
// blank-padded "S" still matches.
bool PrivilegeLists::isListedPrivilege(const QString& letter)
{
    static const QSet<QString> listed{QStringLiteral("S"), QStringLiteral("I"), QStringLiteral("U"),
                                      QStringLiteral("D"), QStringLiteral("R"), QStringLiteral("X")};
    return listed.contains(letter);
}

void PrivilegeLists::GetGrantList(const QString& objectName, QStringList& list)
{
    list.clear();
    const QueryRows rows = m_query.select(QString::fromLatin1(MetadataSql::GrantList), {objectName});
    for (size_t row = 0; row < rows.rows.size(); ++row) {
        const QString privilege = rows.text(row, 0);
        if (!isListedPrivilege(privilege))
            continue;
        // The grantee's type goes in front of its name, so that a user and a role of one name stay
        // apart when the lines are grouped.
        const QString grantee = rows.text(row, 3) + QLatin1Char('*') + rows.text(row, 2);
        list << grantee + QLatin1Char('=') + privilege;
        if (rows.number(row, 1) == 1)
            addOnce(list, grantee + QLatin1Char('=') + grantOptionLetter);
    }
}

void PrivilegeLists::GetGrantListForUser(const QString& grantee, TObjectType granteeKind, QStringList& list)
{
    list.clear();
    // A kind with no grantee code cannot be looked up: the list stays empty and no query runs.
    const std::optional<int> code = DependencyCodes::granteeCodeOf(granteeKind);
    if (!code)
        return;
    const QueryRows rows = m_query.select(QString::fromLatin1(MetadataSql::GrantListForUser), {grantee, *code});
    for (size_t row = 0; row < rows.rows.size(); ++row) {
        const QString privilege = rows.text(row, 0);
        if (!isListedPrivilege(privilege))
            continue;
        const QString object = rows.text(row, 2);
        list << object + QLatin1Char('=') + privilege;
        if (rows.number(row, 1) == 1)
            addOnce(list, object + QLatin1Char('=') + grantOptionLetter);
    }
}

QStringList PrivilegeLists::groupByName(const QStringList& lines)
{
    // The hash has no order of its own, so the names are kept beside it in order of first
    // appearance. They are compared with case.
    QStringList names;
    QHash<QString, QString> letters;
    for (const QString& line : lines) {
        const QString name = ObjectLines::nameOf(line);
        // This test must come before the append below, since operator[] inserts a missing name and
        // would make it look already seen.
        if (!letters.contains(name))
            names << name;
        letters[name] += ObjectLines::valueOf(line);
    }
    QStringList grouped;
    for (const QString& name : names) {
        const QString value = letters.value(name);
        // A name that gathered no letters gets no line.
        if (!value.isEmpty())
            grouped << name + QLatin1Char('=') + value;
    }
    return grouped;
}

void PrivilegeLists::GetGrants(const QString& objectName, QStringList& list)
{
    GetGrantList(objectName, list);
    list = groupByName(list);
}

void PrivilegeLists::GetGrantsForUser(const QString& grantee, TObjectType granteeKind, QStringList& list)
{
    list.clear();
    const std::optional<int> code = DependencyCodes::granteeCodeOf(granteeKind);
    if (!code)
        return;
    // One query gives the privileges and the kind of each object; a table and
    // a procedure of one name are two entries, each with its own letters.
    const QueryRows rows = m_query.select(QString::fromLatin1(MetadataSql::GrantsWithKindsForUser), {grantee, *code});
    QStringList lines;
    QSet<QString> withGrantOption;
    for (size_t row = 0; row < rows.rows.size(); ++row) {
        QString prefix;
        // NULL must be tested first: number() gives 0 for NULL, and an object that is not a
        // relation would be marked as a table. Column 4 is looked at only when column 3 is NULL,
        // and an object that fits neither test keeps its bare name.
        if (!rows.isNull(row, 3))
            prefix = rows.number(row, 3) == 0 ? QStringLiteral("0*") : QStringLiteral("1*");
        else if (rows.number(row, 4) == 1)
            prefix = QStringLiteral("5*");
        // The prefix is part of the key for both the grouping and the grant option set, so 0*A and
        // 5*A each collect their own letters and their own "G".
        const QString object = prefix + rows.text(row, 2);
        const QString privilege = rows.text(row, 0);
        if (!isListedPrivilege(privilege))
            continue;
        lines << object + QLatin1Char('=') + privilege;
        // The grant option is one letter, after the first privilege that carries it.
        if (rows.number(row, 1) == 1 && !withGrantOption.contains(object)) {
            withGrantOption.insert(object);
            lines << object + QLatin1Char('=') + grantOptionLetter;
        }
    }
    list = groupByName(lines);
}

} // namespace wyn
