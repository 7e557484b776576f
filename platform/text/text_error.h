#pragma once
// A text that cannot be converted: a character outside the target code page, a
// number or date that does not read.

#include <stdexcept>
#include <QString>

namespace text {

class TextError : public std::runtime_error {
public:
    explicit TextError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace text
