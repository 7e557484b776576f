#pragma once
// The first error of a compilation: message and position (1-based line and column).

#include <QString>
#include <stdexcept>

namespace script {

class CompileError : public std::runtime_error {
public:
    CompileError(QString message, int line, int column)
        : std::runtime_error(message.toStdString()), message_(std::move(message)), line_(line), column_(column) {}

    const QString &message() const { return message_; }
    int line() const { return line_; }
    int column() const { return column_; }
    // "line:column", the form the script editors put between brackets.
    QString position() const { return QStringLiteral("%1:%2").arg(line_).arg(column_); }

private:
    QString message_;
    int line_;
    int column_;
};

} // namespace script
