#include "tools/common/program_start.h"
#include "tools/ruo_maintenance/UMainMaintenance.h"
#include "tools/ruo_maintenance/maintenance_command.h"

#include "platform/db/engine_root.h"
#include "platform/os/french_translations.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    // The flag is switched while the application holds the database: the
    // installation's engine configuration beside the program shares it.
    // The command words need no display: no widget is made for them.
    if (argc > 1 && TMaintenanceCommand::IsCommand(QString::fromLocal8Bit(argv[1]))) {
        QCoreApplication application(argc, argv);
        db::EngineRoot::useRootBeside(QCoreApplication::applicationDirPath());
        return TMaintenanceCommand(QCoreApplication::applicationDirPath()).Run(QString::fromLocal8Bit(argv[1]));
    }
    if (const auto code = ProgramStart::check(
            argc, argv, QStringLiteral("[ACTIF|INACTIF]"),
            QStringLiteral("Sans argument, ouvre la fenêtre de maintenance de la base de Appli/System/Core/"
                           "RUO_Server.ini ; ACTIF ou INACTIF met la base en maintenance ou l'en sort, sans fenêtre "
                           "(code 0 : fait, 1 : échec).")))
        return *code;
    QApplication application(argc, argv);
    os::installFrenchTranslations(application);
    db::EngineRoot::useRootBeside(QCoreApplication::applicationDirPath());
    QApplication::setApplicationName(QStringLiteral("RUO Maintenance"));
    TFMainMaintenance window(QCoreApplication::applicationDirPath());
    QTimer::singleShot(0, &window, [&window] {
        if (!window.Start())
            window.reject();
    });
    window.exec();
    return 0;
}
