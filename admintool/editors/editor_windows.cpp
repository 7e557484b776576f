/*
 * Connects the main window with the SQL editor, history and codebase windows. install() registers
 * a factory and action handlers, which run later and hand each new window its services: pointers
 * to the shared stores and callbacks into the main window. The callbacks ask for the connection at
 * the moment of use, so a window follows connects and disconnects made after it was opened.
 */
#include "admintool/editors/editor_windows.h"

#include "admintool/common/message_table.h"
#include "admintool/editors/wnd_wyn_cb.h"
#include "admintool/editors/wnd_wyn_history.h"
#include "admintool/editors/wnd_wyn_query.h"
#include "admintool/common/connection_helpers.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/shell/window_placement.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "admintool/transfer/transfer_windows.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace wyn {

namespace {

constexpr int kHistoryImage = 19;

// Null when the window that ShowSQLEditor returns does not take SQL text.
ISqlTextSink* sqlEditorOf(Twnd_wyn_Main& mainWindow)
{
    return dynamic_cast<ISqlTextSink*>(mainWindow.ShowSQLEditor(-1, true));
}

// The callbacks hold the main window by reference and the stores by pointer, so both have to
// outlive every editor built with these services.
Twnd_wyn_Query::Services queryServices(Twnd_wyn_Main& mainWindow)
{
    Twnd_wyn_Query::Services services;
    services.stores = &mainWindow.stores();
    services.programFolder = QCoreApplication::applicationDirPath();
    services.mainWindow = &mainWindow;
    services.connected = [&mainWindow] { return mainWindow.isConnected(); };
    services.connection = [&mainWindow](QString& database, QStringList& params) {
        Tdm_wyn_Main* dataModule = mainWindow.dataModule();
        // Without a connection the caller's database and params stay unchanged.
        if (!dataModule || !mainWindow.isConnected())
            return false;
        database = ConnectionHelpers::connectionTarget(dataModule->ActiveConnection);
        params = ConnectionHelpers::connectParameterLines(dataModule->ActiveConnection);
        return true;
    };
    services.exportData = [&mainWindow](const QString& title, const QString& text) {
        // The hook is asked before the connection, so it also gets the data while the tool is not
        // connected. Without a hook and a connection nothing is shown.
        if (EditorWindows::exportHook()) {
            EditorWindows::exportHook()(title, text);
            return;
        }
        TransferConnection connection;
        if (EditorWindows::transferConnection(mainWindow, connection))
            TransferWindows::ShowExportWizard(connection, title, text, &mainWindow);
    };
    return services;
}

} // namespace

bool EditorWindows::transferConnection(Twnd_wyn_Main& mainWindow, TransferConnection& connection)
{
    Tdm_wyn_Main* dataModule = mainWindow.dataModule();
    if (!dataModule || !mainWindow.isConnected())
        return false;
    // Holds the target and parameters rather than the active connection itself, since a wizard
    // attaches on its own.
    connection = {ConnectionHelpers::connectionTarget(dataModule->ActiveConnection),
                  ConnectionHelpers::connectParameterLines(dataModule->ActiveConnection),
                  mainWindow.stores().settingsFileName()};
    return true;
}

std::function<void(const QString& title, const QString& text)>& EditorWindows::exportHook()
{
    // One hook for the whole process, handed out by reference so that callers assign to it. It
    // starts empty, which tests as false.
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}

void EditorWindows::install(Twnd_wyn_Main& mainWindow)
{
    // The services are built anew for each editor, when the factory runs.
    mainWindow.setSqlEditorClass(
        {&Twnd_wyn_Query::staticMetaObject, [&mainWindow] { return new Twnd_wyn_Query(queryServices(mainWindow)); }});
    mainWindow.setActionHandler(QStringLiteral("acHistory"), [&mainWindow] { ShowHistory(mainWindow); });
    mainWindow.setActionHandler(QStringLiteral("acCB"), [&mainWindow] { ShowCodebase(mainWindow); });
}

Twnd_wyn_History* EditorWindows::openHistory(const Twnd_wyn_Main& mainWindow)
{
    // The cast relies on FindChild returning a window of the class it was asked for; null stays
    // null.
    return static_cast<Twnd_wyn_History*>(mainWindow.FindChild(&Twnd_wyn_History::staticMetaObject, QString(), false));
}

Twnd_wyn_History* EditorWindows::ShowHistory(Twnd_wyn_Main& mainWindow)
{
    // An open window is brought to the front as it is, without setting up services or placement
    // again.
    if (Twnd_wyn_History* open = openHistory(mainWindow)) {
        if (QMdiSubWindow* frame = mainWindow.subWindowOf(open)) {
            frame->show();
            mainWindow.mdiArea()->setActiveSubWindow(frame);
        }
        return open;
    }
    TWynStores& stores = mainWindow.stores();
    Twnd_wyn_History::Services services;
    services.history = &stores.SQLHistoryBuffer();
    services.codebase = &stores.GlobalCodebase();
    services.codebaseFileName = stores.codebaseFileName();
    services.sqlEditor = [&mainWindow] { return sqlEditorOf(mainWindow); };
    services.placementFileName = stores.settingsFileName();
    // The factory takes a copy of the services, so it does not depend on this function's local
    // variable.
    const ChildWindowClass historyClass{&Twnd_wyn_History::staticMetaObject,
                                        [services] { return new Twnd_wyn_History(services); }};
    auto* window = static_cast<Twnd_wyn_History*>(
        mainWindow.ShowChild(historyClass, lc("lc_SQLHistory"), kHistoryImage, true, false));
    QMdiSubWindow* frame = mainWindow.subWindowOf(window);
    if (!frame)
        return window;
    // The placement belongs to the MDI frame and not to the window inside it, so it can be
    // restored only after ShowChild has returned and the frame is found.
    WindowPlacement(stores.settingsFileName(), QString::fromLatin1(Twnd_wyn_History::kPlacementName))
        .restore(frame, true);
    return window;
}

} // namespace wyn
