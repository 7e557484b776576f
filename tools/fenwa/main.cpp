#include "tools/common/program_start.h"
#include "tools/common/run_on_show_dialog.h"
#include "tools/common/utility_settings.h"
#include "tools/fenwa/UFenwa.h"

#include "platform/db/engine_root.h"
#include "platform/os/french_translations.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char* argv[])
{
    if (const auto code = ProgramStart::check(
            argc, argv, QString(),
            QStringLiteral("Supprime du serveur de bases de données les comptes TAM_ des utilisateurs, en tant "
                           "qu'administrateur de Tamro_Admin.ini (code 0 : fait, 1 : échec, 3 : pas d'affichage).")))
        return *code;
    QApplication application(argc, argv);
    os::installFrenchTranslations(application);
    const QString folder = QCoreApplication::applicationDirPath();
    // Database 0 may be the installation's local file, shared with the application.
    db::EngineRoot::useRootBeside(folder);
    const UtilitySettings settings(folder);
    const QString database0 = UtilitySettings::ReadServerKey(QDir(folder).filePath(QStringLiteral("RUO_Server.ini")),
                                                             QStringLiteral("Pathperso0"));
    const TFenwaRemover remover(database0, settings.serverAddress(), settings.adminParams(false));
    // No message box: the exit code answers the installation script, and
    // standard error tells whoever runs it by hand why it failed.
    QTextStream report(stderr);
    TRunOnShowDialog window(QStringLiteral("FFenwa"), QStringLiteral("Drop Firebird Users"),
                            [&remover, &report] { return remover.Run(&report); });
    return window.exec();
}
