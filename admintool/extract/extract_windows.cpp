/*
 * Connects the object explorer's extract command to the modal extraction wizard. install stores a
 * callback that holds the main window by reference, so that window must exist for as long as the
 * hook can be called.
 */
#include "admintool/extract/extract_windows.h"

#include "admintool/common/connection_helpers.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/shell/child_window.h"
#include "admintool/shell/frm_wyn_object_explorer.h"
#include "admintool/shell/wnd_wyn_main.h"

namespace wyn {

void ExtractWindows::install(Twnd_wyn_Main& mainWindow)
{
    Tfrm_wyn_ObjectExplorer::setExtractHook(
        [&mainWindow](const std::vector<TDBObject>& objects) { ShowExtractWizard(mainWindow, objects); });
}

void ExtractWindows::ShowExtractWizard(Twnd_wyn_Main& mainWindow, const std::vector<TDBObject>& objects)
{
    Tdm_wyn_Main* dataModule = mainWindow.dataModule();
    if (!dataModule || !mainWindow.isConnected())
        return;
    Twnd_wyn_Extract::Connection connection{ConnectionHelpers::connectionTarget(dataModule->ActiveConnection),
                                            ConnectionHelpers::connectParameterLines(dataModule->ActiveConnection)};
    // The editor is requested only when the wizard calls this function, and the cast gives null if
    // the window returned is not an ISqlTextSink.
    Twnd_wyn_Extract wizard(
        std::move(connection),
        [&mainWindow] { return dynamic_cast<ISqlTextSink*>(mainWindow.ShowSQLEditor(-1, true)); }, &mainWindow);
    wizard.setObjects(objects);
    wizard.exec();
}

} // namespace wyn
