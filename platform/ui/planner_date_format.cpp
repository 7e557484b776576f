/*
 * Writes a date by cutting the pattern into runs of one repeated letter, whatever its case, and
 * replacing the d, m and y runs by parts of the date. Names come from the owner's lists, or from
 * the default locale where a list is too short.
 */
#include "platform/ui/planner_date_format.h"

#include <QLocale>

namespace ui {

QString PlannerDateFormat::format(QDate date) const
{
    QString result;
    const QString& p = m_pattern;
    qsizetype i = 0;
    while (i < p.size()) {
        const QChar letter = p.at(i).toLower();
        qsizetype run = 1;
        // "ddd dd/mm/yyyy" gives the runs ddd, space, dd, slash, mm, slash, yyyy; 5 March 2024
        // then reads as the Tuesday name followed by 05/03/2024.
        while (i + run < p.size() && p.at(i + run).toLower() == letter)
            ++run;
        if (letter == QLatin1Char('d')) {
            if (run >= 3)
                result += dayName(date);
            else
                result += run == 2 ? QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'))
                                   : QString::number(date.day());
        } else if (letter == QLatin1Char('m')) {
            if (run >= 3)
                result += monthName(date);
            else
                result += run == 2 ? QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'))
                                   : QString::number(date.month());
        } else if (letter == QLatin1Char('y')) {
            // Three letters already give the full year; one or two give two digits, so 2007
            // becomes 07.
            result += run >= 3 ? QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))
                               : QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
        } else {
            // Copied from the pattern itself, not from the lowered letter, so other text keeps its
            // case.
            result += p.mid(i, run);
        }
        i += run;
    }
    return result;
}

QString PlannerDateFormat::dayName(QDate date) const
{
    // Qt counts Monday as 1 to Sunday as 7; the remainder moves Sunday to 0 and leaves Saturday at
    // 6, matching the owner's list.
    const int sundayFirst = date.dayOfWeek() % 7;
    if (sundayFirst < m_dayNames.size())
        return m_dayNames.at(sundayFirst);
    return QLocale().dayName(date.dayOfWeek(), QLocale::ShortFormat);
}

QString PlannerDateFormat::monthName(QDate date) const
{
    if (date.month() - 1 < m_monthNames.size())
        return m_monthNames.at(date.month() - 1);
    return QLocale().monthName(date.month(), QLocale::ShortFormat);
}

} // namespace ui
