/*
 * Rounds on decimal digits held as text, not on the binary value. fixedParts() has Qt print 15
 * significant digits, places the decimal point among them, cuts at the wanted decimals and rounds
 * by the first digit cut off; fixed() joins the parts.
 */
#include "platform/text/decimal_text.h"

#include "platform/text/text_error.h"

#include <cmath>

namespace text {

namespace {

// Adds one unit at the last digit of a string of decimal digits; may grow it.
QString incremented(QString digits)
{
    // The carry runs leftwards through the nines: "199" gives "200", and "99" gives "00", then
    // "100".
    for (int index = digits.size() - 1; index >= 0; --index) {
        if (digits[index] != QLatin1Char('9')) {
            digits[index] = QChar(digits[index].unicode() + 1);
            return digits;
        }
        digits[index] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

} // namespace

DecimalText::Parts DecimalText::fixedParts(double value, int decimals)
{
    // Infinity and NaN have no digits to lay out.
    if (!std::isfinite(value))
        throw TextError(QStringLiteral("Valeur numérique invalide"));
    // A negative count is treated as zero decimals.
    decimals = std::max(decimals, 0);
    Parts parts;
    if (value == 0.0) {
        parts.integerDigits = QStringLiteral("0");
        parts.fractionDigits = QString(decimals, QLatin1Char('0'));
        return parts;
    }
    // "d.dddddddddddddde+XX": 15 significant digits.
    const QString scientific = QString::number(std::fabs(value), 'e', 14);
    const int exponentAt = scientific.indexOf(QLatin1Char('e'));
    const QString significant = scientific.left(1) + scientific.mid(2, exponentAt - 2);
    // 1234.5 prints with exponent +03, which gives 4 integer digits; 0.05 has exponent -02, which
    // gives -1.
    const int integerCount = scientific.mid(exponentAt + 1).toInt() + 1; // digits before the point

    // Lay the digits out as integer digits (possibly zero-padded) and decimals.
    QString all = significant;
    int pointAt = integerCount;
    // For 0.05 the count -1 puts two zeros in front, "005...", and the point goes after the first:
    // 0.05.
    if (pointAt <= 0) {
        all = QString(1 - pointAt, QLatin1Char('0')) + all;
        pointAt = 1;
    }
    // Large values run out of significant digits: 1e20 to two decimals needs 23 digits and has 15,
    // so 8 zeros are added.
    if (all.size() < pointAt + decimals)
        all += QString(pointAt + decimals - all.size(), QLatin1Char('0'));
    QString kept = all.left(pointAt + decimals);
    // 2.675 to two decimals keeps "267"; the next digit is 5, so it becomes "268".
    if (all.size() > pointAt + decimals && all[pointAt + decimals] >= QLatin1Char('5'))
        kept = incremented(kept);
    // Measured after rounding, because a carry may add a digit: 9.995 goes from "999" to "1000"
    // and splits into "10" and "00".
    const int integerLength = kept.size() - decimals;
    parts.integerDigits = kept.left(integerLength);
    parts.fractionDigits = kept.mid(integerLength);
    while (parts.integerDigits.size() > 1 && parts.integerDigits[0] == QLatin1Char('0'))
        parts.integerDigits.remove(0, 1);
    // Keeps a minus sign off a value that rounds to zero: -0.001 to two decimals gives 0.00.
    const bool zero =
        parts.integerDigits == QLatin1String("0") && parts.fractionDigits.count(QLatin1Char('0')) == decimals;
    parts.negative = value < 0 && !zero;
    return parts;
}

QString DecimalText::fixed(double value, int decimals)
{
    const Parts parts = fixedParts(value, decimals);
    QString result = parts.negative ? QStringLiteral("-") : QString();
    result += parts.integerDigits;
    if (!parts.fractionDigits.isEmpty())
        result += QLatin1Char('.') + parts.fractionDigits;
    return result;
}

} // namespace text
