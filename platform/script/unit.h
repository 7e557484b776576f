#pragma once
// A registry of what scripts may name: classes, functions, constants,
// variables and types. The system unit holds the run-time library; the global
// unit is the host's process-wide registry shared by every engine (its parent
// is the system unit). Look-ups are case-insensitive and walk the parents.

#include "platform/script/classinfo.h"

#include <QHash>
#include <deque>
#include <memory>

namespace script {

using FunctionCallback = std::function<Value(CallArguments& arguments, const CallContext& context)>;

struct FunctionInfo {
    Signature signature;
    FunctionCallback callback;
    QString category;
};

struct ConstantInfo {
    QString name;
    Value value;
    const TypeInfo* type = TypeInfo::variant();
};

struct VariableInfo {
    QString name;
    const TypeInfo* type = TypeInfo::variant();
    Value value; // shared by every engine that runs with this unit
};

class Unit {
public:
    explicit Unit(const Unit* parent = nullptr);
    ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    static Unit& system();
    static Unit& global();

    const Unit* parent() const { return m_parent; }

    // Registering a class name twice returns the first registration.
    ClassInfo& addClass(const QString& name, const QString& ancestorName);
    FunctionInfo& addFunction(const QString& declaration, FunctionCallback callback, const QString& category = {});
    void addConstant(const QString& name, const Value& value, const QString& typeName = {});
    VariableInfo& addVariable(const QString& name, const QString& typeName, const Value& initialValue = {});
    // "type Name = <type text>", e.g. addType("TIntArray", "array of Integer").
    const TypeInfo* addType(const QString& name, const QString& typeText);
    // An enumeration: its values become Integer constants 0, 1, 2...
    void addEnumeration(const QString& name, const QStringList& values);

    const ClassInfo* findClass(const QString& name) const;
    const FunctionInfo* findFunction(const QString& name) const;
    const ConstantInfo* findConstant(const QString& name) const;
    VariableInfo* findVariable(const QString& name) const;
    const TypeInfo* findType(const QString& name) const;

    // A basic, registered or class type; an unknown name gives an opaque object type.
    const TypeInfo* resolveTypeName(const QString& name);
    // Parses a routine heading against this unit's types (throws CompileError).
    Signature parseDeclaration(const QString& declaration);
    // Owns a type built while parsing declarations (arrays of...).
    const TypeInfo* ownType(const TypeInfo& type);
    const Signature* ownSignature(const Signature& signature);

    // Registration order, for the editor's tree of this unit (not its parents).
    const std::deque<ClassInfo>& classes() const { return m_classes; }
    const std::deque<FunctionInfo>& functions() const { return m_functions; }
    const std::deque<ConstantInfo>& constants() const { return m_constants; }
    const std::deque<VariableInfo>& variables() const { return m_variables; }
    QStringList typeNames() const { return m_typeNames; }

private:
    const Unit* m_parent;
    std::deque<ClassInfo> m_classes;
    std::deque<FunctionInfo> m_functions;
    std::deque<ConstantInfo> m_constants;
    mutable std::deque<VariableInfo> m_variables;
    std::deque<TypeInfo> m_ownedTypes;
    std::deque<Signature> m_ownedSignatures;
    QStringList m_typeNames;
    QHash<QString, ClassInfo*> m_classIndex;
    QHash<QString, const FunctionInfo*> m_functionIndex;
    QHash<QString, const ConstantInfo*> m_constantIndex;
    QHash<QString, VariableInfo*> m_variableIndex;
    QHash<QString, const TypeInfo*> m_typeIndex;
};

} // namespace script
