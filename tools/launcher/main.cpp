/*
 * Builds the process control and the splash, then runs the event loop until the splash reports
 * that its launch is done.
 */
#include "tools/common/program_start.h"
#include "tools/launcher/ULaunch.h"
#include "tools/launcher/system_core_process_control.h"
#include "platform/os/french_translations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (const auto code = ProgramStart::check(
            argc, argv, QStringLiteral("[/restart] [ARGUMENTS…]"),
            QStringLiteral("Démarre l'application Tamro_Core de ce dossier et lui passe ses arguments (par exemple "
                           "LOGIN utilisateur motdepasse) ; /restart attend d'abord la fin de celle qui tourne.")))
        return *code;
    QApplication application(argc, argv);
    os::installFrenchTranslations(application);
    QApplication::setApplicationDisplayName(QStringLiteral("Tamro"));
    // Declared before the splash, which keeps a reference to it.
    SystemCoreProcessControl processes;
    // mid(1) drops the Launcher's own program path.
    TFLaunch launch(processes, QCoreApplication::applicationDirPath(), QCoreApplication::arguments().mid(1));
    // Queued, so that quit is handled by the event loop after the timer's slot has returned.
    QObject::connect(&launch, &TFLaunch::launched, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    launch.show();
    return application.exec();
}
