/*
 * Writes dates in fixed patterns and reads them back through one shared parser that differs only
 * in its separator. An invalid date is written as an empty string, and text that cannot be read
 * gives a null date.
 */
#include "platform/text/french_date.h"

#include <QStringList>

namespace text {

QString FrenchDate::shortDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString FrenchDate::shortDateTime(const QDateTime& dateTime)
{
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

QString FrenchDate::parameterDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QDate FrenchDate::parseShortDate(const QString& text)
{
    return parseWithSeparator(text, QLatin1Char('/'));
}

QDate FrenchDate::parseParameterDate(const QString& text)
{
    return parseWithSeparator(text, QLatin1Char('.'));
}

QDate FrenchDate::parseWithSeparator(const QString& text, QChar separator)
{
    const QStringList fields = text.trimmed().split(separator);
    if (fields.size() != 3)
        return {};
    bool dayOk = false, monthOk = false, yearOk = false;
    const int day = fields[0].toInt(&dayOk);
    const int month = fields[1].toInt(&monthOk);
    int year = fields[2].toInt(&yearOk);
    if (!dayOk || !monthOk || !yearOk || fields[0].size() > 2 || fields[1].size() > 2)
        return {};
    if (fields[2].size() <= 2) {
        const int current = QDate::currentDate().year();
        // Places the year in the current century, then moves it into the range from 49 years back
        // to 50 ahead. In 2026, 76 gives 2076 and 77 gives 1977; in 2060, 10 gives 2110 and 11
        // gives 2011.
        year += current - current % 100;
        if (year > current + 50)
            year -= 100;
        else if (year <= current - 50)
            year += 100;
    } else if (fields[2].size() != 4) {
        return {};
    }
    return QDate(year, month, day); // invalid when the day does not exist
}

} // namespace text
