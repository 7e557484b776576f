#include "tools/launcher/ULaunch.h"
#include "tools/launcher/system_core_process_control.h"
#include "platform/os/french_translations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    os::installFrenchTranslations(application);
    QApplication::setApplicationDisplayName(QStringLiteral("Tamro"));
    SystemCoreProcessControl processes;
    TFLaunch launch(processes, QCoreApplication::applicationDirPath(), QCoreApplication::arguments().mid(1));
    QObject::connect(&launch, &TFLaunch::launched, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    launch.show();
    return application.exec();
}
