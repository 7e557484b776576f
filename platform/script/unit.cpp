#include "platform/script/unit.h"

#include "platform/script/builtins.h"
#include "platform/script/compiler.h"

namespace script {

Unit::Unit(const Unit *parent) : parent_(parent) {}

Unit::~Unit() = default;

Unit &Unit::system()
{
    static Unit *unit = [] {
        auto *created = new Unit(nullptr);
        registerBuiltins(*created);
        return created;
    }();
    return *unit;
}

Unit &Unit::global()
{
    static Unit unit(&system());
    return unit;
}

ClassInfo &Unit::addClass(const QString &name, const QString &ancestorName)
{
    const QString key = name.toUpper();
    if (ClassInfo *existing = classIndex_.value(key, nullptr))
        return *existing;
    const ClassInfo *ancestor = ancestorName.isEmpty() ? nullptr : findClass(ancestorName);
    ClassInfo &classInfo = classes_.emplace_back(*this, name, ancestor);
    classIndex_.insert(key, &classInfo);
    return classInfo;
}

FunctionInfo &Unit::addFunction(const QString &declaration, FunctionCallback callback, const QString &category)
{
    FunctionInfo &function = functions_.emplace_back();
    function.signature = parseDeclaration(declaration);
    function.callback = std::move(callback);
    function.category = category;
    functionIndex_.insert(function.signature.name.toUpper(), &function);
    return function;
}

void Unit::addConstant(const QString &name, const Value &value, const QString &typeName)
{
    ConstantInfo &constant = constants_.emplace_back();
    constant.name = name;
    constant.value = value;
    constant.type = typeName.isEmpty() ? TypeInfo::variant() : resolveTypeName(typeName);
    constantIndex_.insert(name.toUpper(), &constant);
}

VariableInfo &Unit::addVariable(const QString &name, const QString &typeName, const Value &initialValue)
{
    VariableInfo &variable = variables_.emplace_back();
    variable.name = name;
    variable.type = resolveTypeName(typeName);
    variable.value = initialValue;
    variableIndex_.insert(name.toUpper(), &variable);
    return variable;
}

const TypeInfo *Unit::addType(const QString &name, const QString &typeText)
{
    const TypeInfo *type = Compiler::parseTypeText(typeText, *this);
    typeIndex_.insert(name.toUpper(), type);
    typeNames_.append(name);
    return type;
}

void Unit::addEnumeration(const QString &name, const QStringList &values)
{
    TypeInfo type = *TypeInfo::integer();
    type.name = name;
    typeIndex_.insert(name.toUpper(), ownType(type));
    typeNames_.append(name);
    for (int ordinal = 0; ordinal < values.size(); ++ordinal)
        addConstant(values.at(ordinal), Value(ordinal), QStringLiteral("Integer"));
}

const ClassInfo *Unit::findClass(const QString &name) const
{
    const QString key = name.toUpper();
    for (const Unit *unit = this; unit; unit = unit->parent_)
        if (ClassInfo *found = unit->classIndex_.value(key, nullptr))
            return found;
    return nullptr;
}

const FunctionInfo *Unit::findFunction(const QString &name) const
{
    const QString key = name.toUpper();
    for (const Unit *unit = this; unit; unit = unit->parent_)
        if (const FunctionInfo *found = unit->functionIndex_.value(key, nullptr))
            return found;
    return nullptr;
}

const ConstantInfo *Unit::findConstant(const QString &name) const
{
    const QString key = name.toUpper();
    for (const Unit *unit = this; unit; unit = unit->parent_)
        if (const ConstantInfo *found = unit->constantIndex_.value(key, nullptr))
            return found;
    return nullptr;
}

VariableInfo *Unit::findVariable(const QString &name) const
{
    const QString key = name.toUpper();
    for (const Unit *unit = this; unit; unit = unit->parent_)
        if (VariableInfo *found = unit->variableIndex_.value(key, nullptr))
            return found;
    return nullptr;
}

const TypeInfo *Unit::findType(const QString &name) const
{
    if (const TypeInfo *basic = TypeInfo::basic(name))
        return basic;
    const QString key = name.toUpper();
    for (const Unit *unit = this; unit; unit = unit->parent_) {
        if (const TypeInfo *found = unit->typeIndex_.value(key, nullptr))
            return found;
        if (ClassInfo *found = unit->classIndex_.value(key, nullptr))
            return found->type();
    }
    return nullptr;
}

const TypeInfo *Unit::resolveTypeName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return TypeInfo::variant();
    if (const TypeInfo *found = findType(name.trimmed()))
        return found;
    if (name.contains(QLatin1Char(' ')))
        return Compiler::parseTypeText(name, *this);
    TypeInfo opaque;
    opaque.kind = TypeKind::Opaque;
    opaque.name = name.trimmed();
    const TypeInfo *owned = ownType(opaque);
    typeIndex_.insert(opaque.name.toUpper(), owned);
    return owned;
}

Signature Unit::parseDeclaration(const QString &declaration)
{
    return Compiler::parseHeadingText(declaration, *this);
}

const TypeInfo *Unit::ownType(const TypeInfo &type)
{
    return &ownedTypes_.emplace_back(type);
}

} // namespace script
