#pragma once
// Internal carrier of a script exception while the interpreter unwinds: the
// exception object and the position of the statement that raised it.

#include "platform/script/exceptionobject.h"

#include <memory>

namespace script {

class ScriptException {
public:
    ScriptException(const QString& className, const QString& message)
        : m_object(std::make_shared<ExceptionObject>(className, message))
    {}
    explicit ScriptException(std::shared_ptr<ExceptionObject> object) : m_object(std::move(object)) {}

    const std::shared_ptr<ExceptionObject>& object() const { return m_object; }
    bool hasPosition() const { return m_line > 0; }
    void setPosition(int line, int column)
    {
        m_line = line;
        m_column = column;
    }
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    std::shared_ptr<ExceptionObject> m_object;
    int m_line = 0;
    int m_column = 0;
};

// Stops a script for good (step limit, recursion limit): scripts cannot catch it.
class ScriptAbort {
public:
    explicit ScriptAbort(QString message) : m_message(std::move(message)) {}
    const QString& message() const { return m_message; }
    int line = 0;
    int column = 0;

private:
    QString m_message;
};

} // namespace script
