#pragma once
// A report expression: `Dataset."FIELD"`, `<Variable>`, `<Dataset."FIELD">`,
// system variables (DATE, TIME, Page#, TotalPages#, Line#), numbers and
// 'strings', + - * / div mod, comparisons, and/or/not, IIF(c, a, b), the usual
// functions and the aggregates SUM, COUNT, AVG, MIN, MAX over a band.
// Parsed once, evaluated many times against a context.

#include "platform/report/expression_context.h"
#include "platform/report/expression_node.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace report {

class Expression {
public:
    // Raises ReportError with the text and the position of a syntax error;
    // line and column are where the text starts in the memo it comes from.
    explicit Expression(const QString& text, int line = 1, int column = 1);
    Expression(Expression&&) noexcept = default;
    Expression& operator=(Expression&&) noexcept = default;

    QString text() const { return m_text; }
    QVariant evaluate(ExpressionContext& context) const;
    // Aggregate nodes, outermost first, for the report to accumulate.
    std::vector<const ExpressionNode*> aggregates() const;

    // For the engine's accumulators: the value of any node.
    static QVariant evaluateNode(const ExpressionNode& node, ExpressionContext& context);

private:
    QString m_text;
    std::unique_ptr<ExpressionNode> m_root;
};

} // namespace report
