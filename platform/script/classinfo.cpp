/*
 * Builds the member tables of one script class and answers look-ups on them. Registration appends
 * an entry to a deque, has the owning unit resolve its type names or parse its heading, then
 * indexes the entry under its upper-cased name. Look-ups fold the name the same way, try this
 * class first and then climb the ancestors, so a redeclared member hides the inherited one.
 */
#include "platform/script/classinfo.h"

#include "platform/script/unit.h"

namespace script {

ClassInfo::ClassInfo(Unit& unit, const QString& name, const ClassInfo* ancestor)
    : m_unit(unit),
      m_name(name),
      m_ancestor(ancestor)
{
    m_type.kind = TypeKind::Class;
    m_type.name = name;
    // The type points back at this object and is itself handed out by address, so a ClassInfo has
    // to stay where it was built.
    m_type.classInfo = this;
}

bool ClassInfo::inheritsFrom(const ClassInfo* other) const
{
    // Starting at this makes a class inherit from itself; a null other matches nothing and gives
    // false.
    for (const ClassInfo* current = this; current; current = current->m_ancestor)
        if (current == other)
            return true;
    return false;
}

PropertyInfo& ClassInfo::addProperty(const QString& name, const QString& typeName, PropertyGetter getter,
                                     PropertySetter setter)
{
    // Appending to a deque leaves existing elements in place, so the indexed pointers and returned
    // references survive later registrations; a vector could break them.
    PropertyInfo& property = m_properties.emplace_back();
    property.name = name;
    property.type = m_unit.resolveTypeName(typeName);
    property.getter = std::move(getter);
    property.setter = std::move(setter);
    // Inserting an existing key replaces its pointer: after "Count" and then "COUNT", look-up
    // finds the second, while properties() still lists both.
    m_propertyIndex.insert(name.toUpper(), &property);
    return property;
}

PropertyInfo& ClassInfo::addIndexedProperty(const QString& name, const QString& indexTypeName, const QString& typeName,
                                            PropertyGetter getter, PropertySetter setter, bool isDefault)
{
    PropertyInfo& property = addProperty(name, typeName, std::move(getter), std::move(setter));
    property.indexType = m_unit.resolveTypeName(indexTypeName);
    if (isDefault)
        m_defaultProperty = &property;
    return property;
}

MethodInfo& ClassInfo::addMethod(const QString& declaration, MethodCallback callback)
{
    MethodInfo& method = m_methods.emplace_back();
    method.signature = m_unit.parseDeclaration(declaration);
    method.upperName = method.signature.name.toUpper();
    method.callback = std::move(callback);
    m_methodIndex.insert(method.upperName, &method);
    return method;
}

MethodInfo& ClassInfo::addConstructor(const QString& declaration, ConstructorCallback callback)
{
    MethodInfo& method = m_methods.emplace_back();
    method.signature = m_unit.parseDeclaration(declaration);
    method.signature.isConstructor = true;
    // Overrides whatever result the heading gave: a constructor yields this class.
    method.signature.resultType = &m_type;
    method.upperName = method.signature.name.toUpper();
    method.constructor = std::move(callback);
    m_methodIndex.insert(method.upperName, &method);
    return method;
}

const PropertyInfo* ClassInfo::findProperty(const QString& name) const
{
    const QString key = name.toUpper();
    for (const ClassInfo* current = this; current; current = current->m_ancestor)
        if (const PropertyInfo* property = current->m_propertyIndex.value(key, nullptr))
            return property;
    return nullptr;
}

const MethodInfo* ClassInfo::findMethod(const QString& name) const
{
    const QString key = name.toUpper();
    for (const ClassInfo* current = this; current; current = current->m_ancestor)
        if (const MethodInfo* method = current->m_methodIndex.value(key, nullptr))
            return method;
    return nullptr;
}

const PropertyInfo* ClassInfo::defaultProperty() const
{
    for (const ClassInfo* current = this; current; current = current->m_ancestor)
        if (current->m_defaultProperty)
            return current->m_defaultProperty;
    return nullptr;
}

} // namespace script
