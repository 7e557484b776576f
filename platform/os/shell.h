#pragma once
// Opens a document, folder or web address with the desktop's chosen program,
// as a double-click would. The target is one argument of xdg-open, never a
// command line, so no text of it is interpreted.

#include <QString>

namespace os {

class Shell {
public:
    // False when the opener could not be started.
    static bool open(const QString& documentOrAddress);

    // The opener program; tests and unusual desktops may change it.
    static void setOpenerProgram(const QString& program);
};

} // namespace os
