#pragma once
// The old platform's number texts: FloatToStr (15 significant digits),
// FormatFloat patterns, Format's % directives, and number parsing, with the
// separators of the FormatSettings given.

#include "platform/script/formatsettings.h"
#include "platform/script/value.h"

#include <vector>

namespace script {

// The old platform's TFloatFormat, in its order.
enum class FloatFormat { General, Exponent, Fixed, Number, Currency };

class NumberFormatter {
public:
    static QString floatToString(double value, const FormatSettings& settings);
    // FloatToStrF: precision significant digits; digits are the decimals (fixed,
    // number, currency) or the exponent's least digits (general, exponent).
    static QString floatToStringF(double value, FloatFormat format, int precision, int digits,
                                  const FormatSettings& settings);
    static QString formatFloat(const QString& pattern, double value, const FormatSettings& settings);
    // Throws a ScriptException (EConvertError) on a bad directive or argument.
    static QString format(const QString& pattern, const std::vector<Value>& arguments, const FormatSettings& settings);
    static bool parseInteger(const QString& text, qint64& number);
    static bool parseFloat(const QString& text, const FormatSettings& settings, double& number);

private:
    static QString general(double value, int precision, int exponentDigits, const FormatSettings& settings);
    static QString fixed(double value, int decimals, bool thousands, const FormatSettings& settings,
                         int precision = 15);
    static QString currency(double value, int decimals, const FormatSettings& settings, int precision = 15);
    static QString scientific(double value, int precision, int exponentDigits, bool alwaysSign,
                              const FormatSettings& settings);
};

} // namespace script
