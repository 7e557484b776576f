#pragma once
// The editors' windows as the main window opens them: the SQL editor class,
// "SQL History" and "Codebase...", and where a recorded statement goes while
// the history window is open.

#include "admintool/transfer/transfer_connection.h"
#include <QStringList>

#include <functional>

namespace wyn {

class Twnd_wyn_History;
class Twnd_wyn_Main;

class EditorWindows {
public:
    // Gives the main window its SQL editor class and its actions their handlers.
    static void install(Twnd_wyn_Main& mainWindow);
    // In place of the export wizard of "Export Data..." when set: the title and the text.
    static std::function<void(const QString& title, const QString& text)>& exportHook();
    // The single history window: found, or opened from the whole history
    // (maximised when no placement is stored).
    static Twnd_wyn_History* ShowHistory(Twnd_wyn_Main& mainWindow);
    // The active connection as the transfer wizards open their own
    // attachments; false when there is none.
    static bool transferConnection(Twnd_wyn_Main& mainWindow, TransferConnection& connection);
    // The open history window, or null.
    static Twnd_wyn_History* openHistory(const Twnd_wyn_Main& mainWindow);
};

} // namespace wyn
