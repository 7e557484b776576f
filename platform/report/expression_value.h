#pragma once
// The value rules of report expressions: what counts as a number, how values
// add, compare and turn into text when no display format applies.

#include <QString>
#include <QVariant>

#include <optional>

namespace report {

class ExpressionValue {
public:
    static bool isNumber(const QVariant& value);
    static bool isInteger(const QVariant& value);
    static bool isDate(const QVariant& value);
    static double toNumber(const QVariant& value);
    static qint64 toInteger(const QVariant& value);
    static bool toBoolean(const QVariant& value);
    // Numbers with a point, dates as dd/mm/yyyy, empty for null.
    static QString toText(const QVariant& value);
    // A text that reads as a number (" 1234,5", "42"), as the old platform's
    // variants converted texts met with numbers.
    static std::optional<double> numberOfText(const QVariant& value);
    // -1, 0, 1: numbers as numbers (with texts that read as numbers), dates
    // as dates, anything else as text.
    static int compare(const QVariant& left, const QVariant& right);
    // A field's value as expressions see it (decimals become doubles).
    static QVariant normalise(const QVariant& value);
};

} // namespace report
