#pragma once
// What the maintenance and server information wizards take from the tool:
// the active connection's database and login, when connected, and the file
// the tool holds open on the embedded engine.

#include <QString>

namespace wyn {

struct MaintenanceContext {
    bool connected = false;
    QString databaseName;
    QString user;
    // Offered in the login dialog, used for one call, never kept.
    QString password;
    QString embeddedOpenFile;
    QString localComputerName;
};

} // namespace wyn
