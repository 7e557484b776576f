/*
 * Sorts the Launcher's arguments into the restart flag and the list for the main program, whose
 * order is kept.
 */
#include "tools/launcher/launcher_arguments.h"

namespace {
const QString kRestartSwitch = QStringLiteral("/restart");
const QString kApplicationPathPrefix = QStringLiteral("APPLIPATH=");
} // namespace

LauncherArguments buildLauncherArguments(const QStringList& arguments, const QString& applicationFolder)
{
    LauncherArguments result;
    for (const QString& argument : arguments) {
        // The switch is case-sensitive: "/RESTART" is an ordinary argument.
        if (argument == kRestartSwitch)
            result.restart = true;
        else
            result.forwarded << argument;
    }
    QString folder = applicationFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // One list entry, so a folder name with blanks stays one argument: /opt/Appli gives
    // APPLIPATH=/opt/Appli/ at the end.
    result.forwarded << kApplicationPathPrefix + folder;
    return result;
}
