#pragma once
// Failure of an operating-system service: a file that cannot be written, a
// program that cannot be started.

#include <stdexcept>
#include <QString>

namespace os {

class OsError : public std::runtime_error {
public:
    explicit OsError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace os
