/*
 * Checks the planner's arithmetic without creating any window: day fractions and pixels to slots,
 * days and resources to columns, cell colours, lanes for overlapping items and date texts. Most
 * grid tests start from dayGeometry(), a day of 48 half-hour slots of 22 pixels with 3 days of 4
 * resources, and change only their own copy. Expected values are written out or computed from
 * those figures, so a change to that helper means going through the tests that use it.
 */
#include "platform/ui/planner_date_format.h"
#include "platform/ui/planner_geometry.h"
#include "platform/ui/planner_lane_layout.h"

#include <gtest/gtest.h>

namespace {

using ui::PlannerAxis;
using ui::PlannerGeometry;

// Gives a time as a part of the day between 0 and 1: 08:30 is 510 minutes out of 1440, about
// 0.354. The 24.0 keeps the division from being done in integers, which would give 0.
double dayFraction(int hour, int minute)
{
    return (hour * 60 + minute) / (24.0 * 60);
}

// Half-hour slots of 22 pixels, active from 08:30 to 17:30 as the settings give it.
PlannerGeometry dayGeometry()
{
    PlannerGeometry geometry;
    geometry.setSlotMinutes(30);
    geometry.setSlotSize(22);
    // Both ends are included: 0 to 47 is the full 48 half hours.
    geometry.setDisplayedSlots(0, 47);
    // 08:30 gives slot 17 and 17:30 gives slot 35. The end is exclusive: slot 34, which starts at
    // 17:00, is the last active one.
    geometry.setActiveSlots(PlannerGeometry::slotOfDayFraction(dayFraction(8, 30), 48),
                            PlannerGeometry::slotOfDayFraction(dayFraction(17, 30), 48));
    geometry.setDaysAndResources(3, 4);
    return geometry;
}

TEST(PlannerGeometry, SettingsTimesBecomeSlots)
{
    const struct {
        int hour, minute, slot;
    } cases[] = {{8, 30, 17}, {17, 30, 35}, {12, 0, 24}, {13, 30, 27},
                 {0, 0, 0},   {8, 15, 16},  {8, 45, 18}, {23, 59, 48}};
    for (const auto& c : cases)
        EXPECT_EQ(PlannerGeometry::slotOfDayFraction(dayFraction(c.hour, c.minute), 48), c.slot)
            << c.hour << ":" << c.minute;
}

TEST(PlannerGeometry, SlotsAndTimesMapBothWays)
{
    const PlannerGeometry geometry = dayGeometry();
    const struct {
        int slot;
        QTime time;
        bool active;
    } cases[] = {{0, QTime(0, 0), false},   {16, QTime(8, 0), false}, {17, QTime(8, 30), true},
                 {24, QTime(12, 0), true},  {34, QTime(17, 0), true}, {35, QTime(17, 30), false},
                 {47, QTime(23, 30), false}};
    // A slot owns its first pixel and the 21 after it. Slot 17 starts at minute 510 and pixel 374,
    // and pixel 395 still belongs to it.
    for (const auto& c : cases) {
        EXPECT_EQ(geometry.timeOfSlot(c.slot), c.time) << c.slot;
        EXPECT_EQ(geometry.slotOfTime(c.time), c.slot) << c.slot;
        EXPECT_EQ(geometry.isActiveSlot(c.slot), c.active) << c.slot;
        EXPECT_EQ(geometry.positionOfMinutes(c.slot * 30), c.slot * 22);
        EXPECT_EQ(geometry.slotAtPosition(c.slot * 22), c.slot);
        EXPECT_EQ(geometry.slotAtPosition(c.slot * 22 + 21), c.slot);
    }
    // Positions outside the grid are held to the first or last slot, unlike columnAtPosition(),
    // which answers -1.
    EXPECT_EQ(geometry.slotAtPosition(-5), 0);
    EXPECT_EQ(geometry.slotAtPosition(100000), 47);
    EXPECT_EQ(geometry.timeLength(), 48 * 22);
}

TEST(PlannerGeometry, ColumnsAreDayMajor)
{
    const PlannerGeometry geometry = dayGeometry();
    ASSERT_EQ(geometry.columnCount(), 12);
    // A column number is day times 4 plus resource, so the resources of one day stand side by
    // side. Column 5 is 1 * 4 + 1: second day, second resource.
    for (int column = 0; column < 12; ++column) {
        EXPECT_EQ(geometry.dayOfColumn(column), column / 4);
        EXPECT_EQ(geometry.resourceOfColumn(column), column % 4);
        EXPECT_EQ(geometry.columnOf(column / 4, column % 4), column);
    }
    EXPECT_EQ(geometry.dayOfColumn(5), 1);
    EXPECT_EQ(geometry.resourceOfColumn(5), 1);
}

TEST(PlannerGeometry, LunchShadingAndWeekEndColours)
{
    PlannerGeometry geometry = dayGeometry();
    const QColor weekEnd(0xFF, 0xF5, 0xB8);
    // With 4 resources a day, column 8 is the first column of the third day. The other columns
    // keep the default white.
    geometry.setColumnColour(8, weekEnd);
    const int lunchStart = PlannerGeometry::slotOfDayFraction(dayFraction(12, 0), 48);
    // The end time gives the first slot after lunch, 27, so one is taken off for a loop that
    // includes both ends: slots 24, 25 and 26, or 12:00 to 13:30.
    const int lunchEnd = PlannerGeometry::slotOfDayFraction(dayFraction(13, 30), 48) - 1;
    EXPECT_EQ(lunchEnd - lunchStart + 1, 3);
    for (int column = 0; column < geometry.columnCount(); ++column)
        for (int slot = lunchStart; slot <= lunchEnd; ++slot)
            geometry.setCellColour(column, slot, geometry.inactiveColour());
    // The rows fix which colour wins. A cell's own colour beats the column's (8/25), and the
    // inactive hours beat it too (8/10, at 05:00); the column's colour shows in active cells with
    // none of their own (8/20). Slots 23 and 27 stay white on either side of lunch.
    const struct {
        int column, slot;
        QColor colour;
    } cases[] = {{0, 23, Qt::white},
                 {0, 24, geometry.inactiveColour()},
                 {0, 26, geometry.inactiveColour()},
                 {0, 27, Qt::white},
                 {8, 20, weekEnd},
                 {8, 25, geometry.inactiveColour()},
                 {8, 10, geometry.inactiveColour()},
                 {3, 16, geometry.inactiveColour()}};
    for (const auto& c : cases)
        EXPECT_EQ(geometry.cellColour(c.column, c.slot), c.colour) << c.column << "/" << c.slot;
    // Drops the lunch shading as well: slot 25 lies within active hours, so it turns white again.
    geometry.clearColours();
    EXPECT_EQ(geometry.cellColour(0, 25), Qt::white);
}

TEST(PlannerGeometry, TurningSwapsTheAxesAndKeepsTheMapping)
{
    PlannerGeometry geometry = dayGeometry();
    geometry.setColumnSize(100);
    // Column 5 starts at 5 * 100 = 500 and slot 17 at 17 * 22 = 374. With time running down the
    // side, columns are measured along x.
    EXPECT_EQ(geometry.cellRect(5, 17), QRect(500, 17 * 22, 100, 22));
    EXPECT_EQ(geometry.gridSize(), QSize(1200, 48 * 22));
    EXPECT_EQ(geometry.columnCoordinate(QPoint(510, 380)), 510);
    geometry.setAxis(PlannerAxis::TimeTop);
    geometry.setHeader(150, 150, Qt::AlignLeft);
    EXPECT_EQ(geometry.cellRect(5, 17), QRect(17 * 22, 500, 22, 100));
    EXPECT_EQ(geometry.gridSize(), QSize(48 * 22, 1200));
    // The same spot with x and y exchanged must give the same cell: 510 falls in column 5 (500 to
    // 599) and 380 in slot 17 (374 to 395). Going through columnCoordinate() and timeCoordinate()
    // spares callers from testing the axis themselves.
    EXPECT_EQ(geometry.columnAtPosition(geometry.columnCoordinate(QPoint(380, 510))), 5);
    EXPECT_EQ(geometry.slotAtPosition(geometry.timeCoordinate(QPoint(380, 510))), 17);
    EXPECT_EQ(geometry.dayOfColumn(5), 1);
    EXPECT_EQ(geometry.resourceOfColumn(5), 1);
    EXPECT_EQ(geometry.headerExtent(), 150);
    EXPECT_EQ(geometry.headerAlignment(), Qt::AlignLeft);
}

TEST(PlannerGeometry, FittingSharesTheLengthWithAFloor)
{
    PlannerGeometry geometry = dayGeometry();
    // The length is shared equally: 1200 over 3 * 4 = 12 columns gives 100 pixels each, and over
    // 60 columns 20.
    geometry.fitColumns(1200);
    EXPECT_EQ(geometry.columnSize(), 100);
    geometry.setDaysAndResources(5, 12); // the planning's limit of 60 columns
    geometry.fitColumns(1200);
    EXPECT_EQ(geometry.columnSize(), 20);
    // 300 columns would get 4 pixels each, below the floor of 12, so the grid grows to 3600 pixels
    // and exceeds the length it was given. Position 3600 is just past the last column and answers
    // -1.
    geometry.setDaysAndResources(10, 30);
    geometry.fitColumns(1200);
    EXPECT_EQ(geometry.columnSize(), 12);
    EXPECT_EQ(geometry.columnAtPosition(geometry.columnLength()), -1);
    EXPECT_EQ(geometry.columnAtPosition(-1), -1);
}

// The minutes are a reading of the clock, not time elapsed since midnight. In a zone that changes
// its clocks on the first two days, adding 540 elapsed minutes would give 10:00 in March and 08:00
// in October. Counts outside one day carry over: 1470 is 00:30 the next day and -30 is 23:30 the
// day before.
TEST(PlannerGeometry, WallClockTimesIgnoreDaylightSaving)
{
    const struct {
        QDate day;
        int minutes;
        QDateTime expected;
    } cases[] = {{QDate(2024, 3, 31), 9 * 60, QDateTime(QDate(2024, 3, 31), QTime(9, 0))},
                 {QDate(2024, 10, 27), 9 * 60, QDateTime(QDate(2024, 10, 27), QTime(9, 0))},
                 {QDate(2024, 5, 6), 24 * 60 + 30, QDateTime(QDate(2024, 5, 7), QTime(0, 30))},
                 {QDate(2024, 5, 6), -30, QDateTime(QDate(2024, 5, 5), QTime(23, 30))}};
    for (const auto& c : cases)
        EXPECT_EQ(PlannerGeometry::wallClock(c.day, c.minutes), c.expected) << c.minutes;
}

TEST(PlannerLaneLayout, OverlappingItemsShareTheColumn)
{
    const std::vector<ui::PlannerLaneLayout::Span> spans = {{0, 60}, {30, 90}, {90, 120}, {100, 110}, {200, 230}};
    // The number of lanes belongs to a group of overlapping items, not to the whole list: the
    // first two share two lanes, and so do the next two, while 200 to 230 stands alone and keeps
    // the full width. Lane 0 is used again once its item has ended, and results come back in the
    // order of the spans.
    const auto lanes = ui::PlannerLaneLayout::arrange(spans);
    const struct {
        int lane, lanes;
    } expected[] = {{0, 2}, {1, 2}, {0, 2}, {1, 2}, {0, 1}};
    ASSERT_EQ(lanes.size(), spans.size());
    for (size_t i = 0; i < lanes.size(); ++i) {
        EXPECT_EQ(lanes[i].lane, expected[i].lane) << i;
        EXPECT_EQ(lanes[i].lanes, expected[i].lanes) << i;
    }
}

TEST(PlannerDateFormat, WritesTheOwnersNames)
{
    ui::PlannerDateFormat format(QStringLiteral("ddd dd/mm/yyyy"));
    // The names start with Sunday, whereas QDate::dayOfWeek() counts Monday as 1 and Sunday as 7.
    // 12 May 2024, a Sunday, must therefore take the first name and not run past the seventh.
    format.setDayNames({QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                        QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")});
    EXPECT_EQ(format.format(QDate(2024, 5, 6)), QStringLiteral("Mon 06/05/2024"));
    EXPECT_EQ(format.format(QDate(2024, 5, 12)), QStringLiteral("Sun 12/05/2024"));
    // In these patterns a small m is the month, where Qt's own formats would read minutes. A
    // single letter drops the leading zero, so 06/05 becomes 6/5.
    format.setPattern(QStringLiteral("d/m/yy"));
    EXPECT_EQ(format.format(QDate(2024, 5, 6)), QStringLiteral("6/5/24"));
}

} // namespace
