// WYN: the administration tool for InterBase and Firebird databases.
#include "admintool/editors/editor_windows.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_start.h"
#include "admintool/table/table_windows.h"

int main(int argc, char** argv)
{
    return wyn::WynStart::run(argc, argv, [](wyn::Twnd_wyn_Main& window) {
        wyn::EditorWindows::install(window);
        wyn::TableWindows::install(window);
    });
}
