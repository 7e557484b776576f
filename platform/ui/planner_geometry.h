#pragma once
// Where things are on a planner: time of day to position for a slot length and
// size, the displayed and active slots, the columns (days times resources,
// day-major), their colours and the lunch shading, the axis (time bar on the
// left or on top) and the header. Positions are in grid coordinates: the
// grid's top left corner, after the header and the time bar, is (0, 0).

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QRect>
#include <QTime>

namespace ui {

enum class PlannerAxis {
    TimeLeft, // time runs down, columns side by side
    TimeTop // time runs across, columns one under the other
};

class PlannerGeometry {
public:
    // Slots
    void setSlotMinutes(int minutes);
    int slotMinutes() const { return m_slotMinutes; }
    void setSlotSize(int pixels);
    int slotSize() const { return m_slotSize; }
    // Displayed slots of the day, counted from midnight, both included.
    void setDisplayedSlots(int first, int last);
    int firstSlot() const { return m_firstSlot; }
    int lastSlot() const { return m_lastSlot; }
    int slotCount() const { return m_lastSlot - m_firstSlot + 1; }
    int slotsPerDay() const { return 24 * 60 / m_slotMinutes; }
    // Active slots, counted from the first displayed one; the end is excluded.
    void setActiveSlots(int start, int end);
    int activeStart() const { return m_activeStart; }
    int activeEnd() const { return m_activeEnd; }
    bool isActiveSlot(int slot) const { return slot >= m_activeStart && slot < m_activeEnd; }
    // A time held as a fraction of a day (08:30 is 0.354...) as a slot from
    // midnight: the nearest whole number, halves to the even one.
    static int slotOfDayFraction(double fraction, int slotsPerDay);

    // Time along the axis, in minutes from the start of the first displayed slot.
    // A wall-clock time: minutes from the day's midnight, carried into the next
    // days; never shifted by a change of daylight-saving time.
    static QDateTime wallClock(QDate day, int minutes);
    int displayStartMinutes() const { return m_firstSlot * m_slotMinutes; }
    int displayedMinutes() const { return slotCount() * m_slotMinutes; }
    QTime timeOfSlot(int slot) const;
    int slotOfTime(QTime time) const; // may lie outside the displayed slots
    int positionOfMinutes(int minutes) const;
    int slotAtPosition(int position) const; // clamped to the displayed slots
    int timeLength() const { return slotCount() * m_slotSize; }

    // Columns
    void setColumnCount(int count);
    int columnCount() const { return m_columnCount; }
    void setDaysAndResources(int days, int resources);
    int dayCount() const { return m_days; }
    int resourceCount() const { return m_resources; }
    int dayOfColumn(int column) const { return m_resources > 0 ? column / m_resources : 0; }
    int resourceOfColumn(int column) const { return m_resources > 0 ? column % m_resources : 0; }
    int columnOf(int day, int resource) const { return day * m_resources + resource; }
    void setColumnSize(int pixels);
    int columnSize() const { return m_columnSize; }
    void setMinimumColumnSize(int pixels) { m_minimumColumnSize = pixels; }
    // Shares the length among the columns, never below the minimum size.
    void fitColumns(int length);
    int columnPosition(int column) const { return column * m_columnSize; }
    int columnAtPosition(int position) const; // -1 outside the columns
    int columnLength() const { return m_columnCount * m_columnSize; }

    // Colours
    void setActiveColour(const QColor& colour) { m_activeColour = colour; }
    QColor activeColour() const { return m_activeColour; }
    void setInactiveColour(const QColor& colour) { m_inactiveColour = colour; }
    QColor inactiveColour() const { return m_inactiveColour; }
    // The active colour of one column (week-ends, holidays).
    void setColumnColour(int column, const QColor& colour) { m_columnColours.insert(column, colour); }
    // One slot of one column, whatever its activity (the lunch break).
    void setCellColour(int column, int slot, const QColor& colour);
    void clearColours();
    QColor cellColour(int column, int slot) const;

    // Axis and header
    void setAxis(PlannerAxis axis) { m_axis = axis; }
    PlannerAxis axis() const { return m_axis; }
    void setHeader(int height, int textHeight, Qt::Alignment alignment);
    int headerHeight() const { return m_headerHeight; }
    int headerTextHeight() const { return m_headerTextHeight; }
    Qt::Alignment headerAlignment() const { return m_headerAlignment; }
    void setHeaderItemRows(int rows) { m_headerItemRows = rows; }
    int headerItemRows() const { return m_headerItemRows; }
    static constexpr int HeaderItemHeight = 20;
    // Thickness of the header band (column names and header items) and of the time bar.
    int headerExtent() const;
    int timeBarExtent() const;
    // 0 gives the default for the axis.
    void setTimeBarExtent(int pixels) { m_timeBarExtent = pixels; }
    // The grid's size with the axis applied.
    QSize gridSize() const;
    // A span of one column from one time position to another, in grid coordinates.
    QRect spanRect(int column, int fromPosition, int toPosition) const;
    QRect cellRect(int column, int slot) const;
    int timeCoordinate(const QPoint& gridPoint) const;
    int columnCoordinate(const QPoint& gridPoint) const;

private:
    int m_slotMinutes = 30;
    int m_slotSize = 22;
    int m_firstSlot = 0;
    int m_lastSlot = 47;
    int m_activeStart = 0;
    int m_activeEnd = 48;
    int m_columnCount = 0;
    int m_days = 1;
    int m_resources = 0;
    int m_columnSize = 120;
    int m_minimumColumnSize = 12;
    QColor m_activeColour = Qt::white;
    QColor m_inactiveColour = QColor(0xE4, 0xE4, 0xE4);
    QHash<int, QColor> m_columnColours;
    QHash<qint64, QColor> m_cellColours;
    PlannerAxis m_axis = PlannerAxis::TimeLeft;
    int m_headerHeight = 40;
    int m_headerTextHeight = 40;
    Qt::Alignment m_headerAlignment = Qt::AlignCenter;
    int m_headerItemRows = 0;
    int m_timeBarExtent = 0;
};

} // namespace ui
