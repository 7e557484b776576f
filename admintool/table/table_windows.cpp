#include "admintool/table/table_windows.h"

#include "admintool/extract/ib_utils.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/wnd_wyn_grant_man.h"
#include "admintool/shell/window_placement.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "admintool/table/dlg_wyn_record_view.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiSubWindow>

namespace wyn {

namespace {

// The found or new window of the object, placed as last time on its first opening, refreshed.
template <class Window>
Window* showObjectWindow(Twnd_wyn_Main& mainWindow, const TObjectWindow::Services& services, TObjectType type,
                         const QString& objectName, const QString& parentName)
{
    const bool existed = mainWindow.FindChild(&Window::staticMetaObject, objectName, true) != nullptr;
    const ChildWindowClass windowClass{&Window::staticMetaObject, [services] { return new Window(services); }};
    auto* window =
        static_cast<Window*>(mainWindow.ShowChild(windowClass, objectName, GetObjectImageIndex(type), true, false));
    if (!window)
        return nullptr;
    if (!existed)
        if (QMdiSubWindow* frame = mainWindow.subWindowOf(window))
            WindowPlacement(mainWindow.stores().settingsFileName(), QString::fromLatin1(Window::kPlacementName))
                .restore(frame, true);
    window->ObjectName = objectName;
    window->ObjectType = type;
    window->ParentObject = parentName;
    window->Refresh();
    return window;
}

} // namespace

TTableDataPage::Hooks& TableWindows::hooks()
{
    static TTableDataPage::Hooks shared;
    return shared;
}

Twnd_wyn_Table::Services TableWindows::services(Twnd_wyn_Main& mainWindow)
{
    Twnd_wyn_Table::Services services;
    services.dataModule = mainWindow.dataModule();
    services.settings = &mainWindow.stores().Settings;
    services.layoutFile = mainWindow.stores().DataPath()
        + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".lay");
    services.placementFile = mainWindow.stores().settingsFileName();
    services.sqlEditor = [&mainWindow] { return dynamic_cast<ISqlTextSink*>(mainWindow.ShowSQLEditor(-1, true)); };
    services.connected = [&mainWindow] {
        Tdm_wyn_Main* module = mainWindow.dataModule();
        return module && IBUtils::CheckConnected(*module->IBDB);
    };
    services.recordView = [](TTableData& data, QWidget* owner) {
        Tdlg_wyn_RecordView::ShowRecordView(data, owner ? owner->window() : nullptr);
    };
    services.hooks = hooks();
    services.showObjectProps = [&mainWindow](TObjectType type, const QString& objectName) {
        QString name = objectName;
        mainWindow.ShowObjectProps(type, name, QString());
    };
    services.grantManager = [&mainWindow](const QString& grantee, TObjectType granteeKind, const QString& objectName,
                                          TObjectType objectKind) {
        if (Tdm_wyn_Main* module = mainWindow.dataModule())
            ShowGrantManager(*module, &mainWindow, grantee, granteeKind, objectName, objectKind);
    };
    return services;
}

Twnd_wyn_Table* TableWindows::ShowTable(Twnd_wyn_Main& mainWindow, TObjectType type, const QString& objectName,
                                        const QString& parentName)
{
    const bool existed = mainWindow.FindChild(&Twnd_wyn_Table::staticMetaObject, objectName, true) != nullptr;
    const Twnd_wyn_Table::Services made = services(mainWindow);
    const ChildWindowClass tableClass{&Twnd_wyn_Table::staticMetaObject, [made] { return new Twnd_wyn_Table(made); }};
    auto* window = static_cast<Twnd_wyn_Table*>(
        mainWindow.ShowChild(tableClass, objectName, GetObjectImageIndex(type), true, false));
    if (!window)
        return nullptr;
    if (!existed)
        if (QMdiSubWindow* frame = mainWindow.subWindowOf(window))
            WindowPlacement(mainWindow.stores().settingsFileName(), QString::fromLatin1(Twnd_wyn_Table::kPlacementName))
                .restore(frame, true);
    window->ObjectName = objectName;
    window->ObjectType = type;
    window->ParentObject = parentName;
    window->Refresh();
    return window;
}

TObjectWindow::Services TableWindows::objectServices(Twnd_wyn_Main& mainWindow)
{
    const Twnd_wyn_Table::Services table = services(mainWindow);
    TObjectWindow::Services made;
    made.dataModule = table.dataModule;
    made.placementFile = table.placementFile;
    made.showObjectProps = table.showObjectProps;
    made.grantManager = table.grantManager;
    return made;
}

Twnd_wyn_Proc* TableWindows::ShowProc(Twnd_wyn_Main& mainWindow, TObjectType type, const QString& objectName,
                                      const QString& parentName)
{
    return showObjectWindow<Twnd_wyn_Proc>(mainWindow, objectServices(mainWindow), type, objectName, parentName);
}

Twnd_wyn_Domain* TableWindows::ShowDomain(Twnd_wyn_Main& mainWindow, TObjectType type, const QString& objectName,
                                          const QString& parentName)
{
    return showObjectWindow<Twnd_wyn_Domain>(mainWindow, objectServices(mainWindow), type, objectName, parentName);
}

void TableWindows::install(Twnd_wyn_Main& mainWindow)
{
    mainWindow.objectProps().setOpener(ObjectPropsRegistry::Window::Procedure,
                                       [&mainWindow](TObjectType type, QString& objectName, const QString& parentName) {
                                           ShowProc(mainWindow, type, objectName, parentName);
                                       });
    mainWindow.objectProps().setOpener(ObjectPropsRegistry::Window::Domain,
                                       [&mainWindow](TObjectType type, QString& objectName, const QString& parentName) {
                                           ShowDomain(mainWindow, type, objectName, parentName);
                                       });
    mainWindow.objectProps().setOpener(ObjectPropsRegistry::Window::Table,
                                       [&mainWindow](TObjectType type, QString& objectName, const QString& parentName) {
                                           ShowTable(mainWindow, type, objectName, parentName);
                                       });
}

} // namespace wyn
