#include "tools/common/utility_settings.h"
#include "tools/fenwa/UFenwa.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    const UtilitySettings settings(folder);
    const QString database0 =
        UtilitySettings::ReadServerKey(QDir(folder).filePath(QStringLiteral("RUO_Server.ini")), QStringLiteral("Pathperso0"));
    const TFenwaRemover remover(database0, settings.serverAddress(), settings.adminParams(false));
    TFFenwa window(remover);
    return window.exec();
}
