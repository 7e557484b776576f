#include "tools/common/utility_settings.h"

#include "platform/os/ini_file.h"

#include <QDir>
#include <QFile>

namespace {
const QString kServerSection = QStringLiteral("SERVER");
}

UtilitySettings::UtilitySettings(const QString& folder) : mServerAddress(QStringLiteral("localhost"))
{
    const QString path = QDir(folder).filePath(InstallationSettings::FileName);
    if (!QFile::exists(path))
        return;
    mInstallation = InstallationSettings::load(path);
    // Where the administrator's server listens; the machine's own by default.
    const QString address = os::IniFile(path).readString(QStringLiteral("SERVER_ADMIN"), QStringLiteral("Server"));
    if (!address.isEmpty())
        mServerAddress = address;
}

QString UtilitySettings::ReadServerKey(const QString& iniPath, const QString& key)
{
    if (!QFile::exists(iniPath))
        return {};
    return os::IniFile(iniPath).readString(kServerSection, key);
}

QStringList UtilitySettings::adminParams(bool withCharacterSet) const
{
    QStringList params{QStringLiteral("user_name=") + mInstallation.serverAdminUser,
                       QStringLiteral("password=") + mInstallation.serverAdminPassword};
    if (withCharacterSet)
        params << QStringLiteral("lc_ctype=ISO8859_1");
    return params;
}
