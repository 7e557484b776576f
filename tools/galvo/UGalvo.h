#pragma once
// Tells an installation script whether the Firebird server is installed here
// and whether the installation's administrator can log in to it: exit code 0
// (not installed), 1 (installed, login works) or 2 (installed, login refused).

#include <QString>
#include <QStringList>

class TGalvoProbe {
public:
    struct Location {
        QString firebirdRoot; // the FIREBIRD environment variable, empty when unset
        QString defaultServerProgram; // where the distribution installs the server
    };

    TGalvoProbe(Location location, QString serverAddress, QStringList adminParams);

    static Location SystemLocation();

    // The server program itself, not the client's configuration that every
    // machine with the client library has.
    bool IsServerInstalled() const;
    // Logs in to the service manager over loopback: never through the
    // embedded engine, which would accept any password.
    bool CanAttachServiceManager() const;
    int Run() const;

private:
    Location mLocation;
    QString mServerAddress;
    QStringList mAdminParams;
};
