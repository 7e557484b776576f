#pragma once
// What the Launcher hands on to the main application: every argument it got
// except the restart switch, then the application folder as "APPLIPATH=".

#include <QString>
#include <QStringList>

struct LauncherArguments {
    QStringList forwarded; // passed to Tamro_Core, APPLIPATH= last
    bool restart = false; // "/restart" was among the arguments
};

// applicationFolder is the Launcher's own folder; a trailing "/" is added
// when missing, because Tamro_Core takes the text after "APPLIPATH=" as is.
LauncherArguments buildLauncherArguments(const QStringList& arguments, const QString& applicationFolder);
