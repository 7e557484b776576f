#pragma once
// The first error of a compilation: message and position (1-based line and column).

#include <QString>
#include <stdexcept>

namespace script {

class CompileError : public std::runtime_error {
public:
    CompileError(QString message, int line, int column)
        : std::runtime_error(message.toStdString()),
          m_message(std::move(message)),
          m_line(line),
          m_column(column)
    {}

    const QString& message() const { return m_message; }
    int line() const { return m_line; }
    int column() const { return m_column; }
    // "line:column", the form the script editors put between brackets.
    QString position() const { return QStringLiteral("%1:%2").arg(m_line).arg(m_column); }

private:
    QString m_message;
    int m_line;
    int m_column;
};

} // namespace script
