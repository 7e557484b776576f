/*
 * Shows resources as rows and time from left to right, on top of the scrolling, gestures and
 * painting of PlannerView. Two objects must agree on the slot length: m_scale turns axis minutes
 * into date-times, while the geometry of the base class turns them into pixels, so both are set
 * together when the mode changes. The base class asks through virtual methods where an item goes,
 * how far a drag shifts its times and whether the result is accepted. Setters here that change the
 * layout end in relayout(), directly or through rowsChanged().
 */
#include "platform/ui/planner_timeline.h"

#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

// paintTimeBar() halves this into 20 pixels for the dates and 20 for the slots.
constexpr int kTimeBarHeight = 40;

} // namespace

TimelinePlanner::TimelinePlanner(QWidget* parent) : PlannerView(parent)
{
    PlannerGeometry& geometry = plannerGeometry();
    geometry.setAxis(PlannerAxis::TimeTop);
    geometry.setSlotMinutes(60);
    geometry.setSlotSize(20);
    geometry.setMinimumColumnSize(1);
    geometry.setActiveSlots(0, 1 << 20);
    geometry.setHeader(100, 100, Qt::AlignLeft);
    geometry.setTimeBarExtent(kTimeBarHeight);
    m_scale.setStartDate(QDate::currentDate());
    // Seven days of 24 slots, numbered from 0 to 167.
    setLastSlot(24 * 7 - 1);
    rowsChanged();
}

void TimelinePlanner::setStartDate(QDate date)
{
    if (!date.isValid() || date == m_scale.startDate())
        return;
    // The period keeps its length when its start moves.
    if (m_period)
        m_periodEnd = m_periodEnd.addDays(m_scale.startDate().daysTo(date));
    m_scale.setStartDate(date);
    relayout();
    emit startDateChanged(date);
}

void TimelinePlanner::setHiddenHours(int atStart, int atEnd)
{
    // Leaves the period mode and returns both the scale and the geometry to slots of one hour.
    m_period = false;
    m_scale.setSlotMinutes(60);
    plannerGeometry().setSlotMinutes(60);
    m_scale.setHiddenHours(atStart, atEnd);
    relayout();
}

void TimelinePlanner::setLastSlot(int slot)
{
    plannerGeometry().setDisplayedSlots(0, std::max(0, slot));
    relayout();
}

void TimelinePlanner::setPeriod(QDate first, QDate last)
{
    m_period = true;
    // A last day before the first gives a period of one day.
    m_periodEnd = std::max(first, last);
    m_scale.setStartDate(first);
    m_scale.setHiddenMinutes(0, 0);
    m_scale.setSlotMinutes(12 * 60);
    plannerGeometry().setSlotMinutes(12 * 60);
    // From the 1st to the 3rd, (2 + 1) * 2 - 1 makes 5 the last of six slots.
    plannerGeometry().setDisplayedSlots(0, int(first.daysTo(m_periodEnd) + 1) * 2 - 1);
    m_format.setPattern(QStringLiteral("dd/mm"));
    relayout();
}

void TimelinePlanner::setResources(const QList<Resource>& resources)
{
    m_resources = resources;
    // The source learns the new keys before the rows are laid out, as placeItem() uses an item's
    // resource as an index into this list.
    if (source())
        source()->setResourceKeys(resourceKeys());
    setCaptionVisible(!m_resources.isEmpty());
    rowsChanged();
}

QVariantList TimelinePlanner::resourceKeys() const
{
    QVariantList keys;
    for (const Resource& resource : m_resources)
        keys << resource.key;
    return keys;
}

void TimelinePlanner::setRowHeight(int pixels)
{
    m_rowHeight = std::max(1, pixels);
    rowsChanged();
}

void TimelinePlanner::setOverlapAllowed(bool allowed)
{
    m_overlap = allowed;
    relayout();
}

void TimelinePlanner::setTimeIndicator(bool shown)
{
    m_indicator = shown;
    viewport()->update();
}

void TimelinePlanner::setCurrentTime(const QDateTime& time)
{
    m_now = time;
    viewport()->update();
}

void TimelinePlanner::rowsChanged()
{
    PlannerGeometry& geometry = plannerGeometry();
    geometry.setColumnCount(int(m_resources.size()));
    geometry.setColumnSize(m_rowHeight);
    relayout();
}

void TimelinePlanner::stepDate(int direction)
{
    // A period moves by its own length, so three days step to the next three; the hourly mode
    // moves by a week.
    const int days = m_period ? int(m_scale.startDate().daysTo(m_periodEnd) + 1) : 7;
    setStartDate(m_scale.startDate().addDays(direction * days));
    PlannerView::stepDate(direction);
}

void TimelinePlanner::fitToViewport(const QSize& area)
{
    // Here the slots share the width, as the rows keep their height.
    PlannerGeometry& geometry = plannerGeometry();
    const int available = area.width() - geometry.headerExtent();
    // A day keeps room for its date.
    const int least = m_period ? (QFontMetrics(font()).horizontalAdvance(QStringLiteral("00/00")) + 5) / 2 : 2;
    // Two slots share the width of a date in the period mode: 35 pixels of text need at least (35
    // + 5) / 2 = 20 per slot.
    geometry.setSlotSize(std::max(least, available / std::max(1, geometry.slotCount())));
}

QString TimelinePlanner::headerText(int row) const
{
    return row >= 0 && row < m_resources.size() ? m_resources.at(row).name : QString();
}

QDateTime TimelinePlanner::cellTime(int, int minutes) const
{
    return m_scale.dateTimeAt(minutes);
}

QDateTime TimelinePlanner::shiftTime(const QDateTime& time, int minutes, int, int) const
{
    // Going through axis minutes skips the hidden hours: with 07:00 to 19:00 visible, 18:00 plus
    // 120 minutes is 660 + 120 = 780, which is 08:00 on the next day.
    return m_scale.dateTimeAt(m_scale.axisMinutes(time) + minutes);
}

void TimelinePlanner::placeItem(const PlannerItem& item, std::vector<Placement>& placements) const
{
    if (!item.hasValidTimes() || item.resource < 0 || item.resource >= m_resources.size())
        return;
    const int displayed = plannerGeometry().displayedMinutes();
    const int start = m_scale.axisMinutes(item.start);
    const int end = m_scale.axisMinutes(item.end);
    if (end < 0 || start > displayed || (end == start && item.start != item.end))
        return; // outside the days shown, or wholly inside hidden hours
    int from = std::clamp(start, 0, displayed);
    int to = std::clamp(end, 0, displayed);
    if (m_period) {
        // Half-days are the unit here: an item covers every half-day it touches.
        const int slot = m_scale.slotMinutes();
        // With slots of 720 minutes, 09:00 to 13:00 is 540 to 780 and grows to 0 to 1440. The max
        // gives an item without length one half-day.
        from = from / slot * slot;
        to = std::min(displayed, std::max(from + slot, (to + slot - 1) / slot * slot));
    }
    placements.push_back({item.resource, from, to});
}

bool TimelinePlanner::acceptsChange(int id, const QDateTime& start, const QDateTime& end, int resource) const
{
    if (m_overlap)
        return true;
    for (int other = 0; other < itemCount(); ++other) {
        const PlannerItem* shown = item(other);
        if (other == id || !shown || shown->kind == PlannerItemKind::Background || shown->resource != resource
            || !shown->hasValidTimes())
            continue;
        // Both comparisons are strict, so an item ending at 11:00 and one starting at 11:00 can
        // share a row.
        if (start < shown->end && end > shown->start)
            return false;
    }
    return true;
}

int TimelinePlanner::timeIndicatorMinutes() const
{
    if (!m_indicator)
        return -1;
    const QDateTime now = m_now.isValid() ? m_now : QDateTime::currentDateTime();
    // A time in hidden hours is marked at the nearest visible edge of its day, as axisMinutes()
    // clamps it.
    const int minutes = m_scale.axisMinutes(now);
    return minutes >= 0 && minutes <= plannerGeometry().displayedMinutes() ? minutes : -1;
}

void TimelinePlanner::paintTimeBar(QPainter& painter, const QPoint& scroll, const QSize& size) const
{
    // Two bands: the day's date over its visible slots, then the slots.
    const PlannerGeometry& geometry = plannerGeometry();
    const QPoint origin = gridOrigin();
    const QRect bar(origin.x(), 0, size.width() - origin.x(), origin.y());
    if (bar.isEmpty())
        return;
    painter.save();
    painter.setClipRect(bar);
    painter.fillRect(bar, palette().button());
    painter.setFont(paintFont());
    const int slotSize = geometry.slotSize();
    const int first = std::max(0, scroll.x() / slotSize);
    const int last = std::min(geometry.slotCount() - 1, (scroll.x() + bar.width() - 1) / slotSize);
    const int half = bar.height() / 2;
    const int perDay = std::max(1, m_scale.slotsPerDay());
    // Backs up to the first slot of the day, so that a day scrolled partly out of view still gets
    // its date: with 12 slots a day and first = 15, the loop starts at 12.
    for (int slot = first - first % perDay; slot <= last; slot += perDay) {
        const int left = bar.left() + slot * slotSize - scroll.x();
        // The last day may have fewer slots than the others.
        const int width = std::min(perDay, geometry.slotCount() - slot) * slotSize;
        const QRect day(left, bar.top(), width, half);
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.drawRect(day.adjusted(0, 0, -1, -1));
        painter.setPen(palette().buttonText().color());
        const QString text = m_format.format(m_scale.dayOfSlot(slot));
        const bool fits = painter.fontMetrics().horizontalAdvance(text) <= day.width() - 2;
        painter.drawText(day.adjusted(1, 0, -1, 0), Qt::AlignCenter,
                         fits ? text
                              : painter.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, day.width() - 2)));
    }
    for (int slot = first; slot <= last; ++slot) {
        const int left = bar.left() + slot * slotSize - scroll.x();
        const QRect cell(left, bar.top() + half, slotSize, bar.height() - half);
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.drawLine(cell.topLeft(), cell.bottomLeft());
        painter.setPen(palette().buttonText().color());
        const QDateTime start = m_scale.slotStart(slot);
        const QString text = m_period ? (start.time().hour() < 12 ? QStringLiteral("M") : QStringLiteral("A"))
                                      : QString::number(start.time().hour());
        painter.drawText(cell, Qt::AlignCenter, text);
    }
    painter.restore();
}

} // namespace ui
