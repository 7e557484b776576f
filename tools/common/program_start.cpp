/*
 * Settles before any window is made whether a utility goes on at all. check answers a help request
 * first and only then looks for a display, so help works without one; its result is an exit code,
 * or nothing when the program may start. It needs just the arguments and the environment, so it
 * can run before a QApplication exists.
 */
#include "tools/common/program_start.h"

#include <QFileInfo>
#include <QProcessEnvironment>

#include <cstdio>

namespace {

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

bool ProgramStart::isHelp(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h") || argument == QLatin1String("/?");
}

bool ProgramStart::displayAvailable()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable may carry options after a colon; "xcb:name=value" is compared as "xcb".
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM")).section(QLatin1Char(':'), 0, 0);
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    if (platform.isEmpty())
        return x11 || wayland;
    // A named platform counts only with its own display: "xcb" with just WAYLAND_DISPLAY set gives
    // false.
    if (platform == QLatin1String("xcb"))
        return x11;
    if (platform.startsWith(QLatin1String("wayland")))
        return wayland;
    // offscreen, minimal, vnc, eglfs...: the platform needs no display server.
    return true;
}

QString ProgramStart::noDisplayText(const QString& program)
{
    return QStringLiteral("%1 : aucun affichage disponible (ni DISPLAY ni WAYLAND_DISPLAY) ; lancez le programme "
                          "dans une session graphique, ou avec QT_QPA_PLATFORM=offscreen pour un essai sans "
                          "fenêtre.\n")
        .arg(program);
}

std::optional<int> ProgramStart::check(int argc, char* argv[], const QString& usage, const QString& description)
{
    // The name follows the started file: "/opt/bin/Galvo" gives "Galvo".
    const QString program = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
    // The first argument only: a later one may be a password handed on ("LOGIN user -h").
    if (argc > 1 && isHelp(QString::fromLocal8Bit(argv[1]))) {
        const QString line = usage.isEmpty() ? program : program + QLatin1Char(' ') + usage;
        // Both places are filled by one arg call, so a "%1" inside usage stays plain text.
        print(stdout, QStringLiteral("Usage : %1\n%2\n").arg(line, description));
        return 0;
    }
    if (!displayAvailable()) {
        print(stderr, noDisplayText(program));
        return NoDisplayCode;
    }
    return std::nullopt;
}
