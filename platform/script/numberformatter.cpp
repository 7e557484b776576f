/*
 * Turns numbers into text under the caller's FormatSettings, and parses text back into numbers.
 * Most floating-point output starts in significantDigits, which yields decimal digits and a point
 * position that general() and fixed() then round and lay out. Pattern formatting picks a section,
 * counts its placeholders, splits the rounded number into parts to match, and finally walks the
 * section again to merge the two; both walks must read the pattern the same way. format() handles
 * percent specifiers and hands floating values to the same routines. No state is kept between
 * calls, and format() reports a bad pattern or argument by throwing EConvertError.
 */
#include "platform/script/numberformatter.h"

#include "platform/script/arrayobject.h"
#include "platform/script/scriptexception.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>

namespace script {

namespace {
// The significant digits of a value rounded to a number of digits, and the
// position of the decimal point relative to them (value = 0.digits * 10^point).
struct DecimalDigits {
    // No sign, point or trailing zeros are kept here: 1234.5 gives "12345" with point 4, and 0.05
    // gives "5" with point -1.
    QString digits;
    int point = 0;
    bool negative = false;
};

// Lets snprintf do the binary to decimal rounding in exponent form, then takes that text apart.
// The precision counts all significant digits, hence the minus one for the digit before the point.
DecimalDigits significantDigits(double value, int precision)
{
    DecimalDigits result;
    // Negative zero counts as positive, so no caller writes "-0".
    result.negative = std::signbit(value) && value != 0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
    const QString text = QString::fromLatin1(buffer);
    const int exponentAt = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(exponentAt);
    mantissa.remove(QLatin1Char('.'));
    // The printed exponent belongs to d.ddd, while point belongs to 0.dddd, which is one higher:
    // 1234.5 prints e+03 and gets point 4.
    result.point = text.mid(exponentAt + 1).toInt() + 1;
    // One digit must survive, because zero is recognised below and in fixed() by the text "0".
    while (mantissa.size() > 1 && mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    result.digits = mantissa;
    if (result.digits == QLatin1String("0"))
        result.point = 1;
    return result;
}

// Expects bare digits: a sign would be counted as a digit and could get a separator after it. The
// distance to the right end decides, so "1234567" is split before indexes 1 and 4.
QString groupThousands(const QString& integerPart, QChar separator)
{
    QString grouped;
    const int length = int(integerPart.size());
    for (int index = 0; index < length; ++index) {
        if (index > 0 && (length - index) % 3 == 0)
            grouped.append(separator);
        grouped.append(integerPart.at(index));
    }
    return grouped;
}

[[noreturn]] void raiseFormatError(const QString& pattern)
{
    throw ScriptException(QStringLiteral("EConvertError"),
                          QStringLiteral("Format '%1' incorrect ou incompatible avec l'argument").arg(pattern));
}
} // namespace

// Fifteen significant digits hide the binary noise of a double: 0.1 + 0.2 comes out as 0.3, not
// 0.30000000000000004.
QString NumberFormatter::floatToString(double value, const FormatSettings& settings)
{
    return general(value, 15, 0, settings);
}

// Writes the shortest text for the digits asked for, in plain or exponent form. Infinities and NaN
// must leave before significantDigits, whose parsing expects an exponent in the printed text.
QString NumberFormatter::general(double value, int precision, int exponentDigits, const FormatSettings& settings)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    const DecimalDigits number = significantDigits(value, std::clamp(precision, 1, 17));
    QString text = number.negative ? QStringLiteral("-") : QString();
    // With precision 15, 1E14 has point 15 and is written out in full, while 1E15 has point 16 and
    // takes an exponent. On the small side 0.0001 has point -3 and stays plain; 0.00001 becomes
    // 1E-5.
    if (number.point > precision || number.point < -3) {
        text += number.digits.left(1);
        if (number.digits.size() > 1)
            text += settings.decimalSeparator + number.digits.mid(1);
        // Undoes the one added in significantDigits, since the mantissa here has one digit before
        // the separator. A positive exponent gets no plus sign.
        const int exponent = number.point - 1;
        text += QStringLiteral("E") + (exponent < 0 ? QStringLiteral("-") : QString())
            + QString::number(std::abs(exponent)).rightJustified(std::clamp(exponentDigits, 0, 4), QLatin1Char('0'));
        return text;
    }
    if (number.point <= 0)
        return text + QStringLiteral("0") + settings.decimalSeparator + QString(-number.point, QLatin1Char('0'))
            + number.digits;
    QString integerPart = number.digits.left(number.point);
    // Trailing zeros were stripped from the digits, so 1200 arrives as "12" with point 4 and needs
    // two zeros back.
    integerPart += QString(std::max(0, number.point - int(number.digits.size())), QLatin1Char('0'));
    text += integerPart;
    if (number.digits.size() > number.point)
        text += settings.decimalSeparator + number.digits.mid(number.point);
    return text;
}

// The meaning of digits depends on the format: decimals for Fixed, Number and Currency, but the
// least exponent width, at most 4, for General and Exponent.
QString NumberFormatter::floatToStringF(double value, FloatFormat format, int precision, int digits,
                                        const FormatSettings& settings)
{
    precision = std::clamp(precision, 1, 17);
    digits = std::clamp(digits, 0, 18);
    // Must come before the switch, because the logarithm below and the exponent parsing in
    // scientific() need a finite value.
    if (!std::isfinite(value))
        return general(value, precision, 0, settings);
    switch (format) {
    case FloatFormat::General: return general(value, precision, std::min(digits, 4), settings);
    case FloatFormat::Exponent: return scientific(value, precision, std::min(digits, 4), true, settings);
    case FloatFormat::Fixed:
    case FloatFormat::Number: {
        // More integer digits than the precision holds: scientific, as the old platform wrote them.
        if (value != 0 && std::floor(std::log10(std::fabs(value))) + 1 > precision)
            return general(value, precision, 0, settings);
        return fixed(value, digits, format == FloatFormat::Number, settings, precision);
    }
    case FloatFormat::Currency: return currency(value, digits, settings, precision);
    }
    return general(value, precision, 0, settings);
}

// Formats the magnitude and puts the sign back afterwards. The sign depends on the rounded amount:
// -0.001 with two decimals shows no minus because no digit from 1 to 9 is left. That test runs
// before the currency string is appended, so digits in it cannot count.
QString NumberFormatter::currency(double value, int decimals, const FormatSettings& settings, int precision)
{
    const QString amount = fixed(std::fabs(value), decimals, true, settings, precision);
    const bool negative = value < 0 && amount.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + amount + QLatin1Char(' ') + settings.currencyString;
}

// Rounds on decimal text instead of the binary value. With 15 significant digits 2.675 becomes
// "2675", and two decimals give 2.68, although the stored double lies slightly below 2.675.
QString NumberFormatter::fixed(double value, int decimals, bool thousands, const FormatSettings& settings,
                               int precision)
{
    decimals = std::clamp(decimals, 0, 18);
    if (!std::isfinite(value))
        return floatToString(value, settings);
    // Rounded half away from zero on the decimal digits, as the old platform did.
    DecimalDigits number = significantDigits(value, precision);
    // Zero becomes an empty digit string, which skips the rounding and is filled with zeros
    // further down.
    QString digits = number.digits == QLatin1String("0") ? QString() : number.digits;
    int point = number.point;
    // Number of leading digits that survive: 2.675 has point 1, so two decimals keep three digits
    // and the fourth decides the rounding.
    const int kept = point + decimals;
    if (kept < 0) {
        // The first significant digit lies beyond the rounding position, so the value rounds to
        // zero: 0.0004 with two decimals has point -3 and kept is -1.
        digits.clear();
    } else if (kept < digits.size()) {
        const bool roundUp = digits.at(kept) >= QLatin1Char('5');
        digits.truncate(kept);
        if (roundUp) {
            // Carries leftwards through the nines. When kept is 0 there is no digit to raise and
            // index starts at -1, which leads straight to the prepend below.
            int index = kept - 1;
            while (index >= 0 && digits.at(index) == QLatin1Char('9'))
                digits[index--] = QLatin1Char('0');
            if (index >= 0) {
                digits[index] = QChar(digits.at(index).unicode() + 1);
            } else {
                // The carry ran out of digits, so the number grows by one place: 9.99 with one
                // decimal goes from "99" to "00" to "100", and point moves from 1 to 2, giving
                // 10.0. Likewise 0.006 with two decimals becomes 0.01.
                digits.prepend(QLatin1Char('1'));
                ++point;
            }
        }
    }
    // Lay the digits out around the decimal point.
    if (point < 0) {
        // Zeros between the decimal point and the first digit become real characters, so that the
        // integer and fraction parts can be cut out by position.
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    // Padding up to this length gives the fraction its full number of decimals: 5 with two
    // decimals becomes "500", then 5.00.
    const int wanted = point + decimals;
    if (digits.size() < wanted)
        digits.append(QString(wanted - int(digits.size()), QLatin1Char('0')));
    QString integerPart = point > 0 ? digits.left(point) : QStringLiteral("0");
    const QString fraction = digits.mid(point, decimals);
    if (thousands)
        integerPart = groupThousands(integerPart, settings.thousandSeparator);
    QString result = integerPart;
    if (decimals > 0)
        result += settings.decimalSeparator + fraction;
    // Tested after rounding, so -0.004 with two decimals is written 0.00 without a minus.
    const bool allZero = !digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (number.negative && !allZero)
        result.prepend(QLatin1Char('-'));
    return result;
}

// The value goes to snprintf with its sign, so the mantissa already carries any minus. Here
// precision counts significant digits: 1234.5 with precision 3 and two exponent digits gives
// 1.23E+03.
QString NumberFormatter::scientific(double value, int precision, int exponentDigits, bool alwaysSign,
                                    const FormatSettings& settings)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", std::clamp(precision - 1, 0, 17), value);
    QString text = QString::fromLatin1(buffer);
    const int exponentAt = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(exponentAt);
    mantissa.replace(QLatin1Char('.'), settings.decimalSeparator);
    const int exponent = text.mid(exponentAt + 1).toInt();
    // The width is a minimum; a longer exponent is written whole.
    QString exponentText = QString::number(std::abs(exponent)).rightJustified(exponentDigits, QLatin1Char('0'));
    const QString sign = exponent < 0 ? QStringLiteral("-") : (alwaysSign ? QStringLiteral("+") : QString());
    return mantissa + QStringLiteral("E") + sign + exponentText;
}

namespace {
// Sections "positive;negative;zero", split outside quotes.
QStringList splitSections(const QString& pattern)
{
    // Quotes stay in the sections, because the later walks need them to tell literals from
    // placeholders. There is at least one section, even for an empty pattern, so formatFloat can
    // take the first without checking.
    QStringList sections;
    QString section;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Only the same kind of quote closes the literal, so an apostrophe inside double
            // quotes is plain text.
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(section);
            section.clear();
            continue;
        }
        section.append(c);
    }
    sections.append(section);
    return sections;
}

bool isDigitPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// An E without a sign after it is an ordinary literal.
bool startsExponent(const QString& section, int index)
{
    const QChar c = section.at(index);
    return (c == QLatin1Char('E') || c == QLatin1Char('e')) && index + 1 < section.size()
        && (section.at(index + 1) == QLatin1Char('+') || section.at(index + 1) == QLatin1Char('-'));
}

// Index past the quoted literal that opens at index.
int quotedEnd(const QString& section, int index)
{
    // An unclosed quote runs to the end of the section.
    const int end = int(section.indexOf(section.at(index), index + 1));
    return end < 0 ? int(section.size()) : end + 1;
}

// What one section asks for: its placeholders counted by part.
struct SectionLayout {
    // For "#,##0.0#" the counts are 4 integer placeholders with 1 required digit, and 2 decimal
    // placeholders with 1 required decimal.
    int integerPlaceholders = 0;
    int requiredIntegerDigits = 0; // from the first '0' to the decimal point
    int decimalPlaceholders = 0;
    int requiredDecimals = 0; // up to the last '0' after the point
    int exponentDigits = 0;
    bool thousands = false;
    bool scientific = false;
    bool exponentAlwaysSign = false;
    bool hasPlaceholders() const { return integerPlaceholders + decimalPlaceholders > 0; }
};

// First walk over a section: it only counts, and layOut writes later. Its tests for quotes, the
// point and the exponent have to match those in layOut, or digits would land in the wrong
// placeholders.
SectionLayout analyseSection(const QString& section)
{
    SectionLayout layout;
    bool afterPoint = false, inExponent = false, pointSeen = false;
    int firstIntegerZero = -1;
    for (int index = 0; index < section.size(); ++index) {
        const QChar c = section.at(index);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Stops one short of the end because the loop itself advances.
            index = quotedEnd(section, index) - 1;
        } else if (!inExponent && (layout.hasPlaceholders() || pointSeen) && startsExponent(section, index)) {
            // Reached only after a placeholder or the decimal point, so a leading "E+" stays
            // literal text. From here on placeholders count as exponent digits.
            layout.scientific = inExponent = true;
            layout.exponentAlwaysSign = section.at(++index) == QLatin1Char('+');
        } else if (isDigitPlaceholder(c)) {
            if (inExponent) {
                ++layout.exponentDigits;
            } else if (afterPoint) {
                ++layout.decimalPlaceholders;
                if (c == QLatin1Char('0'))
                    layout.requiredDecimals = layout.decimalPlaceholders;
            } else {
                // Placeholders after the first '0' are required even when written '#': "#0##" asks
                // for at least three digits.
                if (c == QLatin1Char('0') && firstIntegerZero < 0)
                    firstIntegerZero = layout.integerPlaceholders;
                ++layout.integerPlaceholders;
            }
        } else if (c == QLatin1Char('.') && !afterPoint && !inExponent) {
            afterPoint = pointSeen = true;
        } else if (c == QLatin1Char(',') && !afterPoint && !inExponent) {
            // A comma anywhere before the point switches grouping on; its position has no effect.
            layout.thousands = true;
        }
    }
    if (firstIntegerZero >= 0)
        layout.requiredIntegerDigits = layout.integerPlaceholders - firstIntegerZero;
    return layout;
}

// The digits to lay out in a section's placeholders.
struct NumberParts {
    // May be empty: 0.5 under "#.##" has no integer digit and comes out without a leading zero.
    QString integerDigits;
    QString fraction;
    QString exponent; // sign and digits, scientific sections only
    // Kept apart from the digits; formatFloat writes the minus in front of the finished text.
    bool negative = false;
};

// Drops zeros that stand under '#' only: the fraction "50" becomes "5" under "0.0#" and stays "50"
// under "0.00".
void trimOptionalDecimals(NumberParts& parts, const SectionLayout& layout)
{
    while (int(parts.fraction.size()) > layout.requiredDecimals && parts.fraction.endsWith(QLatin1Char('0')))
        parts.fraction.chop(1);
}

// Writes the section with the number's digits in its placeholders and every
// other character where it stands. Extra integer digits go to the first
// placeholder; a literal inside the integer placeholders ("# ##0") is written
// only once a digit stands before it, so small numbers get no leading blanks.
QString layOut(const QString& section, const SectionLayout& layout, const NumberParts& parts,
               const FormatSettings& settings)
{
    QString out;
    const QString& digits = parts.integerDigits;
    // Maps a placeholder to its digit, counting from the right. With "# ##0", 12345 gives shift 1,
    // so the first placeholder writes "12" and the others one digit each: "12 345". For 7 the
    // shift is -3, and only the last placeholder writes anything.
    const int shift = int(digits.size()) - layout.integerPlaceholders;
    int integerPlaceholder = 0, decimalPlaceholder = 0;
    bool afterPoint = false, inExponent = false;
    bool digitWritten = false;
    auto writeIntegerDigits = [&](int begin, int end) {
        for (int index = begin; index < end; ++index) {
            if (layout.thousands && index > 0 && (digits.size() - index) % 3 == 0)
                out += settings.thousandSeparator;
            out += digits.at(index);
            digitWritten = true;
        }
    };
    auto writeLiteral = [&](const QString& literal) {
        const bool insideIntegerPart =
            !afterPoint && !inExponent && integerPlaceholder > 0 && integerPlaceholder < layout.integerPlaceholders;
        if (!insideIntegerPart || digitWritten)
            out += literal;
    };
    for (int index = 0; index < section.size(); ++index) {
        const QChar c = section.at(index);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = quotedEnd(section, index);
            const bool closed = section.indexOf(c, index + 1) >= 0;
            // Drops the opening quote, and the closing one only if it exists; an unclosed literal
            // would otherwise lose its last character.
            writeLiteral(section.mid(index + 1, end - index - (closed ? 2 : 1)));
            index = end - 1;
        } else if (layout.scientific && !inExponent && startsExponent(section, index)
                   && (integerPlaceholder > 0 || afterPoint)) {
            inExponent = true;
            out += c + parts.exponent; // its digit placeholders only set its least width
            // Skips the pattern's sign, since the exponent part brings its own.
            ++index;
        } else if (isDigitPlaceholder(c)) {
            if (inExponent) {
                continue;
            } else if (afterPoint) {
                // Trimming may have left fewer decimals than placeholders; the extra placeholders
                // write nothing.
                if (decimalPlaceholder < parts.fraction.size())
                    out += parts.fraction.at(decimalPlaceholder);
                ++decimalPlaceholder;
            } else {
                const int begin = integerPlaceholder == 0 ? 0 : std::max(0, integerPlaceholder + shift);
                writeIntegerDigits(begin, std::max(0, integerPlaceholder + shift + 1));
                ++integerPlaceholder;
            }
        } else if (c == QLatin1Char('.') && !afterPoint && !inExponent) {
            afterPoint = true;
            // Without decimals the separator goes too, so 5 under "0.##" is "5".
            if (!parts.fraction.isEmpty())
                out += settings.decimalSeparator;
        } else if (c == QLatin1Char(',') && !afterPoint && !inExponent) {
            continue;
        } else {
            writeLiteral(QString(c));
        }
    }
    return out;
}

// number: the value rounded to the section's decimals, as fixed() writes it.
NumberParts fixedParts(QString number, const SectionLayout& layout, const FormatSettings& settings)
{
    NumberParts parts;
    parts.negative = number.startsWith(QLatin1Char('-'));
    if (parts.negative)
        number.remove(0, 1);
    const int pointAt = int(number.indexOf(settings.decimalSeparator));
    parts.integerDigits = pointAt >= 0 ? number.left(pointAt) : number;
    parts.fraction = pointAt >= 0 ? number.mid(pointAt + 1) : QString();
    trimOptionalDecimals(parts, layout);
    // A lone zero disappears when no '0' placeholder asks for it, so 0 under "#" gives an empty
    // text.
    if (parts.integerDigits == QLatin1String("0") && layout.requiredIntegerDigits == 0)
        parts.integerDigits.clear();
    // Pads to the required width: 7 under "000" becomes "007".
    if (int(parts.integerDigits.size()) < layout.requiredIntegerDigits)
        parts.integerDigits = parts.integerDigits.rightJustified(layout.requiredIntegerDigits, QLatin1Char('0'));
    return parts;
}

// One integer digit, the decimals the section asks for, and the exponent.
NumberParts scientificParts(double magnitude, const SectionLayout& layout)
{
    NumberParts parts;
    char buffer[64];
    // The decimals come straight from the placeholder count, so "0.00E+00" turns 1234.5 into 1.23
    // with exponent +03.
    std::snprintf(buffer, sizeof buffer, "%.*e", std::clamp(layout.decimalPlaceholders, 0, 17), magnitude);
    const QString text = QString::fromLatin1(buffer);
    const int exponentAt = int(text.indexOf(QLatin1Char('e')));
    QString mantissa = text.left(exponentAt);
    if (mantissa.startsWith(QLatin1Char('-')))
        mantissa.remove(0, 1);
    parts.negative = magnitude < 0;
    parts.integerDigits = mantissa.left(1);
    // Skips the digit and the point; with no decimals this is empty.
    parts.fraction = mantissa.mid(2);
    trimOptionalDecimals(parts, layout);
    const int exponent = text.mid(exponentAt + 1).toInt();
    const QString sign =
        exponent < 0 ? QStringLiteral("-") : (layout.exponentAlwaysSign ? QStringLiteral("+") : QString());
    parts.exponent = sign + QString::number(std::abs(exponent)).rightJustified(layout.exponentDigits, QLatin1Char('0'));
    return parts;
}
} // namespace

QString NumberFormatter::formatFloat(const QString& pattern, double value, const FormatSettings& settings)
{
    if (pattern.isEmpty() || !std::isfinite(value))
        return floatToString(value, settings);
    const QStringList sections = splitSections(pattern);
    QString chosen = sections.first();
    bool ownSign = false;
    // An empty negative section falls back to the first one, with a minus in front. The test uses
    // the value before rounding, as does the one for zero: 0.001 under "0.00;;zero" gives 0.00,
    // not the zero section.
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        chosen = sections.at(1);
        // The negative section shows the sign in its own way, so it gets the magnitude: -5 under
        // "0.00;(0.00)" gives (5.00).
        ownSign = true;
    } else if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
        chosen = sections.at(2);
    }
    const SectionLayout layout = analyseSection(chosen);
    const double magnitude = ownSign ? std::fabs(value) : value;
    const NumberParts parts = layout.scientific
        ? scientificParts(magnitude, layout)
        : fixedParts(fixed(magnitude, layout.decimalPlaceholders, false, settings), layout, settings);
    const QString text = layOut(chosen, layout, parts, settings);
    // A section of pure literal text shows no number, so it gets no minus either.
    if (parts.negative && layout.hasPlaceholders())
        return QLatin1Char('-') + text;
    return text;
}

// Reads each specifier in a fixed order: argument index, minus for left alignment, width,
// precision, then the type letter. Text outside specifiers is copied, and "%%" gives one percent
// sign.
QString NumberFormatter::format(const QString& pattern, const std::vector<Value>& arguments,
                                const FormatSettings& settings)
{
    QString result;
    size_t nextArgument = 0;
    // Every argument is fetched through here, so too few arguments, or an index past the end,
    // raise the format error.
    auto argumentAt = [&](size_t index) -> const Value& {
        if (index >= arguments.size())
            raiseFormatError(pattern);
        return arguments[index];
    };
    for (int index = 0; index < pattern.size(); ++index) {
        const QChar c = pattern.at(index);
        if (c != QLatin1Char('%')) {
            result += c;
            continue;
        }
        if (++index >= pattern.size())
            raiseFormatError(pattern);
        if (pattern.at(index) == QLatin1Char('%')) {
            result += QLatin1Char('%');
            continue;
        }
        auto readNumber = [&]() -> int {
            if (pattern.at(index) == QLatin1Char('*')) {
                ++index;
                return int(argumentAt(nextArgument++).toInteger());
            }
            int number = 0;
            // Stops after five digits at most, so the number cannot overflow. Any further digit is
            // then taken for the type letter and raises the error.
            while (index < pattern.size() && pattern.at(index).isDigit() && number < 10000)
                number = number * 10 + pattern.at(index++).digitValue();
            return number;
        };
        // -1 means not given, which differs from 0: "%f" uses two decimals and "%.0f" none.
        int width = -1;
        int precision = -1;
        bool leftAlign = false;
        // Leading digits may be an argument index or a width, and only a following colon tells
        // which. Without one the position goes back, so that "%8d" reads 8 again as the width.
        const int numberStart = index;
        int number = readNumber();
        if (index < pattern.size() && pattern.at(index) == QLatin1Char(':')) {
            // Indexes count from zero, and later specifiers continue from this one: "%1:s %s"
            // takes arguments 1 and 2.
            nextArgument = size_t(number);
            ++index;
        } else {
            index = numberStart;
        }
        if (index < pattern.size() && pattern.at(index) == QLatin1Char('-')) {
            leftAlign = true;
            ++index;
        }
        if (index < pattern.size() && (pattern.at(index).isDigit() || pattern.at(index) == QLatin1Char('*')))
            width = readNumber();
        if (index < pattern.size() && pattern.at(index) == QLatin1Char('.')) {
            ++index;
            // A point with no digits after it means precision 0, not the default.
            precision = index < pattern.size() ? readNumber() : 0;
        }
        if (index >= pattern.size())
            raiseFormatError(pattern);
        const QChar directive = pattern.at(index).toLower();
        const Value& argument = argumentAt(nextArgument++);
        QString text;
        switch (directive.unicode()) {
        case 'd':
        case 'u': {
            if (argument.kind() != ValueKind::Integer)
                raiseFormatError(pattern);
            const qint64 integer = argument.rawInteger();
            // Zeros are added to the magnitude before the sign, so -5 under "%.3d" is "-005".
            text = QString::number(std::abs(integer));
            if (precision > 0)
                text = text.rightJustified(precision, QLatin1Char('0'));
            if (integer < 0)
                text.prepend(QLatin1Char('-'));
            break;
        }
        case 'x':
            if (argument.kind() != ValueKind::Integer)
                raiseFormatError(pattern);
            // Negative numbers show their 64-bit two's complement form: -1 gives sixteen F digits.
            text = QString::number(quint64(argument.rawInteger()), 16).toUpper();
            if (precision > 0)
                text = text.rightJustified(precision, QLatin1Char('0'));
            break;
        case 'f':
        case 'n':
        case 'm':
        case 'e':
        case 'g': {
            if (!argument.isNumber())
                raiseFormatError(pattern);
            const double floating = argument.toDouble();
            if (directive == QLatin1Char('f'))
                text = fixed(floating, precision < 0 ? 2 : precision, false, settings);
            else if (directive == QLatin1Char('n'))
                text = fixed(floating, precision < 0 ? 2 : precision, true, settings);
            else if (directive == QLatin1Char('m')) {
                text =
                    fixed(std::fabs(floating), precision < 0 ? settings.currencyDecimals : precision, true, settings);
                text = (floating < 0 ? QStringLiteral("-") : QString()) + text + QLatin1Char(' ')
                    + settings.currencyString;
            } else if (directive == QLatin1Char('e'))
                text = scientific(floating, precision < 0 ? 15 : std::max(precision, 1), 3, true, settings);
            else
                text = floatToString(floating, settings);
            break;
        }
        case 's':
            if (argument.kind() == ValueKind::Object || argument.kind() == ValueKind::Array)
                raiseFormatError(pattern);
            text = argument.toString();
            // For strings the precision is a maximum length: "%.3s" cuts "abcdef" to "abc".
            if (precision >= 0)
                text = text.left(precision);
            break;
        default: raiseFormatError(pattern);
        }
        // The width is a minimum; longer text is kept whole.
        if (width > int(text.size()))
            text = leftAlign ? text.leftJustified(width) : text.rightJustified(width);
        result += text;
    }
    return result;
}

// Accepts decimal, or hexadecimal after "$" or "0x", with blanks around it: " $1F " gives 31. Text
// that is malformed or outside the signed 64-bit range returns false, and number is then 0.
bool NumberFormatter::parseInteger(const QString& text, qint64& number)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    if (trimmed.startsWith(QLatin1Char('$')))
        number = trimmed.mid(1).toLongLong(&ok, 16);
    else if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = trimmed.mid(2).toLongLong(&ok, 16);
    else
        number = trimmed.toLongLong(&ok, 10);
    return ok;
}

// Accepts the configured separator and also a plain point, but not both in one text: with a comma
// configured, "1,5" and "1.5" pass while "1.234,5" is refused.
bool NumberFormatter::parseFloat(const QString& text, const FormatSettings& settings, double& number)
{
    QString normalised = text.trimmed();
    if (normalised.isEmpty())
        return false;
    if (settings.decimalSeparator != QLatin1Char('.')) {
        if (normalised.contains(QLatin1Char('.')) && normalised.contains(settings.decimalSeparator))
            return false;
        normalised.replace(settings.decimalSeparator, QLatin1Char('.'));
    }
    for (QChar c : normalised)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')
              || c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    bool ok = false;
    number = normalised.toDouble(&ok);
    // On false the caller must not use number, which may already have been overwritten.
    return ok && std::isfinite(number);
}

} // namespace script
