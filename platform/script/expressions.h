#pragma once
// Expression nodes of the resolved tree.

#include "platform/script/arrayobject.h"
#include "platform/script/classinfo.h"
#include "platform/script/node.h"
#include "platform/script/unit.h"

namespace script {

struct Routine;

struct LiteralExpression : Expression {
    Value value;
    explicit LiteralExpression(Value literal, const TypeInfo* literalType);
    Value evaluate(Runtime&) const override;
    qint64 evaluateInteger(Runtime&) const override;
};

struct GlobalVariableExpression : Expression {
    int slot;
    explicit GlobalVariableExpression(int globalSlot) : slot(globalSlot) {}
    Value evaluate(Runtime& runtime) const override { return runtime.globals[slot]; }
    qint64 evaluateInteger(Runtime& runtime) const override { return operations::asInteger(runtime.globals[slot]); }
    Value* address(Runtime& runtime) const override { return &runtime.globals[slot]; }
    bool isAddressable() const override { return true; }
};

struct LocalVariableExpression : Expression {
    int slot;
    explicit LocalVariableExpression(int localSlot) : slot(localSlot) {}
    Value evaluate(Runtime& runtime) const override { return runtime.locals[slot]; }
    qint64 evaluateInteger(Runtime& runtime) const override { return operations::asInteger(runtime.locals[slot]); }
    Value* address(Runtime& runtime) const override { return &runtime.locals[slot]; }
    bool isAddressable() const override { return true; }
};

// A var parameter: its slot holds a reference to the caller's variable.
struct VarParameterExpression : Expression {
    int slot;
    explicit VarParameterExpression(int localSlot) : slot(localSlot) {}
    Value evaluate(Runtime& runtime) const override { return *runtime.locals[slot].rawReference(); }
    Value* address(Runtime& runtime) const override { return runtime.locals[slot].rawReference(); }
    Value reference(Runtime& runtime) const override { return runtime.locals[slot]; }
    bool isAddressable() const override { return true; }
};

// A variable or parameter of an enclosing routine, read through the static
// chain: levels 1 is the routine the current one is declared in.
struct EnclosingVariableExpression : Expression {
    int levels;
    int slot;
    bool isVarParameter;
    EnclosingVariableExpression(int levelsUp, int frameSlot, bool varParameter)
        : levels(levelsUp),
          slot(frameSlot),
          isVarParameter(varParameter)
    {}
    Value* address(Runtime& runtime) const override
    {
        const StaticLink* link = runtime.link;
        for (int level = 1; level < levels; ++level)
            link = link->up;
        Value* variable = &link->frame[slot];
        return isVarParameter ? variable->rawReference() : variable;
    }
    Value evaluate(Runtime& runtime) const override { return *address(runtime); }
    bool isAddressable() const override { return true; }
};

struct UnitVariableExpression : Expression {
    VariableInfo* variable;
    explicit UnitVariableExpression(VariableInfo* info) : variable(info) {}
    Value evaluate(Runtime&) const override { return variable->value; }
    Value* address(Runtime&) const override { return &variable->value; }
    bool isAddressable() const override { return true; }
};

struct IntegerBinaryExpression : Expression {
    BinaryOperator op;
    ExpressionPointer left, right;
    bool checkInteger32;
    IntegerBinaryExpression(BinaryOperator oper, ExpressionPointer l, ExpressionPointer r, bool check32);
    Value evaluate(Runtime& runtime) const override { return Value(evaluateInteger(runtime)); }
    qint64 evaluateInteger(Runtime& runtime) const override;
};

struct IntegerComparisonExpression : Expression {
    BinaryOperator op;
    ExpressionPointer left, right;
    IntegerComparisonExpression(BinaryOperator oper, ExpressionPointer l, ExpressionPointer r);
    Value evaluate(Runtime& runtime) const override { return Value(evaluateBoolean(runtime)); }
    bool evaluateBoolean(Runtime& runtime) const override;
};

struct BinaryExpression : Expression {
    BinaryOperator op;
    ExpressionPointer left, right;
    BinaryExpression(BinaryOperator oper, ExpressionPointer l, ExpressionPointer r);
    Value evaluate(Runtime& runtime) const override;
};

struct ComparisonExpression : Expression {
    BinaryOperator op;
    ExpressionPointer left, right;
    ComparisonExpression(BinaryOperator oper, ExpressionPointer l, ExpressionPointer r);
    Value evaluate(Runtime& runtime) const override { return Value(evaluateBoolean(runtime)); }
    bool evaluateBoolean(Runtime& runtime) const override;
};

// "and"/"or": short-circuit on Booleans, bitwise on integers.
struct LogicalExpression : Expression {
    bool isAnd;
    ExpressionPointer left, right;
    LogicalExpression(bool andOperator, ExpressionPointer l, ExpressionPointer r);
    Value evaluate(Runtime& runtime) const override;
};

struct NegateExpression : Expression {
    ExpressionPointer operand;
    explicit NegateExpression(ExpressionPointer inner);
    Value evaluate(Runtime& runtime) const override { return operations::negate(operand->evaluate(runtime)); }
};

struct NotExpression : Expression {
    ExpressionPointer operand;
    explicit NotExpression(ExpressionPointer inner);
    Value evaluate(Runtime& runtime) const override { return operations::logicalNot(operand->evaluate(runtime)); }
};

struct ArrayElementExpression : Expression {
    ExpressionPointer array, index;
    ArrayElementExpression(ExpressionPointer arrayExpression, ExpressionPointer indexExpression);
    Value evaluate(Runtime& runtime) const override;
    qint64 evaluateInteger(Runtime& runtime) const override;
    Value* address(Runtime& runtime) const override;
    Value reference(Runtime& runtime) const override;
    bool isAddressable() const override { return true; }
    ArrayObject& arrayOf(Runtime& runtime, std::shared_ptr<ArrayObject>* owner) const;
};

// A field of a record: its slot inside the record the variable (or array
// element, or field) holds.
struct RecordFieldExpression : Expression {
    ExpressionPointer record;
    int field;
    RecordFieldExpression(ExpressionPointer recordExpression, int fieldIndex);
    Value evaluate(Runtime& runtime) const override { return *address(runtime); }
    Value* address(Runtime& runtime) const override;
    Value reference(Runtime& runtime) const override;
    bool isAddressable() const override { return record->isAddressable(); }

private:
    Value* holder(Runtime& runtime) const;
};

struct StringCharExpression : Expression {
    ExpressionPointer text, index;
    StringCharExpression(ExpressionPointer textExpression, ExpressionPointer indexExpression);
    Value evaluate(Runtime& runtime) const override;
};

// Indexing where the indexed value's type is only known at run time.
struct DynamicIndexExpression : Expression {
    ExpressionPointer target, index;
    DynamicIndexExpression(ExpressionPointer targetExpression, ExpressionPointer indexExpression);
    Value evaluate(Runtime& runtime) const override;
};

struct PropertyExpression : Expression {
    ExpressionPointer object;
    const PropertyInfo* property;
    ExpressionPointer index; // indexed properties only
    PropertyExpression(ExpressionPointer objectExpression, const PropertyInfo* info, ExpressionPointer indexExpression);
    Value evaluate(Runtime& runtime) const override;
    void assign(Runtime& runtime, const Value& value) const;
};

// A member of an object whose class is only known at run time.
struct DynamicMemberExpression : Expression {
    ExpressionPointer object;
    QString name;
    std::vector<ExpressionPointer> arguments;
    bool hasArgumentList;
    DynamicMemberExpression(ExpressionPointer objectExpression, QString memberName);
    Value evaluate(Runtime& runtime) const override;
    void assign(Runtime& runtime, const Value& value) const;
    bool isCall() const override { return true; }
};

// Arguments of a host call: var arguments are copied in and written back.
struct HostArguments {
    std::vector<ExpressionPointer> expressions;
    const Signature* signature = nullptr;
    void evaluate(Runtime& runtime, CallArguments& values, std::vector<Value>& references) const;
    void writeBack(const CallArguments& values, const std::vector<Value>& references) const;
    int maximumDepth() const;
};

struct HostFunctionCallExpression : Expression {
    const FunctionInfo* function;
    HostArguments arguments;
    explicit HostFunctionCallExpression(const FunctionInfo* info);
    Value evaluate(Runtime& runtime) const override;
    bool isCall() const override { return true; }
};

struct MethodCallExpression : Expression {
    ExpressionPointer object; // null for a constructor
    const ClassInfo* classInfo;
    const MethodInfo* method;
    HostArguments arguments;
    MethodCallExpression(ExpressionPointer objectExpression, const ClassInfo* owner, const MethodInfo* info);
    Value evaluate(Runtime& runtime) const override;
    bool isCall() const override { return true; }
};

struct RoutineCallExpression : Expression {
    const Routine* routine;
    std::vector<ExpressionPointer> arguments;
    explicit RoutineCallExpression(const Routine* callee);
    Value evaluate(Runtime& runtime) const override;
    bool isCall() const override { return true; }
};

struct ScriptClass;

// A field of an object of a class the script declared.
struct ScriptFieldExpression : Expression {
    ExpressionPointer object;
    int field;
    ScriptFieldExpression(ExpressionPointer objectExpression, int fieldIndex);
    Value evaluate(Runtime& runtime) const override { return *address(runtime); }
    Value* address(Runtime& runtime) const override;
    Value reference(Runtime& runtime) const override;
    bool isAddressable() const override { return true; }
};

// A method of a script class: the object's own override for a virtual one.
struct ScriptMethodCallExpression : Expression {
    ExpressionPointer object;
    const Routine* routine; // the static method (or "inherited" call)
    int virtualSlot; // -1: call routine as it is
    std::vector<ExpressionPointer> arguments;
    ScriptMethodCallExpression(ExpressionPointer objectExpression, const Routine* method, int slot);
    Value evaluate(Runtime& runtime) const override;
    bool isCall() const override { return true; }
};

// Runs a method of a script object: its own override of a virtual one (slot >= 0), else routine.
Value callScriptMethod(Runtime& runtime, const Value& self, const Routine* routine, int virtualSlot,
                       const std::vector<ExpressionPointer>& arguments);

// A property of a script class, read through its field or its reader method.
struct ScriptPropertyExpression : Expression {
    ExpressionPointer object;
    const void* property; // ScriptClass::Property
    ScriptPropertyExpression(ExpressionPointer objectExpression, const void* scriptProperty);
    Value evaluate(Runtime& runtime) const override;
};

// "o.Nom := v" on a script class's property: its field or its writer method.
struct ScriptPropertyAssignStatement : Statement {
    std::unique_ptr<ScriptPropertyExpression> target;
    std::vector<ExpressionPointer> value; // the one argument of the writer
    Flow execute(Runtime& runtime) const override;
};

// "TChien.Create(...)": a new object with its fields at their defaults, then its constructor.
struct ScriptConstructExpression : Expression {
    const ScriptClass* scriptClass;
    const Routine* constructor; // null: TObject's Create, nothing to run
    std::vector<ExpressionPointer> arguments;
    ScriptConstructExpression(const ScriptClass* made, const Routine* constructorRoutine);
    Value evaluate(Runtime& runtime) const override;
    bool isCall() const override { return true; }
};

// "o.Free" on a script object: runs its destructor (the memory goes with the last reference).
struct ScriptFreeExpression : Expression {
    ExpressionPointer object;
    explicit ScriptFreeExpression(ExpressionPointer objectExpression);
    Value evaluate(Runtime& runtime) const override;
    bool isCall() const override { return true; }
};

// "@Routine": the procedural value of a routine of the script.
struct RoutineReferenceExpression : Expression {
    const Routine* routine;
    explicit RoutineReferenceExpression(const Routine* target);
    Value evaluate(Runtime& runtime) const override;
};

// "p(1, 2)" on a procedural variable: calls the routine it holds.
struct ProceduralCallExpression : Expression {
    ExpressionPointer target;
    std::vector<ExpressionPointer> arguments;
    explicit ProceduralCallExpression(ExpressionPointer procedure);
    Value evaluate(Runtime& runtime) const override;
    bool isCall() const override { return true; }
};

// "[a, b, c..d]": an array value, or a set when it is the right side of "in".
struct BracketListExpression : Expression {
    struct Item {
        ExpressionPointer low, high; // high is null for a single element
    };
    std::vector<Item> items;
    Value evaluate(Runtime& runtime) const override;
    bool contains(Runtime& runtime, const Value& element) const;
};

// "Integer(c)", "Char(65)", "TStringList(Sender)": the old platform's type casts.
struct CastExpression : Expression {
    ExpressionPointer operand;
    CastExpression(ExpressionPointer inner, const TypeInfo* target);
    Value evaluate(Runtime& runtime) const override;
};

// "+", "-", "*" of two sets (a bracket list stands for its set).
struct SetOperationExpression : Expression {
    BinaryOperator op;
    ExpressionPointer left, right;
    SetOperationExpression(BinaryOperator oper, ExpressionPointer l, ExpressionPointer r);
    Value evaluate(Runtime& runtime) const override;
};

// "=", "<>", "<=" (subset), ">=" (superset) of two sets.
struct SetComparisonExpression : Expression {
    BinaryOperator op;
    ExpressionPointer left, right;
    SetComparisonExpression(BinaryOperator oper, ExpressionPointer l, ExpressionPointer r);
    Value evaluate(Runtime& runtime) const override { return Value(evaluateBoolean(runtime)); }
    bool evaluateBoolean(Runtime& runtime) const override;
};

struct InExpression : Expression {
    ExpressionPointer element, container;
    InExpression(ExpressionPointer elementExpression, ExpressionPointer containerExpression);
    Value evaluate(Runtime& runtime) const override { return Value(evaluateBoolean(runtime)); }
    bool evaluateBoolean(Runtime& runtime) const override;
};

struct IsExpression : Expression {
    ExpressionPointer object;
    const ClassInfo* classInfo;
    IsExpression(ExpressionPointer objectExpression, const ClassInfo* target);
    Value evaluate(Runtime& runtime) const override;
};

struct AsExpression : Expression {
    ExpressionPointer object;
    const ClassInfo* classInfo;
    AsExpression(ExpressionPointer objectExpression, const ClassInfo* target);
    Value evaluate(Runtime& runtime) const override;
};

// Host exceptions raised inside callbacks become script exceptions.
[[noreturn]] void rethrowAsScriptException();

} // namespace script
