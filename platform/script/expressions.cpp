/*
 * Evaluates the nodes of a script's expression tree. A node asks its operands for a Value, a raw
 * integer or Boolean, or the address of a slot, and combines what comes back; many constructors
 * work out the static type, the constant flag and the height of the tree beforehand. The state of
 * the run is in Runtime, whose frame, static link and call depth change around each call of a
 * script routine. Those calls meet in invokeRoutine, which fills a new frame while the caller's is
 * still current. Calls of host methods and functions borrow a pooled argument list and turn C++
 * exceptions into script exceptions.
 */
#include "platform/script/expressions.h"

#include "platform/script/recordobject.h"
#include "platform/script/routineobject.h"
#include "platform/script/scriptclass.h"
#include "platform/script/scriptobject.h"
#include "platform/script/setobject.h"

#include "platform/script/limits.h"
#include "platform/script/routine.h"
#include "platform/script/runtimeerror.h"
#include "platform/script/scriptexception.h"

#include <algorithm>

namespace script {

namespace {
// An absent child counts as height 0, so optional operands, such as a property's index, need no
// test. A child of height 2 beside an absent one gives max(2, 0) + 1 = 3.
int heightOf(const ExpressionPointer& expression)
{
    return expression ? expression->depth : 0;
}

// Raised as a ScriptException, so a script can handle a nil object like its other errors.
[[noreturn]] void raiseNilObject()
{
    throw ScriptException(QStringLiteral("EAccessViolation"),
                          QStringLiteral("Violation d'accès : l'objet n'est pas créé (nil)"));
}

// The object a host member works on, kept alive while the member runs. It
// holds the evaluated value itself rather than copies of its shared pointer:
// each copy is an atomic count change, and members are called on every row.
class ObjectOperand {
public:
    // The operand is evaluated once, here, and a nil result raises before a member can be reached.
    // After construction m_object is not null unless the script object's host part is itself
    // empty.
    ObjectOperand(Runtime& runtime, const Expression& expression) : m_held(expression.evaluate(runtime))
    {
        // A value of another kind is converted, and the result replaces m_held so that the
        // converted object has an owner while m_object points at it.
        if (m_held.kind() != ValueKind::Object)
            m_held = Value(m_held.toObject());
        m_object = m_held.objectPointer();
        if (!m_object)
            raiseNilObject();
        // A script object descending from a host class: the host's members work on its host part.
        if (const std::shared_ptr<Object>* host = m_object->hostPart())
            m_object = host->get();
    }
    Object& operator*() const { return *m_object; }
    Object* operator->() const { return m_object; }

private:
    // Owns the object; m_object below is a plain pointer into what this keeps alive, directly or
    // through the script object that holds the host part.
    Value m_held;
    Object* m_object = nullptr;
};

// An argument list borrowed from the run's spare lists and given back, emptied,
// when the call is over (the arguments are released then, as before).
class PooledArguments {
public:
    // Takes the last spare list out of the pool, or starts with a new one when the pool is empty.
    // Because the list leaves the pool, a call nested in an argument gets another list and cannot
    // overwrite this one.
    explicit PooledArguments(Runtime& runtime) : m_spare(runtime.spareArguments)
    {
        if (!m_spare.empty()) {
            m_values = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    // Also runs when the call ends by an exception, so the list goes back to the pool in that case
    // too.
    ~PooledArguments()
    {
        m_values.clear();
        // push_back may need memory, and an exception that left a destructor would end the
        // program.
        try {
            m_spare.push_back(std::move(m_values));
        } catch (...) {
            // Out of memory for the spare list: this list is simply freed.
        }
    }
    // A copy would give a second list back to the pool for one call.
    PooledArguments(const PooledArguments&) = delete;
    PooledArguments& operator=(const PooledArguments&) = delete;
    CallArguments& values() { return m_values; }

private:
    std::vector<CallArguments>& m_spare;
    CallArguments m_values;
};

// A null type marks a procedure: whatever the callback returned is dropped and an empty Value
// takes its place.
Value coerceResult(Value&& value, const TypeInfo* type)
{
    return type ? operations::coerced(std::move(value), type) : Value();
}

// Runs a host callback, its errors made script errors. The result is built in
// place: host calls are the inner loop of every data script.
template <class Call>
Value callHost(Call&& call)
{
    // The handler does not come back, since rethrowAsScriptException leaves by throwing; that is
    // why no value is returned after it.
    try {
        return call();
    } catch (...) {
        rethrowAsScriptException();
    }
}
} // namespace

// To be called from inside a catch block. The bare throw raises the exception being handled again,
// so that the handlers below can sort it by type; with no exception in flight it would end the
// program. An exception that matches no handler passes through unchanged.
void rethrowAsScriptException()
{
    try {
        throw;
    } catch (const ScriptException&) {
        // Already in the script's form: the bare throw keeps the same exception object. This
        // handler and the next stand before the general one, so that neither type can be rewrapped
        // there.
        throw;
    } catch (const ScriptAbort&) {
        throw;
    } catch (const RuntimeError& error) {
        // The engine's class name is kept, so that a handler written for one class of error still
        // finds it.
        throw ScriptException(error.className(), error.message());
    } catch (const std::bad_alloc&) {
        // Has to stand before std::exception, its base class, which would otherwise catch it and
        // lose the specific class name.
        throw ScriptException(QStringLiteral("EOutOfMemory"), QStringLiteral("Mémoire insuffisante"));
    } catch (const std::exception& error) {
        throw ScriptException(QStringLiteral("Exception"), QString::fromUtf8(error.what()));
    }
}

LiteralExpression::LiteralExpression(Value literal, const TypeInfo* literalType) : value(std::move(literal))
{
    type = literalType;
    // A literal is where constancy starts: the operators above it are constant when their operands
    // are.
    isConstant = true;
}

Value LiteralExpression::evaluate(Runtime&) const
{
    // An array constant is copied, so that no script can change it for the others.
    if (value.kind() == ValueKind::Array) {
        const std::shared_ptr<ArrayObject> source = value.toArray();
        if (!source)
            return value;
        // The low bound is copied along with the items, so the copy answers to the same indexes:
        // an array that starts at 1 still has its first element at 1.
        auto copy = std::make_shared<ArrayObject>(source->lowBound());
        copy->items() = source->items();
        return Value(std::move(copy));
    }
    return value;
}

// Reads the stored value directly, without going through evaluate and the copy it returns.
qint64 LiteralExpression::evaluateInteger(Runtime&) const
{
    return operations::asInteger(value);
}

// check32 decides two things together: the static type of the result, and the flag given to
// integerOperation at each evaluation. Both operands must be present, because their constant flags
// are read without a null test.
IntegerBinaryExpression::IntegerBinaryExpression(BinaryOperator oper, ExpressionPointer l, ExpressionPointer r,
                                                 bool check32)
    : op(oper),
      left(std::move(l)),
      right(std::move(r)),
      checkInteger32(check32)
{
    type = check32 ? TypeInfo::integer() : TypeInfo::int64();
    depth = std::max(heightOf(left), heightOf(right)) + 1;
    isConstant = left->isConstant && right->isConstant;
}

qint64 IntegerBinaryExpression::evaluateInteger(Runtime& runtime) const
{
    // The operands are evaluated in separate statements to fix their order, left before right. As
    // arguments of a single call their order would be up to the compiler, and operands that call
    // routines could act in either order.
    const qint64 leftValue = left->evaluateInteger(runtime);
    const qint64 rightValue = right->evaluateInteger(runtime);
    return operations::integerOperation(op, leftValue, rightValue, checkInteger32);
}

IntegerComparisonExpression::IntegerComparisonExpression(BinaryOperator oper, ExpressionPointer l, ExpressionPointer r)
    : op(oper),
      left(std::move(l)),
      right(std::move(r))
{
    type = TypeInfo::boolean();
    depth = std::max(heightOf(left), heightOf(right)) + 1;
    isConstant = left->isConstant && right->isConstant;
}

// Both sides stay raw 64-bit integers, so no Value is built for the operands or the result.
bool IntegerComparisonExpression::evaluateBoolean(Runtime& runtime) const
{
    const qint64 leftValue = left->evaluateInteger(runtime);
    const qint64 rightValue = right->evaluateInteger(runtime);
    return operations::integerComparison(op, leftValue, rightValue);
}

// The type is not set here: what the operator yields can depend on the kinds of the values met at
// run time.
BinaryExpression::BinaryExpression(BinaryOperator oper, ExpressionPointer l, ExpressionPointer r)
    : op(oper),
      left(std::move(l)),
      right(std::move(r))
{
    depth = std::max(heightOf(left), heightOf(right)) + 1;
    isConstant = left->isConstant && right->isConstant;
}

Value BinaryExpression::evaluate(Runtime& runtime) const
{
    const Value leftValue = left->evaluate(runtime);
    const Value rightValue = right->evaluate(runtime);
    // The length is tested before the joined text is built. The sum is made in 64 bits, since two
    // lengths of 1500000000 give 3000000000, more than a 32-bit int can hold. Other operators and
    // mixed kinds go straight to operations::binary.
    if (op == BinaryOperator::Add && leftValue.kind() == ValueKind::String && rightValue.kind() == ValueKind::String
        && qint64(leftValue.rawString().size()) + rightValue.rawString().size() > limits::maximumStringLength)
        limits::raiseOutOfMemory();
    return operations::binary(op, leftValue, rightValue);
}

ComparisonExpression::ComparisonExpression(BinaryOperator oper, ExpressionPointer l, ExpressionPointer r)
    : op(oper),
      left(std::move(l)),
      right(std::move(r))
{
    type = TypeInfo::boolean();
    depth = std::max(heightOf(left), heightOf(right)) + 1;
    isConstant = left->isConstant && right->isConstant;
}

// Compares whole Values and is used for operands that are not handled as raw integers; the left
// side is again evaluated first.
bool ComparisonExpression::evaluateBoolean(Runtime& runtime) const
{
    const Value leftValue = left->evaluate(runtime);
    const Value rightValue = right->evaluate(runtime);
    return operations::compare(op, leftValue, rightValue);
}

LogicalExpression::LogicalExpression(bool andOperator, ExpressionPointer l, ExpressionPointer r)
    : isAnd(andOperator),
      left(std::move(l)),
      right(std::move(r))
{
    depth = std::max(heightOf(left), heightOf(right)) + 1;
    isConstant = left->isConstant && right->isConstant;
    // Boolean is promised only when both sides are statically Boolean. Otherwise the same words
    // may work on other kinds of value, and the type stays as the base class set it.
    if (left->type->kind == TypeKind::Boolean && right->type->kind == TypeKind::Boolean)
        type = TypeInfo::boolean();
}

Value LogicalExpression::evaluate(Runtime& runtime) const
{
    const Value leftValue = left->evaluate(runtime);
    // The kind of the value decides here, not the static type, so a Variant that holds a Boolean
    // is short-circuited too.
    if (leftValue.kind() == ValueKind::Boolean) {
        const bool leftFlag = leftValue.rawInteger() != 0;
        // "False and X" is False and "True or X" is True whatever X is, so X is not evaluated and
        // its side effects do not happen.
        if (isAnd && !leftFlag)
            return Value(false);
        if (!isAnd && leftFlag)
            return Value(true);
        // The left side has not settled the result, so the right side is the result: "True and X"
        // and "False or X" both equal X.
        const Value rightValue = right->evaluate(runtime);
        if (rightValue.kind() == ValueKind::Boolean)
            return rightValue;
        // A Boolean on the left met another kind on the right; the general operator decides what
        // that gives or raises.
        return operations::binary(isAnd ? BinaryOperator::And : BinaryOperator::Or, leftValue, rightValue);
    }
    // With a left value that is not a Boolean there is no short circuit: the right side is
    // evaluated in every case.
    return operations::binary(isAnd ? BinaryOperator::And : BinaryOperator::Or, leftValue, right->evaluate(runtime));
}

NegateExpression::NegateExpression(ExpressionPointer inner) : operand(std::move(inner))
{
    type = operand->type->isNumeric() ? operand->type : TypeInfo::variant();
    // Widened because the negative of a 32-bit integer may not fit in 32 bits: -(-2147483648) is
    // 2147483648, one more than the largest 32-bit value.
    if (type->kind == TypeKind::Integer)
        type = TypeInfo::int64();
    depth = operand->depth + 1;
    isConstant = operand->isConstant;
}

NotExpression::NotExpression(ExpressionPointer inner) : operand(std::move(inner))
{
    // An operand that is not Boolean keeps its own static type, so "not" applied to an integer is
    // typed as that integer.
    type = operand->type->kind == TypeKind::Boolean ? TypeInfo::boolean() : operand->type;
    depth = operand->depth + 1;
    isConstant = operand->isConstant;
}

ArrayElementExpression::ArrayElementExpression(ExpressionPointer arrayExpression, ExpressionPointer indexExpression)
    : array(std::move(arrayExpression)),
      index(std::move(indexExpression))
{
    // Without a known element type the element is treated as a Variant, and its kind is found at
    // run time.
    type = array->type->element ? array->type->element : TypeInfo::variant();
    depth = std::max(heightOf(array), heightOf(index)) + 1;
}

// Finds the array to index. Passing an owner asks for a shared pointer to the array as well, for a
// result that must keep it alive; a null owner means that the reference alone is enough.
ArrayObject& ArrayElementExpression::arrayOf(Runtime& runtime, std::shared_ptr<ArrayObject>* owner) const
{
    std::shared_ptr<ArrayObject> found;
    if (array->isAddressable()) {
        Value* slot = array->address(runtime);
        // The quick path: an array already held by an addressable slot is returned through its
        // plain pointer, with no change of the shared count. The kind was tested just before,
        // which makes the static cast valid.
        if (slot->kind() == ValueKind::Array && slot->objectPointer() && !owner)
            return *static_cast<ArrayObject*>(slot->objectPointer());
        found = slot->toArray();
    } else {
        runtime.temporary = array->evaluate(runtime);
        found = runtime.temporary.toArray();
    }
    // An array with no object behind it has no elements, so indexing it is reported as a range
    // error.
    if (!found)
        throw ScriptException(QStringLiteral("ERangeError"), QStringLiteral("Erreur de limites (tableau vide)"));
    if (owner)
        *owner = found;
    return *found;
}

Value* ArrayElementExpression::address(Runtime& runtime) const
{
    ArrayObject& target = arrayOf(runtime, nullptr);
    return &target.at(index->evaluateInteger(runtime));
}

Value ArrayElementExpression::evaluate(Runtime& runtime) const
{
    return *address(runtime);
}

qint64 ArrayElementExpression::evaluateInteger(Runtime& runtime) const
{
    return operations::asInteger(*address(runtime));
}

// Used for var arguments. The reference carries the shared pointer of the array as well as the
// element's address, so the array outlives other holders for as long as the reference exists.
Value ArrayElementExpression::reference(Runtime& runtime) const
{
    std::shared_ptr<ArrayObject> owner;
    ArrayObject& target = arrayOf(runtime, &owner);
    Value* element = &target.at(index->evaluateInteger(runtime));
    return Value::reference(element, std::move(owner));
}

// fieldIndex has to be valid for the record's type: it is later used on the field list without a
// bounds check.
RecordFieldExpression::RecordFieldExpression(ExpressionPointer recordExpression, int fieldIndex)
    : record(std::move(recordExpression)),
      field(fieldIndex)
{
    depth = record->depth + 1;
}

// Gives the slot that holds the record: the variable itself when there is one, so that writes
// reach it, or runtime.temporary for a computed record.
Value* RecordFieldExpression::holder(Runtime& runtime) const
{
    if (record->isAddressable())
        return record->address(runtime);
    runtime.temporary = record->evaluate(runtime); // a function's result: read only
    return &runtime.temporary;
}

Value* RecordFieldExpression::address(Runtime& runtime) const
{
    Value* value = holder(runtime);
    auto* fields = static_cast<RecordObject*>(value->objectPointer());
    if (!fields) // a Variant slot that never received the record
        throw ScriptException(QStringLiteral("EInvalidCast"), QStringLiteral("Enregistrement attendu"));
    return &fields->fields()[size_t(field)];
}

// Like address, but takes a shared pointer to the record, so that the referenced field does not
// depend on the variable still holding it.
Value RecordFieldExpression::reference(Runtime& runtime) const
{
    Value* value = holder(runtime);
    std::shared_ptr<Object> owner = value->toObject();
    auto* fields = static_cast<RecordObject*>(owner.get());
    if (!fields)
        throw ScriptException(QStringLiteral("EInvalidCast"), QStringLiteral("Enregistrement attendu"));
    // The field's address comes from the plain pointer fields, so moving owner into the reference
    // does not disturb it.
    return Value::reference(&fields->fields()[size_t(field)], std::move(owner));
}

StringCharExpression::StringCharExpression(ExpressionPointer textExpression, ExpressionPointer indexExpression)
    : text(std::move(textExpression)),
      index(std::move(indexExpression))
{
    type = TypeInfo::character();
    depth = std::max(heightOf(text), heightOf(index)) + 1;
}

namespace {
// Script strings count from 1. In a text of three characters, position 1 reads at(0) and position
// 3 reads at(2), while 0 and 4 raise ERangeError with the index in the message.
Value characterAt(const QString& text, qint64 position)
{
    if (position < 1 || position > text.size())
        throw ScriptException(QStringLiteral("ERangeError"),
                              QStringLiteral("Erreur de limites (indice %1)").arg(position));
    return Value(QString(text.at(int(position - 1))));
}
} // namespace

Value StringCharExpression::evaluate(Runtime& runtime) const
{
    // Text in a variable is reached through its slot, without first evaluating it to a Value. A
    // slot of another kind, such as a Variant holding something else, is read through toString.
    if (text->isAddressable()) {
        const Value* slot = text->address(runtime);
        const qint64 position = index->evaluateInteger(runtime);
        return characterAt(slot->kind() == ValueKind::String ? slot->rawString() : slot->toString(), position);
    }
    const QString value = text->evaluate(runtime).toString();
    return characterAt(value, index->evaluateInteger(runtime));
}

// Serves targets whose kind is not known until evaluation, which then chooses between an array, a
// string and an object.
DynamicIndexExpression::DynamicIndexExpression(ExpressionPointer targetExpression, ExpressionPointer indexExpression)
    : target(std::move(targetExpression)),
      index(std::move(indexExpression))
{
    depth = std::max(heightOf(target), heightOf(index)) + 1;
}

Value DynamicIndexExpression::evaluate(Runtime& runtime) const
{
    const Value indexed = target->evaluate(runtime);
    const Value position = index->evaluate(runtime);
    switch (indexed.kind()) {
    case ValueKind::Array: return indexed.toArray()->at(position.toInteger());
    case ValueKind::String: return characterAt(indexed.rawString(), position.toInteger());
    case ValueKind::Object: {
        const std::shared_ptr<Object> object = indexed.toObject();
        if (!object)
            raiseNilObject();
        // An object is indexed through its class's default property, with the index passed to the
        // getter.
        const PropertyInfo* property = object->classInfo() ? object->classInfo()->defaultProperty() : nullptr;
        // Leaves the switch and ends at the error below, like the kinds that cannot be indexed at
        // all.
        if (!property || !property->getter)
            break;
        return property->getter(*object, &position);
    }
    default: break;
    }
    throw ScriptException(QStringLiteral("EVariantInvalidOpError"),
                          QStringLiteral("Cette valeur ne peut pas être indexée"));
}

// A null index means a property without one. info is borrowed and has to outlive this node, which
// reads its type, getter and setter through it.
PropertyExpression::PropertyExpression(ExpressionPointer objectExpression, const PropertyInfo* info,
                                       ExpressionPointer indexExpression)
    : object(std::move(objectExpression)),
      property(info),
      index(std::move(indexExpression))
{
    type = property->type;
    depth = std::max(heightOf(object), heightOf(index)) + 1;
}

Value PropertyExpression::evaluate(Runtime& runtime) const
{
    // Evaluated before the index, so a nil object raises before an index expression can have any
    // effect.
    const ObjectOperand instance(runtime, *object);
    const Value position = index ? index->evaluate(runtime) : Value();
    if (!property->getter)
        throw ScriptException(QStringLiteral("Exception"),
                              QStringLiteral("La propriété %1 ne peut pas être lue").arg(property->name));
    try {
        // The null position tells the getter that no index was written. The conversion to the
        // declared type stands inside the try, so its errors become script errors as well.
        return operations::coerced(property->getter(*instance, index ? &position : nullptr), property->type);
    } catch (...) {
        rethrowAsScriptException();
    }
}

// The new value arrives already evaluated, so its side effects come before those of the object and
// index expressions.
void PropertyExpression::assign(Runtime& runtime, const Value& value) const
{
    const ObjectOperand instance(runtime, *object);
    const Value position = index ? index->evaluate(runtime) : Value();
    if (!property->setter)
        throw ScriptException(QStringLiteral("Exception"),
                              QStringLiteral("La propriété %1 est en lecture seule").arg(property->name));
    try {
        // The value is converted before the setter runs; if the conversion fails, the setter is
        // not called and the property keeps its value.
        property->setter(*instance, index ? &position : nullptr, operations::coerce(value, property->type));
    } catch (...) {
        rethrowAsScriptException();
    }
}

// For members that can only be looked up by name at run time. hasArgumentList starts false and
// makes evaluate try a property before a method.
DynamicMemberExpression::DynamicMemberExpression(ExpressionPointer objectExpression, QString memberName)
    : object(std::move(objectExpression)),
      name(std::move(memberName)),
      hasArgumentList(false)
{
    depth = heightOf(object) + 1;
}

namespace {
[[noreturn]] void raiseUnknownMember(const QString& name, const Object& object)
{
    const QString className = object.classInfo() ? object.classInfo()->name() : QStringLiteral("TObject");
    throw ScriptException(QStringLiteral("Exception"),
                          QStringLiteral("Identificateur inconnu : %1.%2").arg(className, name));
}
} // namespace

// Looks the name up in the class of the object actually met. Without an argument list a plain
// property is tried first, then a method; with one, methods alone are considered.
Value DynamicMemberExpression::evaluate(Runtime& runtime) const
{
    const ObjectOperand instance(runtime, *object);
    const ClassInfo* classInfo = instance->classInfo();
    if (!classInfo)
        raiseUnknownMember(name, *instance);
    if (!hasArgumentList) {
        // An indexed property is passed over here, because no index was written; the search then
        // goes on among the methods.
        if (const PropertyInfo* property = classInfo->findProperty(name); property && !property->indexType) {
            if (!property->getter)
                raiseUnknownMember(name, *instance);
            try {
                return operations::coerce(property->getter(*instance, nullptr), property->type);
            } catch (...) {
                rethrowAsScriptException();
            }
        }
    }
    const MethodInfo* method = classInfo->findMethod(name);
    if (!method || !method->callback)
        raiseUnknownMember(name, *instance);
    const std::vector<Parameter>& parameters = method->signature.parameters;
    // Accepts from the number of required parameters up to the number declared. With three
    // parameters of which the last has a default, two or three arguments pass and one or four
    // raise. The test also keeps the loop below within both lists.
    if (arguments.size() > parameters.size() || int(arguments.size()) < method->signature.requiredCount())
        throw ScriptException(QStringLiteral("Exception"),
                              QStringLiteral("Nombre de paramètres incorrect : %1").arg(name));
    PooledArguments pooled(runtime);
    CallArguments& values = pooled.values();
    values.reserve(parameters.size());
    // Walks the declared parameters rather than the arguments, so the callback receives a full
    // list, with defaults in the places left out.
    for (size_t position = 0; position < parameters.size(); ++position) {
        if (position < arguments.size())
            values.push_back(operations::coerce(arguments[position]->evaluate(runtime), parameters[position].type));
        else
            values.push_back(parameters[position].defaultValue);
    }
    try {
        // The callback is given the upper-case name of the method beside its arguments, and its
        // result is converted inside the try, so that both can fail as script errors.
        return coerceResult(method->callback(*instance, *classInfo, method->upperName, values, *runtime.context),
                            method->signature.resultType);
    } catch (...) {
        rethrowAsScriptException();
    }
}

void DynamicMemberExpression::assign(Runtime& runtime, const Value& value) const
{
    const ObjectOperand instance(runtime, *object);
    const ClassInfo* classInfo = instance->classInfo();
    const PropertyInfo* property = classInfo ? classInfo->findProperty(name) : nullptr;
    // An object without class information, a missing property, an indexed one and a read-only one
    // all end in the same unknown-member error.
    if (!property || property->indexType || !property->setter)
        raiseUnknownMember(name, *instance);
    try {
        property->setter(*instance, nullptr, operations::coerce(value, property->type));
    } catch (...) {
        rethrowAsScriptException();
    }
}

// Fills one value per written argument. It adds no defaults, and expects no more expressions than
// the signature has parameters, since both lists are read with the same position.
void HostArguments::evaluate(Runtime& runtime, CallArguments& values, std::vector<Value>& references) const
{
    const std::vector<Parameter>& parameters = signature->parameters;
    values.clear();
    values.reserve(expressions.size());
    // Values first, then the addresses of var arguments, so that no later
    // evaluation can move what an address points into.
    bool hasVarArgument = false;
    for (size_t position = 0; position < expressions.size(); ++position) {
        const Parameter& parameter = parameters[position];
        if (parameter.mode != ParameterMode::Var) {
            values.push_back(operations::coerced(expressions[position]->evaluate(runtime), parameter.type));
        } else {
            // Holds the place of a var argument, so that later values keep their positions until
            // the second pass fills it.
            values.emplace_back();
            hasVarArgument = true;
        }
    }
    // Most calls have none: they leave references empty, and writeBack has nothing to do.
    if (!hasVarArgument)
        return;
    // One entry per argument, to keep the positions aligned. For a call with a plain x and a var
    // y, references becomes an empty Value and a reference to y, and values becomes x and the
    // current value of y.
    references.resize(expressions.size());
    for (size_t position = 0; position < expressions.size(); ++position) {
        if (parameters[position].mode == ParameterMode::Var) {
            references[position] = expressions[position]->reference(runtime);
            // The callback works on this copy and not on the variable; writeBack carries the
            // change over afterwards.
            values[position] = *references[position].rawReference();
        }
    }
}

// Copies the var arguments back once the callback has returned. The type used is that of the
// caller's variable, not of the parameter. When the callback throws, its callers do not get this
// far and the variables keep their earlier values.
void HostArguments::writeBack(const CallArguments& values, const std::vector<Value>& references) const
{
    for (size_t position = 0; position < references.size(); ++position)
        if (references[position].kind() == ValueKind::Reference)
            *references[position].rawReference() = operations::coerce(values[position], expressions[position]->type);
}

// The height of the tallest argument, or 0 without arguments. The constructors of the call nodes
// do not count their arguments, which are not passed to them.
int HostArguments::maximumDepth() const
{
    int height = 0;
    for (const ExpressionPointer& expression : expressions)
        height = std::max(height, expression->depth);
    return height;
}

// info is borrowed: both the node and its argument list keep pointers into it, so it has to
// outlive them.
HostFunctionCallExpression::HostFunctionCallExpression(const FunctionInfo* info) : function(info)
{
    type = info->signature.resultType ? info->signature.resultType : TypeInfo::variant();
    arguments.signature = &info->signature;
}

Value HostFunctionCallExpression::evaluate(Runtime& runtime) const
{
    // Declared before the call and released at the end of the method, because writeBack still
    // reads the values after the callback has returned.
    PooledArguments pooled(runtime);
    CallArguments& values = pooled.values();
    std::vector<Value> references;
    arguments.evaluate(runtime, values, references);
    Value result = callHost([&] { return function->callback(values, *runtime.context); });
    arguments.writeBack(values, references);
    return coerceResult(std::move(result), function->signature.resultType);
}

// A null object stands for a constructor call on the class given as owner; otherwise the method
// runs on the evaluated object.
MethodCallExpression::MethodCallExpression(ExpressionPointer objectExpression, const ClassInfo* owner,
                                           const MethodInfo* info)
    : object(std::move(objectExpression)),
      classInfo(owner),
      method(info)
{
    type = info->signature.resultType ? info->signature.resultType : TypeInfo::variant();
    arguments.signature = &info->signature;
    depth = heightOf(object) + 1;
}

Value MethodCallExpression::evaluate(Runtime& runtime) const
{
    PooledArguments pooled(runtime);
    CallArguments& values = pooled.values();
    std::vector<Value> references;
    // There is no instance to evaluate for a constructor: the arguments are prepared and the host
    // creates the object.
    if (!object) {
        arguments.evaluate(runtime, values, references);
        std::shared_ptr<Object> created;
        try {
            created = method->constructor(*classInfo, values, *runtime.context);
        } catch (...) {
            rethrowAsScriptException();
        }
        // A class set by the constructor itself is respected; the one named in the call is filled
        // in only when the object has none.
        if (created && !created->classInfo())
            created->setClassInfo(classInfo);
        return Value(std::move(created));
    }
    // The object comes before the arguments, so a nil object raises without evaluating them.
    const ObjectOperand instance(runtime, *object);
    arguments.evaluate(runtime, values, references);
    // The callback receives the object's real class, which may be a descendant; the class known
    // when the node was built is the fallback for an object without class information.
    const ClassInfo& actualClass = instance->classInfo() ? *instance->classInfo() : *classInfo;
    Value result =
        callHost([&] { return method->callback(*instance, actualClass, method->upperName, values, *runtime.context); });
    arguments.writeBack(values, references);
    return coerceResult(std::move(result), method->signature.resultType);
}

RoutineCallExpression::RoutineCallExpression(const Routine* callee) : routine(callee)
{
    type = callee->signature.resultType ? callee->signature.resultType : TypeInfo::variant();
}

namespace {
// Restores the caller's frame however the callee ends.
class FrameGuard {
public:
    // Saves the caller's frame, routine and link, then installs the callee's. The depth is not
    // raised here: whoever creates a guard has to have raised it just before, since the destructor
    // lowers it.
    FrameGuard(Runtime& runtime, Value* frame, const Routine* routine, const StaticLink* link)
        : runtime_(runtime),
          savedLocals_(runtime.locals),
          savedRoutine_(runtime.routine),
          savedLink_(runtime.link)
    {
        runtime.locals = frame;
        runtime.routine = routine;
        runtime.link = link;
    }
    // Runs on a normal return and while an exception unwinds, so a handler in the calling routine
    // finds its own locals again.
    ~FrameGuard()
    {
        runtime_.locals = savedLocals_;
        runtime_.routine = savedRoutine_;
        runtime_.link = savedLink_;
        --runtime_.depth;
    }

private:
    Runtime& runtime_;
    Value* savedLocals_;
    const Routine* savedRoutine_;
    const StaticLink* savedLink_;
};

// The static link of a call of a nested routine: the frame of its enclosing
// routine, found on the caller's chain (the caller is that routine, or
// another routine nested in it, or the routine itself recursing).
const StaticLink* enclosingLink(const Runtime& runtime, const Routine* parent, StaticLink& callerLink)
{
    // A routine that is not nested has no enclosing frame to reach.
    if (!parent)
        return nullptr;
    // The storage belongs to the caller of this function, because the link returned may point to
    // it and has to stay valid while the routine runs.
    callerLink = StaticLink{runtime.routine, runtime.locals, runtime.link};
    // Suppose A and B are both nested in Outer and A calls B. The chain starts at A, which is not
    // B's parent, and moves up to Outer, whose frame is returned. When Outer itself calls B, the
    // first link already matches.
    for (const StaticLink* link = &callerLink; link; link = link->up)
        if (link->routine == parent)
            return link;
    return nullptr;
}

// Runs a routine of the script with the arguments its caller wrote; a
// method also receives its object (Self, the routine's first parameter).
Value invokeRoutine(Runtime& runtime, const Routine* routine, const std::vector<ExpressionPointer>& arguments,
                    const Value* self = nullptr)
{
    // Tested before the frame is made. With a limit of 100, a call made at depth 99 still runs and
    // one made at depth 100 stops the script with ScriptAbort, which is not turned into a
    // ScriptException on the way out.
    if (runtime.depth >= runtime.depthLimit)
        throw ScriptAbort(QStringLiteral("Trop d'appels imbriqués (limite de %1 atteinte)").arg(runtime.depthLimit));
    if (!routine->body)
        throw ScriptException(QStringLiteral("EAbstractError"),
                              QStringLiteral("Méthode abstraite appelée : %1").arg(routine->signature.name));
    const std::vector<Parameter>& parameters = routine->signature.parameters;
    // With a Self, the written arguments are shifted by one: parameters[1] takes arguments[0].
    // Callers have to supply an argument for every remaining parameter, as no defaults are filled
    // in here.
    const size_t first = self ? 1 : 0;
    // Sized once and not resized afterwards: runtime.locals and references to its slots point into
    // this storage while the body runs.
    std::vector<Value> frame(size_t(routine->frameSize()));
    // The result starts at the default of its type, so a function that does not assign it still
    // returns a value of that type.
    if (routine->signature.resultType)
        frame[Routine::resultSlot] = operations::defaultValue(routine->signature.resultType);
    if (self)
        frame[Routine::parameterSlot(0)] = *self;
    // The arguments are evaluated while runtime still describes the caller, so the names in them
    // mean the caller's variables. Value parameters come first and var parameters in a second
    // pass, as for host calls.
    for (size_t position = first; position < parameters.size(); ++position) {
        const int slot = Routine::parameterSlot(int(position));
        if (parameters[position].mode != ParameterMode::Var)
            frame[slot] = operations::coerce(arguments[position - first]->evaluate(runtime), parameters[position].type);
    }
    // A var parameter's slot holds a reference to the caller's variable, so the body works on that
    // variable and nothing has to be copied back.
    for (size_t position = first; position < parameters.size(); ++position)
        if (parameters[position].mode == ParameterMode::Var)
            frame[Routine::parameterSlot(int(position))] = arguments[position - first]->reference(runtime);
    // The slots after the last parameter are the routine's local variables; each starts at the
    // default of its type rather than as an empty Value.
    for (int slot = Routine::parameterSlot(int(parameters.size())); slot < routine->frameSize(); ++slot)
        frame[slot] = operations::defaultValue(routine->slotTypes[slot]);
    const Node* caller = runtime.current;
    StaticLink callerLink;
    const StaticLink* link = enclosingLink(runtime, routine->parent, callerLink);
    // Raised directly before the guard that lowers it. Anything able to throw between the two
    // would leave the depth one too high.
    ++runtime.depth;
    {
        // The inner block ends the guard's life before the result is taken, so the caller's frame
        // is back by then.
        FrameGuard guard(runtime, frame.data(), routine, link);
        runStatement(runtime, *routine->body);
    }
    // Restored on a normal return only. When the body throws, this line is skipped and
    // runtime.current stays where the exception left it.
    runtime.current = caller;
    // Moved rather than copied, since the frame is destroyed as the function returns. For a
    // procedure the slot was given no default.
    return std::move(frame[Routine::resultSlot]);
}

ScriptObject& scriptObjectOf(const Value& value)
{
    // The cast gives null both for nil and for an object that is not a script object, so one error
    // covers the two. The reference returned is borrowed: somebody else has to hold the object
    // while it is used.
    auto* object = dynamic_cast<ScriptObject*>(value.objectPointer());
    if (!object)
        throw ScriptException(QStringLiteral("EAccessViolation"),
                              QStringLiteral("Violation d'accès : objet non créé (nil)"));
    return *object;
}
} // namespace

Value RoutineCallExpression::evaluate(Runtime& runtime) const
{
    return invokeRoutine(runtime, routine, arguments);
}

ScriptFieldExpression::ScriptFieldExpression(ExpressionPointer objectExpression, int fieldIndex)
    : object(std::move(objectExpression)),
      field(fieldIndex)
{
    depth = object->depth + 1;
}

Value* ScriptFieldExpression::address(Runtime& runtime) const
{
    // The object is a reference: its fields stay where they are whatever holds it.
    return &scriptObjectOf(object->evaluate(runtime)).fields()[size_t(field)];
}

// The reference also receives a shared pointer to the instance, so a field passed as a var
// argument stays valid even if the callee clears the variable that held the object.
Value ScriptFieldExpression::reference(Runtime& runtime) const
{
    const Value held = object->evaluate(runtime);
    ScriptObject& instance = scriptObjectOf(held);
    return Value::reference(&instance.fields()[size_t(field)], held.toObject());
}

// A negative slot means a call bound to the given routine; otherwise the slot selects the routine
// from the object's own class.
ScriptMethodCallExpression::ScriptMethodCallExpression(ExpressionPointer objectExpression, const Routine* method,
                                                       int slot)
    : object(std::move(objectExpression)),
      routine(method),
      virtualSlot(slot)
{}

Value ScriptMethodCallExpression::evaluate(Runtime& runtime) const
{
    return callScriptMethod(runtime, object->evaluate(runtime), routine, virtualSlot, arguments);
}

// The virtual table is taken from the instance and not from the static type, so a method
// overridden in a descendant is the one that runs. Self must be a script object, otherwise an
// error is raised before the arguments are evaluated.
Value callScriptMethod(Runtime& runtime, const Value& self, const Routine* routine, int virtualSlot,
                       const std::vector<ExpressionPointer>& arguments)
{
    ScriptObject& instance = scriptObjectOf(self);
    const Routine* called = virtualSlot >= 0 ? instance.scriptClass().virtualTable[size_t(virtualSlot)] : routine;
    if (!called) // "inherited Create" down to TObject: nothing to run
        return self;
    return invokeRoutine(runtime, called, arguments, &self);
}

// scriptProperty has to point to a ScriptClass::Property: it is cast back to that type without a
// check, and must outlive the node.
ScriptPropertyExpression::ScriptPropertyExpression(ExpressionPointer objectExpression, const void* scriptProperty)
    : object(std::move(objectExpression)),
      property(scriptProperty)
{
    depth = object->depth + 1;
}

// A property reads either a field or a method. A readField of 0 or more is the field's index; a
// negative one means that reader is set and is called without arguments.
Value ScriptPropertyExpression::evaluate(Runtime& runtime) const
{
    const auto& described = *static_cast<const ScriptClass::Property*>(property);
    const Value self = object->evaluate(runtime);
    if (described.readField >= 0)
        return scriptObjectOf(self).fields()[size_t(described.readField)];
    return callScriptMethod(runtime, self, described.reader->routine, described.reader->virtualSlot, {});
}

Flow ScriptPropertyAssignStatement::execute(Runtime& runtime) const
{
    const auto& described = *static_cast<const ScriptClass::Property*>(target->property);
    // The object is evaluated before the new value, whether the property writes a field or calls a
    // method.
    const Value self = target->object->evaluate(runtime);
    if (described.writeField >= 0) {
        // The value list holds the assigned expression as its first entry. A field stores it
        // converted to the property's type, without running a script routine for the write.
        scriptObjectOf(self).fields()[size_t(described.writeField)] =
            operations::coerce(value.front()->evaluate(runtime), described.type);
        return Flow::Normal;
    }
    // Here the list itself serves as the writer's arguments, so the conversion is left to
    // invokeRoutine, which uses the parameter's type.
    callScriptMethod(runtime, self, described.writer->routine, described.writer->virtualSlot, value);
    return Flow::Normal;
}

ScriptConstructExpression::ScriptConstructExpression(const ScriptClass* made, const Routine* constructorRoutine)
    : scriptClass(made),
      constructor(constructorRoutine)
{}

// Creates the object, gives it a host part when its class descends from a host class, then runs
// the script constructor on it.
Value ScriptConstructExpression::evaluate(Runtime& runtime) const
{
    auto made = std::make_shared<ScriptObject>(*scriptClass);
    // Climbs from the class itself towards its ancestors and stops at the nearest one with a host
    // class, so at most one host part is made. A purely script-based class passes through the loop
    // without one.
    for (const ScriptClass* level = scriptClass; level; level = level->ancestor) {
        if (!level->hostClass)
            continue;
        const auto* hostConstructor = static_cast<const MethodInfo*>(level->hostConstructor);
        CallArguments none;
        std::shared_ptr<Object> host;
        try {
            // The host constructor gets an empty argument list; the arguments written in the
            // script go to the script constructor further down.
            host = hostConstructor->constructor(*level->hostClass, none, *runtime.context);
        } catch (...) {
            rethrowAsScriptException();
        }
        if (host)
            host->setClassInfo(scriptClass->classInfo); // ClassName and "is" see the script's class
        // Has to come before the script constructor runs, because its body may already use members
        // of the host class.
        made->setHostPart(std::move(host));
        break;
    }
    // Holds the new object during the constructor and is also the result: whatever the constructor
    // routine returns is ignored.
    const Value self(std::static_pointer_cast<Object>(made));
    if (constructor)
        invokeRoutine(runtime, constructor, arguments, &self);
    return self;
}

ScriptFreeExpression::ScriptFreeExpression(ExpressionPointer objectExpression) : object(std::move(objectExpression)) {}

// Runs the script's Destroy if its class has one. The memory is not released here: the object goes
// when its last shared pointer does, and self holds one during the call.
Value ScriptFreeExpression::evaluate(Runtime& runtime) const
{
    const Value self = object->evaluate(runtime);
    if (self.isNil())
        return Value(); // Free on nil does nothing, as on the old platform
    ScriptObject& instance = scriptObjectOf(self);
    // Destroy is found by name but called through its virtual slot, so an override in a descendant
    // runs. The slot is used without a test, so a method of this name has to be virtual.
    if (const ScriptClass::Method* destroy = instance.scriptClass().findMethod(QStringLiteral("Destroy")))
        invokeRoutine(runtime, instance.scriptClass().virtualTable[size_t(destroy->virtualSlot)], {}, &self);
    return Value();
}

RoutineReferenceExpression::RoutineReferenceExpression(const Routine* target) : routine(target) {}

// The program is stored with the routine, so that a later call through the variable can tell
// whether it belongs to the running script.
Value RoutineReferenceExpression::evaluate(Runtime& runtime) const
{
    return Value(std::static_pointer_cast<Object>(std::make_shared<RoutineObject>(routine, runtime.program)));
}

ProceduralCallExpression::ProceduralCallExpression(ExpressionPointer procedure) : target(std::move(procedure)) {}

Value ProceduralCallExpression::evaluate(Runtime& runtime) const
{
    // Keeps the routine object alive during the call, even if the body assigns something else to
    // the variable.
    const Value held = target->evaluate(runtime);
    const auto* procedure = dynamic_cast<const RoutineObject*>(held.objectPointer());
    if (!procedure)
        throw ScriptException(QStringLiteral("EAccessViolation"),
                              QStringLiteral("Appel d'une variable procédurale non assignée"));
    // The frame and links of this run belong to one program, so a routine from another one is
    // refused before it starts.
    if (procedure->program() != runtime.program)
        throw ScriptException(QStringLiteral("EInvalidOperation"),
                              QStringLiteral("La routine appelée appartient à un autre script"));
    const Routine* routine = procedure->routine();
    // Only the number of parameters is compared. It protects invokeRoutine, which reads one
    // argument per parameter; value arguments are converted there to the types declared.
    if (routine->signature.parameters.size() != arguments.size())
        throw ScriptException(QStringLiteral("EInvalidCast"),
                              QStringLiteral("La routine %1 n'a pas les paramètres de la variable procédurale")
                                  .arg(routine->signature.name));
    return invokeRoutine(runtime, routine, arguments);
}

// Expands the list into an array that starts at index 0, with single items and ranges in the order
// written and duplicates kept.
Value BracketListExpression::evaluate(Runtime& runtime) const
{
    auto array = std::make_shared<ArrayObject>(0);
    for (const Item& item : items) {
        if (!item.high) {
            array->items().push_back(item.low->evaluate(runtime));
            continue;
        }
        const Value low = item.low->evaluate(runtime);
        const Value high = item.high->evaluate(runtime);
        // The low bound decides how the range is read: a string makes it a range of characters, of
        // which just the first character of each bound counts.
        const bool characters = low.kind() == ValueKind::String;
        // An empty text counts as code 0.
        const qint64 first =
            characters ? (low.rawString().isEmpty() ? 0 : low.rawString().at(0).unicode()) : low.toInteger();
        const qint64 last =
            characters ? (high.toString().isEmpty() ? 0 : high.toString().at(0).unicode()) : high.toInteger();
        if (last - first > limits::maximumSetRange)
            limits::raiseOutOfMemory();
        // The range 3..6 adds 3, 4, 5 and 6, and 'a'..'d' runs over the codes 97 to 100 and adds
        // four strings of one character. A reversed range such as 5..3 adds nothing.
        for (qint64 element = first; element <= last; ++element)
            array->items().push_back(characters ? Value(QString(QChar(char16_t(element)))) : Value(element));
    }
    return Value(std::move(array));
}

// Answers "in" without building the array. Items are tested in order and the first match ends the
// search, so the expressions after it are not evaluated.
bool BracketListExpression::contains(Runtime& runtime, const Value& element) const
{
    for (const Item& item : items) {
        const Value low = item.low->evaluate(runtime);
        if (!item.high) {
            if (operations::compare(BinaryOperator::Equal, element, low))
                return true;
            continue;
        }
        const Value high = item.high->evaluate(runtime);
        // A range costs two comparisons however wide it is: 5 is in 3..6 because 5 >= 3 and 5 <=
        // 6. A reversed range has no match.
        if (operations::compare(BinaryOperator::GreaterEqual, element, low)
            && operations::compare(BinaryOperator::LessEqual, element, high))
            return true;
    }
    return false;
}

CastExpression::CastExpression(ExpressionPointer inner, const TypeInfo* target) : operand(std::move(inner))
{
    type = target;
    depth = operand->depth + 1;
    isConstant = operand->isConstant;
}

// Handles the casts between characters, Booleans and integers that work on codes, and leaves the
// others to operations::coerce.
Value CastExpression::evaluate(Runtime& runtime) const
{
    Value value = operand->evaluate(runtime);
    if (type->isInteger()) {
        // A single character becomes its code, so casting 'A' gives 65. This has to come before
        // coerce, which is given longer strings. The digit '7' therefore gives 55 and not 7.
        if (value.kind() == ValueKind::String && value.rawString().size() == 1)
            return Value(qint64(value.rawString().at(0).unicode()));
        if (value.kind() == ValueKind::Boolean)
            return Value(value.rawInteger());
    }
    // The low 16 bits are kept to fit one QChar: 65601 is 65536 + 65, so it gives 'A', as 65 does.
    if (type->kind == TypeKind::Char && value.kind() == ValueKind::Integer)
        return Value(QString(QChar(char16_t(value.rawInteger() & 0xFFFF))));
    return operations::coerce(std::move(value), type);
}

InExpression::InExpression(ExpressionPointer elementExpression, ExpressionPointer containerExpression)
    : element(std::move(elementExpression)),
      container(std::move(containerExpression))
{
    type = TypeInfo::boolean();
    depth = std::max(heightOf(element), heightOf(container)) + 1;
}

SetOperationExpression::SetOperationExpression(BinaryOperator oper, ExpressionPointer l, ExpressionPointer r)
    : op(oper),
      left(std::move(l)),
      right(std::move(r))
{
    depth = std::max(heightOf(left), heightOf(right)) + 1;
}

// Both operands are turned into sets first, so bracket lists and set values can be mixed. They are
// held as const, and the result goes into a set of its own.
Value SetOperationExpression::evaluate(Runtime& runtime) const
{
    const std::shared_ptr<const SetObject> first = SetObject::from(left->evaluate(runtime));
    const std::shared_ptr<const SetObject> second = SetObject::from(right->evaluate(runtime));
    return SetObject::make(first->combined(op, *second));
}

SetComparisonExpression::SetComparisonExpression(BinaryOperator oper, ExpressionPointer l, ExpressionPointer r)
    : op(oper),
      left(std::move(l)),
      right(std::move(r))
{
    type = TypeInfo::boolean();
    depth = std::max(heightOf(left), heightOf(right)) + 1;
}

// The operator is expected to be one of equal, not equal, less or equal, and greater or equal. For
// sets the last two mean inclusion, not order.
bool SetComparisonExpression::evaluateBoolean(Runtime& runtime) const
{
    const std::shared_ptr<const SetObject> first = SetObject::from(left->evaluate(runtime));
    const std::shared_ptr<const SetObject> second = SetObject::from(right->evaluate(runtime));
    switch (op) {
    case BinaryOperator::NotEqual: return !first->equals(*second);
    case BinaryOperator::LessEqual: return first->isSubsetOf(*second);
    // Inclusion with the sides exchanged: A >= B holds when B is a subset of A.
    case BinaryOperator::GreaterEqual: return second->isSubsetOf(*first);
    // Equality is the default branch, so an operator not listed above would be answered as if it
    // were "=".
    default: return first->equals(*second);
    }
}

// Tries the container as a written bracket list, then as a set, and last as an array. The element
// is evaluated once, before the container.
bool InExpression::evaluateBoolean(Runtime& runtime) const
{
    const Value value = element->evaluate(runtime);
    // The node's type is tested before it is evaluated: evaluating a bracket list would expand its
    // ranges into an array just to search it.
    if (const auto* list = dynamic_cast<const BracketListExpression*>(container.get()))
        return list->contains(runtime, value);
    const Value held = container->evaluate(runtime);
    // Sets are asked by ordinal number, so the element is converted first. The pointer is borrowed
    // from held, which keeps the set alive.
    if (const auto* set = dynamic_cast<const SetObject*>(held.objectPointer()))
        return set->contains(SetObject::ordinalOf(value));
    const std::shared_ptr<ArrayObject> array = held.toArray();
    // Nothing can be in an array that does not exist, so this is False and not an error.
    if (!array)
        return false;
    for (const Value& item : array->items())
        if (operations::compare(BinaryOperator::Equal, value, item))
            return true;
    return false;
}

IsExpression::IsExpression(ExpressionPointer objectExpression, const ClassInfo* target)
    : object(std::move(objectExpression)),
      classInfo(target)
{
    type = TypeInfo::boolean();
    depth = heightOf(object) + 1;
}

// Nil is not an instance of any class, so the answer is False, as it is for an object without
// class information.
Value IsExpression::evaluate(Runtime& runtime) const
{
    const std::shared_ptr<Object> instance = object->evaluate(runtime).toObject();
    return Value(instance && instance->classInfo() && instance->classInfo()->inheritsFrom(classInfo));
}

AsExpression::AsExpression(ExpressionPointer objectExpression, const ClassInfo* target)
    : object(std::move(objectExpression)),
      classInfo(target)
{
    // The result is typed as the target class, whatever the static type of the operand was.
    type = target->type();
    depth = heightOf(object) + 1;
}

// Unlike "is", this lets nil through: casting nil gives nil without an error. An object whose
// class does not descend from the target, or that has no class information, raises EInvalidCast.
Value AsExpression::evaluate(Runtime& runtime) const
{
    const std::shared_ptr<Object> instance = object->evaluate(runtime).toObject();
    if (instance && !(instance->classInfo() && instance->classInfo()->inheritsFrom(classInfo)))
        throw ScriptException(QStringLiteral("EInvalidCast"), QStringLiteral("Transtypage incorrect"));
    return Value(instance);
}

} // namespace script
