#pragma once
// What the service manager tells of the server itself: its configuration
// folders and security database, and the databases it has attached.

#include <QString>
#include <QStringList>

namespace db {

struct ServerConfiguration {
    QString baseFolder;
    QString lockFolder;
    QString messageFolder;
    QString securityDatabase;
};

struct ServerDatabases {
    int connections = 0;
    int databases = 0;
    QStringList names;
};

} // namespace db
