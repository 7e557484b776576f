#pragma once
// The days a month view shows: whole weeks from the Monday on or before the
// first of the month to the Sunday on or after its last day, with their ISO
// week numbers.

#include <QDate>

namespace ui {

class PlannerMonthGrid {
public:
    explicit PlannerMonthGrid(QDate anyDayOfTheMonth = QDate::currentDate());

    QDate firstOfMonth() const { return m_first; }
    QDate firstDisplayedDay() const;
    int weekCount() const;
    QDate dayAt(int week, int weekDay) const { return firstDisplayedDay().addDays(week * 7 + weekDay); }
    // Which cell shows a date, -1 when it is not shown.
    int cellOf(QDate date) const;
    int isoWeek(int week) const { return dayAt(week, 0).weekNumber(); }
    bool inMonth(QDate date) const { return date.year() == m_first.year() && date.month() == m_first.month(); }

private:
    QDate m_first;
};

} // namespace ui
