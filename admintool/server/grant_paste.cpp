/*
 * Turns copied privilege entries into grants in one pass, carrying the object kind from entry to
 * entry. For example "1*V1=SUG" followed by "V2=S" gives SELECT,UPDATE with grant option on view
 * V1, then SELECT on view V2.
 */
#include "admintool/server/grant_paste.h"

namespace wyn {

TObjectType GrantPaste::kindOf(int code)
{
    switch (code) {
    case 1: return otView;
    case 5: return otProcedure;
    default: return otTable;
    }
}

QList<GrantPaste::Grant> GrantPaste::grants(const QStringList& copied)
{
    QList<Grant> result;
    TObjectType kind = otTable;
    for (const QString& entry : copied) {
        QString rest = entry;
        const qsizetype star = entry.indexOf(u'*');
        if (star >= 0) {
            // Text that is not a number converts to 0 and so means a table. The kind carries on
            // even if this entry itself is dropped below.
            kind = kindOf(entry.left(star).toInt());
            rest = entry.mid(star + 1);
        }
        // The last "=" separates the letters, so "A=B=S" is SELECT on the object "A=B".
        const qsizetype equals = rest.lastIndexOf(u'=');
        Grant grant;
        grant.kind = kind;
        grant.object = equals < 0 ? rest : rest.left(equals);
        QStringList words;
        for (const QChar letter : equals < 0 ? QString() : rest.mid(equals + 1)) {
            switch (letter.unicode()) {
            case 'D': words << QStringLiteral("DELETE"); break;
            case 'I': words << QStringLiteral("INSERT"); break;
            case 'R': words << QStringLiteral("REFERENCES"); break;
            case 'S': words << QStringLiteral("SELECT"); break;
            case 'U': words << QStringLiteral("UPDATE"); break;
            case 'X': words << QStringLiteral("EXECUTE"); break;
            case 'G': grant.grantOption = true; break;
            default: break;
            }
        }
        grant.privileges = words.join(u',');
        // An entry with only "G", only unknown letters or no "=" ends here.
        if (!grant.privileges.isEmpty())
            result << grant;
    }
    return result;
}

} // namespace wyn
