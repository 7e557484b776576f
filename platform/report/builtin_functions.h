#pragma once
// The functions every template may call: text (UpperCase, Copy, Pos, Trim...),
// numbers (Round, Trunc, FormatFloat...), dates (Date, FormatDateTime,
// YearOf...). Names are compared in upper case.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

namespace report {

class BuiltinFunctions {
public:
    // Empty when no such function exists; raises ReportError on a wrong argument count.
    static std::optional<QVariant> call(const QString& upperName, const QVariantList& arguments);
    // Names that also read as variables without parentheses (DATE, TIME, NOW).
    static std::optional<QVariant> constant(const QString& upperName);

    // What the designer lists of them, by category: every function above and
    // the aggregates the expression reader knows, as a template writes them.
    struct Description {
        QString name; // "UpperCase"
        QString declaration;
        QString category;
        QString description;
        bool constant = false; // written without parentheses
    };
    static const std::vector<Description>& descriptions();
};

} // namespace report
