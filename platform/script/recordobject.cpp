/*
 * Makes records and copies them, both by recursion: make fills fields through
 * operations::defaultValue, which comes back to make for a field that is a record.
 */
#include "platform/script/recordobject.h"

#include "platform/script/operations.h"
#include "platform/script/typeinfo.h"

namespace script {

std::shared_ptr<RecordObject> RecordObject::make(const TypeInfo& type)
{
    auto record = std::make_shared<RecordObject>();
    record->m_fields.reserve(type.fields.size());
    for (const RecordField& field : type.fields)
        record->m_fields.push_back(operations::defaultValue(field.type));
    return record;
}

std::shared_ptr<RecordObject> RecordObject::copy() const
{
    auto record = std::make_shared<RecordObject>();
    record->m_fields.reserve(m_fields.size());
    for (const Value& field : m_fields) {
        // A nested record is copied in turn, or both records would share its fields; any other
        // field goes through Value's own copy.
        if (auto* nested = dynamic_cast<const RecordObject*>(field.objectPointer()))
            record->m_fields.push_back(Value(std::static_pointer_cast<Object>(nested->copy())));
        else
            record->m_fields.push_back(field);
    }
    return record;
}

} // namespace script
