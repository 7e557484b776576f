#pragma once
// What the small database tools read from the installation: a key of the
// SERVER section of their ini file (RUO_Server.ini), and the server
// administrator's account from Tamro_Admin.ini in the same folder (readable
// by the installation's administrators' group only; Tamro_Install.ini, which
// every user reads, does not hold the password). Where that file cannot be
// read, the administrator is asked to type the password when the program
// was started from a terminal.

#include "core/framework/InstallationSettings.h"

#include <QString>
#include <QStringList>

class UtilitySettings {
public:
    // Reads the installation files of the given folder; without the
    // administrator's file, and no terminal to ask on, the password stays
    // empty, so the server refuses the login.
    explicit UtilitySettings(const QString& folder);

    bool hasAdminAccount() const { return mInstallation.hasServerAdminAccount(); }
    static inline const QString AdminPasswordPrompt =
        QStringLiteral("Mot de passe de l'administrateur du serveur de bases de données (%1) : ");

    // Section SERVER of an ini file; empty when the file or the key is missing.
    static QString ReadServerKey(const QString& iniPath, const QString& key);

    QString adminUser() const { return mInstallation.serverAdminUser; }
    // Host (or "host/port") of the database server's service manager.
    QString serverAddress() const { return mServerAddress; }
    // Connection lines of the administrator, with ISO 8859-1 text when asked.
    QStringList adminParams(bool withCharacterSet) const;

private:
    // The password typed on the terminal, without echo; empty without a terminal.
    static QString askOnTerminal(const QString& user);

    InstallationSettings mInstallation;
    QString mServerAddress;
};
