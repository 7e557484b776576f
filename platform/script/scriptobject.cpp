/*
 * Gives a new instance one default value per field of its class, in the class's field order, so
 * both lists share indexes.
 */
#include "platform/script/scriptobject.h"

#include "platform/script/operations.h"
#include "platform/script/scriptclass.h"

namespace script {

ScriptObject::ScriptObject(const ScriptClass& scriptClass) : Object(scriptClass.classInfo), m_class(&scriptClass)
{
    m_fields.reserve(scriptClass.fields.size());
    for (const RecordField& field : scriptClass.fields)
        m_fields.push_back(operations::defaultValue(field.type));
}

} // namespace script
