#include "tools/common/run_on_show_dialog.h"
#include "tools/common/utility_settings.h"
#include "tools/fenwa/UFenwa.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    const UtilitySettings settings(folder);
    const QString database0 = UtilitySettings::ReadServerKey(QDir(folder).filePath(QStringLiteral("RUO_Server.ini")),
                                                             QStringLiteral("Pathperso0"));
    const TFenwaRemover remover(database0, settings.serverAddress(), settings.adminParams(false));
    TRunOnShowDialog window(QStringLiteral("FFenwa"), QStringLiteral("Drop Firebird Users"),
                            [&remover] { return remover.Run(); });
    return window.exec();
}
