#pragma once
// The arithmetic, comparison and conversion rules shared by the nodes: the
// old platform's variant rules, with overflow and division by zero raised.

#include "platform/script/typeinfo.h"
#include "platform/script/value.h"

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
// The initial value of a variable of that type (fresh arrays for static arrays).
Value defaultValue(const TypeInfo* type);

inline qint64 asInteger(const Value& value)
{
    return value.kind() == ValueKind::Integer ? value.rawInteger() : value.toInteger();
}

} // namespace operations
} // namespace script
