#include "core/framework/ProductIdentity.h"
#include "shell/UAppInstance.h"
#include "shell/UMainBlock.h"
#include "shell/URuoApplication.h"

#include "platform/os/qt_settings_store.h"

int main(int argc, char* argv[])
{
    TRuoApplication application(argc, argv);
    // An instance with telephony on takes the command line of a second start, which then ends.
    const QString database = ProductIdentity::userSettingsStore()->readString(QStringLiteral("DB"));
    if (TAppInstance::handOver(TAppInstance::serverName(database.toInt()), QCoreApplication::arguments()))
        return 0;
    TMainBlock mainBlock;
    return mainBlock.run();
}
