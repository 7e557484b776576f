#pragma once
// The arithmetic, comparison and conversion rules shared by the nodes: the
// old platform's variant rules, with overflow and division by zero raised.

#include "platform/script/typeinfo.h"
#include "platform/script/value.h"

#include <limits>

namespace script {

enum class BinaryOperator {
    Add,
    Subtract,
    Multiply,
    Divide,
    IntDiv,
    Modulo,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual
};

namespace operations {

[[noreturn]] void raiseIntegerOverflow();
[[noreturn]] void raiseDivisionByZero();

qint64 integerOperation(BinaryOperator op, qint64 left, qint64 right, bool checkInteger32);
bool integerComparison(BinaryOperator op, qint64 left, qint64 right);
Value binary(BinaryOperator op, const Value& left, const Value& right);
bool compare(BinaryOperator op, const Value& left, const Value& right);
Value negate(const Value& operand);
Value logicalNot(const Value& operand);

// A value made fit for a slot of that type (assignment, parameter passing).
Value coerce(Value value, const TypeInfo* type);
// True when coerce would give the value back as it is: the hot paths then
// skip the call and its moves (most values already have their slot's type).
inline bool fitsUnchanged(const Value& value, const TypeInfo* type)
{
    if (type->wrapsAround)
        return false;
    switch (type->kind) {
    case TypeKind::Variant:
    case TypeKind::Opaque: return true;
    case TypeKind::Integer:
        return value.kind() == ValueKind::Integer && value.rawInteger() >= std::numeric_limits<qint32>::min()
            && value.rawInteger() <= std::numeric_limits<qint32>::max();
    case TypeKind::Int64: return value.kind() == ValueKind::Integer;
    case TypeKind::Double: return value.kind() == ValueKind::Double;
    case TypeKind::DateTime: return value.kind() == ValueKind::DateTime;
    case TypeKind::String:
    case TypeKind::Char: return value.kind() == ValueKind::String;
    case TypeKind::Boolean: return value.kind() == ValueKind::Boolean;
    case TypeKind::Class: return value.kind() == ValueKind::Object;
    case TypeKind::Array: return value.kind() == ValueKind::Array;
    default: return false; // rounded, checked or copied by coerce
    }
}
// coerce, without its call when the value already fits.
inline Value coerced(Value&& value, const TypeInfo* type)
{
    if (fitsUnchanged(value, type))
        return std::move(value);
    return coerce(std::move(value), type);
}
// The initial value of a variable of that type (fresh arrays for static arrays).
Value defaultValue(const TypeInfo* type);

inline qint64 asInteger(const Value& value)
{
    return value.kind() == ValueKind::Integer ? value.rawInteger() : value.toInteger();
}

} // namespace operations
} // namespace script
