/*
 * Builds the user manager's SQL as text and repairs names read from the security database. The
 * statement methods are assembled from typedName or storedName and, for users, the shared
 * userClauses; they only return strings and run nothing.
 */
#include "admintool/server/user_statements.h"

#include "platform/db/sql_quoting.h"

#include <QStringDecoder>

namespace wyn {

QString UserStatements::typedName(const QString& typed)
{
    const QString upper = typed.toUpper();
    // Tested in upper case so that "sales" counts as regular. An empty name goes on as it is and
    // becomes an empty quoted identifier.
    const bool regular = !typed.isEmpty() && db::isPlainIdentifier(upper);
    return db::delimitedIdentifier(regular ? upper : typed);
}

QString UserStatements::storedName(const QString& name)
{
    return db::delimitedIdentifier(name);
}

QString UserStatements::userClauses(const TUserRec& user)
{
    QString clauses;
    // Without a password the clause is left out, so ALTER USER leaves the old one alone. The name
    // parts are written even when empty, which clears what was stored.
    if (!user.Password.isEmpty())
        clauses += QStringLiteral(" PASSWORD ") + db::quoteLiteral(user.Password);
    clauses += QStringLiteral(" FIRSTNAME ") + db::quoteLiteral(user.First);
    clauses += QStringLiteral(" MIDDLENAME ") + db::quoteLiteral(user.Middle);
    clauses += QStringLiteral(" LASTNAME ") + db::quoteLiteral(user.Last);
    return clauses;
}

QString UserStatements::createUser(const TUserRec& user)
{
    return QStringLiteral("CREATE USER ") + typedName(user.Name) + userClauses(user);
}

QString UserStatements::alterUser(const TUserRec& user)
{
    // Not typedName: upper-casing here would miss a user whose stored name has lower-case letters.
    return QStringLiteral("ALTER USER ") + storedName(user.Name) + userClauses(user);
}

QString UserStatements::dropUser(const QString& storedUserName)
{
    return QStringLiteral("DROP USER ") + storedName(storedUserName);
}

QString UserStatements::createRole(const QString& typedRoleName)
{
    return QStringLiteral("CREATE ROLE ") + typedName(typedRoleName);
}

QString UserStatements::grantMembership(const QString& storedRoleName, const QString& storedUserName)
{
    // Both names go into one arg() call, so a %2 inside the role name is not taken for a
    // placeholder.
    return QStringLiteral("GRANT %1 TO USER %2").arg(storedName(storedRoleName), storedName(storedUserName));
}

QString UserStatements::revokeMembership(const QString& storedRoleName, const QString& storedUserName)
{
    return QStringLiteral("REVOKE %1 FROM USER %2").arg(storedName(storedRoleName), storedName(storedUserName));
}

QString UserStatements::securityText(const QString& read, const QString& connectionCharset)
{
    const QString charset = connectionCharset.trimmed().toUpper();
    // Only NONE, or no character set at all, delivers raw bytes; other connections have the text
    // translated already.
    if (!charset.isEmpty() && charset != u"NONE")
        return read;
    bool ascii = true;
    for (const QChar letter : read) {
        // Such a letter cannot come from a byte read as Latin-1, and toLatin1() below would lose
        // it.
        if (letter.unicode() > 0xFF)
            return read;
        ascii = ascii && letter.unicode() < 0x80;
    }
    if (ascii)
        return read;
    // Stateless, so a sequence cut off at the end counts as an error and is not held back for a
    // further call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Kept as a QString on purpose: decode() returns a proxy that converts on assignment, while
    // the temporary bytes still exist. Only after that does hasError() tell anything.
    const QString decoded = utf8.decode(read.toLatin1());
    return utf8.hasError() ? read : decoded;
}

} // namespace wyn
