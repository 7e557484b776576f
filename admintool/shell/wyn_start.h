#pragma once
// The tool's start: the locale, the title, the first language, the data
// module and its stores, the main window and the message loop; at the end
// the stores save the settings and the stored connections.

#include <QString>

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

    // Runs the tool; the program's exit code.
    static int run(int argc, char** argv, const Assembly& assemble = {});
};

} // namespace wyn
