/*
 * Splits a directory's group list into entries and compares each with the wanted name until one
 * matches: "CN=ADM,OU=X" gives "CN=ADM" and "OU=X", and the first matches "adm".
 */
#include "shell/UDirectoryGroups.h"

#include <QRegularExpression>

bool TDirectoryGroups::contains(const QString& groups, const QString& group)
{
    const QString wanted = group.trimmed();
    // A blank wanted group matches nobody.
    if (wanted.isEmpty())
        return false;
    static const QRegularExpression separators(QStringLiteral("[;,\\r\\n]"));
    const QStringList entries = groups.split(separators, Qt::SkipEmptyParts);
    for (QString entry : entries) {
        entry = entry.trimmed();
        if (entry.startsWith(QLatin1String("CN="), Qt::CaseInsensitive))
            entry = entry.mid(3).trimmed();
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
