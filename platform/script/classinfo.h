#pragma once
// A class as scripts see it: ancestor, published properties with their get
// and set callbacks, and methods declared by their Pascal text, all dispatched
// to the host. Member look-up walks the ancestors, case-insensitively.

#include "platform/script/callcontext.h"
#include "platform/script/signature.h"

#include <QHash>
#include <deque>
#include <functional>
#include <memory>

namespace script {

class Object;
class Unit;

using CallArguments = std::vector<Value>;
// One callback serves every method of a class: it receives the upper-cased
// method name and the arguments in declaration order (var arguments are
// written back to the script's variables after the call).
using MethodCallback = std::function<Value(Object& instance, const ClassInfo& classType, const QString& methodName,
                                           CallArguments& arguments, const CallContext& context)>;
using ConstructorCallback = std::function<std::shared_ptr<Object>(const ClassInfo& classType, CallArguments& arguments,
                                                                  const CallContext& context)>;
using PropertyGetter = std::function<Value(Object& instance, const Value* index)>;
using PropertySetter = std::function<void(Object& instance, const Value* index, const Value& value)>;

struct PropertyInfo {
    QString name;
    const TypeInfo* type = TypeInfo::variant();
    const TypeInfo* indexType = nullptr; // non-null for an indexed property
    PropertyGetter getter;
    PropertySetter setter; // empty: read-only
};

struct MethodInfo {
    Signature signature;
    QString upperName;
    MethodCallback callback;
    ConstructorCallback constructor; // set for constructors instead of callback
};

class ClassInfo {
public:
    ClassInfo(Unit& unit, const QString& name, const ClassInfo* ancestor);

    const QString& name() const { return m_name; }
    const ClassInfo* ancestor() const { return m_ancestor; }
    const TypeInfo* type() const { return &m_type; }
    bool inheritsFrom(const ClassInfo* other) const;

    // typeName may be any registered or basic type; unknown names become opaque object types.
    PropertyInfo& addProperty(const QString& name, const QString& typeName, PropertyGetter getter,
                              PropertySetter setter = {});
    PropertyInfo& addIndexedProperty(const QString& name, const QString& indexTypeName, const QString& typeName,
                                     PropertyGetter getter, PropertySetter setter = {}, bool isDefault = false);
    // declaration is the method's Pascal heading, e.g. "function Add(S: string): Integer;".
    MethodInfo& addMethod(const QString& declaration, MethodCallback callback);
    MethodInfo& addConstructor(const QString& declaration, ConstructorCallback callback);

    const PropertyInfo* findProperty(const QString& name) const;
    const MethodInfo* findMethod(const QString& name) const;
    const PropertyInfo* defaultProperty() const;

    // In registration order, for the editor's tree.
    const std::deque<PropertyInfo>& properties() const { return m_properties; }
    const std::deque<MethodInfo>& methods() const { return m_methods; }

private:
    Unit& m_unit;
    QString m_name;
    const ClassInfo* m_ancestor;
    TypeInfo m_type;
    std::deque<PropertyInfo> m_properties;
    std::deque<MethodInfo> m_methods;
    QHash<QString, const PropertyInfo*> m_propertyIndex;
    QHash<QString, const MethodInfo*> m_methodIndex;
    const PropertyInfo* m_defaultProperty = nullptr;
};

} // namespace script
