/*
 * Applies a script's operators to Values and fits values to the slots that receive them. binary
 * and compare look at the kinds of both operands, and the first rule that fits sends the work to
 * integerOperation, integerComparison or a local helper. coerce and defaultValue go by a TypeInfo
 * instead: the one converts, wraps or copies a value for a slot, the other builds a slot's first
 * value, calling itself for the elements of static arrays. No state is kept between calls, and the
 * errors raised here leave as a ScriptException with the class name the script sees.
 */
#include "platform/script/operations.h"

#include "platform/script/arrayobject.h"
#include "platform/script/recordobject.h"
#include "platform/script/routineobject.h"
#include "platform/script/setobject.h"
#include "platform/script/scriptexception.h"

#include <cmath>
#include <limits>

namespace script::operations {

// Declared [[noreturn]] in the header, and callers have no return or break after it: it must leave
// by exception on every path.
void raiseIntegerOverflow()
{
    throw ScriptException(QStringLiteral("EIntOverflow"), QStringLiteral("Débordement d'entier"));
}

void raiseDivisionByZero()
{
    throw ScriptException(QStringLiteral("EDivByZero"), QStringLiteral("Division par zéro"));
}

namespace {
bool fitsInteger32(qint64 number)
{
    return number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max();
}

double floatDivide(double left, double right)
{
    // Tested before dividing, since 5.0 / 0 would quietly give an infinity: 0 / 0 and NaN / 0
    // raise EInvalidOp, other dividends EZeroDivide.
    if (right == 0) {
        if (left == 0 || std::isnan(left))
            throw ScriptException(QStringLiteral("EInvalidOp"),
                                  QStringLiteral("Opération en virgule flottante incorrecte"));
        throw ScriptException(QStringLiteral("EZeroDivide"), QStringLiteral("Division flottante par zéro"));
    }
    return left / right;
}

double checkedFloat(double number)
{
    // Refuses infinities only: a NaN passes, so an operand that is NaN spreads to the result.
    if (std::isinf(number))
        throw ScriptException(QStringLiteral("EOverflow"), QStringLiteral("Débordement de virgule flottante"));
    return number;
}

bool isTextLike(const Value& value)
{
    return value.kind() == ValueKind::String;
}

// Empty joins the integers, so Empty + 5 is computed on integers and not on doubles.
bool isIntegerLike(const Value& value)
{
    return value.kind() == ValueKind::Integer || value.kind() == ValueKind::Empty;
}

[[noreturn]] void raiseInvalidOperands()
{
    throw ScriptException(QStringLiteral("EVariantInvalidOpError"), QStringLiteral("Opération de variante incorrecte"));
}
} // namespace

// Works on 64 bits first; checkInteger32 then holds the result to 32 bits. Divide and the
// comparison operators have no case here and raise EVariantInvalidOpError.
qint64 integerOperation(BinaryOperator op, qint64 left, qint64 right, bool checkInteger32)
{
    qint64 result = 0;
    switch (op) {
    case BinaryOperator::Add:
        // The builtin returns true when the exact sum does not fit 64 bits; a plain signed + would
        // be undefined behaviour there.
        if (__builtin_add_overflow(left, right, &result))
            raiseIntegerOverflow();
        break;
    case BinaryOperator::Subtract:
        if (__builtin_sub_overflow(left, right, &result))
            raiseIntegerOverflow();
        break;
    case BinaryOperator::Multiply:
        if (__builtin_mul_overflow(left, right, &result))
            raiseIntegerOverflow();
        break;
    case BinaryOperator::IntDiv:
        if (right == 0)
            raiseDivisionByZero();
        // The lowest qint64 divided by -1 is 2^63, one more than a qint64 holds, and C++ leaves
        // that division undefined.
        if (left == std::numeric_limits<qint64>::min() && right == -1)
            raiseIntegerOverflow();
        result = left / right;
        break;
    case BinaryOperator::Modulo:
        if (right == 0)
            raiseDivisionByZero();
        // The remainder by -1 is 0 for every number; answering it directly avoids the same
        // undefined case. Signs follow C++: -7 div 2 is -3 and -7 mod 2 is -1.
        result = right == -1 ? 0 : left % right;
        break;
    case BinaryOperator::And: result = left & right; break;
    case BinaryOperator::Or: result = left | right; break;
    case BinaryOperator::Xor: result = left ^ right; break;
    // C++ leaves shifts by a negative count or by 64 and more undefined, so they give 0. Going
    // through quint64 lets Shl drop high bits without overflow and makes Shr fill with zeros: -1
    // shr 1 is 2^63 - 1.
    case BinaryOperator::Shl: result = (right < 0 || right > 63) ? 0 : qint64(quint64(left) << right); break;
    case BinaryOperator::Shr: result = (right < 0 || right > 63) ? 0 : qint64(quint64(left) >> right); break;
    default: raiseInvalidOperands();
    }
    // With the check on, 2147483647 + 1 raises EIntOverflow, whereas 1 shl 31 keeps its low 32
    // bits and comes back as -2147483648.
    if (checkInteger32 && !fitsInteger32(result)) {
        // The old platform computed Integer arithmetic on 32 bits; logical operators wrap.
        if (op == BinaryOperator::Shl || op == BinaryOperator::And || op == BinaryOperator::Or
            || op == BinaryOperator::Xor || op == BinaryOperator::Shr)
            return qint64(qint32(quint32(quint64(result))));
        raiseIntegerOverflow();
    }
    return result;
}

bool integerComparison(BinaryOperator op, qint64 left, qint64 right)
{
    switch (op) {
    case BinaryOperator::Equal: return left == right;
    case BinaryOperator::NotEqual: return left != right;
    case BinaryOperator::Less: return left < right;
    case BinaryOperator::LessEqual: return left <= right;
    case BinaryOperator::Greater: return left > right;
    case BinaryOperator::GreaterEqual: return left >= right;
    default: raiseInvalidOperands();
    }
}

namespace {
// Both operands are already evaluated here, so nothing is short-circuited. Other operators raise:
// True + True is an invalid operation.
Value booleanOperation(BinaryOperator op, bool left, bool right)
{
    switch (op) {
    case BinaryOperator::And: return Value(left && right);
    case BinaryOperator::Or: return Value(left || right);
    case BinaryOperator::Xor: return Value(left != right);
    default: raiseInvalidOperands();
    }
}

Value floatOperation(BinaryOperator op, double left, double right)
{
    switch (op) {
    case BinaryOperator::Add: return Value(checkedFloat(left + right));
    case BinaryOperator::Subtract: return Value(checkedFloat(left - right));
    case BinaryOperator::Multiply: return Value(checkedFloat(left * right));
    // floatDivide reports a zero divisor before checkedFloat sees the quotient, so EOverflow is
    // left for cases such as 1e308 / 1e-10.
    case BinaryOperator::Divide: return Value(checkedFloat(floatDivide(left, right)));
    default: raiseInvalidOperands();
    }
}
} // namespace

// The order of the tests is the rule: references are refused, text is joined, two booleans are
// combined, and what remains is computed as integers or doubles.
Value binary(BinaryOperator op, const Value& left, const Value& right)
{
    const ValueKind leftKind = left.kind();
    const ValueKind rightKind = right.kind();
    if (leftKind == ValueKind::Object || leftKind == ValueKind::Array || rightKind == ValueKind::Object
        || rightKind == ValueKind::Array)
        raiseInvalidOperands();
    if (op == BinaryOperator::Add && (isTextLike(left) || isTextLike(right))
        && (isTextLike(left) || leftKind == ValueKind::Empty) && (isTextLike(right) || rightKind == ValueKind::Empty))
        return Value(left.toString() + right.toString());
    // Both sides must be Boolean; a Boolean with an Integer goes on to the bitwise operators
    // below.
    if (leftKind == ValueKind::Boolean && rightKind == ValueKind::Boolean)
        return booleanOperation(op, left.rawInteger() != 0, right.rawInteger() != 0);
    switch (op) {
    // These operators convert both sides to integers whatever their kinds, while Divide gives a
    // Double even for 6 / 3. The result is held to 64 bits only, as checkInteger32 is false.
    case BinaryOperator::And:
    case BinaryOperator::Or:
    case BinaryOperator::Xor:
    case BinaryOperator::Shl:
    case BinaryOperator::Shr:
    case BinaryOperator::IntDiv:
    case BinaryOperator::Modulo: return Value(integerOperation(op, left.toInteger(), right.toInteger(), false));
    case BinaryOperator::Divide: return floatOperation(op, left.toDouble(), right.toDouble());
    default: break;
    }
    // Two integers stay exact here; doubles would lose digits above 2^53.
    if (isIntegerLike(left) && isIntegerLike(right))
        return Value(integerOperation(op, left.toInteger(), right.toInteger(), false));
    Value result = floatOperation(op, left.toDouble(), right.toDouble());
    // True when exactly one side is a date: 45000.0 as a date plus 1.5 is the date 45001.5, but a
    // date minus a date is a plain Double, the number of days between them.
    const bool dateArithmetic = (leftKind == ValueKind::DateTime) != (rightKind == ValueKind::DateTime);
    if (dateArithmetic && (op == BinaryOperator::Add || op == BinaryOperator::Subtract))
        return Value::dateTime(result.rawDouble());
    return result;
}

namespace {
// Every answer is derived from == and <, the only operators T has to offer.
template <typename T>
bool ordered(BinaryOperator op, const T& left, const T& right)
{
    switch (op) {
    case BinaryOperator::Equal: return left == right;
    case BinaryOperator::NotEqual: return !(left == right);
    case BinaryOperator::Less: return left < right;
    case BinaryOperator::LessEqual: return !(right < left);
    case BinaryOperator::Greater: return right < left;
    case BinaryOperator::GreaterEqual: return !(left < right);
    default: raiseInvalidOperands();
    }
}

bool isReference(const Value& value)
{
    return value.kind() == ValueKind::Object || value.kind() == ValueKind::Array;
}
} // namespace

bool compare(BinaryOperator op, const Value& left, const Value& right)
{
    // References compare by identity, and only for equality; the ordering operators raise.
    if (isReference(left) || isReference(right)) {
        const Object* leftObject = isReference(left) ? left.objectPointer() : nullptr;
        const Object* rightObject = isReference(right) ? right.objectPointer() : nullptr;
        // The side that is no reference may only be Empty or the Integer 0, which stand for a null
        // pointer; any other value, such as 3, raises.
        if ((!isReference(left) && !left.isEmpty() && !(left.kind() == ValueKind::Integer && left.rawInteger() == 0))
            || (!isReference(right) && !right.isEmpty()
                && !(right.kind() == ValueKind::Integer && right.rawInteger() == 0)))
            raiseInvalidOperands();
        if (op == BinaryOperator::Equal)
            return leftObject == rightObject;
        if (op == BinaryOperator::NotEqual)
            return leftObject != rightObject;
        raiseInvalidOperands();
    }
    const bool leftText = left.kind() == ValueKind::String || left.isEmpty();
    const bool rightText = right.kind() == ValueKind::String || right.isEmpty();
    // Text is tried before integers, so two Empty values compare as strings. Two Strings compare
    // by characters: '10' < '9' is true. A String against an Integer falls to the doubles at the
    // end.
    if (leftText && rightText)
        return ordered(op, left.rawString(), right.rawString());
    if (isIntegerLike(left) && isIntegerLike(right))
        return integerComparison(op, left.toInteger(), right.toInteger());
    // Left for a Boolean with a Boolean or an Empty; a Boolean with an Integer is compared as
    // doubles.
    if ((left.kind() == ValueKind::Boolean || left.isEmpty())
        && (right.kind() == ValueKind::Boolean || right.isEmpty()))
        return integerComparison(op, left.toInteger(), right.toInteger());
    return ordered(op, left.toDouble(), right.toDouble());
}

Value negate(const Value& operand)
{
    switch (operand.kind()) {
    case ValueKind::Integer:
        // The lowest qint64 has no positive counterpart, so negating it would overflow.
        if (operand.rawInteger() == std::numeric_limits<qint64>::min())
            raiseIntegerOverflow();
        return Value(-operand.rawInteger());
    case ValueKind::Empty: return Value(0);
    case ValueKind::Double: return Value(-operand.rawDouble());
    case ValueKind::DateTime: return Value::dateTime(-operand.rawDouble());
    // Text gives a Double even when it spells a whole number.
    case ValueKind::String: return Value(-operand.toDouble());
    default: raiseInvalidOperands();
    }
}

Value logicalNot(const Value& operand)
{
    if (operand.kind() == ValueKind::Boolean)
        return Value(operand.rawInteger() == 0);
    // An Integer has its bits flipped, so not 5 is -6; only the other kinds go through toBoolean.
    if (operand.kind() == ValueKind::Integer)
        return Value(~operand.rawInteger());
    return Value(!operand.toBoolean());
}

namespace {
// The old platform kept the low bits of a value stored in a narrow integer.
qint64 wrappedIntoRange(qint64 number, const TypeInfo& type)
{
    // For the range -128..127 the width is 256: 200 has offset 328, 328 % 256 is 72, and -128 + 72
    // gives -56.
    const quint64 width = quint64(type.maximum - type.minimum) + 1;
    // Subtracting unsigned cannot overflow. For 0..255, -1 becomes 2^64 - 1, which leaves 255
    // because 256 divides 2^64.
    const quint64 offset = quint64(number) - quint64(type.minimum);
    return type.minimum + qint64(offset % width);
}
} // namespace

// fitsUnchanged in the header mirrors the cases that return value as it came, and coerced skips
// this call for them. A case that starts to change such values must be taken out there too.
Value coerce(Value value, const TypeInfo* type)
{
    // Comes before the switch so that a wrapping type never reaches the Integer case, which raises
    // instead.
    if (type->wrapsAround) {
        const qint64 number = asInteger(value);
        const qint64 wrapped = wrappedIntoRange(number, *type);
        if (value.kind() == ValueKind::Integer && wrapped == number)
            return value;
        return Value(wrapped);
    }
    switch (type->kind) {
    case TypeKind::Variant: return value;
    case TypeKind::Integer: {
        const qint64 number = asInteger(value);
        // No wrapping here: 2147483648 raises EIntOverflow.
        if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
            raiseIntegerOverflow();
        if (value.kind() == ValueKind::Integer)
            return value;
        return Value(number);
    }
    case TypeKind::Int64:
        if (value.kind() == ValueKind::Integer)
            return value;
        return Value(value.toInteger());
    case TypeKind::Double:
        if (value.kind() == ValueKind::Double)
            return value;
        return Value(value.toDouble());
    // Rounded to four decimals, halves away from zero: 2.34567 becomes 23456.7, then 23457, then
    // 2.3457. A Double gets no shortcut, as it may carry more decimals.
    case TypeKind::Currency: return Value(std::round(value.toDouble() * 10000.0) / 10000.0);
    case TypeKind::DateTime:
        if (value.kind() == ValueKind::DateTime)
            return value;
        return Value::dateTime(value.toDouble());
    case TypeKind::String:
    case TypeKind::Char:
        if (value.kind() == ValueKind::String)
            return value;
        return Value(value.toString());
    case TypeKind::Boolean:
        if (value.kind() == ValueKind::Boolean)
            return value;
        return Value(value.toBoolean());
    case TypeKind::Opaque: // a class the engine does not know: the host's value passes unchanged
        return value;
    case TypeKind::Class:
        if (value.kind() == ValueKind::Object)
            return value;
        return Value(value.toObject());
    case TypeKind::Array:
        if (value.kind() == ValueKind::Array)
            return value;
        return Value(value.toArray());
    case TypeKind::Procedure:
        // Empty is turned into nil, so a procedural slot holds nil or a RoutineObject.
        if (value.isEmpty() || value.isNil() || dynamic_cast<const RoutineObject*>(value.objectPointer()))
            return value.isEmpty() ? Value::nil() : value;
        throw ScriptException(QStringLiteral("EInvalidCast"),
                              QStringLiteral("Transtypage incorrect : %1 n'est pas une routine").arg(value.kindName()));
    case TypeKind::Set:
        // A bracket list becomes the set it names; sets are shared, never changed.
        if (dynamic_cast<const SetObject*>(value.objectPointer()))
            return value;
        // Value takes a pointer to a non-const Object, hence the cast; it holds only as long as
        // nobody changes a set once made.
        return Value(std::const_pointer_cast<Object>(std::static_pointer_cast<const Object>(SetObject::from(value))));
    // Copied even when the kind already matches, which is why fitsUnchanged answers false for
    // records.
    case TypeKind::Record:
        // A record is a value: what receives it gets a copy of its own.
        if (auto* record = dynamic_cast<const RecordObject*>(value.objectPointer()))
            return Value(std::static_pointer_cast<Object>(record->copy()));
        throw ScriptException(QStringLiteral("EInvalidCast"),
                              QStringLiteral("Transtypage incorrect : %1 n'est pas un enregistrement %2")
                                  .arg(value.kindName(), type->name));
    }
    return value;
}

Value defaultValue(const TypeInfo* type)
{
    switch (type->kind) {
    case TypeKind::Variant: return Value();
    case TypeKind::Integer:
    case TypeKind::Int64: return Value(qint64(0));
    case TypeKind::Double:
    case TypeKind::Currency: return Value(0.0);
    case TypeKind::DateTime: return Value::dateTime(0.0);
    case TypeKind::String:
    case TypeKind::Char: return Value(QString());
    case TypeKind::Boolean: return Value(false);
    case TypeKind::Class:
    case TypeKind::Opaque: return Value::nil();
    case TypeKind::Record: return Value(std::static_pointer_cast<Object>(RecordObject::make(*type)));
    case TypeKind::Set: return SetObject::make(std::make_shared<SetObject>());
    case TypeKind::Procedure: return Value::nil();
    case TypeKind::Array: {
        // A dynamic array starts as a null ArrayObject, with no storage.
        if (!type->isStaticArray)
            return Value(std::shared_ptr<ArrayObject>());
        auto array = std::make_shared<ArrayObject>(type->low);
        // Both bounds are included: 1..3 makes 3 elements, with 1 as the array's low index.
        const qint64 count = type->high - type->low + 1;
        array->items().reserve(size_t(count));
        // Each element gets its own defaultValue call, so nested static arrays and records are
        // separate objects rather than one shared by all elements.
        for (qint64 index = 0; index < count; ++index)
            array->items().push_back(defaultValue(type->element));
        return Value(std::move(array));
    }
    }
    return Value();
}

} // namespace script::operations
