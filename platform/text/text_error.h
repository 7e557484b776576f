#pragma once
// A text that cannot be converted: a character outside the target code page, a
// number or date that does not read.

#include <stdexcept>
#include <QString>

namespace text {

class TextError : public std::runtime_error {
public:
    explicit TextError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace text
