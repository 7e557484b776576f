/*
 * Runs the probe from a small fixed window and hands its result on as the exit code of the
 * process. The start-up check comes first and can end the program before a window exists.
 */
#include "tools/common/program_start.h"
#include "tools/common/run_on_show_dialog.h"
#include "tools/common/utility_settings.h"
#include "tools/galvo/UGalvo.h"
#include "platform/os/french_translations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (const auto code = ProgramStart::check(
            argc, argv, QString(),
            QStringLiteral("Dit au script d'installation si le serveur Firebird est installé ici et si "
                           "l'administrateur de Tamro_Admin.ini s'y connecte. Code de sortie 0 : non installé, 1 : "
                           "installé et connexion acceptée, 2 : installé et connexion refusée, 3 : pas d'affichage.")))
        return *code;
    QApplication application(argc, argv);
    os::installFrenchTranslations(application);
    // applicationDirPath needs the application object built above.
    const UtilitySettings settings(QCoreApplication::applicationDirPath());
    const TGalvoProbe probe(TGalvoProbe::SystemLocation(), settings.serverAddress(), settings.adminParams(false));
    // The lambda holds probe by reference, so probe is declared before the window and outlives it.
    TRunOnShowDialog window(
        QStringLiteral("FGalvo"), QStringLiteral("FireBird installation Tester"), [&probe] { return probe.Run(); },
        nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window.setFixedSize(160, 35);
    return window.exec();
}
