#pragma once
// A record value of a script: its fields in declaration order. Records are
// values, not references: assigning one or passing it by value copies it
// (nested records too), so that no two variables share their fields.

#include "platform/script/object.h"
#include "platform/script/value.h"

#include <memory>
#include <vector>

namespace script {

struct TypeInfo;

class RecordObject : public Object {
public:
    RecordObject() = default;

    std::vector<Value>& fields() { return m_fields; }
    const std::vector<Value>& fields() const { return m_fields; }

    // Every field at its type's default value (nested records made too).
    static std::shared_ptr<RecordObject> make(const TypeInfo& type);
    // The copy an assignment makes.
    std::shared_ptr<RecordObject> copy() const;

private:
    std::vector<Value> m_fields;
};

} // namespace script
