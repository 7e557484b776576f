/*
 * Builds the stores over a temporary folder; the environment must be filled in and the program
 * folder created before TWynStores is constructed from it.
 */
#include "admintool/shell/tests/shell_fixture.h"

namespace wyn::test {

TempStores::TempStores(bool removable)
{
    environment.removable = removable;
    environment.programFolder = folder.filePath(QStringLiteral("program"));
    environment.applicationDataFolder = folder.filePath(QStringLiteral("config"));
    environment.companyName = QStringLiteral("Quenz");
    environment.productName = QStringLiteral("Wynhaus");
    QDir().mkpath(environment.programFolder);
    stores = std::make_unique<TWynStores>(environment);
}

} // namespace wyn::test
