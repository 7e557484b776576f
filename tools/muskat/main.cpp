/*
 * Checks the command line, sets up the application, its translations and the engine root, then
 * opens the window whose work imports from the program's own folder. Once the window has closed
 * the exit code is 0, whatever the import reported.
 */
#include "tools/common/program_start.h"
#include "tools/muskat/MuskatDatabaseRunner.h"
#include "tools/muskat/UMainMuskat.h"
#include "tools/muskat/UMuskat.h"

#include "platform/db/engine_root.h"
#include "platform/os/french_translations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (const auto code = ProgramStart::check(
            argc, argv, QString(),
            QStringLiteral("Importe les domaines d'analyse DOM_*.xml de son dossier dans chaque base de "
                           "Appli/System/Core/Tamro_Server.ini.")))
        return *code;
    QApplication application(argc, argv);
    os::installFrenchTranslations(application);
    QApplication::setApplicationDisplayName(TFMainMuskat::kApplicationTitle);
    const QString folder = QCoreApplication::applicationDirPath();
    db::EngineRoot::useRootBeside(folder);
    // Declared before the window, whose work holds a reference to it.
    TMuskatDatabaseRunner runner;
    TFMainMuskat window([&](TMuskatMessageSink& sink) { TMuskatImporter(folder, sink, runner).Run(); });
    window.exec();
    return 0;
}
