#pragma once
// What an expression asks of the report that evaluates it: field values of
// its datasets, variables (the report's and the system ones such as Page#),
// the application's functions and the running values of aggregates.

#include "platform/report/expression_node.h"

#include <QVariant>
#include <QVariantList>

#include <optional>

namespace report {

class ExpressionContext {
public:
    virtual ~ExpressionContext() = default;
    // A Field node (its qualifier names the dataset); raises ReportError for
    // an unknown dataset or field.
    virtual QVariant fieldValue(const ExpressionNode& field) = 0;
    virtual std::optional<QVariant> variableValue(const QString& name) = 0;
    virtual std::optional<QVariant> functionValue(const QString& upperName, const QVariantList& arguments) = 0;
    virtual QVariant aggregateValue(const ExpressionNode& aggregate) = 0;
};

} // namespace report
