#pragma once
// Internal carrier of a script exception while the interpreter unwinds: the
// exception object and the position of the statement that raised it.

#include "platform/script/exceptionobject.h"

#include <memory>

namespace script {

class ScriptException {
public:
    ScriptException(const QString &className, const QString &message)
        : object_(std::make_shared<ExceptionObject>(className, message)) {}
    explicit ScriptException(std::shared_ptr<ExceptionObject> object) : object_(std::move(object)) {}

    const std::shared_ptr<ExceptionObject> &object() const { return object_; }
    bool hasPosition() const { return line_ > 0; }
    void setPosition(int line, int column) { line_ = line; column_ = column; }
    int line() const { return line_; }
    int column() const { return column_; }

private:
    std::shared_ptr<ExceptionObject> object_;
    int line_ = 0;
    int column_ = 0;
};

// Stops a script for good (step limit, recursion limit): scripts cannot catch it.
class ScriptAbort {
public:
    explicit ScriptAbort(QString message) : message_(std::move(message)) {}
    const QString &message() const { return message_; }
    int line = 0;
    int column = 0;

private:
    QString message_;
};

} // namespace script
