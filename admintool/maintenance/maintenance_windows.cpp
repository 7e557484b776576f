#include "admintool/maintenance/maintenance_windows.h"

#include "admintool/common/database_names.h"
#include "admintool/maintenance/wnd_wyn_maintenance.h"
#include "admintool/maintenance/wnd_wyn_server_info.h"

namespace wyn {

void MaintenanceWindows::ShowMaintenanceWizard(const MaintenanceContext& context, QWidget* parent)
{
    Twnd_wyn_Maintenance wizard(context, parent);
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

} // namespace wyn
