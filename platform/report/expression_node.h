#pragma once
// One node of a parsed report expression. Aggregates keep their argument as
// their only child and the band they run over by name.

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace report {

struct ExpressionNode {
    enum class Kind { Constant, Field, Variable, Call, Aggregate, Unary, Binary, Iif };
    Kind kind = Kind::Constant;
    QVariant value; // constants
    QString name; // field, variable, function or aggregate name (upper case for calls); operator
    QString qualifier; // the dataset of a field
    QString bandName; // aggregates: the data band, empty for the band's own
    std::vector<std::unique_ptr<ExpressionNode>> children;
    int height = 1; // of the tree below and including this node, bounded by the parser
};

} // namespace report
