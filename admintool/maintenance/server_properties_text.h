#pragma once
// The lines of the server information wizard's "Server Properties": the
// version, configuration and database blocks, each built from what the
// service manager told.

#include "platform/db/server_facts.h"

#include <QStringList>

namespace wyn {

class ServerPropertiesText {
public:
    static QStringList versionBlock(const QString& version, const QString& implementation, int serviceVersion);
    static QStringList configurationBlock(const db::ServerConfiguration& configuration);
    static QStringList databasesBlock(const db::ServerDatabases& databases);
    // The rule under each block's title: 76 "-".
    static QString rule();
};

} // namespace wyn
