#include "platform/script/exceptionobject.h"

#include "platform/script/unit.h"

namespace script {

ExceptionObject::ExceptionObject(const QString &className, const QString &message)
    : className_(className), message_(message)
{
    const ClassInfo *found = Unit::system().findClass(className);
    setClassInfo(found ? found : Unit::system().findClass(QStringLiteral("Exception")));
}

} // namespace script
