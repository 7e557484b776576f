/*
 * Finds members of a script class by name, ignoring case; a miss gives -1 or null, not an
 * exception.
 */
#include "platform/script/scriptclass.h"

namespace script {

int ScriptClass::fieldIndex(const QString& fieldName) const
{
    // Inherited fields come first in the same list, so scanning backwards is enough: with a name
    // at 0 and 2, 2 wins.
    for (size_t index = fields.size(); index-- > 0;) // a descendant's field hides its ancestor's
        if (fields[index].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(index);
    return -1;
}

const ScriptClass::Method* ScriptClass::findMethod(const QString& methodName) const
{
    // Each class lists only its own methods, so the walk climbs the ancestors and the nearest
    // match wins.
    for (const ScriptClass* level = this; level; level = level->ancestor)
        for (const Method& method : level->methods)
            if (method.name.compare(methodName, Qt::CaseInsensitive) == 0)
                return &method;
    return nullptr;
}

const ScriptClass::Property* ScriptClass::findProperty(const QString& propertyName) const
{
    for (const ScriptClass* level = this; level; level = level->ancestor)
        for (const Property& property : level->properties)
            if (property.name.compare(propertyName, Qt::CaseInsensitive) == 0)
                return &property;
    return nullptr;
}

} // namespace script
