/*
 * Takes the tool from its arguments to its exit code. The argument and display check comes first
 * and can end the run before any application object exists. The locale, a first language, the
 * client library check, the data module, the stores and the main window follow in that order. A
 * database error in the client or data module step, or a failure to make the stores, shows an
 * error box and returns 1. The window is given both the stores and the data module, so teardown
 * runs in reverse.
 */
#include "admintool/shell/wyn_start.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/system_info.h"
#include "admintool/common/wyn_error.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/shell/language_catalogue.h"
#include "admintool/shell/object_images.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_application.h"
#include "admintool/shell/wyn_stores.h"
#include "platform/db/client_version.h"
#include "platform/db/database_error.h"
#include "platform/db/engine_root.h"

#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <memory>

namespace wyn {

WynStart::Preflight WynStart::preflight(const QStringList& arguments, bool hasDisplay)
{
    // The program name is skipped, and help is looked for before the display, so --help prints and
    // exits with 0 even where there is none.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == u"--help" || argument == u"-h" || argument == u"-?" || argument == u"/?")
            return {0, QString::fromLatin1(kUsage)};
    }
    if (!hasDisplay)
        return {1, QString::fromLatin1(kNoDisplay)};
    return {};
}

bool WynStart::displayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // A variable set to an empty string counts as unset. QT_QPA_PLATFORM alone is enough, so an
    // offscreen run passes.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

int WynStart::run(int argc, char** argv, const Assembly& assemble)
{
    {
        // Before the application object: without a display Qt would abort.
        QStringList arguments;
        for (int index = 0; index < argc; ++index)
            arguments << QString::fromLocal8Bit(argv[index]);
        const Preflight before = preflight(arguments, displayAvailable());
        if (before.exitCode >= 0) {
            std::fputs(before.output.toLocal8Bit().constData(), before.exitCode == 0 ? stdout : stderr);
            return before.exitCode;
        }
    }
    WynApplication application(argc, argv);
    // A copy laid out in an installation beside its firebird.conf runs the
    // engine as the installation's programs do, so it opens their database
    // while they run.
    db::EngineRoot::useRootBeside(QCoreApplication::applicationDirPath());
    SystemInfo::programVersion();
    QLocale::setDefault(QLocale::system());
    QApplication::setWindowIcon(ObjectImages::instance().icon(1));

    LanguageCatalogue& languages = LanguageCatalogue::instance();
    languages.discover(QFileInfo(SystemInfo::programPath()).absolutePath());
    // Serves the messages shown before the stores exist; their settings then switch the language
    // again. value(0) gives an empty string when the system lists no language.
    languages.switchTo(languages.startLanguage(QLocale::system().uiLanguages().value(0)));

    std::unique_ptr<Tdm_wyn_Main> dataModule;
    try {
        // The client library answers for itself before any window needs it.
        db::ClientVersion::current();
        dataModule = std::make_unique<Tdm_wyn_Main>();
    } catch (const db::DatabaseError&) {
        ErrorDlg(QString::fromLatin1(kClientMissing));
        return 1;
    }
    std::unique_ptr<TWynStores> stores;
    try {
        stores = std::make_unique<TWynStores>();
    } catch (const std::exception& error) {
        ErrorDlg(WynApplication::messageOf(error));
        return 1;
    }
    int exitCode = 0;
    {
        Twnd_wyn_Main window(*stores, dataModule.get());
        // The default argument is an empty std::function, which would throw if called.
        if (assemble)
            assemble(window);
        window.show();
        exitCode = application.exec();
    }
    stores.reset();
    dataModule.reset();
    return exitCode;
}

} // namespace wyn
