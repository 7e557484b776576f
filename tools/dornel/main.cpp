/*
 * Starts the wizard on the folder the program runs from, this machine's identity and the desktop
 * folder; an exit code from the start check ends the program before a window opens.
 */
#include "tools/common/program_start.h"
#include "tools/dornel/UMain.h"
#include "platform/os/french_translations.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char* argv[])
{
    if (const auto code = ProgramStart::check(
            argc, argv, QString(),
            QStringLiteral("Assistant qui prépare le support d'installation d'un poste client, sur le bureau.")))
        return *code;
    QApplication application(argc, argv);
    os::installFrenchTranslations(application);
    // applicationDirPath needs the application object created above.
    TMain wizard(TMediumBuilder(QCoreApplication::applicationDirPath(), TServerIdentity::OfThisMachine()),
                 QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    wizard.show();
    return application.exec();
}
