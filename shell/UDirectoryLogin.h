#pragma once
// The directory login: finds the user in the directory database named by
// SLV_LDAP (APP_LDAP for the directory, V_GEN_CONSEILLER for the user's
// identity and groups), requires the group GROUP_LDAP, mirrors the user in
// the application's users table, checks the password by a directory bind and
// sets the session values. Any failure says why on the progress line.

#include <QString>

#include <functional>

class TDirectoryBind;

class TDirectoryLogin {
public:
    using Progress = std::function<void(const QString& line)>;

    TDirectoryLogin(TDirectoryBind& directory, Progress progress);

    // True when the user is found, in the group and the bind accepts the password.
    bool check(const QString& userName, const QString& password);

    static QString unreachableText(const QString& userName);

private:
    struct DirectoryUser {
        int type = 0;
        QString host;
        QString uid;
        QString surname;
        QString firstName;
        QString groups;
        QString dn;
    };
    bool findDirectoryUser(const QString& slv, const QString& userName, DirectoryUser& user);
    int mirrorUser(const DirectoryUser& user, const QString& password);
    void loadSessionValues(int numCons, const QString& password);

    TDirectoryBind& mDirectory;
    Progress mProgress;
};
