// WYN: the administration tool for InterBase and Firebird databases.
#include "admintool/blob/blob_windows.h"
#include "admintool/editors/editor_windows.h"
#include "admintool/extract/extract_windows.h"
#include "admintool/maintenance/maintenance_windows.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_start.h"
#include "admintool/shell/wyn_stores.h"
#include "admintool/table/table_windows.h"
#include "admintool/transfer/transfer_windows.h"

namespace {

// The table data page's Export and Import open the transfer wizards.
void connectTableTransfers(wyn::Twnd_wyn_Main& window)
{
    wyn::TTableDataPage::Hooks& hooks = wyn::TableWindows::hooks();
    hooks.exportData = [&window](const QString& objectName, const QString& statement) {
        wyn::TransferConnection connection;
        if (wyn::EditorWindows::transferConnection(window, connection))
            wyn::TransferWindows::ShowExportWizard(connection, objectName, statement, &window);
    };
    hooks.importData = [&window](const QString& objectName, const QString& primaryKeys) {
        wyn::TransferConnection connection;
        if (wyn::EditorWindows::transferConnection(window, connection))
            wyn::TransferWindows::ShowImportWizard(connection, objectName, primaryKeys, window.stores().EventLog(),
                                                   &window);
    };
}

} // namespace

int main(int argc, char** argv)
{
    return wyn::WynStart::run(argc, argv, [](wyn::Twnd_wyn_Main& window) {
        wyn::EditorWindows::install(window);
        wyn::MaintenanceWindows::install(window);
        wyn::ExtractWindows::install(window);
        wyn::TableWindows::install(window);
        // Before the first table window opens: each copies the hooks when it is made.
        wyn::BlobWindows::installTableHooks(window);
        connectTableTransfers(window);
    });
}
