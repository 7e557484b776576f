#pragma once
// The extraction wizard as the object explorer's "Extract metadata..." opens
// it: on the active connection, with the main window's SQL editor as the
// place "Copy to SQL Editor" sends the script.

#include "admintool/extract/wnd_wyn_extract.h"

#include <vector>

namespace wyn {

class Twnd_wyn_Main;

class ExtractWindows {
public:
    // Fills the explorer's hook; call once at start.
    static void install(Twnd_wyn_Main& mainWindow);
    // Modal; nothing opens without an active connection.
    static void ShowExtractWizard(Twnd_wyn_Main& mainWindow, const std::vector<TDBObject>& objects);
};

} // namespace wyn
