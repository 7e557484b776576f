/*
 * Decides whether a text can serve as a bare account identifier and raises an error when it
 * cannot. The error variant relies on the boolean check, so both follow one rule. Literals take
 * another path and are left to the database layer's quoting.
 */
#include "core/framework/ServerAccountName.h"

#include "platform/db/database_error.h"
#include "platform/db/sql_quoting.h"

namespace {

// Compares plain ranges because QChar::isLetter would also accept accented letters such as "é".
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool ServerAccountName::isValid(const QString& name)
{
    // 31 characters is the longest name the server keeps.
    if (name.isEmpty() || name.size() > 31 || !isAsciiLetter(name.front()))
        return false;
    // Passes over the first character again, which is harmless: a letter satisfies this wider test
    // too.
    for (QChar c : name) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

void ServerAccountName::require(const QString& name)
{
    if (!isValid(name))
        throw db::DatabaseError(QStringLiteral("Nom de compte du serveur refusé : « %1 » (lettres, chiffres et « _ », "
                                               "commençant par une lettre)")
                                    .arg(name));
}

QString ServerAccountName::quotedLiteral(const QString& text)
{
    return db::quoteLiteral(text);
}
