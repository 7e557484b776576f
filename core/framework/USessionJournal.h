#pragma once
// The session journal APP_SESSION: the connection, disconnection and failed
// password rows of the main application, the takeover of a user's other open
// sessions (kill flag and a forced disconnection row each) and the kill flag
// the running session watches. Each call works in a transaction of its own.

#include <QList>
#include <QString>
#include <QVariant>

namespace db {
class Database;
}

class TSessionJournal {
public:
    explicit TSessionJournal(db::Database* database) : mDatabase(database) {}

    static inline const QString ProgramTag = QStringLiteral("Tamro");
    static inline const QString ConnectionLabel = QStringLiteral("Connexion Tamro");
    static inline const QString DisconnectionLabel = QStringLiteral("Déconnexion Tamro");
    static inline const QString FailedPasswordLabel = QStringLiteral("Echec mot de passe");
    static inline const QString ForcedDisconnectionLabel = QStringLiteral("Deconnexion forcée");

    // Each returns the new row's ID_SES. The connection row needs the token
    // that the user's password check has just returned (Session::loginToken),
    // the disconnection row the same token and the connection's number: the
    // server refuses them otherwise, so nobody writes another user's rows.
    qint64 writeConnection(int userNumber, const QString& fullName, const QString& loginToken);
    qint64 writeDisconnection(int userNumber, const QString& fullName, qint64 sessionNumber, const QString& loginToken);
    qint64 writeFailedPassword(int userNumber, const QString& fullName);

    // ID_SES of the 'O' rows of the user that no 'F' row closes (a logged-in
    // account's reading; the pre-login account does not read the journal).
    QList<qint64> openSessions(int userNumber);
    // Sets the kill flag of every open session of the user and closes each
    // with a forced row; returns how many were taken over. Only for the user
    // whose password is given (in its stored, enciphered form): nothing
    // otherwise.
    int takeOverOpenSessions(int userNumber, const QString& storedPassword);

    // True when another login has asked this session to end.
    bool isKilled(qint64 sessionNumber);

private:
    qint64 insertRow(const QString& type, int userNumber, const QString& fullName, const QString& label,
                     const QVariant& endOf, const QString& loginToken);

    db::Database* mDatabase;
};
