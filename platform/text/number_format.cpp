/*
 * Formats numbers either by a pattern of up to three sections (positive, negative, zero) or to a
 * fixed count of decimals. formatFloat() splits the pattern, parses the section that applies and
 * has formatSection() lay out the digits; rounding is left to DecimalText::fixedParts(), which
 * raises TextError for infinity and NaN. The object holds just the two separators: the point,
 * comma or blank in a pattern is a marker, replaced by them in the output.
 */
#include "platform/text/number_format.h"

#include "platform/text/decimal_text.h"

#include <QStringList>

namespace text {

// What one pattern section asks for. "#,##0.00" gives at least 1 integer digit, 2 decimals as both
// minimum and maximum, and grouping.
struct NumberFormat::Section {
    QString prefix; // literal text before the first placeholder
    QString suffix; // literal text after the last placeholder
    int minimumIntegerDigits = 0;
    int minimumDecimals = 0;
    int maximumDecimals = 0;
    bool grouping = false;
    bool hasPlaceholders = false;
};

namespace {

bool isPlaceholder(QChar character)
{
    return character == QLatin1Char('0') || character == QLatin1Char('#');
}

// Splits on ";" outside quotes.
QStringList splitSections(const QString& pattern)
{
    // Starts with one empty section, so even an empty pattern has a first one.
    QStringList sections{QString()};
    QChar quote;
    for (QChar character : pattern) {
        // Only the quote that opened a literal closes it, so an apostrophe may stand between
        // double quotes. The quotes stay in the section and parseSection() takes them out.
        if (!quote.isNull()) {
            if (character == quote)
                quote = QChar();
        } else if (character == QLatin1Char('"') || character == QLatin1Char('\'')) {
            quote = character;
        } else if (character == QLatin1Char(';')) {
            sections << QString();
            continue;
        }
        sections.last() += character;
    }
    return sections;
}

} // namespace

NumberFormat::NumberFormat(QChar decimalSeparator, QChar thousandsSeparator)
    : m_decimalSeparator(decimalSeparator),
      m_thousandsSeparator(thousandsSeparator)
{}

NumberFormat NumberFormat::frenchWorkstation()
{
    return NumberFormat(QLatin1Char(','), QLatin1Char(' '));
}

NumberFormat NumberFormat::pointDecimal()
{
    return NumberFormat(QLatin1Char('.'), QLatin1Char(' '));
}

NumberFormat::Section NumberFormat::parseSection(const QString& pattern)
{
    Section section;
    int first = -1;
    int last = -1;
    // Finds the span from the first to the last placeholder or point; what lies outside becomes
    // prefix and suffix. In "#,##0.00 F" the span is 0 to 7 and the suffix " F".
    for (int index = 0; index < pattern.size(); ++index)
        if (isPlaceholder(pattern[index]) || pattern[index] == QLatin1Char('.')) {
            if (first < 0)
                first = index;
            last = index;
        }
    auto unquoted = [](const QString& literal) {
        QString out = literal;
        out.remove(QLatin1Char('"'));
        out.remove(QLatin1Char('\''));
        return out;
    };
    // A section without placeholders is plain text, shown in place of the number.
    if (first < 0) {
        section.prefix = unquoted(pattern);
        return section;
    }
    section.hasPlaceholders = true;
    section.prefix = unquoted(pattern.left(first));
    section.suffix = unquoted(pattern.mid(last + 1));
    bool afterPoint = false;
    bool seenZero = false;
    for (int index = first; index <= last; ++index) {
        const QChar character = pattern[index];
        if (character == QLatin1Char('.')) {
            afterPoint = true;
        } else if (!afterPoint) {
            if (character == QLatin1Char('0'))
                seenZero = true;
            // Once a "0" is seen, a later "#" counts as well: "0#" asks for two digits.
            if (seenZero && isPlaceholder(character))
                ++section.minimumIntegerDigits;
            if (character == QLatin1Char(',') || character == QLatin1Char(' '))
                section.grouping = true;
        } else if (isPlaceholder(character)) {
            ++section.maximumDecimals;
            // The last "0" sets the minimum: ".0#0#" allows 4 decimals and always shows 3.
            if (character == QLatin1Char('0'))
                section.minimumDecimals = section.maximumDecimals;
        }
    }
    return section;
}

QString NumberFormat::groupDigits(const QString& digits) const
{
    QString out;
    for (int index = 0; index < digits.size(); ++index) {
        // A separator goes wherever a multiple of three digits remains: 1234567 is cut before the
        // 2 and before the 5.
        if (index > 0 && (digits.size() - index) % 3 == 0)
            out += m_thousandsSeparator;
        out += digits[index];
    }
    return out;
}

QString NumberFormat::formatSection(const Section& section, double value, bool withSign) const
{
    if (!section.hasPlaceholders)
        return section.prefix;
    const DecimalText::Parts parts = DecimalText::fixedParts(value, section.maximumDecimals);
    QString integerDigits = parts.integerDigits;
    // Without a "0" before the point, a zero integer part is left out: with "#.##" and a decimal
    // comma, 0.5 gives ",5".
    if (integerDigits == QLatin1String("0") && section.minimumIntegerDigits == 0)
        integerDigits.clear();
    // Padding comes before grouping, so the added zeros are grouped too: "0,000" shows 12 as "0
    // 012" with a blank as separator.
    if (integerDigits.size() < section.minimumIntegerDigits)
        integerDigits = QString(section.minimumIntegerDigits - integerDigits.size(), QLatin1Char('0')) + integerDigits;
    QString decimals = parts.fractionDigits;
    // Drops optional trailing zeros: "0.0##" rounds 1.5 to decimals "500" and keeps "5".
    while (decimals.size() > section.minimumDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    QString number = section.grouping ? groupDigits(integerDigits) : integerDigits;
    if (!decimals.isEmpty())
        number += m_decimalSeparator + decimals;
    // The sign goes before the prefix, not directly before the digits.
    const QString sign = withSign && parts.negative ? QStringLiteral("-") : QString();
    return sign + section.prefix + number + section.suffix;
}

QString NumberFormat::formatFloat(const QString& pattern, double value) const
{
    const QStringList sections = splitSections(pattern);
    const Section positive = parseSection(sections.value(0));
    // Zero is judged after rounding to the first section's decimals, so 0.004 under "0.00" takes
    // the third section if there is one.
    const DecimalText::Parts rounded = DecimalText::fixedParts(value, positive.maximumDecimals);
    const bool isZero = !rounded.negative && rounded.integerDigits == QLatin1String("0")
        && rounded.fractionDigits.count(QLatin1Char('0')) == rounded.fractionDigits.size();
    if (isZero && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(parseSection(sections[2]), 0.0, false);
    // The negative section gets the absolute value and no sign, as its own text marks it:
    // "0.00;(0.00)" shows -5 as "(5,00)" with a decimal comma. An empty second section falls
    // through to the first, with a minus sign.
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(parseSection(sections[1]), -value, false);
    return formatSection(positive, value, true);
}

// Does not group the integer digits, unlike formatNumber(): 1234.5 to two decimals gives "1234,50"
// here and "1 234,50" there on the French settings.
QString NumberFormat::formatFixed(double value, int decimals) const
{
    const DecimalText::Parts parts = DecimalText::fixedParts(value, decimals);
    QString out = parts.negative ? QStringLiteral("-") : QString();
    out += parts.integerDigits;
    if (decimals > 0)
        out += m_decimalSeparator + parts.fractionDigits;
    return out;
}

QString NumberFormat::formatNumber(double value, int decimals) const
{
    const DecimalText::Parts parts = DecimalText::fixedParts(value, decimals);
    QString out = parts.negative ? QStringLiteral("-") : QString();
    out += groupDigits(parts.integerDigits);
    // With zero or fewer decimals there are no fraction digits, so the separator is left out too.
    if (decimals > 0)
        out += m_decimalSeparator + parts.fractionDigits;
    return out;
}

} // namespace text
