/*
 * Offers stateless helpers for splitting, trimming, searching, parsing, comparing and formatting
 * text. Parsing depends on the LocaleFormat passed in, not on a global setting, though the current
 * date decides the century of short years. The strict parsers in the unnamed namespace do the
 * checking for TryParseFloat and TryParseDateTime, and SmartCompare builds on both to order values
 * by meaning before it falls back to plain text.
 */
#include "admintool/common/string_helpers.h"

#include "admintool/common/message_format.h"
#include "admintool/common/text_conversion.h"

#include <QRegularExpression>
#include <array>
#include <cmath>

namespace wyn {

namespace {

constexpr qsizetype kValuePartLimit = 1024;

bool isWordCharacter(QChar character)
{
    // An underscore does not count as part of a word, so a whole-word search for ID also finds it
    // in USER_ID.
    return character.isLetterOrNumber();
}

bool parseInvariantFloat(const QString& text, double& value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    // A text like "1e999" fits the pattern but exceeds the range of a double, so it is refused
    // here.
    return ok && std::isfinite(value);
}

// The order of day, month and year in a date pattern ("dd/MM/yyyy" gives d, M, y).
std::array<QChar, 3> dateOrder(const QString& pattern)
{
    std::array<QChar, 3> order = {u'd', u'M', u'y'};
    int count = 0;
    QChar last;
    for (const QChar character : pattern) {
        const QChar unit = character == u'd' || character == u'M' || character == u'y' ? character : QChar();
        // A run of one letter counts once, and separators do not reset it: "M/d/yy" gives M, d, y.
        // A pattern that yields fewer than three units falls back to day, month, year.
        if (!unit.isNull() && unit != last && count < 3)
            order[count++] = unit;
        if (!unit.isNull())
            last = unit;
    }
    return count == 3 ? order : std::array<QChar, 3>{u'd', u'M', u'y'};
}

bool readNumbers(const QString& text, QChar separator, QList<int>& numbers)
{
    for (const QString& part : text.split(separator)) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        // Refuses empty parts, as in "1//2", and negative numbers. Numbers read before the failure
        // stay in the list, so a caller must drop the list when this returns false.
        if (!ok || part.trimmed().isEmpty() || number < 0)
            return false;
        numbers.append(number);
    }
    return true;
}

bool parseDate(const QString& text, const LocaleFormat& locale, QDate& date)
{
    QList<int> numbers;
    if (!readNumbers(text, locale.dateSeparator, numbers) || numbers.size() < 2 || numbers.size() > 3)
        return false;
    const auto order = dateOrder(locale.shortDateFormat);
    int day = 0, month = 0, year = QDate::currentDate().year();
    if (numbers.size() == 2) {
        // Day and month in the pattern's order, the current year.
        int index = 0;
        for (const QChar unit : order) {
            if (unit == u'y')
                continue;
            (unit == u'd' ? day : month) = numbers.at(index++);
        }
    } else {
        for (int index = 0; index < 3; ++index) {
            const QChar unit = order[index];
            (unit == u'd' ? day : unit == u'M' ? month : year) = numbers.at(index);
        }
        if (year < 100) {
            // Two-digit years fall into the 50 years around the current one, as the platform does.
            const int current = QDate::currentDate().year();
            // With 2030 as the current year, 85 first becomes 2085, lies beyond 2080 and ends as
            // 1985, while 80 stays 2080. The other branch serves late years of a century: in 2070,
            // 15 becomes 2015 and then 2115.
            year += current / 100 * 100;
            if (year > current + 50)
                year -= 100;
            else if (year <= current - 50)
                year += 100;
        }
    }
    date = QDate(year, month, day);
    // QDate itself rejects impossible days such as 31 February; date has been overwritten by then.
    return date.isValid();
}

bool parseTime(QString text, const LocaleFormat& locale, QTime& time)
{
    text = text.trimmed();
    // -1 means no AM or PM was given and the hour is taken on the 24-hour clock.
    int hourShift = -1;
    const QString upper = text.toUpper();
    if (upper.endsWith(QStringLiteral("AM")) || upper.endsWith(QStringLiteral("PM"))) {
        hourShift = upper.endsWith(QStringLiteral("PM")) ? 12 : 0;
        text = text.left(text.size() - 2).trimmed();
    }
    QString seconds;
    QStringList parts = text.split(locale.timeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int milliseconds = 0;
    if (parts.size() == 3) {
        // The seconds are split off first because they may carry a fraction, which readNumbers
        // would refuse.
        seconds = parts.takeLast().trimmed();
        const qsizetype point = seconds.indexOf(locale.decimalSeparator) >= 0 ? seconds.indexOf(locale.decimalSeparator)
                                                                              : seconds.indexOf(u'.');
        if (point >= 0) {
            bool ok = false;
            // Padding and cutting to three digits gives milliseconds: "5" becomes 500 and "1234"
            // becomes 123, cut off and not rounded.
            const QString fraction = (seconds.mid(point + 1) + QStringLiteral("000")).left(3);
            milliseconds = fraction.toInt(&ok);
            if (!ok)
                return false;
            seconds = seconds.left(point);
        }
    }
    QList<int> numbers;
    if (!readNumbers(parts.join(locale.timeSeparator), locale.timeSeparator, numbers))
        return false;
    int second = 0;
    if (!seconds.isEmpty()) {
        bool ok = false;
        second = seconds.toInt(&ok);
        if (!ok)
            return false;
    }
    int hour = numbers.at(0);
    if (hourShift >= 0) {
        if (hour < 1 || hour > 12)
            return false;
        // The remainder turns 12 into 0 before the shift, so 12 AM is hour 0, 12 PM is hour 12 and
        // 1 PM is hour 13.
        hour = hour % 12 + hourShift;
    }
    time = QTime(hour, numbers.at(1), second, milliseconds);
    return time.isValid();
}

QString twoDigits(qint64 value)
{
    return MessageFormat::format(QStringLiteral("%2.2d"), {value});
}

} // namespace

QString StringHelpers::BoolToText(bool value, bool asWord)
{
    if (asWord)
        return value ? QStringLiteral("True") : QStringLiteral("False");
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString StringHelpers::JoinStrings(const QStringList& items, const QString& separator)
{
    return items.join(separator);
}

QStringList StringHelpers::SplitStrings(const QString& text, const QString& separator)
{
    // An empty separator returns the text as one item. Otherwise empty parts are kept, so "a,,b"
    // gives three items and positions stay meaningful.
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString StringHelpers::PadRight(const QString& text, int length, QChar fill)
{
    // A text that is already long enough is returned whole; padding does not cut.
    return text.size() >= length ? text : text + QString(length - text.size(), fill);
}

QString StringHelpers::PadLeft(const QString& text, int length, QChar fill)
{
    return text.size() >= length ? text : QString(length - text.size(), fill) + text;
}

QString StringHelpers::DequoteText(const QString& text, QChar quote)
{
    // The size test keeps a lone quote character from serving as both opening and closing quote.
    // Just the outer pair is removed; quotes inside stay as they are.
    if (text.size() >= 2 && text.front() == quote && text.back() == quote)
        return text.mid(1, text.size() - 2);
    return text;
}

QString StringHelpers::ExtractNamePart(const QString& text, const QString& separator)
{
    const qsizetype position = separator.isEmpty() ? -1 : text.indexOf(separator);
    // The name is trimmed when a separator was found; without one the whole text comes back
    // untouched.
    return position < 0 ? text : text.left(position).trimmed();
}

QString StringHelpers::ExtractValuePart(const QString& text, const QString& separator)
{
    const qsizetype position = separator.isEmpty() ? -1 : text.indexOf(separator);
    // The first separator splits, so "A=B=C" has the value "B=C". The value keeps its blanks and
    // is cut after kValuePartLimit characters.
    return position < 0 ? QString() : text.mid(position + separator.size(), kValuePartLimit);
}

QString StringHelpers::TrimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Strips by code, up to and including the blank, so control characters go as well, while a
    // no-break space stays, unlike with QString::trimmed().
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

bool StringHelpers::IsEmptyStr(const QString& text)
{
    return TrimControls(text).isEmpty();
}

bool StringHelpers::TryParseFloat(const QString& text, double& value, const LocaleFormat& locale)
{
    // Reading stops at the first blank, so "12.5 kg" gives 12.5, while a text that starts with a
    // blank leaves nothing to parse and fails.
    const qsizetype blank = text.indexOf(u' ');
    const QString candidate = blank < 0 ? text : text.left(blank);
    // The dot form is tried before the locale's: "1.234" is read as 1.234 even where the dot
    // groups thousands.
    if (parseInvariantFloat(candidate, value))
        return true;
    QString localised = candidate;
    // Thousand separators must go before the decimal separator turns into a dot. Where the dot
    // groups and the comma is decimal, "1.234,5" becomes "1234,5" and then "1234.5"; the other way
    // round the new dot would be removed too.
    if (!locale.thousandSeparator.isNull())
        localised.remove(locale.thousandSeparator);
    localised.replace(locale.decimalSeparator, u'.');
    return parseInvariantFloat(localised, value);
}

bool StringHelpers::TryParseDateTime(const QString& text, QDateTime& value, const LocaleFormat& locale)
{
    // Cleared at once, so that a failed parse leaves an invalid value and not the caller's old
    // one.
    value = QDateTime();
    const qsizetype firstDateSeparator = text.indexOf(locale.dateSeparator);
    bool hasDate = firstDateSeparator >= 0;
    // One separator between other characters does not make a date, so SmartCompare goes on to
    // treat "1/2" as a number or a text.
    if (hasDate && firstDateSeparator != text.size() - 1)
        hasDate = text.indexOf(locale.dateSeparator, firstDateSeparator + 1) >= 0;
    const bool hasTime = text.contains(locale.timeSeparator);
    if (!hasDate && !hasTime)
        return false;
    QDate date(1899, 12, 30); // the platform's day 0, the date of a time alone
    QTime time(0, 0);
    bool ok = false;
    if (hasDate && hasTime) {
        const QString trimmed = text.trimmed();
        const qsizetype blank = trimmed.indexOf(u' ');
        // The first blank parts date and time, and later blanks belong to the time: "1/2/2024 1:05
        // PM" splits into "1/2/2024" and "1:05 PM", which parseTime reads as 13:05.
        ok = blank > 0 && parseDate(trimmed.left(blank), locale, date)
            && parseTime(trimmed.mid(blank + 1), locale, time);
    } else if (hasDate) {
        ok = parseDate(text.trimmed(), locale, date);
    } else {
        ok = parseTime(text, locale, time);
    }
    if (!ok)
        return false;
    value = QDateTime(date, time);
    return true;
}

int StringHelpers::CompareText(const QString& first, const QString& second)
{
    return first.compare(second, Qt::CaseInsensitive);
}

int StringHelpers::SmartCompare(const QString& first, const QString& second, int minimumLength,
                                const LocaleFormat& locale)
{
    // The length of the first text alone decides; from minimumLength on, no parsing is tried.
    if (first.size() >= minimumLength)
        return CompareText(first, second);
    QDateTime firstDate, secondDate;
    // Both sides have to parse as the same kind, otherwise the next kind is tried. "9" and "10"
    // are no dates but are numbers, so 9 comes first, where a text comparison would put "10"
    // first.
    if (TryParseDateTime(first, firstDate, locale) && TryParseDateTime(second, secondDate, locale))
        return firstDate < secondDate ? -1 : (secondDate < firstDate ? 1 : 0);
    double firstNumber = 0, secondNumber = 0;
    if (TryParseFloat(first, firstNumber, locale) && TryParseFloat(second, secondNumber, locale))
        return firstNumber < secondNumber ? -1 : (firstNumber > secondNumber ? 1 : 0);
    return CompareText(first, second);
}

int StringHelpers::SearchText(const QString& find, const QString& text, bool matchCase, bool wholeWord)
{
    if (find.isEmpty())
        return 0;
    const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A hit that fails the whole-word test does not end the search, which resumes one character
    // further on. Searching "concat cat" for the whole word "cat" refuses the hit at 3, after an
    // n, and returns 8 for the one at 7.
    for (qsizetype position = text.indexOf(find, 0, sensitivity); position >= 0;
         position = text.indexOf(find, position + 1, sensitivity)) {
        if (!wholeWord)
            return int(position + 1);
        const qsizetype end = position + find.size();
        const bool startsWord = position == 0 || !isWordCharacter(text.at(position - 1));
        const bool endsWord = end >= text.size() || !isWordCharacter(text.at(end));
        if (startsWord && endsWord)
            return int(position + 1);
    }
    return 0;
}

QString StringHelpers::CollapseBlanks(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar character : text) {
        // Looking at the end of the result keeps the first blank of a run. Tabs and line breaks
        // are copied unchanged, and a leading or trailing run still leaves one blank.
        if (character == u' ' && result.endsWith(u' '))
            continue;
        result.append(character);
    }
    return result;
}

QByteArray StringHelpers::WideToAnsiStrict(const QString& text)
{
    return TextConversion::wideToAnsiStrict(text);
}

QString StringHelpers::FormatDuration(bool wholeSeconds, bool withYears, bool clockStyle, double seconds,
                                      const LocaleFormat& locale)
{
    // Units from century down to minute, with a month of 30 days, a year of 365.5 days and a
    // century of 100 such years. The order has to match unitWords and the enum below.
    static constexpr std::array<qint64, 7> unitSeconds = {3157920000LL, 31579200LL, 2592000LL, 604800LL,
                                                          86400LL,      3600LL,     60LL};
    static const std::array<QString, 7> unitWords = {
        QStringLiteral(" c, "), QStringLiteral(" yr, "), QStringLiteral(" m, "),  QStringLiteral(" wk, "),
        QStringLiteral(" d, "), QStringLiteral(" h, "),  QStringLiteral(" min, ")};
    // Negative, infinite and NaN durations are shown as zero; the conversion to qint64 below needs
    // a finite value.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    std::array<qint64, 7> counts{};
    double rest = seconds;
    for (std::size_t index = 0; index < counts.size(); ++index) {
        // Each unit takes what the larger ones left over: 93784.5 seconds give 1 day, 2 hours and
        // 3 minutes, with 4.5 seconds remaining.
        counts[index] = qint64(std::trunc(rest / double(unitSeconds[index])));
        rest -= double(counts[index]) * double(unitSeconds[index]);
    }
    // Rounding in the subtractions above may leave a tiny negative remainder.
    if (rest < 0)
        rest = 0;
    // Cutting off rather than rounding keeps 59.9 seconds at 59, so the whole seconds do not reach
    // 60.
    const qint64 whole = qint64(std::trunc(rest));
    enum { Centuries, Years, Months, Weeks, Days, Hours, Minutes };

    if (clockStyle) {
        // Two digits, two decimals: 05.25.
        const QString fractional = MessageFormat::fixed(rest, 2, locale, false);
        const QString secondsText =
            wholeSeconds ? twoDigits(whole) : (rest < 10 ? QStringLiteral("0") : QString()) + fractional;
        const QString clock = twoDigits(counts[Hours]) + u':' + twoDigits(counts[Minutes]) + u':' + secondsText;
        if (!withYears)
            return clock;
        // This layout has no place for weeks, so they go back into the days: 10 days were counted
        // as 1 week and 3 days and come out as 10 again.
        return twoDigits(counts[Years]) + u'.' + twoDigits(counts[Months]) + u'.'
            + twoDigits(counts[Days] + 7 * counts[Weeks]) + u' ' + clock;
    }

    const QString secondsText = wholeSeconds ? MessageFormat::format(QStringLiteral("%.0f"), {double(whole)}, locale)
                                             : MessageFormat::format(QStringLiteral("%.2f"), {rest}, locale);
    std::size_t first = 0;
    if (!withYears) {
        // Leading units with a zero count are left out, but those after the first non-zero one
        // stay, even at zero. If no unit counts, first stays at the array's size, the loop below
        // adds nothing and the seconds stand alone.
        first = counts.size();
        for (std::size_t index = 0; index < counts.size(); ++index) {
            if (counts[index] != 0) {
                first = index;
                break;
            }
        }
    }
    QString text;
    for (std::size_t index = first; index < counts.size(); ++index)
        text += MessageFormat::format(QStringLiteral("%.0d"), {counts[index]}) + unitWords[index];
    return text + secondsText + QStringLiteral(" s");
}

} // namespace wyn
