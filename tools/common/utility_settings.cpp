/*
 * Gathers the server administrator's account and the server's address for the database tools. The
 * constructor loads the installation file, asks on the terminal if the account is incomplete, and
 * then reads the address; adminParams later turns the account into connection lines. ReadServerKey
 * stands apart and uses none of this state.
 */
#include "tools/common/utility_settings.h"

#include "platform/os/ini_file.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {
const QString kServerSection = QStringLiteral("SERVER");
}

UtilitySettings::UtilitySettings(const QString& folder) : mServerAddress(QStringLiteral("localhost"))
{
    const QString path = QDir(folder).filePath(InstallationSettings::FileName);
    // Without the file no password is asked for, and the address stays "localhost".
    if (!QFile::exists(path))
        return;
    mInstallation = InstallationSettings::load(path);
    if (!mInstallation.hasServerAdminAccount())
        mInstallation.serverAdminPassword = askOnTerminal(mInstallation.serverAdminUser);
    // Where the administrator's server listens; the machine's own by default.
    const QString address = os::IniFile(path).readString(QStringLiteral("SERVER_ADMIN"), QStringLiteral("Server"));
    if (!address.isEmpty())
        mServerAddress = address;
}

QString UtilitySettings::askOnTerminal(const QString& user)
{
    // The prompt goes to stderr and the answer comes from stdin, so both must be terminals; stdout
    // may be redirected.
    if (!::isatty(STDIN_FILENO) || !::isatty(STDERR_FILENO))
        return {};
    std::fputs(AdminPasswordPrompt.arg(user).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios saved{};
    // Remembers whether saved holds real settings; only then may they be changed and put back.
    const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios hidden = saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    std::string line;
    std::getline(std::cin, line);
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The user's Enter was not echoed either, so the cursor is moved to a new line here.
    std::fputs("\n", stderr);
    return QString::fromLocal8Bit(line.c_str());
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
