#pragma once
// The editors' commands of the main window: "SQL History" and "Codebase...",
// and where a recorded statement goes while the history window is open.

#include <QStringList>

namespace wyn {

class Twnd_wyn_History;
class Twnd_wyn_Main;

class EditorWindows {
public:
    // Gives the main window's actions their handlers.
    static void install(Twnd_wyn_Main& mainWindow);
    // The single history window: found, or opened from the whole history
    // (maximised when no placement is stored).
    static Twnd_wyn_History* ShowHistory(Twnd_wyn_Main& mainWindow);
    // The open history window, or null.
    static Twnd_wyn_History* openHistory(const Twnd_wyn_Main& mainWindow);
};

} // namespace wyn
