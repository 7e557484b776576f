/*
 * Takes stored database names apart and maps them to paths that file tools can open. Both
 * SplitDBName and DBNameToUNC first reduce URL and host/port forms to host:path through
 * withoutPortAndScheme, so the rest of their code deals with plain colons and backslashes. What a
 * colon means depends on its position: it ends a server name or follows a drive letter.
 */
#include "admintool/common/database_names.h"

#include "admintool/common/system_info.h"

#include <QDir>
#include <QRegularExpression>

namespace wyn {

QString DatabaseNames::defaultComputerName()
{
    return SystemInfo::localComputerName();
}

QString DatabaseNames::withoutPortAndScheme(const QString& name)
{
    static const QRegularExpression url(
        QStringLiteral("^(?:inet|inet4|inet6)://(\\[[^\\]]*\\]|[^:/]*)(?::[^/]*)?/(.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto urlMatch = url.match(name);
    if (urlMatch.hasMatch())
        return urlMatch.captured(1) + u':' + urlMatch.captured(2);
    // srv/3050:/opt/x.fdb becomes srv:/opt/x.fdb; the port is dropped.
    static const QRegularExpression hostPort(QStringLiteral("^([^:/\\\\]{2,})/[^:/\\\\]+:(.*)$"));
    const auto portMatch = hostPort.match(name);
    if (portMatch.hasMatch())
        return portMatch.captured(1) + u':' + portMatch.captured(2);
    return name;
}

void DatabaseNames::SplitDBName(const QString& name, QString& server, QString& path, const QString& localComputerName)
{
    server = localComputerName;
    const QString plain = withoutPortAndScheme(name);
    path = plain;
    // A bare file name is taken in the current folder, as the platform's path expansion does.
    if (!plain.isEmpty() && !plain.contains(u'/') && !plain.contains(u'\\') && !plain.contains(u':'))
        path = QDir::current().absoluteFilePath(plain);

    if (!plain.startsWith(QStringLiteral("\\\\"))) {
        const qsizetype colon = plain.indexOf(u':');
        if (colon < 0)
            return;
        const QString rest = plain.mid(colon + 1);
        const qsizetype second = rest.indexOf(u':');
        // For srv:C:\x.fdb, rest is C:\x.fdb and second is 1, so nothing is added to srv and the
        // path starts at the drive letter.
        if (second > 0) {
            // srv:C:\x.fdb: the server ends before the drive letter.
            server = plain.left(colon) + rest.left(second - 1);
            path = rest.mid(second - 1);
        } else if (colon > 1) {
            // srv:/opt/x.fdb; a single letter before the colon is a drive.
            server = plain.left(colon);
            path = rest;
        }
        return;
    }
    // \\server\share\rest
    const QStringList parts = plain.mid(2).split(u'\\');
    server = parts.value(0);
    const QString share = parts.value(1);
    // A one-letter share stands for a drive: \\srv\C\data\x.fdb gives server srv and path
    // C:\data\x.fdb.
    if (share.size() == 1) {
        const QStringList restParts = parts.mid(2);
        path = share + u':' + (restParts.isEmpty() ? QString() : u'\\' + restParts.join(u'\\'));
    } else {
        path = share;
    }
}

QString DatabaseNames::DBNameToUNC(const QString& name, const QString& localComputerName)
{
    QString result = name;
    const qsizetype localhost = result.indexOf(QStringLiteral("localhost:"), 0, Qt::CaseInsensitive);
    // 10 is the length of "localhost:".
    if (localhost >= 0)
        result.remove(localhost, 10);
    if (SystemInfo::IsKnownToShell(result))
        return result;
    result = withoutPortAndScheme(result);
    const qsizetype colon = result.indexOf(u':');
    if (colon < 0)
        return {};
    const QString server = result.left(colon);
    const QString rest = result.mid(colon + 1);
    // The name localhost can still turn up here: localhost/3050:/opt/x.fdb has no "localhost:" to
    // remove until its port is gone.
    if (rest.startsWith(u'/')) {
        // POSIX servers have no administrative shares: only this computer's files are reachable.
        const bool local = server.compare(localComputerName, Qt::CaseInsensitive) == 0
            || server.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0;
        return local && SystemInfo::IsKnownToShell(rest) ? rest : QString();
    }
    if (rest.startsWith(server))
        return QStringLiteral("\\\\") + rest;
    QString share = rest;
    const qsizetype driveColon = share.indexOf(u':');
    // With srv:C:\data\x.fdb the share becomes C\data\x.fdb, which gives \\srv\C\data\x.fdb below.
    if (driveColon >= 0)
        share.remove(driveColon, 1);
    return QStringLiteral("\\\\") + server + u'\\' + share;
}

} // namespace wyn
