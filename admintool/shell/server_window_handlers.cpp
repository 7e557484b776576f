/*
 * Connects the main window's action names to the server administration windows. install sets two
 * process-wide hooks, the image provider and the grant manager's placement hook, and then
 * registers the action handlers. These keep references to the main window, the data module and the
 * stores, so all three must outlive the handlers.
 */
#include "admintool/shell/server_window_handlers.h"

#include "admintool/common/database_names.h"
#include "admintool/common/image_source.h"
#include "admintool/common/wyn_error.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/dlg_db_info.h"
#include "admintool/server/wnd_wyn_grant_man.h"
#include "admintool/server/wnd_wyn_user_man.h"
#include "admintool/shell/connection_session.h"
#include "admintool/shell/object_images.h"
#include "admintool/shell/service_components.h"
#include "admintool/shell/window_placement.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wnd_wyn_perfmon.h"
#include "admintool/shell/wyn_stores.h"

namespace wyn {

namespace {

// Gathers what the database dialog works with. It holds pointers into the data module and the
// stores and a reference to the window, so it is only good while those live.
DatabaseDialogContext databaseContext(Twnd_wyn_Main& window, Tdm_wyn_Main& dataModule, TWynStores& stores)
{
    DatabaseDialogContext context;
    context.dataModule = &dataModule;
    context.useService = &ServiceComponents::use;
    context.serverProps = &stores.Services().IBProps;
    context.config = &stores.Services().IBCS;
    // The session is looked up when the dialog calls this, not when the context is built, and
    // without a session nothing is done.
    context.releaseOtherAttachments = [&window] {
        if (ConnectionSession* session = window.session())
            session->releaseOtherAttachments();
    };
    context.localComputerName = DatabaseNames::defaultComputerName();
    return context;
}

// The grant manager keeps its placement and its grantee tree's width in WYN.ini.
void keepGrantManagerPlacement(const QString& settingsFile)
{
    // The file name is captured by value, because the hook stays in place after this function has
    // returned.
    Twnd_wyn_GrantMan::placementHook() = [settingsFile](Twnd_wyn_GrantMan& grants, bool saving) {
        static const QString kWidth = QStringLiteral("GranteeWidth");
        WindowPlacement placement(settingsFile, grants.objectName());
        if (!saving) {
            // The tree's width is applied only if the window's own placement was restored.
            if (placement.restore(&grants))
                grants.setGranteeTreeWidth(placement.extraInteger(kWidth, 0));
            return;
        }
        // Set before save, so that the placement being saved already carries the width.
        placement.setExtra(kWidth, grants.granteeTreeWidth());
        try {
            placement.save(&grants);
        } catch (const WynError&) {
            // A placement that cannot be written costs only the window's position next time.
        }
    };
}

} // namespace

void ServerWindowHandlers::install(Twnd_wyn_Main& window, Tdm_wyn_Main& dataModule, TWynStores& stores)
{
    // The server windows draw their images from the tool's one list.
    ImageSource::setProvider([](int index) { return ObjectImages::instance().icon(index); });
    keepGrantManagerPlacement(stores.settingsFileName());
    // One handler serves both the action and the database node, and builds a new context at each
    // call.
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
