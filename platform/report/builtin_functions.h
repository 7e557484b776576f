#pragma once
// The functions every template may call: text (UpperCase, Copy, Pos, Trim...),
// numbers (Round, Trunc, FormatFloat...), dates (Date, FormatDateTime,
// YearOf...). Names are compared in upper case.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace report {

class BuiltinFunctions {
public:
    // Empty when no such function exists; raises ReportError on a wrong argument count.
    static std::optional<QVariant> call(const QString& upperName, const QVariantList& arguments);
    // Names that also read as variables without parentheses (DATE, TIME, NOW).
    static std::optional<QVariant> constant(const QString& upperName);
};

} // namespace report
