#include "tools/dornel/UMain.h"
#include "platform/os/french_translations.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    os::installFrenchTranslations(application);
    TMain wizard(TMediumBuilder(QCoreApplication::applicationDirPath(), TServerIdentity::OfThisMachine()),
                 QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    wizard.show();
    return application.exec();
}
