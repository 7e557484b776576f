// The time-line's axis with hidden hours and half-days, and gestures on it
// written back to a memory table.
#include "planner_test_table.h"

#include "platform/ui/planner_timeline.h"

#include <QScrollBar>
#include <QTest>

#include <ctime>

namespace {

using ui::PlannerTimeScale;

QDateTime on(QDate day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

const QDate kMonday(2024, 5, 6);

// The two counts are hours cut from the start and the end of the day: 8 and 5 leave 08:00 to
// 19:00, eleven slots of one hour.
PlannerTimeScale weekScale(int hiddenAtStart, int hiddenAtEnd)
{
    PlannerTimeScale scale;
    scale.setStartDate(kMonday);
    scale.setSlotMinutes(60);
    scale.setHiddenHours(hiddenAtStart, hiddenAtEnd);
    return scale;
}

TEST(PlannerTimeScale, ElevenVisibleHoursFollowOneAnother)
{
    const PlannerTimeScale scale = weekScale(8, 5);
    EXPECT_EQ(scale.slotsPerDay(), 11);
    // With eleven slots a day, slot 11 is already Tuesday 08:00, and slot 76 = 6 x 11 + 10 is
    // Sunday 18:00. Each pair is checked in both directions.
    const struct {
        int slot;
        QDateTime start;
    } cases[] = {{0, on(kMonday, 8)},
                 {10, on(kMonday, 18)},
                 {11, on(kMonday.addDays(1), 8)},
                 {21, on(kMonday.addDays(1), 18)},
                 {76, on(kMonday.addDays(6), 18)}};
    for (const auto& c : cases) {
        EXPECT_EQ(scale.slotStart(c.slot), c.start) << c.slot;
        EXPECT_EQ(scale.slotOf(c.start), c.slot) << c.slot;
    }
    // Hidden hours fall on the nearest visible edge of their day.
    EXPECT_EQ(scale.axisMinutes(on(kMonday, 7)), 0);
    // Axis minutes count visible time only, so 09:30 is 90 minutes after the day's first visible
    // hour, 08:00.
    EXPECT_EQ(scale.axisMinutes(on(kMonday, 9, 30)), 90);
    EXPECT_EQ(scale.axisMinutes(on(kMonday, 21)), 11 * 60);
    // Monday 21:00 and Tuesday 03:00 share position 660, since the end of one visible day and the
    // start of the next are the same point on the axis.
    EXPECT_EQ(scale.axisMinutes(on(kMonday.addDays(1), 3)), 11 * 60);
}

TEST(PlannerTimeScale, TwelveVisibleHoursCountTheWeekAsTheSettingsDo)
{
    const PlannerTimeScale scale = weekScale(7, 5);
    EXPECT_EQ(scale.slotsPerDay(), 12);
    // 59 = 4 x 12 + 11, the twelfth slot of the fifth day.
    EXPECT_EQ(scale.slotStart(59), on(kMonday.addDays(4), 18)); // Friday's last hour
    EXPECT_EQ(scale.slotStart(83), on(kMonday.addDays(6), 18)); // Sunday's
    EXPECT_TRUE(scale.startsDay(60));
    EXPECT_FALSE(scale.startsDay(59));
    // The end of Friday's last visible slot is Saturday's first hour.
    EXPECT_EQ(scale.dateTimeAt(60 * 60), on(kMonday.addDays(5), 7));
}

TEST(PlannerTimeScale, HalfDaysOverFebruaryOfALeapYear)
{
    PlannerTimeScale scale;
    scale.setStartDate(QDate(2024, 2, 1));
    scale.setSlotMinutes(12 * 60);
    EXPECT_EQ(scale.slotsPerDay(), 2);
    // 29 February is the 29th day, 28 days of two slots after the start, hence slots 56 and 57.
    // Slot 58 must then be 1 March.
    const struct {
        int slot;
        QDateTime start;
    } cases[] = {{0, on(QDate(2024, 2, 1), 0)},
                 {1, on(QDate(2024, 2, 1), 12)},
                 {56, on(QDate(2024, 2, 29), 0)},
                 {57, on(QDate(2024, 2, 29), 12)},
                 {58, on(QDate(2024, 3, 1), 0)}};
    for (const auto& c : cases)
        EXPECT_EQ(scale.slotStart(c.slot), c.start) << c.slot;
    // A time inside a slot gives the slot that contains it: 14:00 lies in the half-day from noon.
    EXPECT_EQ(scale.slotOf(on(QDate(2024, 2, 29), 14)), 57);
}

TEST(PlannerTimeScale, DaylightSavingChangesMoveNothing)
{
    for (const QDate sunday : {QDate(2024, 3, 31), QDate(2024, 10, 27)}) {
        PlannerTimeScale scale;
        scale.setStartDate(sunday.addDays(-6));
        scale.setHiddenHours(8, 5);
        // Six days of 660 minutes and one hour after 08:00 make 4020. Counting whole days and
        // wall-clock hours, not elapsed seconds, keeps this the same on a day of 23 or 25 hours.
        const int start = scale.axisMinutes(on(sunday, 9));
        const int end = scale.axisMinutes(on(sunday, 10));
        EXPECT_EQ(end - start, 60) << sunday.toString().toStdString();
        EXPECT_EQ(scale.dateTimeAt(start), on(sunday, 9));
        EXPECT_EQ(scale.dateTimeAt(end), on(sunday, 10));
    }
}

// Puts a time-line beside the inherited day view, with a second item source reading the same
// table. A gesture on the time-line is thus written to the table that stored() and calls look at.
class TimelineTest : public PlannerTableTest {
protected:
    void SetUp() override
    {
        PlannerTableTest::SetUp();
        timeline.setStartDate(monday());
        timeline.setHiddenHours(7, 5);
        // Twelve visible hours over seven days make 84 slots, numbered 0 to 83.
        timeline.setLastSlot(83);
        // The number is the key stored in RES; the position in this list is the row, and the two
        // are not interchangeable.
        timeline.setResources({{10, QStringLiteral("DUPONT\nJean")},
                               {20, QStringLiteral("MARTIN\nClaire")},
                               {30, QStringLiteral("DURAND\nMarc")}});
        timelineSource.setFieldNames(source.fieldNames());
        timelineSource.setDataSource(&dataSource);
        timeline.setSource(&timelineSource);
        // Activated once the fields, the table and the resources are in place, because activation
        // builds the items from them.
        timelineSource.setActive(true);
        timeline.resize(1400, 400);
        timeline.show();
        QApplication::processEvents();
    }

    // An id is a position in this source's own list, so ids looked up in the day view's source
    // must not be used on the time-line.
    int timelineItemOf(int key) const
    {
        for (size_t i = 0; i < timelineSource.items().size(); ++i)
            if (timelineSource.items()[i].key.toInt() == key)
                return int(i);
        return -1;
    }

    void drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(timeline.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(timeline.viewport(), (from + to) / 2);
        QTest::mouseMove(timeline.viewport(), to);
        QTest::mouseRelease(timeline.viewport(), Qt::LeftButton, {}, to);
    }

    ui::TimelinePlanner timeline;
    ui::DataSetItemSource timelineSource;
};

TEST_F(TimelineTest, ADragToAnotherRowWritesItsResourceKey)
{
    timeline.horizontalScrollBar()->setValue(0);
    const QPoint from = timeline.itemRect(timelineItemOf(1)).center();
    // Keeping x and changing only y moves the item to another row at the same hours.
    const QPoint to(from.x(), timeline.cellCentre(2, 0).y());
    drag(from, to);
    EXPECT_EQ(stored(1, QStringLiteral("RES")).toInt(), 30);
    EXPECT_EQ(stored(1, QStringLiteral("DEBUT")).toDateTime(), at(0, 9));
    EXPECT_EQ(stored(1, QStringLiteral("FIN")).toDateTime(), at(0, 10));
}

TEST_F(TimelineTest, AnOverlappingMoveIsRefusedWhenOverlapIsOff)
{
    addRow(4, at(0, 11), at(0, 12), 10, QStringLiteral("Voisin"));
    // Adding the neighbour fires table events too; they are dropped so that the check below sees
    // the drag's events only.
    calls.clear();
    timeline.setOverlapAllowed(false);
    timeline.horizontalScrollBar()->setValue(0);
    const QRect rect = timeline.itemRect(timelineItemOf(1)); // 09:00 to 10:00
    const QPoint from = rect.center();
    // An hour is 20 pixels wide, so two hours to the right put the item exactly on its neighbour,
    // 11:00 to 12:00.
    drag(from, from + QPoint(2 * 20, 0)); // onto 11:00
    EXPECT_EQ(stored(1, QStringLiteral("DEBUT")).toDateTime(), at(0, 9));
    EXPECT_TRUE(calls.isEmpty());
    timeline.setOverlapAllowed(true);
    // The refused item is still where it was, so the same point and distance serve again. That
    // this one succeeds shows the first was stopped by the overlap and not by a missed grab.
    drag(from, from + QPoint(2 * 20, 0));
    EXPECT_EQ(stored(1, QStringLiteral("DEBUT")).toDateTime(), at(0, 11));
}

TEST_F(TimelineTest, AReadOnlyViewAcceptsNoGesture)
{
    timeline.setReadOnly(true);
    timeline.horizontalScrollBar()->setValue(0);
    const QPoint from = timeline.itemRect(timelineItemOf(1)).center();
    // Changes the hour and the row at once, so either one getting through would be seen.
    drag(from, QPoint(from.x() + 60, timeline.cellCentre(2, 0).y()));
    // Insert needs selected cells and Delete a selected item. Both are provided so that only the
    // read-only setting can stop the keys.
    timeline.selectCells(1, 3, 4);
    timeline.setFocus();
    QTest::keyClick(&timeline, Qt::Key_Insert);
    timeline.selectItem(timelineItemOf(2));
    QTest::keyClick(&timeline, Qt::Key_Delete);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(table.recordCount(), 3);
    EXPECT_EQ(table.fieldByName(QStringLiteral("NUM"))->asInteger(), 2); // selecting still moves the dataset
}

TEST_F(TimelineTest, StretchingToTheEndOfADayGivesTheHookTheNextMorning)
{
    QDateTime seen;
    // The hook first notes the end the view proposes, then applies the owner's rule, so the test
    // can compare the value before and after.
    timelineSource.beforeWrite = [&](ui::PlannerWrite& write) {
        seen = write.end;
        // The planning's rule: an end at 7 h is 19 h of the day before.
        if (write.end.time().hour() == 7)
            write.end = QDateTime(write.end.date().addDays(-1), QTime(19, write.end.time().minute()));
    };
    addRow(4, at(4, 16), at(4, 17), 20, QStringLiteral("Vendredi"));
    const int id = timelineItemOf(4);
    const QRect rect = timeline.itemRect(id);
    timeline.horizontalScrollBar()->setValue(rect.left() - 200);
    // Rectangles are in viewport coordinates and shift with the scroll bar, so the one read before
    // scrolling is out of date.
    const QRect shown = timeline.itemRect(id);
    const QPoint from(shown.right() - 1, shown.center().y());
    // Turns Friday's end on the axis into a viewport x: take off what is scrolled away and add the
    // width of the row headers.
    const int fridayEnd = timeline.plannerGeometry().positionOfMinutes(60 * 60)
        - timeline.horizontalScrollBar()->value() + timeline.plannerGeometry().headerExtent();
    // Three pixels too far still snap to the boundary.
    drag(from, QPoint(fridayEnd + 3, from.y()));
    // Saturday 07:00, as the boundary reads as the start of the next day; the hook then brings it
    // back to Friday 19:00.
    EXPECT_EQ(seen, at(5, 7));
    EXPECT_EQ(stored(4, QStringLiteral("FIN")).toDateTime(), at(4, 19));
}

TEST_F(TimelineTest, ItemsInHiddenHoursStartAtTheVisibleEdge)
{
    timeline.setHiddenHours(8, 5);
    addRow(4, at(0, 7), at(0, 9, 30), 10, QStringLiteral("Tôt"));
    addRow(5, at(0, 20), at(0, 22), 10, QStringLiteral("Caché"));
    timeline.horizontalScrollBar()->setValue(0);
    const QRect rect = timeline.itemRect(timelineItemOf(4));
    // The item starts at 07:00, an hour before the axis, so its left edge is held at 08:00, right
    // beside the headers.
    EXPECT_EQ(rect.left(), timeline.plannerGeometry().headerExtent());
    EXPECT_TRUE(timeline.itemRect(timelineItemOf(5)).isEmpty()); // wholly hidden
    EXPECT_EQ(timeline.cellTime(0, 0), at(0, 8));
}

// Runs with the clocks of a zone that changes them on those Sundays.
class EuropeanClocks {
public:
    // Keeps the old TZ for the destructor. As the change lasts as long as the object, the zone is
    // also restored when a test returns early.
    EuropeanClocks() : m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", "Europe/Paris");
        // The C library has to reread TZ before local times follow the new zone.
        tzset();
    }
    ~EuropeanClocks()
    {
        // qgetenv returns an empty array for an unset variable, so TZ is then removed rather than
        // set to nothing.
        if (m_saved.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_saved);
        tzset();
    }

private:
    QByteArray m_saved;
};

TEST_F(TimelineTest, ElementsKeepTheirPlaceOnDaylightSavingSundays)
{
    // Declared ahead of the dates made below, so that their offsets are worked out in this zone.
    const EuropeanClocks clocks;
    for (const QDate sunday : {QDate(2024, 3, 31), QDate(2024, 10, 27)}) {
        timeline.setStartDate(sunday.addDays(-6));
        timeline.setHiddenHours(8, 5);
        // Gives 103 and 110, with 104 and 111 for the night rows, so no key is used twice.
        const int key = 100 + sunday.month();
        addRow(key, QDateTime(sunday, QTime(9, 0)), QDateTime(sunday, QTime(10, 0)), 20, QStringLiteral("DST"));
        const QRect rect = timeline.itemRect(timelineItemOf(key));
        const QPoint origin(timeline.plannerGeometry().headerExtent(), 0);
        const int scrolled = timeline.horizontalScrollBar()->value();
        // 09:00 on the seventh day is slot 6 x 11 + 1 = 67, at 20 pixels a slot 1340 pixels from
        // the start of the axis. Header and scrolling are taken out because the rectangle includes
        // them.
        EXPECT_EQ(rect.left() - origin.x() + scrolled, (6 * 11 + 1) * 20) << sunday.month();
        EXPECT_EQ(rect.width(), 20) << sunday.month();
        // Across the change itself the hours are those on the wall clock.
        const QDateTime night = QDateTime(sunday, QTime(1, 0));
        const QDateTime morning = QDateTime(sunday, QTime(4, 0));
        // Proves the zone is in force: three hours on the clock last two hours in March and four
        // in October. Without it the checks below would pass without testing a change.
        EXPECT_EQ(night.secsTo(morning), sunday.month() == 3 ? 2 * 3600 : 4 * 3600) << "the zone's clocks change";
        view.setDate(sunday);
        view.setDayCount(1);
        addRow(key + 1, night, morning, 20, QStringLiteral("Nuit"));
        view.scrollToTime(QTime(0, 0));
        const QRect shown = view.itemRect(itemOf(key + 1));
        // 01:00 to 04:00 is six half-hour slots of 22 pixels in both months, whatever time really
        // went by.
        EXPECT_EQ(shown.height(), 6 * 22) << sunday.month();
        EXPECT_EQ(source.items()[size_t(itemOf(key + 1))].end, morning) << sunday.month();
    }
}

TEST_F(TimelineTest, TheTimeIndicatorAndTheCaptionFollowTheSettings)
{
    EXPECT_EQ(timeline.timeIndicatorMinutes(), -1);
    timeline.setTimeIndicator(true);
    timeline.setCurrentTime(at(1, 10, 30)); // Tuesday, 12 visible hours a day from 07:00
    // One full day of 720 minutes, then 07:00 to 10:30 on Tuesday: 930.
    EXPECT_EQ(timeline.timeIndicatorMinutes(), 12 * 60 + 3 * 60 + 30);
    timeline.setCurrentTime(at(9, 10));
    EXPECT_EQ(timeline.timeIndicatorMinutes(), -1); // past the days shown
    timeline.grab();
    timeline.setResources({});
    EXPECT_EQ(timeline.columnCount(), 0);
    for (int id = 0; id < timeline.itemCount(); ++id)
        EXPECT_TRUE(timeline.itemRect(id).isEmpty()) << id; // no row to draw them in
    timeline.setResources({{10, QStringLiteral("DUPONT\nJean")}});
    EXPECT_EQ(timeline.headerText(0), QStringLiteral("DUPONT\nJean"));
    // Only row 1 belongs to resource 10; the other two rows lose their items with their resources.
    EXPECT_EQ(timelineSource.items().size(), 1u);
}

TEST_F(TimelineTest, ThePeriodModeSnapsToHalfDays)
{
    timeline.setPeriod(QDate(2024, 5, 1), QDate(2024, 5, 31));
    // 31 days of two half-days. The hidden hours set in SetUp do not shorten them, as the
    // selection below starts at midnight.
    EXPECT_EQ(timeline.plannerGeometry().slotCount(), 62);
    // Slot 10 is the morning five days after 1 May. The end given by the selection is that of slot
    // 11, midnight of the next day.
    timeline.selectCells(0, 10, 11); // 6 May, morning and afternoon
    EXPECT_EQ(timeline.selectionStart(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    EXPECT_EQ(timeline.selectionEnd(), QDateTime(QDate(2024, 5, 7), QTime(0, 0)));
    // An item covers the half-days it touches.
    addRow(4, QDateTime(QDate(2024, 5, 6), QTime(8, 30)), QDateTime(QDate(2024, 5, 6), QTime(12, 0)), 10,
           QStringLiteral("RTT"));
    const QRect item = timeline.itemRect(timelineItemOf(4));
    // 08:30 to 12:00 fills the whole morning slot. Ending exactly at noon does not touch the
    // afternoon, so the width stays at one slot.
    EXPECT_EQ(item.width(), timeline.plannerGeometry().slotSize());
    timeline.setFitColumns(true);
    EXPECT_LE(timeline.plannerGeometry().timeLength(), timeline.viewport()->width());
}

} // namespace
