#pragma once
// The object a script sees in "on E: Exception do": class name and message.
// Run-time errors of the engine (conversion, overflow, division by zero) are
// raised as such objects too, so scripts can catch them as on the old platform.

#include "platform/script/object.h"

#include <QString>

namespace script {

class ExceptionObject : public Object {
public:
    ExceptionObject(const QString& className, const QString& message);

    const QString& className() const { return m_className; }
    const QString& message() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }

private:
    QString m_className;
    QString m_message;
};

} // namespace script
