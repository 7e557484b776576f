#pragma once
// An instance of a class the script declared: its fields, and its class for
// the calls of virtual methods.

#include "platform/script/object.h"
#include "platform/script/value.h"

#include <memory>
#include <vector>

namespace script {

struct ScriptClass;

class ScriptObject : public Object {
public:
    explicit ScriptObject(const ScriptClass& scriptClass);

    const ScriptClass& scriptClass() const { return *m_class; }
    std::vector<Value>& fields() { return m_fields; }

private:
    const ScriptClass* m_class;
    std::vector<Value> m_fields;
};

} // namespace script
