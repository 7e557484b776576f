#pragma once
// The one exception a caller sees when a running script stops on an error:
// the exception class the script would see, its message and the position.

#include <QString>
#include <stdexcept>

namespace script {

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(QString className, QString message, int line, int column)
        : std::runtime_error(message.toStdString()),
          m_className(std::move(className)),
          m_message(std::move(message)),
          m_line(line),
          m_column(column)
    {}

    const QString& className() const { return m_className; }
    const QString& message() const { return m_message; }
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    QString m_className;
    QString m_message;
    int m_line;
    int m_column;
};

} // namespace script
