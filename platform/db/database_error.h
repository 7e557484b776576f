#pragma once
// The one exception type of the database layer: every failure of a connection,
// transaction, statement, BLOB, event or service call raises DatabaseError with
// the Firebird error code (first gds code of the status vector), the SQL code
// and the server's formatted message. Abort is a handler's silent refusal.

#include <QString>
#include <QByteArray>

#include <cstdint>
#include <exception>

namespace db {

class DatabaseError : public std::exception {
public:
    enum class Kind {
        Failure,
        // The connection was lost during a commit: its outcome is unknown.
        CommitInterrupted,
    };

    // firebirdCode: first gds code (e.g. 335544665); 0 when the failure comes from
    // this layer itself (bad argument, conversion) rather than from the server.
    explicit DatabaseError(const QString& message, long firebirdCode = 0, int sqlCode = 0);

    // Builds the error from a Firebird status vector (isc_status layout).
    static DatabaseError fromStatusVector(const intptr_t* statusVector, const QString& context = {});
    // The commit that failed with cause, a lost connection; the cause's codes stay,
    // so that what handles a lost connection still sees one.
    static DatabaseError commitInterrupted(const DatabaseError& cause);
    static inline const QString CommitInterruptedText =
        QStringLiteral("La connexion a été perdue pendant la validation : les modifications ont peut-être été "
                       "enregistrées, ou non ; vérifiez les données après la reconnexion.");
    // Every code Firebird 3 gives for a dead attachment or one the server shut down.
    static bool isLostConnectionCode(long firebirdCode);
    bool connectionLost() const { return isLostConnectionCode(m_firebirdCode); }

    Kind kind() const { return m_kind; }

    long firebirdCode() const { return m_firebirdCode; }
    int sqlCode() const { return m_sqlCode; }
    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    long m_firebirdCode = 0;
    int m_sqlCode = 0;
    Kind m_kind = Kind::Failure;
};

// Raised by an event handler to stop the current operation without a message:
// the application's handler ignores it.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted"; }
};

} // namespace db
