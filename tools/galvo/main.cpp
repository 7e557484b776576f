#include "tools/common/utility_settings.h"
#include "tools/galvo/UGalvo.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const UtilitySettings settings(QCoreApplication::applicationDirPath());
    const TGalvoProbe probe(TGalvoProbe::SystemLocation(), settings.serverAddress(), settings.adminParams(false));
    TFGalvo window(probe);
    return window.exec();
}
