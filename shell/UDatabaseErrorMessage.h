#pragma once
// The French text a database error is shown with: the duplicate key, the
// foreign-key violation and the lost connection have fixed messages, every
// other error shows its code and the server's message. A lost connection
// covers every code Firebird 3 gives for a dead attachment, not only 335544721;
// one that cut off a commit says the changes may or may not have been written.

#include <QString>

namespace db {
class DatabaseError;
}

class TDatabaseErrorMessage {
public:
    static constexpr long DuplicateKey = 335544665;
    static constexpr long ForeignKey = 335544466;
    static constexpr long ConnectionLost = 335544721;

    static QString textFor(const db::DatabaseError& error);
    // After the message of such an error the application closes.
    static bool isLostConnection(long firebirdCode);
    // The server's accounts cannot be managed: its security database is out
    // of reach (on a local database, often held by the machine's own server).
    static bool isSecurityDatabaseRefusal(const db::DatabaseError& error);

    // A refused start-up: the fixed text, then the database's path and the
    // server's reason, so a read-only file, a missing one or a server down can
    // be told apart. The same lines go to standard error for whoever started
    // the program from a console or a script.
    static QString startupFailureText(const QString& fixedText, const QString& databasePath, const QString& reason);
    static void writeToStandardError(const QString& text);
};
