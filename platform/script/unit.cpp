/*
 * Keeps the symbols a script can name in deques, with hash indexes keyed by upper-cased name
 * pointing into them. Appending to a deque does not move its elements, so the pointers and
 * references handed out stay good as the unit grows. Look-ups begin in the unit itself and climb
 * the parent chain, so an entry hides one of the same name further up. Declarations and type texts
 * go to the Compiler together with this unit. Types and classes should be registered before the
 * declarations that name them, because a single unknown type name is recorded as an opaque type
 * and then found under that name.
 */
#include "platform/script/unit.h"

#include "platform/script/builtins.h"
#include "platform/script/compiler.h"

namespace script {

Unit::Unit(const Unit* parent) : m_parent(parent) {}

Unit::~Unit() = default;

Unit& Unit::system()
{
    // Built once and never deleted, so it is still there when the static global unit, which points
    // to it, is destroyed at exit. registerBuiltins receives the new unit as an argument and must
    // not call system(), which would re-enter this initialisation.
    static Unit* unit = [] {
        auto* created = new Unit(nullptr);
        registerBuiltins(*created);
        return created;
    }();
    return *unit;
}

Unit& Unit::global()
{
    // Evaluating system() here means the built-ins are registered before the global unit exists.
    static Unit unit(&system());
    return unit;
}

ClassInfo& Unit::addClass(const QString& name, const QString& ancestorName)
{
    const QString key = name.toUpper();
    // Only this unit's index is asked, so a class may reuse a parent's class name and hide it. On
    // a repeat the new ancestor name is ignored.
    if (ClassInfo* existing = m_classIndex.value(key, nullptr))
        return *existing;
    // An ancestor not yet registered gives nullptr, the same as having no ancestor, so base
    // classes must be added first.
    const ClassInfo* ancestor = ancestorName.isEmpty() ? nullptr : findClass(ancestorName);
    ClassInfo& classInfo = m_classes.emplace_back(*this, name, ancestor);
    m_classIndex.insert(key, &classInfo);
    return classInfo;
}

FunctionInfo& Unit::addFunction(const QString& declaration, FunctionCallback callback, const QString& category)
{
    FunctionInfo& function = m_functions.emplace_back();
    function.signature = parseDeclaration(declaration);
    function.callback = std::move(callback);
    function.category = category;
    // A second function of the same name takes over the index entry, while the first stays in the
    // list returned by functions().
    m_functionIndex.insert(function.signature.name.toUpper(), &function);
    return function;
}

void Unit::addConstant(const QString& name, const Value& value, const QString& typeName)
{
    ConstantInfo& constant = m_constants.emplace_back();
    constant.name = name;
    constant.value = value;
    constant.type = typeName.isEmpty() ? TypeInfo::variant() : resolveTypeName(typeName);
    m_constantIndex.insert(name.toUpper(), &constant);
}

VariableInfo& Unit::addVariable(const QString& name, const QString& typeName, const Value& initialValue)
{
    VariableInfo& variable = m_variables.emplace_back();
    variable.name = name;
    variable.type = resolveTypeName(typeName);
    variable.value = initialValue;
    m_variableIndex.insert(name.toUpper(), &variable);
    return variable;
}

const TypeInfo* Unit::addType(const QString& name, const QString& typeText)
{
    const TypeInfo* type = Compiler::parseTypeText(typeText, *this);
    // Indexed only after parsing, so the type text cannot rely on the name being declared here.
    m_typeIndex.insert(name.toUpper(), type);
    m_typeNames.append(name);
    return type;
}

void Unit::addEnumeration(const QString& name, const QStringList& values)
{
    m_typeIndex.insert(name.toUpper(), ownType(TypeInfo::enumeration(name, values.size())));
    m_typeNames.append(name);
    // The values Red, Green would give the constants Red = 0 and Green = 1, typed Integer and not
    // as the enumeration.
    for (int ordinal = 0; ordinal < values.size(); ++ordinal)
        addConstant(values.at(ordinal), Value(ordinal), QStringLiteral("Integer"));
}

const ClassInfo* Unit::findClass(const QString& name) const
{
    const QString key = name.toUpper();
    for (const Unit* unit = this; unit; unit = unit->m_parent)
        if (ClassInfo* found = unit->m_classIndex.value(key, nullptr))
            return found;
    return nullptr;
}

const FunctionInfo* Unit::findFunction(const QString& name) const
{
    const QString key = name.toUpper();
    for (const Unit* unit = this; unit; unit = unit->m_parent)
        if (const FunctionInfo* found = unit->m_functionIndex.value(key, nullptr))
            return found;
    return nullptr;
}

const ConstantInfo* Unit::findConstant(const QString& name) const
{
    const QString key = name.toUpper();
    for (const Unit* unit = this; unit; unit = unit->m_parent)
        if (const ConstantInfo* found = unit->m_constantIndex.value(key, nullptr))
            return found;
    return nullptr;
}

VariableInfo* Unit::findVariable(const QString& name) const
{
    const QString key = name.toUpper();
    for (const Unit* unit = this; unit; unit = unit->m_parent)
        if (VariableInfo* found = unit->m_variableIndex.value(key, nullptr))
            return found;
    return nullptr;
}

const TypeInfo* Unit::findType(const QString& name) const
{
    // Basic types are tried first, so no registration can hide one. After that each unit's type
    // index is asked before its class index, and both before moving on to the parent.
    if (const TypeInfo* basic = TypeInfo::basic(name))
        return basic;
    const QString key = name.toUpper();
    for (const Unit* unit = this; unit; unit = unit->m_parent) {
        if (const TypeInfo* found = unit->m_typeIndex.value(key, nullptr))
            return found;
        if (ClassInfo* found = unit->m_classIndex.value(key, nullptr))
            return found->type();
    }
    return nullptr;
}

const TypeInfo* Unit::resolveTypeName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return TypeInfo::variant();
    if (const TypeInfo* found = findType(name.trimmed()))
        return found;
    // A blank inside the text marks a type expression such as "array of Integer"; a single unknown
    // word falls through to the opaque type.
    if (name.contains(QLatin1Char(' ')))
        return Compiler::parseTypeText(name, *this);
    TypeInfo opaque;
    opaque.kind = TypeKind::Opaque;
    opaque.name = name.trimmed();
    const TypeInfo* owned = ownType(opaque);
    // Indexing the opaque type makes the next use of the name return the same pointer instead of
    // building another one.
    m_typeIndex.insert(opaque.name.toUpper(), owned);
    return owned;
}

Signature Unit::parseDeclaration(const QString& declaration)
{
    return Compiler::parseHeadingText(declaration, *this);
}

const Signature* Unit::ownSignature(const Signature& signature)
{
    return &m_ownedSignatures.emplace_back(signature);
}

const TypeInfo* Unit::ownType(const TypeInfo& type)
{
    // The copy lives as long as the unit, so callers may keep the returned pointer for that time.
    return &m_ownedTypes.emplace_back(type);
}

} // namespace script
