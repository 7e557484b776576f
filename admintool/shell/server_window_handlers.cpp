#include "admintool/shell/server_window_handlers.h"

#include "admintool/common/database_names.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/dlg_db_info.h"
#include "admintool/server/wnd_wyn_grant_man.h"
#include "admintool/server/wnd_wyn_user_man.h"
#include "admintool/shell/connection_session.h"
#include "admintool/shell/service_components.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wnd_wyn_perfmon.h"
#include "admintool/shell/wyn_stores.h"

namespace wyn {

namespace {

DatabaseDialogContext databaseContext(Twnd_wyn_Main& window, Tdm_wyn_Main& dataModule, TWynStores& stores)
{
    DatabaseDialogContext context;
    context.dataModule = &dataModule;
    context.useService = &ServiceComponents::use;
    context.serverProps = &stores.Services().IBProps;
    context.config = &stores.Services().IBCS;
    context.releaseOtherAttachments = [&window] {
        if (ConnectionSession* session = window.session())
            session->releaseOtherAttachments();
    };
    context.localComputerName = DatabaseNames::defaultComputerName();
    return context;
}

} // namespace

void ServerWindowHandlers::install(Twnd_wyn_Main& window, Tdm_wyn_Main& dataModule, TWynStores& stores)
{
    auto showProperties = [&window, &dataModule, &stores] {
        ShowDatabaseProperties(databaseContext(window, dataModule, stores), &window);
    };
    window.setActionHandler(QStringLiteral("acDBProps"), showProperties);
    window.objectProps().setOpener(ObjectPropsRegistry::Window::Database,
                                   [showProperties](TObjectType, QString&, const QString&) { showProperties(); });
    window.setActionHandler(QStringLiteral("acUM"), [&window, &dataModule] { ShowUserManager(dataModule, &window); });
    window.setActionHandler(QStringLiteral("acGM"), [&window, &dataModule] { ShowGrantManager(dataModule, &window); });
    window.setActionHandler(QStringLiteral("acPM"), [&window, &dataModule] { ShowPerfMon(window, dataModule); });
}

} // namespace wyn
