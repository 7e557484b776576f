/*
 * Maps a month to whole weeks of day cells, counting from the Monday that firstDisplayedDay()
 * finds.
 */
#include "platform/ui/planner_month_grid.h"

namespace ui {

PlannerMonthGrid::PlannerMonthGrid(QDate anyDayOfTheMonth)
    : m_first(QDate(anyDayOfTheMonth.year(), anyDayOfTheMonth.month(), 1))
{}

QDate PlannerMonthGrid::firstDisplayedDay() const
{
    return m_first.addDays(1 - m_first.dayOfWeek());
}

int PlannerMonthGrid::weekCount() const
{
    // 31 days starting on a Saturday give 5 + 31 = 36, and (36 + 6) / 7 = 6 weeks.
    const int shown = m_first.dayOfWeek() - 1 + m_first.daysInMonth();
    return (shown + 6) / 7;
}

int PlannerMonthGrid::cellOf(QDate date) const
{
    const qint64 offset = firstDisplayedDay().daysTo(date);
    return offset >= 0 && offset < weekCount() * 7 ? int(offset) : -1;
}

} // namespace ui
