#pragma once
// Statement nodes of the resolved tree.

#include "platform/script/expressions.h"

namespace script {

struct BlockStatement : Statement {
    std::vector<StatementPointer> statements;
    Flow execute(Runtime& runtime) const override;
};

struct EmptyStatement : Statement {
    Flow execute(Runtime&) const override { return Flow::Normal; }
};

struct AssignStatement : Statement {
    ExpressionPointer target, value;
    const TypeInfo* targetType;
    AssignStatement(ExpressionPointer targetExpression, ExpressionPointer valueExpression, const TypeInfo* type);
    Flow execute(Runtime& runtime) const override;
};

// "s := s + x" on a String variable: appended in place, amortised constant time.
struct AppendStatement : Statement {
    ExpressionPointer target, suffix;
    AppendStatement(ExpressionPointer targetExpression, ExpressionPointer suffixExpression);
    Flow execute(Runtime& runtime) const override;
};

struct StringCharAssignStatement : Statement {
    ExpressionPointer target, index, value;
    Flow execute(Runtime& runtime) const override;
};

struct PropertyAssignStatement : Statement {
    std::unique_ptr<PropertyExpression> target;
    ExpressionPointer value;
    Flow execute(Runtime& runtime) const override;
};

struct DynamicMemberAssignStatement : Statement {
    std::unique_ptr<DynamicMemberExpression> target;
    ExpressionPointer value;
    Flow execute(Runtime& runtime) const override;
};

struct CallStatement : Statement {
    ExpressionPointer call;
    explicit CallStatement(ExpressionPointer callExpression) : call(std::move(callExpression)) {}
    Flow execute(Runtime& runtime) const override;
};

struct IfStatement : Statement {
    ExpressionPointer condition;
    StatementPointer thenBranch, elseBranch;
    Flow execute(Runtime& runtime) const override;
};

struct WhileStatement : Statement {
    ExpressionPointer condition;
    StatementPointer body;
    Flow execute(Runtime& runtime) const override;
};

struct RepeatStatement : Statement {
    BlockStatement body;
    ExpressionPointer condition;
    Flow execute(Runtime& runtime) const override;
};

struct ForStatement : Statement {
    ExpressionPointer variable, from, to;
    bool downTo = false;
    const TypeInfo* variableType = TypeInfo::integer();
    StatementPointer body;
    Flow execute(Runtime& runtime) const override;
};

struct CaseStatement : Statement {
    struct Label {
        ExpressionPointer low, high; // constants; high null for a single value
    };
    struct Branch {
        std::vector<Label> labels;
        StatementPointer body;
    };
    ExpressionPointer selector;
    std::vector<Branch> branches;
    StatementPointer elseBranch;
    Flow execute(Runtime& runtime) const override;
};

struct TryExceptStatement : Statement {
    struct Handler {
        const ClassInfo* classInfo = nullptr;
        ExpressionPointer variable; // "on E: EClass do": E's slot, or null
        StatementPointer body;
    };
    BlockStatement body;
    std::vector<Handler> handlers; // empty: the except part is a plain block
    StatementPointer defaultBlock; // plain block or the handlers' "else"
    Flow execute(Runtime& runtime) const override;
};

struct TryFinallyStatement : Statement {
    BlockStatement body;
    BlockStatement finallyBlock;
    Flow execute(Runtime& runtime) const override;
};

struct RaiseStatement : Statement {
    ExpressionPointer exception; // null: raise the exception being handled again
    Flow execute(Runtime& runtime) const override;
};

struct ExitStatement : Statement {
    ExpressionPointer result; // "Exit(value)"
    ExpressionPointer resultSlot;
    const TypeInfo* resultType = nullptr;
    Flow execute(Runtime& runtime) const override;
};

// "L: statement" in a statement list, where a goto to L resumes.
struct LabeledStatement : Statement {
    int labelId;
    StatementPointer statement;
    LabeledStatement(int id, StatementPointer labeled) : labelId(id), statement(std::move(labeled)) {}
    Flow execute(Runtime& runtime) const override { return runStatement(runtime, *statement); }
    int label() const override { return labelId; }
};

struct GotoStatement : Statement {
    int labelId;
    explicit GotoStatement(int id) : labelId(id) {}
    Flow execute(Runtime& runtime) const override
    {
        runtime.gotoLabel = labelId;
        return Flow::Goto;
    }
};

struct FlowStatement : Statement {
    Flow flow;
    explicit FlowStatement(Flow kind) : flow(kind) {}
    Flow execute(Runtime&) const override { return flow; }
};

} // namespace script

namespace script {

// SetLength on a String or array variable; arrays get a fresh copy so that no
// reference into the old elements is left dangling.
struct SetLengthStatement : Statement {
    ExpressionPointer target;
    std::vector<ExpressionPointer> lengths;
    const TypeInfo* type = TypeInfo::variant();
    Flow execute(Runtime& runtime) const override;
};

} // namespace script
