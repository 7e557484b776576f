#include "admintool/blob/blob_windows.h"

#include "admintool/blob/wnd_wyn_blob_edit.h"
#include "admintool/common/connection_helpers.h"
#include "admintool/common/wyn_error.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/shell/window_placement.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "admintool/table/table_data_page.h"
#include "admintool/table/table_data_set.h"
#include "admintool/table/table_windows.h"

#include <QApplication>

#include <memory>

namespace wyn {

void BlobWindows::installTableHooks(Twnd_wyn_Main& mainWindow)
{
    installTableHooks([&mainWindow](TCompressionRun::Target& target) {
        Tdm_wyn_Main* dataModule = mainWindow.dataModule();
        if (!dataModule || !mainWindow.isConnected())
            return false;
        target = {ConnectionHelpers::connectionTarget(dataModule->ActiveConnection),
                  ConnectionHelpers::connectParameterLines(dataModule->ActiveConnection)};
        return true;
    });
}

void BlobWindows::installTableHooks(ConnectionSource connection)
{
    TTableDataPage::Hooks& hooks = TableWindows::hooks();
    hooks.blobEditor = [](TTableData& data, const QString&, const QString& fieldName) {
        auto* page = qobject_cast<QWidget*>(data.parent());
        ShowBLOBEditor(data, fieldName, page ? page->window() : QApplication::activeWindow());
    };
    const auto runOn = [connection](TColumnCompression::Direction direction) {
        return [connection, direction](TTableData& data, const QString& objectName) {
            // The data set is the page's own.
            auto* page = qobject_cast<TTableDataPage*>(data.parent());
            TCompressionRun::Target target;
            if (page && connection && connection(target))
                TCompressionRun::run(*page, objectName, direction, target);
        };
    };
    hooks.compress = runOn(TColumnCompression::Direction::Compress);
    hooks.decompress = runOn(TColumnCompression::Direction::Decompress);
}

void BlobWindows::ShowBLOBEditor(TTableData& data, const QString& fieldName, QWidget* owner)
{
    Twnd_wyn_BLOBEdit window(data, owner);
    std::unique_ptr<WindowPlacement> placement;
    if (TWynStores* stores = TWynStores::current()) {
        placement = std::make_unique<WindowPlacement>(stores->settingsFileName(), window.objectName());
        placement->restore(&window);
    }
    window.setFieldInfo(QString());
    window.setBLOBField(fieldName);
    window.exec();
    if (!placement)
        return;
    try {
        placement->save(&window);
    } catch (const WynError&) {
        // A placement that cannot be written costs only the window's position next time.
    }
}

} // namespace wyn
