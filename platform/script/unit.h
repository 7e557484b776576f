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

using FunctionCallback = std::function<Value(CallArguments &arguments, const CallContext &context)>;

struct FunctionInfo {
    Signature signature;
    FunctionCallback callback;
    QString category;
};

struct ConstantInfo {
    QString name;
    Value value;
    const TypeInfo *type = TypeInfo::variant();
};

struct VariableInfo {
    QString name;
    const TypeInfo *type = TypeInfo::variant();
    Value value;   // shared by every engine that runs with this unit
};

class Unit {
public:
    explicit Unit(const Unit *parent = nullptr);
    ~Unit();
    Unit(const Unit &) = delete;
    Unit &operator=(const Unit &) = delete;

    static Unit &system();
    static Unit &global();

    const Unit *parent() const { return parent_; }

    // Registering a class name twice returns the first registration.
    ClassInfo &addClass(const QString &name, const QString &ancestorName);
    FunctionInfo &addFunction(const QString &declaration, FunctionCallback callback, const QString &category = {});
    void addConstant(const QString &name, const Value &value, const QString &typeName = {});
    VariableInfo &addVariable(const QString &name, const QString &typeName, const Value &initialValue = {});
    // "type Name = <type text>", e.g. addType("TIntArray", "array of Integer").
    const TypeInfo *addType(const QString &name, const QString &typeText);
    // An enumeration: its values become Integer constants 0, 1, 2...
    void addEnumeration(const QString &name, const QStringList &values);

    const ClassInfo *findClass(const QString &name) const;
    const FunctionInfo *findFunction(const QString &name) const;
    const ConstantInfo *findConstant(const QString &name) const;
    VariableInfo *findVariable(const QString &name) const;
    const TypeInfo *findType(const QString &name) const;

    // A basic, registered or class type; an unknown name gives an opaque object type.
    const TypeInfo *resolveTypeName(const QString &name);
    // Parses a routine heading against this unit's types (throws CompileError).
    Signature parseDeclaration(const QString &declaration);
    // Owns a type built while parsing declarations (arrays of...).
    const TypeInfo *ownType(const TypeInfo &type);

    // Registration order, for the editor's tree of this unit (not its parents).
    const std::deque<ClassInfo> &classes() const { return classes_; }
    const std::deque<FunctionInfo> &functions() const { return functions_; }
    const std::deque<ConstantInfo> &constants() const { return constants_; }
    const std::deque<VariableInfo> &variables() const { return variables_; }
    QStringList typeNames() const { return typeNames_; }

private:
    const Unit *parent_;
    std::deque<ClassInfo> classes_;
    std::deque<FunctionInfo> functions_;
    std::deque<ConstantInfo> constants_;
    mutable std::deque<VariableInfo> variables_;
    std::deque<TypeInfo> ownedTypes_;
    QStringList typeNames_;
    QHash<QString, ClassInfo *> classIndex_;
    QHash<QString, const FunctionInfo *> functionIndex_;
    QHash<QString, const ConstantInfo *> constantIndex_;
    QHash<QString, VariableInfo *> variableIndex_;
    QHash<QString, const TypeInfo *> typeIndex_;
};

} // namespace script
