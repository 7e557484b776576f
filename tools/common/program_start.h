#pragma once
// What every utility checks before it makes its window: "--help" (or "-h",
// "/?") as the first argument prints the program's usage line on standard output and ends with
// code 0; without a display it says so on standard error and ends with
// NoDisplayCode, where Qt would abort the program.

#include <QString>

#include <optional>

class ProgramStart {
public:
    // Distinct from every utility's own answers (0, 1, 2).
    static constexpr int NoDisplayCode = 3;

    // The code to end with at once, or nothing to go on. usage is the line
    // after "Usage : ", description what the program does.
    static std::optional<int> check(int argc, char* argv[], const QString& usage, const QString& description);

    static bool isHelp(const QString& argument);
    // A display Qt's platform can open: the one QT_QPA_PLATFORM names, or an
    // X11 or Wayland display.
    static bool displayAvailable();
    static QString noDisplayText(const QString& program);
};
