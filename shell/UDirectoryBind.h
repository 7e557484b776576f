#pragma once
// The check of a directory password: a bind on the directory as the user.
// An interface, so that the directory login is tested against a fake one.

#include <QString>

class TDirectoryBind {
public:
    virtual ~TDirectoryBind() = default;
    // directoryPath: "LDAP://host" or "WinNT://host"; userPath: the user's
    // distinguished name (LDAP) or account name (Windows domain).
    virtual bool bind(const QString& directoryPath, const QString& userPath, const QString& password) = 0;
};
