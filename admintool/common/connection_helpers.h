#pragma once
// What a stored connection becomes when the tool connects: the database path
// for its protocol and the connection parameters. Named pipes and SPX do not
// exist here: such connections are kept in the file but refused when used.

#include "admintool/common/ib_connection.h"

#include <QString>
#include <QStringList>

namespace wyn {

class ConnectionHelpers {
public:
    // 1 "\\server\file", 2 "server@file", 3 "server:file", otherwise the file.
    // A file that already names its server as inet://host[:port]/path is used whole.
    static QString BuildDatabasePath(const TIBConnection& connection);
    // "user_name=...,password=...,lc_ctype=...,sql_role_name=..." and the
    // additional parameters; elements are quoted where needed so that a
    // password holding a comma, a blank or a quote stays one parameter.
    static QString BuildConnectParams(const TIBConnection& connection);
    // The same as name=value lines, as the database layer takes them.
    static QStringList connectParameterLines(const TIBConnection& connection);
    static QString GetConnectionParam(const TIBConnection& connection, const QString& name);
    static void RemoveConnectionParam(TIBConnection& connection, const QString& name);

    static bool isProtocolAvailable(int protocol);
    static QString protocolName(int protocol);
    // Raises ConnectionError (lc_ProtocolUnavailable) for named pipes and SPX.
    static void checkProtocolAvailable(const TIBConnection& connection);
    // The path after the check: what the tool hands to the database layer.
    static QString connectionTarget(const TIBConnection& connection);

    static bool isServerUrl(const QString& fileName);
};

} // namespace wyn
