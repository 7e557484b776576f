/*
 * Asks the system for the machine and account names, keeping no state.
 */
#include "platform/os/computer_info.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace os {

QString ComputerInfo::computerName()
{
    const QString host = QSysInfo::machineHostName();
    // "poste7.ferme.local" becomes "POSTE7".
    return host.section(QLatin1Char('.'), 0, 0).toUpper();
}

QString ComputerInfo::userName()
{
    // The effective user counts; USER serves only when it has no account entry.
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace os
