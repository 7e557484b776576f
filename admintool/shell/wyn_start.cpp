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

#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace wyn {

int WynStart::run(int argc, char** argv, const Assembly& assemble)
{
    WynApplication application(argc, argv);
    SystemInfo::programVersion();
    QLocale::setDefault(QLocale::system());
    QApplication::setApplicationDisplayName(QString::fromLatin1(Twnd_wyn_Main::kTitle));
    QApplication::setWindowIcon(ObjectImages::instance().icon(1));

    LanguageCatalogue& languages = LanguageCatalogue::instance();
    languages.discover(QFileInfo(SystemInfo::programPath()).absolutePath());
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
