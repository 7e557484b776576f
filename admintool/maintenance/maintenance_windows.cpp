/*
 * Connects the main window's actions to the maintenance, server information and event watcher
 * windows. install registers the handlers once; each wizard handler then takes a fresh snapshot of
 * the active connection through contextOf and runs its wizard modally on it. The event watcher
 * instead gets a function that looks up the live database when asked.
 */
#include "admintool/maintenance/maintenance_windows.h"

#include "admintool/common/database_names.h"
#include "admintool/common/connection_helpers.h"
#include "admintool/common/system_info.h"
#include "admintool/maintenance/wnd_wyn_event_watch.h"
#include "admintool/maintenance/wnd_wyn_maintenance.h"
#include "admintool/maintenance/wnd_wyn_server_info.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "platform/db/database.h"
#include "platform/db/services.h"

namespace wyn {

void MaintenanceWindows::ShowMaintenanceWizard(const MaintenanceContext& context, QWidget* parent)
{
    Twnd_wyn_Maintenance wizard(context, parent);
    // Without a connection the wizard opens with no file name set from here.
    if (context.connected)
        wizard.setFileName(DatabaseNames::DBNameToUNC(context.databaseName, context.localComputerName));
    wizard.exec();
}

void MaintenanceWindows::ShowServerInfo(const QString& serverName, const MaintenanceContext& context, QWidget* parent)
{
    Twnd_wyn_ServerInfo wizard(context, parent);
    wizard.setServerName(serverName.isEmpty() ? QStringLiteral("localhost") : serverName);
    wizard.exec();
}

// Returns a copy of the connection's data, so later changes of the connection do not reach a
// wizard already open. Without a data module or a connection just the computer name is filled and
// connected stays false.
MaintenanceContext MaintenanceWindows::contextOf(const Twnd_wyn_Main& mainWindow)
{
    MaintenanceContext context;
    context.localComputerName = SystemInfo::localComputerName();
    Tdm_wyn_Main* dataModule = mainWindow.dataModule();
    if (!dataModule || !mainWindow.isConnected())
        return context;
    context.connected = true;
    // Must be set before the embedded test below, which reads the host part from this very string.
    context.databaseName = ConnectionHelpers::connectionTarget(dataModule->ActiveConnection);
    context.user = dataModule->ActiveConnection.Username;
    context.password = dataModule->ActiveConnection.Password;
    // A database without a server part is open on the embedded engine in this process.
    if (db::Services::hostPart(context.databaseName).isEmpty())
        context.embeddedOpenFile = db::Services::localPath(context.databaseName);
    return context;
}

// The handlers hold the window by reference, so it must outlive them. The context is built inside
// them, at the click; building it here would freeze the connection state of the time of
// installation.
void MaintenanceWindows::install(Twnd_wyn_Main& mainWindow)
{
    mainWindow.setActionHandler(QStringLiteral("acDM"),
                                [&mainWindow] { ShowMaintenanceWizard(contextOf(mainWindow), &mainWindow); });
    mainWindow.setActionHandler(QStringLiteral("acSI"), [&mainWindow] {
        ShowServerInfo(ServiceServerName, contextOf(mainWindow), &mainWindow);
    });
    mainWindow.setActionHandler(QStringLiteral("acEW"), [&mainWindow] {
        Tdm_wyn_Main* dataModule = mainWindow.dataModule();
        // The class description pairs the window's meta-object with a factory, which leaves it to
        // ShowChild when a watcher is created.
        const ChildWindowClass watcher{&Twnd_wyn_EventWatch::staticMetaObject, [dataModule, &mainWindow] {
                                           return new Twnd_wyn_EventWatch([dataModule, &mainWindow]() -> db::Database* {
                                               // Evaluated at each call, so after a disconnect the
                                               // watcher gets null instead of a stale database
                                               // pointer.
                                               return dataModule && mainWindow.isConnected() ? dataModule->IBDB
                                                                                             : nullptr;
                                           });
                                       }};
        auto* window = static_cast<Twnd_wyn_EventWatch*>(
            mainWindow.ShowChild(watcher, QStringLiteral("Event Watcher"), 37, true, false));
        // Placed when it opens, not when the action only brings it to the front.
        if (window && !window->placementRestored())
            window->restorePlacement(mainWindow.stores().settingsFileName());
    });
}

} // namespace wyn
