#pragma once
// The directory login: finds the user in the directory database named by
// SLV_LDAP (APP_LDAP for the directory, V_GEN_CONSEILLER for the user's
// identity and groups), requires the group GROUP_LDAP, mirrors the user in
// the application's users table, checks the password by a directory bind and
// sets the session values. Any failure says why on the progress line.

#include <QString>

#include <functional>

class TDirectoryBind;

namespace db {
class DatabaseError;
}

class TDirectoryLogin {
public:
    using Progress = std::function<void(const QString& line)>;

    TDirectoryLogin(TDirectoryBind& directory, Progress progress);

    // True when the user is found, in the group and the bind accepts the password.
    bool check(const QString& userName, const QString& password);

    static QString unreachableText(const QString& userName);
    // The server's refusals of the mirrored row (the texts of its exceptions).
    static inline const QString TakenRowText =
        QStringLiteral("Cet utilisateur de l'annuaire ne peut pas être relié à une fiche existante : demandez à "
                       "l'administrateur de le relier dans la fiche de l'utilisateur");
    static inline const QString PrivilegedUserText =
        QStringLiteral("Le mot de passe d'un utilisateur qui a des droits d'administration n'est jamais changé par "
                       "l'annuaire : connectez-vous avec le mot de passe de l'application ou demandez à "
                       "l'administrateur");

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
    bool loadSessionValues(int numCons, const QString& password);
    static QString refusalText(const db::DatabaseError& error);

    TDirectoryBind& mDirectory;
    Progress mProgress;
};
