/*
 * Builds the exception object that scripts catch, with the class registered under its name, or
 * Exception when none is found.
 */
#include "platform/script/exceptionobject.h"

#include "platform/script/unit.h"

namespace script {

ExceptionObject::ExceptionObject(const QString& className, const QString& message)
    : m_className(className),
      m_message(message)
{
    const ClassInfo* found = Unit::system().findClass(className);
    setClassInfo(found ? found : Unit::system().findClass(QStringLiteral("Exception")));
}

} // namespace script
