#include "tools/ruo_maintenance/UMainMaintenance.h"
#include "tools/ruo_maintenance/maintenance_command.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    // The command words need no display: no widget is made for them.
    if (argc > 1 && TMaintenanceCommand::IsCommand(QString::fromLocal8Bit(argv[1]))) {
        QCoreApplication application(argc, argv);
        return TMaintenanceCommand(QCoreApplication::applicationDirPath()).Run(QString::fromLocal8Bit(argv[1]));
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("RUO Maintenance"));
    TFMainMaintenance window(QCoreApplication::applicationDirPath());
    QTimer::singleShot(0, &window, [&window] {
        if (!window.Start())
            window.reject();
    });
    window.exec();
    return 0;
}
