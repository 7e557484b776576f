#pragma once
// What the small database tools read from the installation: a key of the
// SERVER section of their ini file (RUO_Server.ini), and the server
// administrator's account from Tamro_Install.ini in the same folder.

#include "core/framework/InstallationSettings.h"

#include <QString>
#include <QStringList>

class UtilitySettings {
public:
    // Reads the installation file of the given folder; a missing file leaves
    // the administrator's password empty, so the server refuses the login.
    explicit UtilitySettings(const QString& folder);

    // Section SERVER of an ini file; empty when the file or the key is missing.
    static QString ReadServerKey(const QString& iniPath, const QString& key);

    QString adminUser() const { return mInstallation.serverAdminUser; }
    // Host (or "host/port") of the database server's service manager.
    QString serverAddress() const { return mServerAddress; }
    // Connection lines of the administrator, with ISO 8859-1 text when asked.
    QStringList adminParams(bool withCharacterSet) const;

private:
    InstallationSettings mInstallation;
    QString mServerAddress;
};
