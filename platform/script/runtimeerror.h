#pragma once
// The one exception a caller sees when a running script stops on an error:
// the exception class the script would see, its message and the position.

#include <QString>
#include <stdexcept>

namespace script {

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(QString className, QString message, int line, int column)
        : std::runtime_error(message.toStdString()), className_(std::move(className)), message_(std::move(message)),
          line_(line), column_(column) {}

    const QString &className() const { return className_; }
    const QString &message() const { return message_; }
    int line() const { return line_; }
    int column() const { return column_; }

private:
    QString className_;
    QString message_;
    int line_;
    int column_;
};

} // namespace script
