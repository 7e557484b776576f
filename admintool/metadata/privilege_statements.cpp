/*
 * Builds GRANT and REVOKE statements from fixed patterns and runs them through the system query.
 * The static builders do the work: they check the privilege text, quote the names and fill the
 * pattern. The Set methods only pass the result on, so a text that fails the check throws before
 * anything is executed. The query object is held by reference and must outlive this one.
 */
#include "admintool/metadata/privilege_statements.h"

#include "admintool/common/wyn_error.h"
#include "admintool/extract/ib_utils.h"
#include "admintool/metadata/metadata_sql.h"
#include "admintool/metadata/system_query.h"

#include <QSet>
#include <QStringList>

namespace wyn {

namespace {

// Fills each "%s" in turn.
QString formatted(const char* pattern, const QStringList& values)
{
    // Values beyond the last "%s" are ignored, and slots beyond the last value stay in the text.
    QString result = QString::fromLatin1(pattern);
    int from = 0;
    for (const QString& value : values) {
        const int at = result.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        result.replace(at, 2, value);
        // The search goes on behind the inserted value, so a "%s" inside a name is not taken for a
        // slot: "%s ON %s" with "A%s" and "B" gives "A%s ON B".
        from = at + int(value.size());
    }
    return result;
}

// Privileges enter the statement as keywords and cannot be quoted like the names, so both builders
// call this before they use the text.
void requireValidPrivileges(const QString& privileges)
{
    if (!PrivilegeStatements::isValidPrivilegeText(privileges))
        throw WynError(QStringLiteral("Invalid privilege list: %1").arg(privileges));
}

} // namespace

PrivilegeStatements::PrivilegeStatements(SystemQuery& query) : m_query(query) {}

bool PrivilegeStatements::isValidPrivilegeText(const QString& privileges)
{
    static const QSet<QString> keywords{
        QStringLiteral("SELECT"),     QStringLiteral("INSERT"),  QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
        QStringLiteral("REFERENCES"), QStringLiteral("EXECUTE"), QStringLiteral("USAGE"),  QStringLiteral("ALL")};
    // Empty parts are kept by the split and are no keyword, so an empty text and "SELECT," both
    // fail. "select, Update" passes, as blanks around a part and case do not matter. A column list
    // such as "UPDATE(A)" fails.
    const QStringList parts = privileges.split(QLatin1Char(','));
    for (const QString& part : parts) {
        if (!keywords.contains(part.trimmed().toUpper()))
            return false;
    }
    return true;
}

// The word that stands before the object name. Kinds not named here give an empty word, not an
// error, so the caller must pass a kind that can hold privileges.
QString PrivilegeStatements::kindWord(TObjectType objectType)
{
    switch (objectType) {
    case otProcedure: return QStringLiteral("PROCEDURE");
    case otFunction: return QStringLiteral("FUNCTION");
    case otGenerator: return QStringLiteral("GENERATOR");
    case otException: return QStringLiteral("EXCEPTION");
    default: return {};
    }
}

// The name is quoted by itself and the kind word put before it; inside the quotes the word would
// become part of the name.
QString PrivilegeStatements::granteeText(const QString& username, TGranteeKind granteeKind)
{
    const QString name = IBUtils::QuoteIdentifier(username);
    switch (granteeKind) {
    case TGranteeKind::User: return name;
    case TGranteeKind::Role: return QStringLiteral("ROLE ") + name;
    case TGranteeKind::Procedure: return QStringLiteral("PROCEDURE ") + name;
    case TGranteeKind::Function: return QStringLiteral("FUNCTION ") + name;
    case TGranteeKind::Package: return QStringLiteral("PACKAGE ") + name;
    case TGranteeKind::Trigger: return QStringLiteral("TRIGGER ") + name;
    case TGranteeKind::View: return QStringLiteral("VIEW ") + name;
    }
    // Reached only by a value outside the enumerators, which is then written like a user.
    return name;
}

QString PrivilegeStatements::privsStatement(bool set, TObjectType objectType, const QString& objectName,
                                            const QString& username, const QString& privileges, bool grantOption,
                                            TGranteeKind granteeKind)
{
    requireValidPrivileges(privileges);
    // The order must match the "%s" slots of the patterns: privileges, kind word, object, grantee,
    // option. Only the ends of the privilege text are trimmed; its case and inner blanks go
    // through as given. The option clause belongs to a grant, so grantOption has no effect when
    // set is false.
    const QStringList values{privileges.trimmed(), kindWord(objectType), IBUtils::QuoteIdentifier(objectName),
                             granteeText(username, granteeKind),
                             set && grantOption ? QStringLiteral("WITH GRANT OPTION") : QString()};
    return formatted(set ? MetadataSql::GrantStatement : MetadataSql::RevokeStatement, values);
}

QString PrivilegeStatements::grantOptionStatement(bool set, TObjectType objectType, const QString& objectName,
                                                  const QString& username, const QString& privileges,
                                                  TGranteeKind granteeKind)
{
    requireValidPrivileges(privileges);
    // Here the choice of pattern alone tells whether the option is given or taken back, so there
    // is no fifth value.
    const QStringList values{privileges.trimmed(), kindWord(objectType), IBUtils::QuoteIdentifier(objectName),
                             granteeText(username, granteeKind)};
    return formatted(set ? MetadataSql::GrantOptionStatement : MetadataSql::RevokeGrantOptionStatement, values);
}

void PrivilegeStatements::SetPrivsTo(bool set, TObjectType objectType, const QString& objectName,
                                     const QString& username, const QString& privileges, TGranteeKind granteeKind)
{
    // Passes false for the grant option, so the result equals SetGrantTo without it.
    m_query.execute(privsStatement(set, objectType, objectName, username, privileges, false, granteeKind));
}

void PrivilegeStatements::SetGrantTo(bool set, TObjectType objectType, const QString& objectName,
                                     const QString& username, const QString& privilege, bool grantOption,
                                     TGranteeKind granteeKind)
{
    m_query.execute(privsStatement(set, objectType, objectName, username, privilege, grantOption, granteeKind));
}

void PrivilegeStatements::SetGrantOptionTo(bool set, TObjectType objectType, const QString& objectName,
                                           const QString& username, const QString& privileges, TGranteeKind granteeKind)
{
    m_query.execute(grantOptionStatement(set, objectType, objectName, username, privileges, granteeKind));
}

} // namespace wyn
