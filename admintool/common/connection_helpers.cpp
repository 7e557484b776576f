/*
 * Turns a stored connection into what the database layer takes: a path shaped by the protocol, and
 * a parameter list with user, password, character set and role ahead of the free-form parameters.
 * A file name that is already a server URL overrides the stored protocol and server, both in the
 * availability check and in the path. Code that wants to connect goes through connectionTarget,
 * which refuses an unavailable protocol before it builds the path; BuildDatabasePath makes no such
 * check itself.
 */
#include "admintool/common/connection_helpers.h"

#include "admintool/common/comma_text.h"
#include "admintool/common/connection_error.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"

namespace wyn {

bool ConnectionHelpers::isServerUrl(const QString& fileName)
{
    static const QStringList schemes = {QStringLiteral("inet://"), QStringLiteral("inet4://"),
                                        QStringLiteral("inet6://"), QStringLiteral("xnet://"),
                                        QStringLiteral("wnet://")};
    for (const QString& scheme : schemes) {
        if (fileName.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString ConnectionHelpers::BuildDatabasePath(const TIBConnection& connection)
{
    // The Server field is left out here, since the URL names its own host.
    if (isServerUrl(connection.Filename))
        return connection.Filename;
    switch (connection.Protocol) {
    case TIBConnection::NamedPipe: return QStringLiteral("\\\\") + connection.Server + u'\\' + connection.Filename;
    case TIBConnection::Spx: return connection.Server + u'@' + connection.Filename;
    case TIBConnection::TcpIp:
        // "host/port" servers give Firebird's host/port:path form as they are.
        return connection.Server + u':' + connection.Filename;
    // A protocol number outside the three above counts as local, just as protocolName shows it.
    default: return connection.Filename;
    }
}

QString ConnectionHelpers::BuildConnectParams(const TIBConnection& connection)
{
    return CommaText::join(connectParameterLines(connection));
}

QStringList ConnectionHelpers::connectParameterLines(const TIBConnection& connection)
{
    // These four elements are present even when their values are empty; the additional parameters
    // come after them.
    QStringList lines = {
        QStringLiteral("user_name=") + connection.Username, QStringLiteral("password=") + connection.Password,
        QStringLiteral("lc_ctype=") + connection.Charset, QStringLiteral("sql_role_name=") + connection.Role};
    if (!connection.Parameters.isEmpty())
        lines += CommaText::split(connection.Parameters);
    return lines;
}

QString ConnectionHelpers::GetConnectionParam(const TIBConnection& connection, const QString& name)
{
    const QStringList elements = CommaText::split(connection.Parameters);
    const int index = CommaText::indexOfName(elements, name);
    // A null string stands for a missing name. The search covers the additional parameters alone,
    // not the user, password, character set or role fields.
    return index < 0 ? QString() : CommaText::valueOf(elements.at(index));
}

void ConnectionHelpers::RemoveConnectionParam(TIBConnection& connection, const QString& name)
{
    QStringList elements = CommaText::split(connection.Parameters);
    const int index = CommaText::indexOfName(elements, name);
    // Leaving here keeps the stored text exactly as it was; beyond this point join() writes the
    // quoting of the remaining elements anew.
    if (index < 0)
        return;
    elements.removeAt(index);
    connection.Parameters = elements.isEmpty() ? QString() : CommaText::join(elements);
}

bool ConnectionHelpers::isProtocolAvailable(int protocol)
{
    return protocol != TIBConnection::NamedPipe && protocol != TIBConnection::Spx;
}

QString ConnectionHelpers::protocolName(int protocol)
{
    switch (protocol) {
    case TIBConnection::NamedPipe: return QStringLiteral("NetBEUI");
    case TIBConnection::Spx: return QStringLiteral("Novell SPX");
    case TIBConnection::TcpIp: return QStringLiteral("TCP/IP");
    default: return QStringLiteral("Local");
    }
}

void ConnectionHelpers::checkProtocolAvailable(const TIBConnection& connection)
{
    // A URL passes whatever the protocol field holds, because BuildDatabasePath ignores that field
    // for URLs too.
    if (isServerUrl(connection.Filename) || isProtocolAvailable(connection.Protocol))
        return;
    throw ConnectionError(formatMessage(lc("lc_ProtocolUnavailable"), protocolName(connection.Protocol)));
}

QString ConnectionHelpers::connectionTarget(const TIBConnection& connection)
{
    checkProtocolAvailable(connection);
    return BuildDatabasePath(connection);
}

} // namespace wyn
