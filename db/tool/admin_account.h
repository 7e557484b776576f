#pragma once
// The database administrator account that creates and upgrades databases. It is
// a setting of the installation: read from ISC_USER / ISC_PASSWORD (the
// variables the Firebird tools read too), else from the administrators' file
// Tamro_Admin.ini beside TAMRO_INSTALL_INI when this account may read it;
// never written in the program. The embedded engine checks no password, so a
// local file needs only a name.

#include <QString>
#include <QStringList>

struct AdminAccount {
    QString user;
    QString password;

    static AdminAccount fromEnvironment();
    // Parameter lines of an administrator attachment in the application's character set.
    QStringList connectionParams() const;
};
