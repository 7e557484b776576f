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
    // The host object the host's members work on, for a class descending from a host class.
    const std::shared_ptr<Object>* hostPart() const override { return m_host ? &m_host : nullptr; }
    void setHostPart(std::shared_ptr<Object> host) { m_host = std::move(host); }

private:
    const ScriptClass* m_class;
    std::vector<Value> m_fields;
    std::shared_ptr<Object> m_host;
};

} // namespace script
