#pragma once
// The table window as the main window opens it: the opener of tables and
// views in the ShowObjectProps registry, and the hooks of the Data page
// that the transfer part of the tool fills.

#include "admintool/table/wnd_wyn_domain.h"
#include "admintool/table/wnd_wyn_proc.h"
#include "admintool/table/wnd_wyn_table.h"

namespace wyn {

class Twnd_wyn_Main;

class TableWindows {
public:
    // Registers the openers of tables and views, of procedures and functions, and of the other kinds.
    static void install(Twnd_wyn_Main& mainWindow);
    // Import, Export, Compress, Decompress and the BLOB editor, until their windows exist.
    static TTableDataPage::Hooks& hooks();
    // The found or new window of the object, refreshed.
    static Twnd_wyn_Table* ShowTable(Twnd_wyn_Main& mainWindow, TObjectType type, const QString& objectName,
                                     const QString& parentName);
    static Twnd_wyn_Table::Services services(Twnd_wyn_Main& mainWindow);
    static Twnd_wyn_Proc* ShowProc(Twnd_wyn_Main& mainWindow, TObjectType type, const QString& objectName,
                                   const QString& parentName);
    static Twnd_wyn_Domain* ShowDomain(Twnd_wyn_Main& mainWindow, TObjectType type, const QString& objectName,
                                       const QString& parentName);
    static TObjectWindow::Services objectServices(Twnd_wyn_Main& mainWindow);
};

} // namespace wyn
