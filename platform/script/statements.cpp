/*
 * Runs the resolved statement tree. Each execute() returns a Flow: Normal lets the enclosing block
 * go on, Break ends the nearest loop, Goto climbs until a block finds the label in its own list,
 * and Exit passes through blocks and loops alike. Nested statements are started through
 * runStatement(), except the blocks of try statements, which are executed directly. The shared
 * Runtime carries the step count, the current statement, the pending goto label and the exception
 * being handled.
 */
#include "platform/script/statements.h"

#include "platform/script/limits.h"
#include "platform/script/scriptexception.h"

#include <algorithm>
#include <limits>

namespace script {

Flow runStatement(Runtime& runtime, const Statement& statement)
{
    // Recorded before the limit is tested and before anything can throw, so that fillPosition()
    // finds the statement that was started last.
    runtime.current = &statement;
    // With a limit of 1000, the 1001st statement aborts the script. Loop bodies come through here
    // too, so even a loop with an empty body uses up steps and ends.
    if (++runtime.steps > runtime.stepLimit)
        throw ScriptAbort(QStringLiteral("Le script a dépassé %1 instructions et a été arrêté").arg(runtime.stepLimit));
    return statement.execute(runtime);
}

namespace {
void fillPosition(Runtime& runtime, ScriptException& exception)
{
    // A position already set is kept, so the innermost one wins as the exception travels outwards.
    // Call this before a handler or finally block runs, because their statements overwrite
    // runtime.current.
    if (!exception.hasPosition() && runtime.current)
        exception.setPosition(runtime.current->line, runtime.current->column);
}
} // namespace

Flow BlockStatement::execute(Runtime& runtime) const
{
    for (size_t index = 0; index < statements.size(); ++index) {
        const Flow flow = runStatement(runtime, *statements[index]);
        if (flow == Flow::Normal)
            continue;
        if (flow == Flow::Goto) {
            // The compiler put the label in this list or one that encloses it.
            const auto labeled = std::find_if(statements.begin(), statements.end(), [&runtime](const auto& statement) {
                return statement->label() == runtime.gotoLabel;
            });
            if (labeled != statements.end()) {
                // One less than the label's index, since the loop's ++index follows. For a label
                // at index 0 the unsigned value wraps round and the increment brings it back to 0.
                index = size_t(labeled - statements.begin()) - 1;
                continue;
            }
        }
        // Break, Exit, a goto whose label is not in this list and any other flow skip the
        // remaining statements and go to the caller.
        return flow;
    }
    return Flow::Normal;
}

AssignStatement::AssignStatement(ExpressionPointer targetExpression, ExpressionPointer valueExpression,
                                 const TypeInfo* type)
    : target(std::move(targetExpression)),
      value(std::move(valueExpression)),
      targetType(type)
{}

Flow AssignStatement::execute(Runtime& runtime) const
{
    // The value is computed before the target's address is taken, so no pointer into storage is
    // held while the right side runs.
    Value assigned = operations::coerced(value->evaluate(runtime), targetType);
    *target->address(runtime) = std::move(assigned);
    return Flow::Normal;
}

AppendStatement::AppendStatement(ExpressionPointer targetExpression, ExpressionPointer suffixExpression)
    : target(std::move(targetExpression)),
      suffix(std::move(suffixExpression))
{}

Flow AppendStatement::execute(Runtime& runtime) const
{
    // The suffix is evaluated into its own Value before the slot is touched, so "s := s + s"
    // appends the old text once.
    const Value tail = suffix->evaluate(runtime);
    Value* slot = target->address(runtime);
    // stringRef() is used only on a slot that holds a string, so another kind is first replaced by
    // its text.
    if (slot->kind() != ValueKind::String)
        *slot = Value(slot->toString());
    QString& text = slot->stringRef();
    const QString& addition = tail.kind() == ValueKind::String ? tail.rawString() : tail.toString();
    // The sum is made in 64 bits and tested before appending, so a refused append leaves the text
    // at its old length.
    if (qint64(text.size()) + addition.size() > limits::maximumStringLength)
        limits::raiseOutOfMemory();
    text.append(addition);
    return Flow::Normal;
}

Flow StringCharAssignStatement::execute(Runtime& runtime) const
{
    const QString character = value->evaluate(runtime).toString();
    const qint64 position = index->evaluateInteger(runtime);
    Value* slot = target->address(runtime);
    if (slot->kind() != ValueKind::String)
        *slot = Value(slot->toString());
    QString& text = slot->stringRef();
    // Script positions start at 1: in 'abcd', position 3 writes text[2]. The string never grows
    // here, so position 5 raises ERangeError, as does a value that is not exactly one UTF-16 unit.
    if (position < 1 || position > text.size() || character.size() != 1)
        throw ScriptException(QStringLiteral("ERangeError"),
                              QStringLiteral("Erreur de limites (indice %1)").arg(position));
    text[int(position - 1)] = character.at(0);
    return Flow::Normal;
}

Flow PropertyAssignStatement::execute(Runtime& runtime) const
{
    target->assign(runtime, value->evaluate(runtime));
    return Flow::Normal;
}

Flow DynamicMemberAssignStatement::execute(Runtime& runtime) const
{
    target->assign(runtime, value->evaluate(runtime));
    return Flow::Normal;
}

Flow CallStatement::execute(Runtime& runtime) const
{
    call->evaluate(runtime);
    return Flow::Normal;
}

Flow IfStatement::execute(Runtime& runtime) const
{
    if (condition->evaluateBoolean(runtime))
        return runStatement(runtime, *thenBranch);
    if (elseBranch)
        return runStatement(runtime, *elseBranch);
    return Flow::Normal;
}

// Break ends the loop and is absorbed here, so the enclosing block sees Normal. Exit and Goto are
// handed on, and any other flow leads back to the condition.
Flow WhileStatement::execute(Runtime& runtime) const
{
    while (condition->evaluateBoolean(runtime)) {
        const Flow flow = runStatement(runtime, *body);
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Exit || flow == Flow::Goto)
            return flow;
    }
    return Flow::Normal;
}

Flow RepeatStatement::execute(Runtime& runtime) const
{
    do {
        // The body runs once before the first test, and the loop goes on while the condition is
        // false. Going through runStatement() counts each pass as a step even when the block is
        // empty.
        const Flow flow = runStatement(runtime, body);
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Exit || flow == Flow::Goto)
            return flow;
    } while (!condition->evaluateBoolean(runtime));
    return Flow::Normal;
}

Flow ForStatement::execute(Runtime& runtime) const
{
    const bool characters = variableType->kind == TypeKind::Char;
    // Turns a bound into a number. For a Char variable a string bound gives the code of its first
    // character, so 'a' to 'c' runs from 97 to 99; an empty string gives 0.
    auto ordinal = [&](const Expression& bound) {
        if (!characters)
            return bound.evaluateInteger(runtime);
        const Value value = bound.evaluate(runtime);
        if (value.kind() == ValueKind::String)
            return value.rawString().isEmpty() ? qint64(0) : qint64(value.rawString().at(0).unicode());
        return value.toInteger();
    };
    // Both bounds are evaluated once, before the first pass, so changes the body makes to them do
    // not alter the number of passes. If first is already past last, the body never runs and the
    // variable is not written.
    const qint64 first = ordinal(*from);
    const qint64 last = ordinal(*to);
    for (qint64 counter = first; downTo ? counter >= last : counter <= last; downTo ? --counter : ++counter) {
        // The script's variable is a copy of counter, written afresh on each pass, so an
        // assignment to it in the body does not steer the loop.
        Value* slot = variable->address(runtime);
        *slot = characters ? Value(QString(QChar(char16_t(counter)))) : Value(counter);
        const Flow flow = runStatement(runtime, *body);
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Exit || flow == Flow::Goto)
            return flow;
        // Stops before ++ or -- would overflow. With last at the largest qint64, "counter <= last"
        // would hold for every value and could not end the loop.
        if (counter == (downTo ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max()))
            break;
    }
    return Flow::Normal;
}

Flow CaseStatement::execute(Runtime& runtime) const
{
    // The selector is evaluated once, then labels are tried in order and the first match wins; no
    // later branch runs. A range includes both ends, so 3..5 matches 3, 4 and 5, and its high end
    // is evaluated only if the low end passes.
    const Value selected = selector->evaluate(runtime);
    for (const Branch& branch : branches) {
        for (const Label& label : branch.labels) {
            const Value low = label.low->evaluate(runtime);
            const bool matches = label.high ? operations::compare(BinaryOperator::GreaterEqual, selected, low)
                    && operations::compare(BinaryOperator::LessEqual, selected, label.high->evaluate(runtime))
                                            : operations::compare(BinaryOperator::Equal, selected, low);
            if (matches)
                return runStatement(runtime, *branch.body);
        }
    }
    if (elseBranch)
        return runStatement(runtime, *elseBranch);
    return Flow::Normal;
}

namespace {
// Makes the handled exception visible to a bare "raise" for the handler's duration.
class HandledExceptionScope {
public:
    // Takes the outer handler's exception aside before installing the new one. The destructor puts
    // it back, also when the handler throws, so after a nested try a bare "raise" again means the
    // outer exception.
    HandledExceptionScope(Runtime& runtime, std::shared_ptr<ExceptionObject> exception)
        : runtime_(runtime),
          saved_(std::move(runtime.handledException))
    {
        runtime.handledException = std::move(exception);
    }
    ~HandledExceptionScope() { runtime_.handledException = std::move(saved_); }

private:
    Runtime& runtime_;
    std::shared_ptr<ExceptionObject> saved_;
};
} // namespace

Flow TryExceptStatement::execute(Runtime& runtime) const
{
    std::shared_ptr<ExceptionObject> caught;
    try {
        return body.execute(runtime);
    } catch (ScriptException& exception) {
        // Must come before the handler starts, while runtime.current still belongs to the failed
        // body. The exception is caught by reference, so the position is kept if it is thrown on.
        fillPosition(runtime, exception);
        caught = exception.object();
        const Handler* chosen = nullptr;
        for (const Handler& handler : handlers) {
            // The first handler whose class is the exception's class or an ancestor wins, so a
            // handler for a base class placed first hides those for its descendants.
            if (caught->classInfo() && caught->classInfo()->inheritsFrom(handler.classInfo)) {
                chosen = &handler;
                break;
            }
        }
        // Neither a handler nor an else part takes it, so the same exception goes on to an
        // enclosing try.
        if (!chosen && !defaultBlock)
            throw;
        // Lives until the handler's flow has been returned or an exception leaves it. An exception
        // raised in the handler is not matched against this statement's handlers again.
        HandledExceptionScope scope(runtime, caught);
        if (chosen) {
            if (chosen->variable)
                *chosen->variable->address(runtime) = Value(std::shared_ptr<Object>(caught));
            return runStatement(runtime, *chosen->body);
        }
        return runStatement(runtime, *defaultBlock);
    }
}

Flow TryFinallyStatement::execute(Runtime& runtime) const
{
    Flow flow;
    try {
        flow = body.execute(runtime);
    } catch (ScriptException& exception) {
        fillPosition(runtime, exception);
        // The block's flow is ignored on this path: the exception goes on even if the block ends
        // with Exit. An exception raised inside the block replaces the first one.
        finallyBlock.execute(runtime);
        throw;
    }
    const Flow finallyFlow = finallyBlock.execute(runtime);
    // A flow from the finally block overrides the body's. If both end normally the result is
    // Normal, and a Break or Exit from the body goes on once the block has finished normally.
    return finallyFlow != Flow::Normal ? finallyFlow : flow;
}

Flow RaiseStatement::execute(Runtime& runtime) const
{
    if (!exception) {
        if (!runtime.handledException)
            throw ScriptException(QStringLiteral("Exception"), QStringLiteral("Aucune exception à relancer"));
        // Wraps the same exception object again, so handlers further out see the one that was
        // first raised.
        throw ScriptException(runtime.handledException);
    }
    const std::shared_ptr<Object> object = exception->evaluate(runtime).toObject();
    // The cast gives null both for a null object and for an object of another class, and either
    // raises an "Exception" in its place.
    auto raised = std::dynamic_pointer_cast<ExceptionObject>(object);
    if (!raised)
        throw ScriptException(QStringLiteral("Exception"), QStringLiteral("Seul un objet exception peut être levé"));
    ScriptException thrown(raised);
    thrown.setPosition(line, column);
    throw thrown;
}

Flow ExitStatement::execute(Runtime& runtime) const
{
    // The result is stored before the flow unwinds; a plain Exit leaves the result slot as it was.
    if (result)
        *resultSlot->address(runtime) = operations::coerce(result->evaluate(runtime), resultType);
    return Flow::Exit;
}

} // namespace script

namespace script {

namespace {
// Builds one dimension and calls itself for the next. Old items are kept up to the shorter length
// and new places get the element type's default. For lengths 2 and 3, level 0 makes two items and
// level 1 resizes each to three. A value that is not an array counts as having no old items.
// Dimensions deeper than the given lengths are carried over untouched.
Value resizedArray(const Value& old, const TypeInfo* type, const std::vector<qint64>& lengths, size_t level)
{
    const TypeInfo* element = type->kind == TypeKind::Array && type->element ? type->element : TypeInfo::variant();
    const std::shared_ptr<ArrayObject> previous = old.kind() == ValueKind::Array ? old.toArray() : nullptr;
    auto array = std::make_shared<ArrayObject>(0);
    const qint64 length = lengths[level];
    array->items().reserve(size_t(length));
    for (qint64 index = 0; index < length; ++index) {
        if (previous && index < previous->length())
            array->items().push_back(previous->items()[size_t(index)]);
        else
            array->items().push_back(operations::defaultValue(element));
        if (level + 1 < lengths.size())
            array->items().back() = resizedArray(array->items().back(), element, lengths, level + 1);
    }
    return Value(std::move(array));
}
} // namespace

Flow SetLengthStatement::execute(Runtime& runtime) const
{
    // All lengths are evaluated and tested before the target is touched, so an error leaves the
    // variable unchanged. At least one length is required, since both paths below read the first.
    std::vector<qint64> sizes;
    qint64 total = 1;
    for (const ExpressionPointer& length : lengths) {
        const qint64 size = length->evaluateInteger(runtime);
        if (size < 0)
            throw ScriptException(QStringLiteral("ERangeError"),
                                  QStringLiteral("Erreur de limites (longueur %1)").arg(size));
        // Counts the cells of all dimensions together: 1000 by 1000 gives 1000000. A zero length
        // counts as 1, so that it does not hide a large length after it.
        total *= std::max<qint64>(size, 1);
        if (size > limits::maximumArrayLength || total > limits::maximumArrayLength)
            limits::raiseOutOfMemory();
        sizes.push_back(size);
    }
    Value* slot = target->address(runtime);
    // Text uses only the first length: 'abc' cut to 2 gives 'ab', and grown to 5 it gets two
    // spaces at the end. A Variant is treated as text only while it holds a string; otherwise it
    // becomes an array.
    if (type->isText() || (type->kind == TypeKind::Variant && slot->kind() == ValueKind::String)) {
        QString text = slot->toString();
        text.resize(qsizetype(sizes.front()), QLatin1Char(' '));
        *slot = Value(std::move(text));
        return Flow::Normal;
    }
    *slot = resizedArray(*slot, type, sizes, 0);
    return Flow::Normal;
}

} // namespace script
