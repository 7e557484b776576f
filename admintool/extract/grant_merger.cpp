/*
 * Builds GRANT statements as plain text from privilege rows already held in memory. merge gathers
 * the rows of a table or view into flag sets and writes a statement when a new grantee, column or
 * grant option begins, while objectGrant turns one row of another object kind into one statement.
 * Both name the receiver through granteeText. merge compares a row only with the one before it, so
 * unsorted rows would spread one grantee over several statements.
 */
#include "admintool/extract/grant_merger.h"

#include "admintool/extract/ib_utils.h"

namespace wyn {

namespace {

struct PrivilegeName {
    int flag;
    const char* name;
};

// The position here, not the size of the flag, decides the order in the statement: flags 2, 8 and
// 16 together give DELETE, SELECT, UPDATE.
const PrivilegeName privilegeOrder[] = {{16, "DELETE"}, {32, "EXECUTE"}, {4, "INSERT"},
                                        {2, "SELECT"},  {8, "UPDATE"},   {64, "REFERENCES"}};

} // namespace

// The values are single bits so that merge can combine the letters of several rows with a bitwise
// or. The letter is trimmed first because a fixed-length catalogue column comes padded with
// blanks.
int GrantMerger::privilegeFlag(const QString& letter)
{
    const QString trimmed = letter.trimmed();
    if (trimmed == QLatin1String("S"))
        return 2;
    if (trimmed == QLatin1String("I"))
        return 4;
    if (trimmed == QLatin1String("U"))
        return 8;
    if (trimmed == QLatin1String("D"))
        return 16;
    if (trimmed == QLatin1String("R"))
        return 64;
    if (trimmed == QLatin1String("X"))
        return 0;
    // Bit 1 has no entry in privilegeOrder, so an unknown letter adds no text.
    return 1;
}

// With tableFlags 2, columnFlags 8 and columnText " (NAME)" the result is "SELECT, UPDATE (NAME)".
// A privilege set in both appears twice, the plain form first.
QString GrantMerger::privilegeText(int tableFlags, int columnFlags, const QString& columnText)
{
    QStringList names;
    for (const PrivilegeName& privilege : privilegeOrder) {
        if (tableFlags & privilege.flag)
            names << QString::fromLatin1(privilege.name);
        if (columnFlags & privilege.flag)
            names << QString::fromLatin1(privilege.name) + columnText;
    }
    return names.join(QStringLiteral(", "));
}

QString GrantMerger::ident(const QString& name) const
{
    return IBUtils::IdentifierForm(name, m_sqlDialect);
}

QString GrantMerger::granteeText(const QString& user, int userType) const
{
    switch (userType) {
    case 0:
    case 13: return ident(user);
    case 1: return QStringLiteral("VIEW ") + ident(user);
    case 2: return QStringLiteral("TRIGGER ") + ident(user);
    case 5: return QStringLiteral("PROCEDURE ") + ident(user);
    case 15: return QStringLiteral("FUNCTION ") + ident(user);
    case 18: return QStringLiteral("PACKAGE ") + ident(user);
    // Users land here; their names are quoted only where the dialect needs it, unlike the other
    // grantees.
    default: return IBUtils::AsReadForm(user, m_sqlDialect);
    }
}

QStringList GrantMerger::merge(const QString& objectName, const std::vector<PrivilegeRow>& rows,
                               const QString& terminator) const
{
    QStringList statements;
    QString pendingGrantee;
    QString pendingColumn;
    bool pendingColumnNull = true;
    bool grantOptionSet = false;
    int pendingGrantOption = 0;
    int tableFlags = 0;
    int columnFlags = 0;
    QString columnText;
    QString granteeTextValue;
    QString grantOptionText;
    bool written = false;

    // Clears what was gathered for the group just written. The grantee text may stay, as the next
    // row overwrites it.
    auto write = [&]() {
        statements << QStringLiteral("GRANT %1 ON %2 TO %3%4%5")
                          .arg(privilegeText(tableFlags, columnFlags, columnText), ident(objectName), granteeTextValue,
                               grantOptionText, terminator);
        written = true;
        tableFlags = 0;
        columnFlags = 0;
        columnText.clear();
        grantOptionText.clear();
    };

    for (const PrivilegeRow& row : rows) {
        const QString user = row.user.trimmed();
        const QString column = row.fieldNull ? QString() : row.fieldName.trimmed();
        const int grantOption = row.grantOption;
        // Until the first statement is written, a step from table-wide to column rows does not
        // flush, so SELECT on the table and UPDATE on one column can share a statement.
        const bool flush = (!pendingGrantee.isEmpty() && pendingGrantee != user)
            || (written && row.fieldNull != pendingColumnNull) || (!pendingColumnNull && pendingColumn != column)
            || (grantOptionSet && pendingGrantOption != grantOption);
        if (flush)
            write();
        pendingGrantee = user;
        pendingColumn = column;
        pendingColumnNull = row.fieldNull;
        granteeTextValue = granteeText(user, row.userType);
        if (column.isEmpty()) {
            tableFlags |= privilegeFlag(row.privilege);
        } else {
            columnFlags |= privilegeFlag(row.privilege);
            columnText = QStringLiteral(" (%1)").arg(ident(column));
        }
        if (grantOption != 0)
            grantOptionText = QStringLiteral(" WITH GRANT OPTION");
        pendingGrantOption = grantOption;
        // The first row has nothing to be compared with; without this flag a first row with grant
        // option 1 would differ from the initial 0 and flush an empty group.
        grantOptionSet = true;
    }
    // The loop writes a group only when the next one begins, so the last is still pending here.
    if (!rows.empty())
        write();
    return statements;
}

QString GrantMerger::objectGrant(int objectType, const QString& objectName, const PrivilegeRow& row,
                                 const QString& terminator) const
{
    QString what;
    switch (objectType) {
    case 5: what = QStringLiteral("EXECUTE ON PROCEDURE"); break;
    case 15: what = QStringLiteral("EXECUTE ON FUNCTION"); break;
    case 18: what = QStringLiteral("EXECUTE ON PACKAGE"); break;
    case 14: what = QStringLiteral("USAGE ON SEQUENCE"); break;
    case 7: what = QStringLiteral("USAGE ON EXCEPTION"); break;
    // An object type without a GRANT form gives an empty string in place of a statement.
    default: return {};
    }
    return QStringLiteral("GRANT %1 %2 TO %3%4%5")
        .arg(what, ident(objectName), granteeText(row.user, row.userType),
             row.grantOption == 1 ? QStringLiteral(" WITH GRANT OPTION") : QString(), terminator);
}

} // namespace wyn
