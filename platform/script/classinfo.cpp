#include "platform/script/classinfo.h"

#include "platform/script/unit.h"

namespace script {

ClassInfo::ClassInfo(Unit &unit, const QString &name, const ClassInfo *ancestor)
    : unit_(unit), name_(name), ancestor_(ancestor)
{
    type_.kind = TypeKind::Class;
    type_.name = name;
    type_.classInfo = this;
}

bool ClassInfo::inheritsFrom(const ClassInfo *other) const
{
    for (const ClassInfo *current = this; current; current = current->ancestor_)
        if (current == other)
            return true;
    return false;
}

PropertyInfo &ClassInfo::addProperty(const QString &name, const QString &typeName, PropertyGetter getter,
                                     PropertySetter setter)
{
    PropertyInfo &property = properties_.emplace_back();
    property.name = name;
    property.type = unit_.resolveTypeName(typeName);
    property.getter = std::move(getter);
    property.setter = std::move(setter);
    propertyIndex_.insert(name.toUpper(), &property);
    return property;
}

PropertyInfo &ClassInfo::addIndexedProperty(const QString &name, const QString &indexTypeName, const QString &typeName,
                                            PropertyGetter getter, PropertySetter setter, bool isDefault)
{
    PropertyInfo &property = addProperty(name, typeName, std::move(getter), std::move(setter));
    property.indexType = unit_.resolveTypeName(indexTypeName);
    if (isDefault)
        defaultProperty_ = &property;
    return property;
}

MethodInfo &ClassInfo::addMethod(const QString &declaration, MethodCallback callback)
{
    MethodInfo &method = methods_.emplace_back();
    method.signature = unit_.parseDeclaration(declaration);
    method.upperName = method.signature.name.toUpper();
    method.callback = std::move(callback);
    methodIndex_.insert(method.upperName, &method);
    return method;
}

MethodInfo &ClassInfo::addConstructor(const QString &declaration, ConstructorCallback callback)
{
    MethodInfo &method = methods_.emplace_back();
    method.signature = unit_.parseDeclaration(declaration);
    method.signature.isConstructor = true;
    method.signature.resultType = &type_;
    method.upperName = method.signature.name.toUpper();
    method.constructor = std::move(callback);
    methodIndex_.insert(method.upperName, &method);
    return method;
}

const PropertyInfo *ClassInfo::findProperty(const QString &name) const
{
    const QString key = name.toUpper();
    for (const ClassInfo *current = this; current; current = current->ancestor_)
        if (const PropertyInfo *property = current->propertyIndex_.value(key, nullptr))
            return property;
    return nullptr;
}

const MethodInfo *ClassInfo::findMethod(const QString &name) const
{
    const QString key = name.toUpper();
    for (const ClassInfo *current = this; current; current = current->ancestor_)
        if (const MethodInfo *method = current->methodIndex_.value(key, nullptr))
            return method;
    return nullptr;
}

const PropertyInfo *ClassInfo::defaultProperty() const
{
    for (const ClassInfo *current = this; current; current = current->ancestor_)
        if (current->defaultProperty_)
            return current->defaultProperty_;
    return nullptr;
}

} // namespace script
