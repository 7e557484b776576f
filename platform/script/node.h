#pragma once
// The resolved tree the compiler builds and the interpreter walks. Every name
// is already a slot, a member description or a callback: running does no
// look-up by name except on objects whose class is only known at run time.

#include "platform/script/operations.h"
#include "platform/script/runtime.h"
#include "platform/script/typeinfo.h"

#include <memory>
#include <vector>

namespace script {

struct Node {
    int line = 0;
    int column = 0;
    virtual ~Node() = default;
};

struct Expression : Node {
    const TypeInfo* type = TypeInfo::variant();
    int depth = 1; // height of the subtree, bounded by the compiler
    bool isConstant = false; // literals and operators over literals only

    virtual Value evaluate(Runtime& runtime) const = 0;
    virtual qint64 evaluateInteger(Runtime& runtime) const { return operations::asInteger(evaluate(runtime)); }
    virtual bool evaluateBoolean(Runtime& runtime) const
    {
        const Value value = evaluate(runtime);
        return value.kind() == ValueKind::Boolean ? value.rawInteger() != 0 : value.toBoolean();
    }
    // The slot behind a variable, array element or var parameter; null when not addressable.
    virtual Value* address(Runtime& runtime) const { return nullptr; }
    // What a var parameter receives: a reference that also keeps an array element's array alive.
    virtual Value reference(Runtime& runtime) const { return Value::reference(address(runtime)); }
    virtual bool isAddressable() const { return false; }
    virtual bool isCall() const { return false; }
};

using ExpressionPointer = std::unique_ptr<Expression>;

// Goto leaves statements until the statement list that holds its label (Runtime::gotoLabel).
enum class Flow { Normal, Break, Continue, Exit, Goto };

struct Statement : Node {
    virtual Flow execute(Runtime& runtime) const = 0;
    // The label put on the statement ("L: ..."), -1 for none.
    virtual int label() const { return -1; }
};

using StatementPointer = std::unique_ptr<Statement>;

// Every statement runs through here: it counts steps (so that no script can
// hang its host) and records the position for error reports.
Flow runStatement(Runtime& runtime, const Statement& statement);

} // namespace script
