#pragma once
// How the main window opens the maintenance and server information wizards
// ("Database Maintenance..." and "Server Information..."), with what it knows
// of the active connection.

#include "admintool/maintenance/maintenance_context.h"

#include <QString>

class QWidget;

namespace wyn {

class Twnd_wyn_Main;

class MaintenanceWindows {
public:
    // The file box gets the connected database's file name (DBNameToUNC) when connected.
    static void ShowMaintenanceWizard(const MaintenanceContext& context, QWidget* parent);
    // serverName: the tool's ServiceServerName; "localhost" when empty.
    static void ShowServerInfo(const QString& serverName, const MaintenanceContext& context, QWidget* parent);
    // What the tool's active connection gives the wizards.
    static MaintenanceContext contextOf(const Twnd_wyn_Main& mainWindow);
    // Gives "Database Maintenance...", "Server Information..." and "Event Watcher" their handlers.
    static void install(Twnd_wyn_Main& mainWindow);
};

} // namespace wyn
