#pragma once
// The directory bind through OpenLDAP: a simple bind as the user, protected by
// StartTLS because it carries the user's password. A directory without TLS is
// bound in the clear only when the installation allows it (Tamro_Install.ini,
// [LDAP] AllowPlainBind=1). A Windows domain is bound the same way.

#include "shell/UDirectoryBind.h"

class TLdapDirectoryBind : public TDirectoryBind {
public:
    explicit TLdapDirectoryBind(bool allowPlainBind = false) : mAllowPlainBind(allowPlainBind) {}

    // The installation's choice, read beside the server ini file.
    static bool plainBindAllowed(const QString& serverIniPath);

    bool bind(const QString& directoryPath, const QString& userPath, const QString& password) override;

    // "ldap://host" for "LDAP://host/..." or "WinNT://host"; empty when no host.
    static QString serverUri(const QString& directoryPath);

private:
    bool mAllowPlainBind;
};
