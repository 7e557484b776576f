#include "admintool/blob/blob_windows.h"

#include "admintool/blob/wnd_wyn_blob_edit.h"
#include "admintool/common/wyn_error.h"
#include "admintool/shell/window_placement.h"
#include "admintool/shell/wyn_stores.h"
#include "admintool/table/table_windows.h"

#include <QApplication>

#include <memory>

namespace wyn {

void BlobWindows::installTableHooks()
{
    TTableDataPage::Hooks& hooks = TableWindows::hooks();
    hooks.blobEditor = [](TTableData& data, const QString&, const QString& fieldName) {
        ShowBLOBEditor(data, fieldName, QApplication::activeWindow());
    };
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
