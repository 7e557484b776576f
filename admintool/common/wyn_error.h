#pragma once
// Base of the tool's own exceptions: failures that the tool's standard
// exception box shows to the user with their text.

#include <QString>
#include <stdexcept>

namespace wyn {

class WynError : public std::runtime_error {
public:
    explicit WynError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace wyn
