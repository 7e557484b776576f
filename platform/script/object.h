#pragma once
// Base of everything a script holds by reference: host objects, string lists,
// exceptions and arrays. A host class derives from it (or wraps its object in
// a small derived class) and is described to scripts by a ClassInfo.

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

private:
    const ClassInfo* m_classInfo;
};

} // namespace script
