#pragma once
// Base of everything a script holds by reference: host objects, string lists,
// exceptions and arrays. A host class derives from it (or wraps its object in
// a small derived class) and is described to scripts by a ClassInfo.

namespace script {

class ClassInfo;

class Object {
public:
    explicit Object(const ClassInfo *classInfo = nullptr) : classInfo_(classInfo) {}
    virtual ~Object() = default;
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    const ClassInfo *classInfo() const { return classInfo_; }
    void setClassInfo(const ClassInfo *classInfo) { classInfo_ = classInfo; }

private:
    const ClassInfo *classInfo_;
};

} // namespace script
