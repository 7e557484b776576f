#pragma once
// Failure of an operating-system service: a file that cannot be written, a
// program that cannot be started.

#include <stdexcept>
#include <QString>

namespace os {

class OsError : public std::runtime_error {
public:
    explicit OsError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace os
