/*
 * Checks a code against the naming rule and turns an accepted one into a quoted SQL name; quoting
 * goes through the check first.
 */
#include "core/framework/UAttribCode.h"

#include "platform/db/database_error.h"
#include "platform/db/sql_quoting.h"

namespace {

// A plain range test, since QChar::isLetter would also accept accented letters such as É.
bool isAsciiLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isCodeCharacter(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

} // namespace

std::optional<QString> TAttribCode::normalized(const QString& code)
{
    // Upper-casing comes before the tests, which know only A to Z: "abc_1" gives ABC_1, while
    // "1abc" gives none.
    const QString upper = code.toUpper();
    if (upper.isEmpty() || upper.size() > MaxLength || !isAsciiLetter(upper.front()))
        return std::nullopt;
    for (const QChar c : upper)
        if (!isCodeCharacter(c))
            return std::nullopt;
    return upper;
}

QString TAttribCode::quotedName(const QString& code)
{
    const std::optional<QString> name = normalized(code);
    if (!name)
        throw db::DatabaseError(QStringLiteral("Code refusé : « %1 » (une lettre suivie de lettres, chiffres ou "
                                               "« _ », %2 caractères au plus)")
                                    .arg(code)
                                    .arg(MaxLength));
    return db::delimitedIdentifier(*name);
}
