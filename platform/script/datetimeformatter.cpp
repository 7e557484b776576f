/*
 * Converts between Qt dates and day numbers counted from a fixed epoch, and between those numbers
 * and text. Formatting first turns the number into a QDateTime, then walks the pattern one
 * specifier at a time; some specifiers call format again with a pattern taken from the settings.
 * Parsing goes the other way: it splits the text, checks the parts and adds up whole days and a
 * day fraction. The functions keep no state between calls, but parsing a date without a full year
 * depends on the current date.
 */
#include "platform/script/datetimeformatter.h"

#include "platform/script/scriptexception.h"

#include <QRegularExpression>
#include <cmath>

namespace script {

namespace {
const QDate& epoch()
{
    static const QDate date(1899, 12, 30);
    return date;
}

constexpr double millisecondsPerDay = 86400000.0;

// Near the end of the text mid returns fewer characters than the word has, so the comparison fails
// without reading past the end.
bool startsWithInsensitive(const QString& text, int at, const char* word)
{
    return text.mid(at, int(qstrlen(word))).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Counts upper and lower case alike, so "Dd" is a run of 2. The letter must be passed in lower
// case, since just the text's side is lowered.
int runLength(const QString& text, int at, QChar letter)
{
    int length = 0;
    while (at + length < text.size() && text.at(at + length).toLower() == letter)
        ++length;
    return length;
}

// The caller's phrase includes its article, as in "une date", to complete the French sentence.
// Both arguments go into a single arg call, so a "%2" typed by the user stays as it is instead of
// being replaced.
[[noreturn]] void raiseInvalid(const QString& text, const char* what)
{
    throw ScriptException(QStringLiteral("EConvertError"),
                          QStringLiteral("'%1' n'est pas %2 correcte").arg(text, QLatin1String(what)));
}
} // namespace

// Whole days come from the date and the fraction from the milliseconds since midnight: 1 January
// 1900 at 12:00 is 2 + 43200000 / 86400000 = 2.5.
double DateTimeFormatter::fromDateTime(const QDateTime& dateTime)
{
    const qint64 days = epoch().daysTo(dateTime.date());
    return double(days) + dateTime.time().msecsSinceStartOfDay() / millisecondsPerDay;
}

QDateTime DateTimeFormatter::toDateTime(double value)
{
    // NaN, infinities and huge values must stop here, before the casts to integer below, which are
    // undefined for numbers that do not fit.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        throw ScriptException(QStringLiteral("EConvertError"), QStringLiteral("Date hors limites"));
    // Truncation goes toward zero and the time is taken from the absolute fraction, so -1.25 means
    // day -1 at 06:00, not day -2 at 18:00.
    const double days = std::trunc(value);
    qint64 milliseconds = qint64(std::llround(std::fabs(value - days) * millisecondsPerDay));
    QDate date = epoch().addDays(qint64(days));
    // Rounding to the millisecond can fill a whole day: 1.999999999999 gives 86400000, which QTime
    // cannot represent. The excess is carried over, giving day 2 at 00:00.
    if (milliseconds >= qint64(millisecondsPerDay)) {
        milliseconds -= qint64(millisecondsPerDay);
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(milliseconds)));
}

double DateTimeFormatter::encodeDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    // QDate rejects impossible days such as 30 February but accepts years beyond four digits and
    // negative ones, hence the separate limits on the year.
    if (!date.isValid() || year < 1 || year > 9999)
        throw ScriptException(QStringLiteral("EConvertError"),
                              QStringLiteral("Argument incorrect pour le codage de la date"));
    return double(epoch().daysTo(date));
}

double DateTimeFormatter::encodeTime(int hour, int minute, int second, int millisecond)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0
        || millisecond > 999)
        throw ScriptException(QStringLiteral("EConvertError"),
                              QStringLiteral("Argument incorrect pour le codage de l'heure"));
    // The checks above keep the sum at 86399999 or less, so it fits an int and the result stays
    // below 1. 06:00 gives 21600000 / 86400000 = 0.25.
    return (((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / millisecondsPerDay;
}

// Each turn of the loop consumes at least one character and appends its output. Specifiers that
// expand to a settings pattern recurse, so such a pattern must not contain a specifier that leads
// back to itself: a short date format holding "ddddd" or "c" would never end.
QString DateTimeFormatter::format(const QString& pattern, double value, const FormatSettings& settings)
{
    const QDateTime dateTime = toDateTime(value);
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // Looked up over the whole pattern beforehand, because the hour usually stands before the
    // marker that changes how it is written, as in "h:nn am/pm".
    const bool twelveHours = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    QString result;
    bool lastWasHour = false;
    for (int index = 0; index < pattern.size();) {
        const QChar c = pattern.at(index);
        const QChar lower = c.toLower();
        // Quoted text is copied without interpretation. Without a closing quote, the rest of the
        // pattern counts as quoted. The hour flag is left alone, so the last part of h"h"mm still
        // means minutes.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = pattern.indexOf(c, index + 1);
            result += pattern.mid(index + 1, end < 0 ? -1 : end - index - 1);
            index = end < 0 ? int(pattern.size()) : end + 1;
            continue;
        }
        // The three markers are tried before the switch; otherwise the "m" in them would be
        // written as a month or a minute.
        if (startsWithInsensitive(pattern, index, "am/pm")) {
            result += time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            index += 5;
            continue;
        }
        if (startsWithInsensitive(pattern, index, "a/p")) {
            result += time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            index += 3;
            continue;
        }
        if (startsWithInsensitive(pattern, index, "ampm")) {
            result += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            index += 4;
            continue;
        }
        const int run = runLength(pattern, index, lower);
        switch (lower.unicode()) {
        case 'c':
            result += dateTimeToString(value, settings);
            index += 1;
            continue;
        case 'd':
            // Runs of one and two give the day number, three and four its name, five and six a
            // complete date in the settings' short or long format. QDate numbers Sunday 7, which
            // the modulo turns into 0, so the name lists must start with Sunday.
            if (run >= 6)
                result += format(settings.longDateFormat, value, settings);
            else if (run == 5)
                result += format(settings.shortDateFormat, value, settings);
            else if (run == 4)
                result += settings.longDayNames.value(date.dayOfWeek() % 7);
            else if (run == 3)
                result += settings.shortDayNames.value(date.dayOfWeek() % 7);
            else if (run == 2)
                result += QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
            else
                result += QString::number(date.day());
            // A longer run is cut up and read again: seven letters give the long date followed by
            // the plain day number.
            index += std::min(run, 6);
            lastWasHour = false;
            continue;
        case 'm':
            // One or two letters mean minutes when an hour came before, otherwise the month:
            // "hh:mm" at 14:05 gives 14:05, while "dd/mm" gives day and month. Three or more
            // letters are a month name even after an hour.
            if (lastWasHour && run <= 2) {
                result += run == 2 ? QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'))
                                   : QString::number(time.minute());
            } else if (run >= 4) {
                result += settings.longMonthNames.value(date.month() - 1);
            } else if (run == 3) {
                result += settings.shortMonthNames.value(date.month() - 1);
            } else if (run == 2) {
                result += QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
            } else {
                result += QString::number(date.month());
            }
            index += std::min(run, 4);
            lastWasHour = false;
            continue;
        case 'y':
            // One or two letters give two digits, so 2005 becomes 05; longer runs give four and
            // are consumed whole.
            if (run >= 3)
                result += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            else
                result += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
            index += run;
            lastWasHour = false;
            continue;
        case 'h': {
            int hour = time.hour();
            // On the twelve-hour clock 13 becomes 1, and both midnight and noon, which leave 0
            // after the modulo, are written as 12.
            if (twelveHours) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            result += run >= 2 ? QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')) : QString::number(hour);
            index += std::min(run, 2);
            lastWasHour = true;
            continue;
        }
        case 'n':
            result += run >= 2 ? QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'))
                               : QString::number(time.minute());
            index += std::min(run, 2);
            lastWasHour = false;
            continue;
        case 's':
            result += run >= 2 ? QStringLiteral("%1").arg(time.second(), 2, 10, QLatin1Char('0'))
                               : QString::number(time.second());
            index += std::min(run, 2);
            lastWasHour = false;
            continue;
        case 'z':
            result += run >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'))
                               : QString::number(time.msec());
            index += std::min(run, 3);
            continue;
        case 't':
            result += format(run >= 2 ? settings.longTimeFormat : settings.shortTimeFormat, value, settings);
            index += std::min(run, 2);
            continue;
        case '/':
            result += settings.dateSeparator;
            ++index;
            continue;
        case ':':
            result += settings.timeSeparator;
            ++index;
            continue;
        default:
            // Spaces, digits and punctuation keep the hour flag, so "h.mm" still writes minutes.
            // An unquoted letter without a meaning of its own clears it, and a following "mm" is
            // the month.
            if (!c.isSpace())
                lastWasHour = lastWasHour && !c.isLetter();
            result += c;
            ++index;
            continue;
        }
    }
    return result;
}

QString DateTimeFormatter::dateToString(double value, const FormatSettings& settings)
{
    return format(settings.shortDateFormat, value, settings);
}

QString DateTimeFormatter::timeToString(double value, const FormatSettings& settings)
{
    return format(settings.longTimeFormat, value, settings);
}

QString DateTimeFormatter::dateTimeToString(double value, const FormatSettings& settings)
{
    QString text = dateToString(value, settings);
    // A value without a fraction is written as a date alone, so midnight shows no time: 2.0 gives
    // just the date, 2.5 the date and 12:00 in the long time format.
    if (std::fabs(value - std::trunc(value)) > 0)
        text += QLatin1Char(' ') + timeToString(value, settings);
    return text;
}

double DateTimeFormatter::parseDate(const QString& text, const FormatSettings& settings)
{
    // The date separator of the settings is not consulted: these four characters are accepted
    // whatever it is, and repeated ones count as one.
    static const QRegularExpression separators(QStringLiteral("[/\\-. ]"));
    const QStringList parts = text.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3)
        raiseInvalid(text, "une date");
    // The order of day, month and year follows the short date format.
    QString order;
    // Keeps the first occurrence of each letter, so "dd/mm/yyyy" yields "dmy" and "yyyy-mm-dd"
    // yields "ymd". A format that lacks one of the three falls back to day first.
    for (QChar c : settings.shortDateFormat.toLower())
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    int day = 0, month = 0, year = QDate::currentDate().year();
    // With two parts the year drops out of the order and stays the current one: under "dmy", "5/3"
    // is 5 March of this year.
    QString partOrder = parts.size() == 3 ? order : QString(order).remove(QLatin1Char('y'));
    for (int index = 0; index < parts.size(); ++index) {
        bool ok = false;
        const int number = parts.at(index).toInt(&ok);
        if (!ok)
            raiseInvalid(text, "une date");
        switch (partOrder.at(index).unicode()) {
        case 'd': day = number; break;
        case 'm': month = number; break;
        default:
            year = number;
            // The typed length decides, not the number, so "0024" stays year 24. If the current
            // year is 2030, "79" becomes 2079, while "81" becomes 2081, passes 2080 and falls back
            // to 1981.
            if (parts.at(index).size() <= 2) { // two-digit years within fifty years of today
                const int century = QDate::currentDate().year() / 100 * 100;
                year += century;
                if (year > QDate::currentDate().year() + 50)
                    year -= 100;
            }
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        raiseInvalid(text, "une date");
    return double(epoch().daysTo(date));
}

double DateTimeFormatter::parseTime(const QString& text, const FormatSettings& settings)
{
    // Empty parts are kept here, unlike in parseDate, so "12:" fails on its missing minutes.
    // Seconds may be left out and count as 0.
    const QStringList parts = text.trimmed().split(settings.timeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        raiseInvalid(text, "une heure");
    int values[3] = {0, 0, 0};
    for (int index = 0; index < parts.size(); ++index) {
        bool ok = false;
        values[index] = parts.at(index).trimmed().toInt(&ok);
        if (!ok)
            raiseInvalid(text, "une heure");
    }
    // Checked before encodeTime, which would refuse the same values, so that the error quotes the
    // text the user typed.
    if (values[0] < 0 || values[0] > 23 || values[1] < 0 || values[1] > 59 || values[2] < 0 || values[2] > 59)
        raiseInvalid(text, "une heure");
    return encodeTime(values[0], values[1], values[2], 0);
}

double DateTimeFormatter::parseDateTime(const QString& text, const FormatSettings& settings)
{
    const QString trimmed = text.trimmed();
    const int space = int(trimmed.indexOf(QLatin1Char(' ')));
    // Spaces also separate the parts of a date, so "5 3 2024" is read as a date unless a time
    // separator follows the first space. A time on its own has no such space and is refused as a
    // date.
    if (space < 0 || !trimmed.mid(space).contains(settings.timeSeparator))
        return parseDate(trimmed, settings);
    const double date = parseDate(trimmed.left(space), settings);
    const double time = parseTime(trimmed.mid(space + 1), settings);
    return date + time;
}

} // namespace script
