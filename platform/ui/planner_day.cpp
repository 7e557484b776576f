/*
 * Shows days and resources as columns and cuts items into the pieces drawn in them. Changes of
 * date, day count or resources end in columnsChanged(), which gives the geometry its new counts
 * before the layout is redone. Minutes within a column count from the start of the displayed
 * hours: cellTime() adds that start and placeItem() subtracts it.
 */
#include "platform/ui/planner_day.h"

#include "platform/ui/planner_item_source.h"

namespace ui {

namespace {

// Seconds are dropped, so 09:30:59 counts as 570.
int minutesOfDay(const QDateTime& time)
{
    return time.time().hour() * 60 + time.time().minute();
}

} // namespace

DayPlanner::DayPlanner(QWidget* parent) : PlannerView(parent)
{
    PlannerGeometry& geometry = plannerGeometry();
    geometry.setSlotMinutes(30);
    geometry.setSlotSize(22);
    // A day holds 48 half-hour slots, numbered 0 to 47.
    geometry.setDisplayedSlots(0, 47);
    geometry.setHeader(40, 40, Qt::AlignCenter);
    columnsChanged();
}

void DayPlanner::setDate(QDate date)
{
    // Keeps m_date valid, and lets a listener set the same date back without a second signal.
    if (!date.isValid() || date == m_date)
        return;
    m_date = date;
    columnsChanged();
    emit dateChanged(date);
}

void DayPlanner::setDayCount(int days)
{
    // At least one day, as with zero stepDate() would stay on the same date.
    m_days = std::max(1, days);
    columnsChanged();
}

void DayPlanner::setResources(const QList<Resource>& resources)
{
    m_resources = resources;
    // The source gets the new keys before the layout is redone, so that items and columns agree on
    // the resources.
    if (source())
        source()->setResourceKeys(resourceKeys());
    columnsChanged();
    // Shown again only when it was hidden here, never over a page the owner hid.
    if (m_resources.isEmpty() && !isHidden()) {
        hide();
        m_hiddenWithoutResources = true;
    } else if (!m_resources.isEmpty() && m_hiddenWithoutResources) {
        m_hiddenWithoutResources = false;
        show();
    }
}

QVariantList DayPlanner::resourceKeys() const
{
    // Keys keep the order of m_resources, because placeItem() uses an item's resource as an index
    // into that list.
    QVariantList keys;
    for (const Resource& resource : m_resources)
        keys << resource.key;
    return keys;
}

void DayPlanner::columnsChanged()
{
    plannerGeometry().setDaysAndResources(m_days, int(m_resources.size()));
    relayout();
}

void DayPlanner::stepDate(int direction)
{
    // Steps by a whole page: with seven days shown, a direction of -1 goes back a week.
    setDate(m_date.addDays(direction * m_days));
    PlannerView::stepDate(direction);
}

QString DayPlanner::headerText(int column) const
{
    const int resource = plannerGeometry().resourceOfColumn(column);
    QString text = m_format.format(dateOfColumn(column));
    if (resource >= 0 && resource < m_resources.size())
        text += QLatin1Char('\n') + m_resources.at(resource).name;
    return text;
}

QDateTime DayPlanner::cellTime(int column, int minutes) const
{
    // With a display starting at 08:00 (480), minute 90 of the column is 570, or 09:30.
    return PlannerGeometry::wallClock(dateOfColumn(column), plannerGeometry().displayStartMinutes() + minutes);
}

void DayPlanner::placeItem(const PlannerItem& item, std::vector<Placement>& placements) const
{
    // An item spanning days is drawn in each day's column, clipped to its
    // displayed hours; one ending before it starts is not drawn at all.
    const PlannerGeometry& geometry = plannerGeometry();
    if (!item.hasValidTimes() || item.resource < 0 || item.resource >= m_resources.size())
        return;
    const int displayStart = geometry.displayStartMinutes();
    const int displayed = geometry.displayedMinutes();
    // Day offsets from the first column, negative for an item that began earlier. The loop bounds
    // clip them, so a very long item costs no more than the days shown.
    const qint64 firstDay = m_date.daysTo(item.start.date());
    const qint64 lastDay = m_date.daysTo(item.end.date());
    for (qint64 day = std::max<qint64>(0, firstDay); day <= std::min<qint64>(m_days - 1, lastDay); ++day) {
        // With the whole day displayed, an item from 22:00 on day 0 to 02:00 on day 1 gives 1320
        // to 1560 in the first column, clipped to 1440, and -120 to 120 in the second, clipped to
        // 0.
        const qint64 start = (firstDay - day) * 24 * 60 + minutesOfDay(item.start) - displayStart;
        const qint64 end = (lastDay - day) * 24 * 60 + minutesOfDay(item.end) - displayStart;
        // Touching an edge is not enough: an item ending at midnight leaves no empty piece in the
        // next day's column. Items of zero length exactly on an edge are kept.
        if (end < 0 || start > displayed || (end == 0 && start < 0) || (start == displayed && end > start))
            continue;
        // Clamped in 64 bits before narrowing, so the offsets of distant dates cannot overflow an
        // int.
        const int from = int(std::clamp<qint64>(start, 0, displayed));
        const int to = int(std::clamp<qint64>(end, 0, displayed));
        placements.push_back({geometry.columnOf(int(day), item.resource), from, to});
    }
}

} // namespace ui
