#pragma once
// The tool's start: the locale, the title, the first language, the data
// module and its stores, the main window and the message loop; at the end
// the stores save the settings and the stored connections.

#include <QString>

namespace wyn {

class WynStart {
public:
    static constexpr const char* kClientMissing = "Interbase/Firebird Client not installed (libfbclient.so.2 must be "
                                                  "on the library search path). Cannot continue.";

    // Runs the tool; the program's exit code.
    static int run(int argc, char** argv);
};

} // namespace wyn
