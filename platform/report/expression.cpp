/*
 * Evaluates a parsed expression by walking its tree. The constructor parses the text once, and
 * evaluateNode() then dispatches on each node's kind, with helpers calling back into it for their
 * operands. Fields and aggregates are answered by the context, which is also asked first for
 * variables and functions before the built-in ones are tried. Aggregates can be listed beforehand,
 * so that a caller knows which ones the expression needs.
 */
#include "platform/report/expression.h"

#include "platform/report/builtin_functions.h"
#include "platform/report/expression_parser.h"
#include "platform/report/expression_value.h"
#include "platform/report/report_error.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <optional>

namespace report {

namespace {

using Kind = ExpressionNode::Kind;

// Dates move by days, and two dates differ by a number of days.
std::optional<QVariant> dateArithmetic(const QString& op, const QVariant& left, const QVariant& right)
{
    // An empty optional tells arithmetic() that this is no date operation and that its general
    // rules apply.
    const bool plus = op == QLatin1String("+");
    if (!plus && op != QLatin1String("-"))
        return std::nullopt;
    if (ExpressionValue::isDate(left) && ExpressionValue::isNumber(right)) {
        const double days = ExpressionValue::toNumber(right) * (plus ? 1 : -1);
        // A plain date moved by whole days stays a plain date. Otherwise the result is a date with
        // time, so adding 1.5 days moves it by 129600000 milliseconds.
        if (left.typeId() == QMetaType::QDate && days == std::trunc(days))
            return QVariant(left.toDate().addDays(qint64(days)));
        return QVariant(left.toDateTime().addMSecs(qint64(std::llround(days * 86400000.0))));
    }
    // msecsTo() measures from left to right, the reverse of a subtraction, so the divisor is
    // negative. For 3 January minus 1 January it gives -172800000, and the result is 2.
    if (!plus && ExpressionValue::isDate(left) && ExpressionValue::isDate(right))
        return QVariant(double(left.toDateTime().msecsTo(right.toDateTime())) / -86400000.0);
    return std::nullopt;
}

QVariant arithmetic(const QString& op, const QVariant& left, const QVariant& right)
{
    if (auto date = dateArithmetic(op, left, right))
        return *date;
    // Two integers are computed as 64-bit integers, which keeps digits a double would lose beyond
    // 2^53.
    const bool integers = ExpressionValue::isInteger(left) && ExpressionValue::isInteger(right);
    if (op == QLatin1String("+")) {
        // Two texts join; a text met with a number adds as a number when it reads as one.
        const bool leftText = left.typeId() == QMetaType::QString;
        const bool rightText = right.typeId() == QMetaType::QString;
        // Exactly one side must be a text, and it must read as a number. So "12" + 3 adds to 15,
        // while "12" + "3" joins to "123" and "abc" + 3 to "abc3".
        const bool numericText =
            (leftText && !rightText && ExpressionValue::isNumber(right) && ExpressionValue::numberOfText(left))
            || (rightText && !leftText && ExpressionValue::isNumber(left) && ExpressionValue::numberOfText(right));
        if ((leftText || rightText) && !numericText)
            return ExpressionValue::toText(left) + ExpressionValue::toText(right);
        if (numericText) {
            const double a = leftText ? *ExpressionValue::numberOfText(left) : ExpressionValue::toNumber(left);
            const double b = rightText ? *ExpressionValue::numberOfText(right) : ExpressionValue::toNumber(right);
            const double sum = a + b;
            // A whole sum becomes an integer only if the operand that was not a text is one too:
            // "12" + 3 gives the integer 15, "2" + 0.5 stays a double.
            return sum == std::trunc(sum) && ExpressionValue::isInteger(leftText ? right : left) ? QVariant(qint64(sum))
                                                                                                 : QVariant(sum);
        }
        if (integers)
            return left.toLongLong() + right.toLongLong();
        return ExpressionValue::toNumber(left) + ExpressionValue::toNumber(right);
    }
    if (op == QLatin1String("-"))
        return integers ? QVariant(left.toLongLong() - right.toLongLong())
                        : QVariant(ExpressionValue::toNumber(left) - ExpressionValue::toNumber(right));
    if (op == QLatin1String("*"))
        return integers ? QVariant(left.toLongLong() * right.toLongLong())
                        : QVariant(ExpressionValue::toNumber(left) * ExpressionValue::toNumber(right));
    // The quotient is a double even for two integers: 7 / 2 gives 3.5, where 7 div 2 gives 3.
    if (op == QLatin1String("/")) {
        const double divisor = ExpressionValue::toNumber(right);
        if (divisor == 0)
            throw ReportError(QStringLiteral("Division par zéro"));
        return ExpressionValue::toNumber(left) / divisor;
    }
    // Whatever operator was not handled above ends here, and anything but "div" is computed as
    // mod, so a new operator needs its branch before this line. Zero is tested after the
    // conversion to integer, since that is the value divided by. Both results follow C++
    // truncation: -7 div 2 gives -3 and -7 mod 2 gives -1.
    const qint64 divisor = ExpressionValue::toInteger(right);
    if (divisor == 0)
        throw ReportError(QStringLiteral("Division par zéro"));
    if (op == QLatin1String("div"))
        return ExpressionValue::toInteger(left) / divisor;
    return ExpressionValue::toInteger(left) % divisor; // mod
}

// Operator names are compared with case, so the tree must hold them in lower case. A name that is
// neither logical nor a comparison is passed on to arithmetic().
QVariant binary(const ExpressionNode& node, ExpressionContext& context)
{
    const QString& op = node.name;
    const QVariant left = Expression::evaluateNode(*node.children[0], context);
    // The right side is not evaluated once the left one decides. In "n <> 0 and 10 / n > 1", a
    // zero n gives false instead of a division error.
    if (op == QLatin1String("and") && !ExpressionValue::toBoolean(left))
        return false;
    if (op == QLatin1String("or") && ExpressionValue::toBoolean(left))
        return true;
    const QVariant right = Expression::evaluateNode(*node.children[1], context);
    // The left side left the outcome open, so the right side alone decides it.
    if (op == QLatin1String("and") || op == QLatin1String("or"))
        return ExpressionValue::toBoolean(right);
    if (op == QLatin1String("xor"))
        return ExpressionValue::toBoolean(left) != ExpressionValue::toBoolean(right);
    if (op == QLatin1String("="))
        return ExpressionValue::compare(left, right) == 0;
    if (op == QLatin1String("<>"))
        return ExpressionValue::compare(left, right) != 0;
    if (op == QLatin1String("<"))
        return ExpressionValue::compare(left, right) < 0;
    if (op == QLatin1String(">"))
        return ExpressionValue::compare(left, right) > 0;
    if (op == QLatin1String("<="))
        return ExpressionValue::compare(left, right) <= 0;
    if (op == QLatin1String(">="))
        return ExpressionValue::compare(left, right) >= 0;
    return arithmetic(op, left, right);
}

// The context comes first, so a variable of the report hides a built-in constant of the same name.
// The constants are looked up in upper case, which makes their names independent of case.
QVariant variable(const ExpressionNode& node, ExpressionContext& context)
{
    if (auto value = context.variableValue(node.name))
        return *value;
    if (auto value = BuiltinFunctions::constant(node.name.toUpper()))
        return *value;
    throw ReportError(QStringLiteral("Variable inconnue : %1").arg(node.name));
}

// All arguments are evaluated, left to right, before the function is looked up, so an error in an
// argument is raised even if the name is unknown. A function of the context hides a built-in one
// of the same name.
QVariant call(const ExpressionNode& node, ExpressionContext& context)
{
    QVariantList arguments;
    arguments.reserve(qsizetype(node.children.size()));
    for (const auto& child : node.children)
        arguments.append(Expression::evaluateNode(*child, context));
    if (auto value = context.functionValue(node.name, arguments))
        return *value;
    if (auto value = BuiltinFunctions::call(node.name, arguments))
        return *value;
    throw ReportError(QStringLiteral("Fonction inconnue : %1").arg(node.name));
}

void collectAggregates(const ExpressionNode& node, std::vector<const ExpressionNode*>& result)
{
    if (node.kind == Kind::Aggregate) {
        result.push_back(&node);
        return; // an aggregate's argument is evaluated per row, not as a footer value
    }
    for (const auto& child : node.children)
        collectAggregates(*child, result);
}

} // namespace

Expression::Expression(const QString& text, int line, int column)
    : m_text(text),
      m_root(ExpressionParser(text, line, column).parse())
{}

QVariant Expression::evaluate(ExpressionContext& context) const
{
    return evaluateNode(*m_root, context);
}

// The nodes come in the order of the tree, left to right, and an aggregate written twice is listed
// twice. The pointers lead into this expression's own tree and must not outlive it.
std::vector<const ExpressionNode*> Expression::aggregates() const
{
    std::vector<const ExpressionNode*> result;
    collectAggregates(*m_root, result);
    return result;
}

QVariant Expression::evaluateNode(const ExpressionNode& node, ExpressionContext& context)
{
    switch (node.kind) {
    case Kind::Constant: return node.value;
    case Kind::Field: return context.fieldValue(node);
    case Kind::Variable: return variable(node, context);
    case Kind::Call: return call(node, context);
    case Kind::Aggregate: return context.aggregateValue(node);
    case Kind::Unary: {
        const QVariant operand = evaluateNode(*node.children[0], context);
        // Any unary operator other than "not" is taken as a negation, which keeps an integer
        // operand an integer.
        if (node.name == QLatin1String("not"))
            return !ExpressionValue::toBoolean(operand);
        return ExpressionValue::isInteger(operand) ? QVariant(-operand.toLongLong())
                                                   : QVariant(-ExpressionValue::toNumber(operand));
    }
    case Kind::Binary: return binary(node, context);
    case Kind::Iif:
        // Only the chosen branch is evaluated, so iif(n = 0, 0, 10 / n) raises no division error
        // when n is zero.
        return ExpressionValue::toBoolean(evaluateNode(*node.children[0], context))
            ? evaluateNode(*node.children[1], context)
            : evaluateNode(*node.children[2], context);
    }
    return {};
}

} // namespace report
