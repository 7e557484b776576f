/*
 * Turns numbers, dates and times into French-style display text and reads typed text back. A
 * number format is cut into sections, one is chosen by the value's sign, and the digits are
 * produced at that section's precision before formatDigits assembles the text. Dates and times
 * with a format go through formatDateTime, which walks the format letter by letter; an empty
 * format falls back to the plain forms. Null or invalid values give an empty string. The parse
 * functions return false on text they cannot read and then leave the caller's output as it was.
 */
#include "platform/db/dataset_format.h"

#include "platform/db/decimal.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace db {

namespace {

// stripSpaces removes this character, so grouped output such as "1 234,50" can be parsed again; a
// different separator would have to be added there too.
const QChar kThousands(' ');
// Output only: formats still write the decimal point as '.', and parseDouble turns this mark back
// into one.
const QChar kDecimals(',');

// Splits a format into its ';' sections, leaving quoted text alone.
QStringList splitSections(const QString& format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections << current;
            current.clear();
            continue;
        }
        // Quote marks stay in the section, because parseSection needs them to tell literal text
        // from placeholders.
        current += c;
    }
    // The text after the last ';' is a section too, so even an empty format yields one. A quote
    // that is never closed runs to the end and keeps any ';' inside it as text.
    sections << current;
    return sections;
}

// One number section: literal text around the placeholders and what they ask for.
struct NumberSection {
    QString prefix;
    QString suffix;
    // False when the section is pure text; formatNumber then returns the prefix alone.
    bool hasPlaceholders = false;
    bool grouping = false;
    // Number of '0' before the point; shorter integers are padded with zeros to this width.
    int minimumIntegerDigits = 0;
    int minimumFractionDigits = 0;
    // '0' and '#' after the point together: the precision the value is rounded to. Trailing zeros
    // beyond the minimum are trimmed later.
    int maximumFractionDigits = 0;
};

// Finds the span from the first to the last placeholder; what lies before it is the prefix, what
// follows the suffix. "#,##0.00 €" gives grouping, at least one integer digit, exactly two
// fraction digits and the suffix " €".
NumberSection parseSection(const QString& section)
{
    // Quoted characters are literal; mark them so they never count as placeholders.
    QString text;
    // Runs parallel to text, one entry per kept character, so both must grow together: the lookups
    // below use the same index for both.
    QList<bool> literal;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
                continue;
            }
            text += c;
            literal << true;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            text += c;
            literal << false;
        }
    }
    auto isDigitPlaceholder = [&](int i) { return !literal[i] && (text[i] == '0' || text[i] == '#'); };
    int first = -1;
    int last = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (isDigitPlaceholder(i) || (!literal[i] && text[i] == '.')) {
            // A point can open the span but not end it: ".00" starts at the point, while in "0."
            // the point falls into the suffix.
            if (first < 0)
                first = i;
            if (isDigitPlaceholder(i))
                last = i;
        }
    }
    NumberSection result;
    if (first < 0) {
        result.prefix = text;
        return result;
    }
    // Only a point was found, so last is still -1; the span becomes that single character.
    if (last < first)
        last = first;
    result.hasPlaceholders = true;
    result.prefix = text.left(first);
    result.suffix = text.mid(last + 1);
    bool inFraction = false;
    for (int i = first; i <= last; ++i) {
        if (literal[i])
            continue;
        const QChar c = text[i];
        if (c == '.' && !inFraction) {
            inFraction = true;
        } else if (c == '0' || c == '#') {
            if (inFraction) {
                ++result.maximumFractionDigits;
                if (c == '0')
                    ++result.minimumFractionDigits;
            } else if (c == '0') {
                ++result.minimumIntegerDigits;
            }
        } else if (!inFraction && (c == ',' || c == ' ')) {
            // The separator's place in the format does not matter: it only switches grouping on,
            // and groupThousands splits by three.
            result.grouping = true;
        }
    }
    return result;
}

bool isIntegerVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

// Digits of |value| rounded to fractionDigits places, split at the decimal point.
void digitsOf(const QVariant& value, int fractionDigits, QString* integerPart, QString* fractionPart, bool* negative)
{
    QString digits;
    if (value.canConvert<Decimal>() && value.typeId() == qMetaTypeId<Decimal>()) {
        const Decimal rounded = value.value<Decimal>().rescaled(fractionDigits);
        *negative = rounded.units() < 0;
        // Negating in unsigned arithmetic keeps the lowest 64-bit value right, as its positive
        // counterpart does not fit in a qint64.
        const quint64 magnitude =
            rounded.units() < 0 ? quint64(0) - quint64(rounded.units()) : quint64(rounded.units());
        digits = QString::number(magnitude);
        // Leaves at least one integer digit before the split: units of 5 at two places grow from
        // "5" to "005", giving "0" and "05".
        while (digits.size() <= fractionDigits)
            digits.prepend('0');
        *integerPart = digits.left(digits.size() - fractionDigits);
        *fractionPart = digits.right(fractionDigits);
        return;
    }
    if (isIntegerVariant(value)) {
        const qint64 number = value.toLongLong();
        *negative = number < 0;
        *integerPart = QString::number(number < 0 ? quint64(0) - quint64(number) : quint64(number));
        *fractionPart = QString(fractionDigits, '0');
        return;
    }
    const double number = value.toDouble();
    // The sign is reported apart, so the text holds digits only. With no fraction digits there is
    // no point, and the whole text is the integer part.
    const QString text = QString::number(std::fabs(number), 'f', fractionDigits);
    const int point = text.indexOf('.');
    *integerPart = point < 0 ? text : text.left(point);
    *fractionPart = point < 0 ? QString() : text.mid(point + 1);
    *negative = number < 0;
}

// Looks at the value before any rounding, so a tiny negative number still counts as negative when
// the section is chosen.
int signOf(const QVariant& value)
{
    if (value.typeId() == qMetaTypeId<Decimal>()) {
        const qint64 units = value.value<Decimal>().units();
        return units < 0 ? -1 : (units > 0 ? 1 : 0);
    }
    if (isIntegerVariant(value)) {
        const qint64 number = value.toLongLong();
        return number < 0 ? -1 : (number > 0 ? 1 : 0);
    }
    const double number = value.toDouble();
    return number < 0 ? -1 : (number > 0 ? 1 : 0);
}

// Expects bare digits without a sign. A separator goes wherever the digits left are a multiple of
// three: "1234567" breaks before the 2 and the 5.
QString groupThousands(const QString& digits)
{
    QString result;
    const int count = digits.size();
    for (int i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0)
            result += kThousands;
        result += digits[i];
    }
    return result;
}

QString twoDigits(int number)
{
    return QString::number(number).rightJustified(2, '0');
}

// Also drops the no-break and narrow no-break spaces, which pasted numbers often carry as
// thousands separators.
QString stripSpaces(const QString& text)
{
    QString result;
    for (QChar c : text)
        if (c != ' ' && c != QChar(0x00A0) && c != QChar(0x202F))
            result += c;
    return result;
}

} // namespace

// Sections are positive;negative;zero. A missing or empty negative or zero section falls back to
// the first one.
QString ValueFormatter::formatNumber(const QVariant& number, const QString& format)
{
    if (number.isNull())
        return {};
    if (format.isEmpty())
        return plainNumber(number);
    const QStringList sections = splitSections(format);
    const int sign = signOf(number);
    QString section = sections.value(0);
    bool withSign = true;
    if (sign < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        section = sections[1];
        // A negative section brings its own marking, such as parentheses, so no minus is added: -5
        // under "0;(0)" gives "(5)".
        withSign = false;
    } else if (sign == 0 && sections.size() >= 3 && !sections[2].isEmpty()) {
        section = sections[2];
    }
    const NumberSection parsed = parseSection(section);
    // A section of text alone replaces the number: zero under 0;;"none" shows none.
    if (!parsed.hasPlaceholders)
        return parsed.prefix;
    QString integerDigits;
    QString fractionDigits;
    bool negative = false;
    // The digits must be rounded to the precision of the very section passed on to formatDigits,
    // which trims and pads but does not round.
    digitsOf(number, parsed.maximumFractionDigits, &integerDigits, &fractionDigits, &negative);
    return formatDigits(negative, integerDigits, fractionDigits, section, withSign);
}

QString ValueFormatter::formatDigits(bool negative, const QString& integerDigits, const QString& fractionDigits,
                                     const QString& section, bool withSign)
{
    const NumberSection parsed = parseSection(section);
    QString fraction = fractionDigits;
    // Under "0.##", 1.50 becomes "1,5" and 1.00 becomes "1", the decimal mark going with the last
    // fraction digit.
    while (fraction.size() > parsed.minimumFractionDigits && fraction.endsWith('0'))
        fraction.chop(1);
    QString integer = integerDigits;
    // Even a lone zero is removed, and only '0' placeholders put it back: 0.5 shows as ",5" under
    // "#.##" and as "0,5" under "0.##".
    while (!integer.isEmpty() && integer.front() == '0')
        integer.remove(0, 1);
    while (integer.size() < parsed.minimumIntegerDigits)
        integer.prepend('0');
    // Grouping comes after padding so that the added zeros are grouped too: 5 under "0,000" gives
    // "0 005".
    if (parsed.grouping)
        integer = groupThousands(integer);
    // Avoids a minus before a zero: -0.001 under "0.00" gives "0,00". It tests the digits as
    // received, before trimming and padding.
    const bool roundsToZero =
        QString(integerDigits + fractionDigits).count('0') == integerDigits.size() + fractionDigits.size();
    QString result = parsed.prefix;
    if (negative && withSign && !roundsToZero)
        result += '-';
    result += integer;
    if (!fraction.isEmpty())
        result += kDecimals + fraction;
    return result + parsed.suffix;
}

QString ValueFormatter::plainNumber(const QVariant& number)
{
    if (number.isNull())
        return {};
    if (number.typeId() == qMetaTypeId<Decimal>())
        return number.value<Decimal>().toString().replace('.', kDecimals);
    if (isIntegerVariant(number))
        return QString::number(number.toLongLong());
    // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 shows as "0,3"; very
    // large or small values come out in exponent form.
    return QString::number(number.toDouble(), 'g', 15).replace('.', kDecimals);
}

QString ValueFormatter::formatDateTime(const QDateTime& value, const QString& format)
{
    if (!value.isValid())
        return {};
    if (format.isEmpty())
        return plainDateTime(value);
    // Day and month names are French whatever the system's locale.
    static const QLocale french(QLocale::French, QLocale::France);
    const QDate date = value.date();
    const QTime time = value.time();
    QString result;
    // Set by an hour and cleared by the next date or time letter, so that 'm' means minutes in
    // "hh:mm" but the month in "dd/mm". Separators and quoted text leave it set.
    bool afterHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == '"' || c == '\'') {
            // Quoted text is copied without its quotes; when the closing quote is missing, the
            // rest of the format is literal.
            const int end = format.indexOf(c, i + 1);
            result += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? int(format.size()) : end + 1;
            continue;
        }
        const QChar letter = c.toLower();
        int run = 1;
        while (i + run < format.size() && format[i + run].toLower() == letter)
            ++run;
        switch (letter.unicode()) {
        case 'd':
            if (run == 1)
                result += QString::number(date.day());
            else if (run == 2)
                result += twoDigits(date.day());
            else if (run == 3)
                result += french.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                result += french.dayName(date.dayOfWeek(), QLocale::LongFormat);
            afterHour = false;
            break;
        case 'm':
            if (afterHour) {
                result += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            } else if (run == 1)
                result += QString::number(date.month());
            else if (run == 2)
                result += twoDigits(date.month());
            else if (run == 3)
                result += french.monthName(date.month(), QLocale::ShortFormat);
            else
                result += french.monthName(date.month(), QLocale::LongFormat);
            afterHour = false;
            break;
        case 'y':
            // One or two letters give the year within its century, 2005 as "05"; three or more
            // give at least four digits.
            result += run <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year()).rightJustified(4, '0');
            afterHour = false;
            break;
        case 'h':
            result += run == 1 ? QString::number(time.hour()) : twoDigits(time.hour());
            afterHour = true;
            break;
        case 'n':
            result += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            afterHour = false;
            break;
        case 's':
            result += run == 1 ? QString::number(time.second()) : twoDigits(time.second());
            afterHour = false;
            break;
        case 'z':
            result += run >= 3 ? QString::number(time.msec()).rightJustified(3, '0') : QString::number(time.msec());
            afterHour = false;
            break;
        case 'c':
            result += plainDateTime(value);
            afterHour = false;
            break;
        default: result += QString(run, c); break;
        }
        i += run;
    }
    return result;
}

QString ValueFormatter::formatDate(const QDate& value, const QString& format)
{
    if (!value.isValid())
        return {};
    return format.isEmpty() ? plainDate(value) : formatDateTime(QDateTime(value, QTime(0, 0)), format);
}

// formatDateTime rejects an invalid date, so a time needs some valid day to go with it; date
// letters in the format would show that day.
QString ValueFormatter::formatTime(const QTime& value, const QString& format)
{
    if (!value.isValid())
        return {};
    return format.isEmpty() ? plainTime(value) : formatDateTime(QDateTime(QDate(1899, 12, 30), value), format);
}

// The format passed here must not be empty: formatDateTime would then call plainDateTime, which
// calls back into this method without end.
QString ValueFormatter::plainDate(const QDate& value)
{
    return value.isValid() ? formatDateTime(QDateTime(value, QTime(0, 0)), QStringLiteral("dd/mm/yyyy")) : QString();
}

QString ValueFormatter::plainTime(const QTime& value)
{
    return value.isValid()
        ? QStringLiteral("%1:%2:%3").arg(twoDigits(value.hour()), twoDigits(value.minute()), twoDigits(value.second()))
        : QString();
}

QString ValueFormatter::plainDateTime(const QDateTime& value)
{
    return value.isValid() ? plainDate(value.date()) + ' ' + plainTime(value.time()) : QString();
}

// Grouped input such as "1 234" reads as 1234; empty text, a decimal mark or a number beyond 64
// bits fails.
bool ValueFormatter::parseInteger(const QString& text, qint64* value)
{
    bool ok = false;
    const qint64 number = stripSpaces(text).toLongLong(&ok);
    if (ok)
        *value = number;
    return ok;
}

bool ValueFormatter::parseDouble(const QString& text, double* value)
{
    // Either mark works as the decimal one, "1,5" or "1.5"; text with both, like "1,234.5", ends
    // up with two points and fails.
    QString cleaned = stripSpaces(text).replace(kDecimals, '.');
    bool ok = false;
    const double number = QLocale::c().toDouble(cleaned, &ok);
    if (ok)
        *value = number;
    return ok;
}

// The decimal mark is left to Decimal::fromString, nothing being replaced here; the result is
// brought to the requested scale before it is stored.
bool ValueFormatter::parseDecimal(const QString& text, int scale, Decimal* value)
{
    bool ok = false;
    const Decimal number = Decimal::fromString(stripSpaces(text), &ok);
    if (!ok)
        return false;
    *value = number.rescaled(scale);
    return true;
}

bool ValueFormatter::parseTime(const QString& text, QTime* value)
{
    // Accepts "8:30", "8h30" and "08:30:15"; minutes need two digits, and seconds are optional.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,2})[:hH](\\d{2})(?::(\\d{2}))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    // Missing seconds capture as empty text, which converts to 0. The pattern checks digit counts
    // only, so a time like 25:70 is refused by the validity test.
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!time.isValid())
        return false;
    *value = time;
    return true;
}

// Tries day-month-year first, then ISO year-month-day. No text fits both, since one starts with at
// most two digits and the other with four.
bool ValueFormatter::parseDateTime(const QString& text, QDateTime* value)
{
    static const QRegularExpression french(QStringLiteral(
        "^\\s*(\\d{1,2})[/.\\-](\\d{1,2})[/.\\-](\\d{2}|\\d{4})(?:\\s+(\\d{1,2}:\\d{2}(?::\\d{2})?))?\\s*$"));
    static const QRegularExpression iso(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}:\\d{2}(?::\\d{2})?))?\\s*$"));
    int day = 0;
    int month = 0;
    int year = 0;
    QString timeText;
    QRegularExpressionMatch match = french.match(text);
    if (match.hasMatch()) {
        day = match.captured(1).toInt();
        month = match.captured(2).toInt();
        year = match.captured(3).toInt();
        // "49" becomes 2049 and "50" becomes 1950; a year typed with four digits is taken as it
        // is.
        if (match.captured(3).size() == 2)
            year += year < 50 ? 2000 : 1900; // the usual fifty-year window
        timeText = match.captured(4);
    } else {
        match = iso.match(text);
        if (!match.hasMatch())
            return false;
        year = match.captured(1).toInt();
        month = match.captured(2).toInt();
        day = match.captured(3).toInt();
        timeText = match.captured(4);
    }
    // Catches days the patterns let through, such as 31/02.
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    // A date without a time means midnight; a time that is present but out of range refuses the
    // whole text.
    QTime time(0, 0);
    if (!timeText.isEmpty() && !parseTime(timeText, &time))
        return false;
    *value = QDateTime(date, time);
    return true;
}

} // namespace db
