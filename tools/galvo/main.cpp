#include "tools/common/run_on_show_dialog.h"
#include "tools/common/utility_settings.h"
#include "tools/galvo/UGalvo.h"
#include "platform/os/french_translations.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    os::installFrenchTranslations(application);
    const UtilitySettings settings(QCoreApplication::applicationDirPath());
    const TGalvoProbe probe(TGalvoProbe::SystemLocation(), settings.serverAddress(), settings.adminParams(false));
    TRunOnShowDialog window(
        QStringLiteral("FGalvo"), QStringLiteral("FireBird installation Tester"), [&probe] { return probe.Run(); },
        nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window.setFixedSize(160, 35);
    return window.exec();
}
