/*
 * Converts between date-times and minutes counted along an axis from which the hidden parts of the
 * days are cut out.
 */
#include "platform/ui/planner_time_scale.h"

#include "platform/ui/planner_geometry.h"

#include <algorithm>

namespace ui {

void PlannerTimeScale::setSlotMinutes(int minutes)
{
    m_slotMinutes = std::clamp(minutes, 1, 24 * 60);
}

void PlannerTimeScale::setHiddenHours(int atStart, int atEnd)
{
    setHiddenMinutes(atStart * 60, atEnd * 60);
}

void PlannerTimeScale::setHiddenMinutes(int atStart, int atEnd)
{
    // Leaves at least one visible minute a day, as dateTimeAt() divides by that length.
    m_hiddenStart = std::clamp(atStart, 0, 24 * 60 - 1);
    m_hiddenEnd = std::clamp(atEnd, 0, 24 * 60 - 1 - m_hiddenStart);
}

int PlannerTimeScale::axisMinutes(const QDateTime& time) const
{
    const qint64 day = m_start.daysTo(time.date());
    const int inDay = time.time().hour() * 60 + time.time().minute() - m_hiddenStart;
    const int visible = visibleMinutesPerDay();
    // With 07:00 to 19:00 visible, 06:00 on the second day gives 720 + 0.
    const qint64 minutes = day * visible + std::clamp(inDay, 0, visible);
    return int(std::clamp<qint64>(minutes, -(qint64(1) << 30), qint64(1) << 30));
}

QDateTime PlannerTimeScale::dateTimeAt(int axisMinutes) const
{
    const int visible = visibleMinutesPerDay();
    int day = axisMinutes / visible;
    int inDay = axisMinutes % visible;
    // Division rounds towards zero, so -30 of 720 is corrected to day -1, minute 690.
    if (inDay < 0) {
        inDay += visible;
        --day;
    }
    return PlannerGeometry::wallClock(m_start.addDays(day), m_hiddenStart + inDay);
}

} // namespace ui
