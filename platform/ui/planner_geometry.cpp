/*
 * Turns times, slots and columns into pixels and back by integer arithmetic on a few stored
 * settings. The setters clamp the slot length and slot size to at least 1, so the conversions
 * divide by them without a check. Queries work from the current fields and cache nothing, but
 * setColumnSize and fitColumns apply the minimum size, and fitColumns the column count, as they
 * stand at the call. Rectangles are measured along time and along the columns first; the axis then
 * decides which of the two becomes x.
 */
#include "platform/ui/planner_geometry.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int kTimeBarWidth = 56;
constexpr int kTimeBarHeight = 24;

qint64 cellKey(int column, int slot)
{
    // The quint32 cast stops a negative slot from spreading its sign bits over the column's half.
    // Column 2, slot 3 gives 0x200000003.
    return (qint64(column) << 32) | quint32(slot);
}

} // namespace

void PlannerGeometry::setSlotMinutes(int minutes)
{
    // Displayed and active slots are stored as numbers, not times, so a new length shifts what
    // they mean: slot 16 is 08:00 at 30 minutes but 04:00 at 15.
    m_slotMinutes = std::clamp(minutes, 1, 24 * 60);
}

void PlannerGeometry::setSlotSize(int pixels)
{
    m_slotSize = std::max(1, pixels);
}

void PlannerGeometry::setDisplayedSlots(int first, int last)
{
    m_firstSlot = std::max(0, first);
    // Keeps slotCount() at 1 or more, so the upper bound of the clamp in slotAtPosition never
    // falls below 0.
    m_lastSlot = std::max(m_firstSlot, last);
}

void PlannerGeometry::setActiveSlots(int start, int end)
{
    m_activeStart = start;
    m_activeEnd = std::max(start, end);
}

int PlannerGeometry::slotOfDayFraction(double fraction, int slotsPerDay)
{
    // The default rounding mode sends halves to the even neighbour, as the
    // settings' times were always rounded.
    return int(std::nearbyint(fraction * slotsPerDay));
}

QDateTime PlannerGeometry::wallClock(QDate day, int minutes)
{
    // Rounds down for negative minutes too, where plain division would give day 0. For -30 this
    // gives day -1 and a rest of 1410, so 23:30 of the day before.
    const int days = minutes >= 0 ? minutes / (24 * 60) : -((-minutes + 24 * 60 - 1) / (24 * 60));
    const int rest = minutes - days * 24 * 60;
    return QDateTime(day.addDays(days), QTime(rest / 60, rest % 60));
}

QTime PlannerGeometry::timeOfSlot(int slot) const
{
    const int minutes = (m_firstSlot + slot) * m_slotMinutes;
    // QTime cannot hold 24:00, so the end of a full day, slot 48 at 30 minutes, comes out as
    // 23:59.
    return QTime(0, 0).addSecs(std::clamp(minutes, 0, 24 * 60 - 1) * 60);
}

int PlannerGeometry::slotOfTime(QTime time) const
{
    const int minutes = time.hour() * 60 + time.minute();
    return minutes / m_slotMinutes - m_firstSlot;
}

int PlannerGeometry::positionOfMinutes(int minutes) const
{
    // Multiplying first keeps positions inside a slot: 45 minutes at 22 pixels per 30 give 33,
    // where dividing first would give 22. The 64-bit product cannot overflow.
    return int(qint64(minutes) * m_slotSize / m_slotMinutes);
}

int PlannerGeometry::slotAtPosition(int position) const
{
    return std::clamp(position / m_slotSize, 0, slotCount() - 1);
}

void PlannerGeometry::setColumnCount(int count)
{
    m_columnCount = std::max(0, count);
}

void PlannerGeometry::setDaysAndResources(int days, int resources)
{
    m_days = std::max(1, days);
    m_resources = std::max(0, resources);
    setColumnCount(m_days * m_resources);
}

void PlannerGeometry::setColumnSize(int pixels)
{
    m_columnSize = std::max(m_minimumColumnSize, pixels);
}

void PlannerGeometry::fitColumns(int length)
{
    // The remainder is not shared out: 1000 pixels over 7 columns give 142 each and leave 6
    // uncovered.
    if (m_columnCount > 0)
        m_columnSize = std::max(m_minimumColumnSize, length / m_columnCount);
}

int PlannerGeometry::columnAtPosition(int position) const
{
    // Negative positions must be caught before the division, which would truncate -5 / 120 to
    // column 0.
    if (position < 0 || position >= columnLength())
        return -1;
    return position / m_columnSize;
}

void PlannerGeometry::setCellColour(int column, int slot, const QColor& colour)
{
    m_cellColours.insert(cellKey(column, slot), colour);
}

void PlannerGeometry::clearColours()
{
    m_columnColours.clear();
    m_cellColours.clear();
}

QColor PlannerGeometry::cellColour(int column, int slot) const
{
    // A colour set for the cell wins over everything; next comes the inactive colour, and a
    // column's own colour shows only in active slots.
    if (!m_cellColours.isEmpty()) {
        auto cell = m_cellColours.constFind(cellKey(column, slot));
        if (cell != m_cellColours.constEnd())
            return *cell;
    }
    if (!isActiveSlot(slot))
        return m_inactiveColour;
    return m_columnColours.value(column, m_activeColour);
}

void PlannerGeometry::setHeader(int height, int textHeight, Qt::Alignment alignment)
{
    m_headerHeight = std::max(0, height);
    m_headerTextHeight = std::clamp(textHeight, 0, m_headerHeight);
    m_headerAlignment = alignment;
}

int PlannerGeometry::headerExtent() const
{
    // With the time bar on top the header is a column on the left and its
    // items are stacked inside it.
    if (m_axis == PlannerAxis::TimeTop)
        return m_headerHeight;
    return m_headerHeight + m_headerItemRows * HeaderItemHeight;
}

int PlannerGeometry::timeBarExtent() const
{
    if (m_timeBarExtent > 0)
        return m_timeBarExtent;
    return m_axis == PlannerAxis::TimeLeft ? kTimeBarWidth : kTimeBarHeight;
}

QSize PlannerGeometry::gridSize() const
{
    if (m_axis == PlannerAxis::TimeLeft)
        return QSize(columnLength(), timeLength());
    return QSize(timeLength(), columnLength());
}

QRect PlannerGeometry::spanRect(int column, int fromPosition, int toPosition) const
{
    // An empty or reversed span still gets one pixel, so the rectangle is never empty along the
    // time axis.
    const int length = std::max(1, toPosition - fromPosition);
    if (m_axis == PlannerAxis::TimeLeft)
        return QRect(columnPosition(column), fromPosition, m_columnSize, length);
    return QRect(fromPosition, columnPosition(column), length, m_columnSize);
}

QRect PlannerGeometry::cellRect(int column, int slot) const
{
    return spanRect(column, slot * m_slotSize, (slot + 1) * m_slotSize);
}

int PlannerGeometry::timeCoordinate(const QPoint& gridPoint) const
{
    return m_axis == PlannerAxis::TimeLeft ? gridPoint.y() : gridPoint.x();
}

int PlannerGeometry::columnCoordinate(const QPoint& gridPoint) const
{
    return m_axis == PlannerAxis::TimeLeft ? gridPoint.x() : gridPoint.y();
}

} // namespace ui
