#pragma once
// Base of everything a script holds by reference: host objects, string lists,
// exceptions and arrays. A host class derives from it (or wraps its object in
// a small derived class) and is described to scripts by a ClassInfo.

#include <memory>

namespace script {

class ClassInfo;

class Object {
public:
    explicit Object(const ClassInfo* classInfo = nullptr) : m_classInfo(classInfo) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const ClassInfo* classInfo() const { return m_classInfo; }
    void setClassInfo(const ClassInfo* classInfo) { m_classInfo = classInfo; }
    // The host object the host's members work on in place of this one (a script
    // object descending from a host class); null for every other object.
    virtual const std::shared_ptr<Object>* hostPart() const { return nullptr; }

private:
    const ClassInfo* m_classInfo;
};

} // namespace script
