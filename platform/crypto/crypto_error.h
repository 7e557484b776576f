#pragma once
// Failure of an encipherment, digest or archive operation (a missing file, an
// unreadable archive, an entry that would leave its target folder).

#include <stdexcept>
#include <QString>

namespace crypto {

class CryptoError : public std::runtime_error {
public:
    explicit CryptoError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace crypto
