#pragma once
// A failed transfer, with a French message a user can read and the kind of
// failure for callers that react to it. Messages never carry a password.

#include <stdexcept>
#include <QString>

namespace net {

class NetError : public std::runtime_error {
public:
    enum class Kind { Connection, Login, NotFound, AccessDenied, Timeout, Cancelled, Protocol, LocalFile, Certificate };

    NetError(Kind kind, const QString& message, long responseCode = 0)
        : std::runtime_error(message.toStdString()),
          m_kind(kind),
          m_message(message),
          m_responseCode(responseCode)
    {}

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    // The server's last reply code (HTTP status or FTP reply), 0 when none.
    long responseCode() const { return m_responseCode; }

private:
    Kind m_kind;
    QString m_message;
    long m_responseCode;
};

} // namespace net
