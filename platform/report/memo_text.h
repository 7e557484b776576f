#pragma once
// A memo's text split into literal runs and [expression] parts, parsed once.
// Brackets nest and quoted texts may hold brackets; an opening bracket
// without its closing one is kept as text.

#include "platform/report/expression.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace report {

class MemoText {
public:
    explicit MemoText(const QString& text);

    bool hasExpressions() const { return m_hasExpressions; }
    // Joins the literal runs and the values, each value turned into text by formatValue.
    QString evaluate(ExpressionContext& context, const std::function<QString(const QVariant&)>& formatValue) const;
    std::vector<const ExpressionNode*> aggregates() const;

private:
    struct Part {
        QString literal;
        std::optional<Expression> expression;
    };
    static int closingBracket(const QString& text, int opening);

    std::vector<Part> m_parts;
    bool m_hasExpressions = false;
};

} // namespace report
