#include "tools/muskat/MuskatDatabaseRunner.h"
#include "tools/muskat/UMainMuskat.h"
#include "tools/muskat/UMuskat.h"

#include "platform/db/engine_root.h"
#include "platform/os/french_translations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    os::installFrenchTranslations(application);
    QApplication::setApplicationDisplayName(TFMainMuskat::kApplicationTitle);
    const QString folder = QCoreApplication::applicationDirPath();
    db::EngineRoot::useRootBeside(folder);
    TMuskatDatabaseRunner runner;
    TFMainMuskat window([&](TMuskatMessageSink& sink) { TMuskatImporter(folder, sink, runner).Run(); });
    window.exec();
    return 0;
}
