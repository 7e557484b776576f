#pragma once
// The tool's start: the locale, the title, the first language, the data
// module and its stores, the main window and the message loop; at the end
// the stores save the settings and the stored connections.

#include <QString>
#include <QStringList>

#include <functional>

namespace wyn {

class Twnd_wyn_Main;

class WynStart {
public:
    static constexpr const char* kClientMissing = "Interbase/Firebird Client not installed (libfbclient.so.2 must be "
                                                  "on the library search path). Cannot continue.";

    // What the program adds to the main window before it shows (the windows of
    // libraries above the shell: the SQL editor, the history...).
    using Assembly = std::function<void(Twnd_wyn_Main& mainWindow)>;

    static constexpr const char* kUsage = "Usage: WYN [DATABASE_FILE] [/NUC]\n"
                                          "  DATABASE_FILE  an existing database file to connect to at once\n"
                                          "  /NUC           no update check at start\n"
                                          "  --help         this text\n";
    static constexpr const char* kNoDisplay =
        "WYN: no display to open its window on (neither DISPLAY nor WAYLAND_DISPLAY is set). Start it in a "
        "desktop session, or set QT_QPA_PLATFORM (for instance offscreen).\n";

    // What the program does before it opens a window, from its arguments
    // (program first) and environment: the usage text for --help (exit 0),
    // the refusal without a display (exit 1), or nothing to say.
    struct Preflight {
        int exitCode = -1; // -1: go on
        QString output; // for stdout (exit 0) or stderr
    };
    static Preflight preflight(const QStringList& arguments, bool hasDisplay);
    // True when a window can be opened: a platform chosen, or a display named.
    static bool displayAvailable();

    // Runs the tool; the program's exit code.
    static int run(int argc, char** argv, const Assembly& assemble = {});
};

} // namespace wyn
