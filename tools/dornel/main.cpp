#include "tools/dornel/UMain.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    TMain wizard(TMediumBuilder(QCoreApplication::applicationDirPath(), TServerIdentity::OfThisMachine()),
                 QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    wizard.show();
    return application.exec();
}
