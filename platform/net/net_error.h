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
        : std::runtime_error(message.toStdString()), kind_(kind), message_(message), responseCode_(responseCode) {}

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }
    // The server's last reply code (HTTP status or FTP reply), 0 when none.
    long responseCode() const { return responseCode_; }

private:
    Kind kind_;
    QString message_;
    long responseCode_;
};

} // namespace net
