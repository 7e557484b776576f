// The month view: its weeks, its "+n" marks and its refusal to move items.
#include "planner_test_table.h"

#include "platform/ui/planner_month.h"

#include <QSignalSpy>
#include <QTest>

namespace {

TEST(PlannerMonthGrid, WeeksStartOnMondayWithTheirIsoNumbers)
{
    // The months are chosen for their edges. 1 January 2021 is a Friday, so that grid opens in ISO
    // week 53 of the year before. December 2024 begins on a Sunday and needs six weeks, the last
    // being week 1 of 2025. February 2021 starts on a Monday and fills exactly four weeks.
    const struct {
        QDate month;
        QDate first;
        int weeks;
        int firstWeek;
        int lastWeek;
    } cases[] = {{QDate(2021, 1, 15), QDate(2020, 12, 28), 5, 53, 4},
                 {QDate(2024, 12, 1), QDate(2024, 11, 25), 6, 48, 1},
                 {QDate(2024, 2, 29), QDate(2024, 1, 29), 5, 5, 9},
                 {QDate(2021, 2, 1), QDate(2021, 2, 1), 4, 5, 8}};
    for (const auto& c : cases) {
        // The grid accepts a day inside the month, such as the 15th or the 29th, as well as its
        // first.
        const ui::PlannerMonthGrid grid(c.month);
        EXPECT_EQ(grid.firstDisplayedDay(), c.first) << c.month.toString().toStdString();
        EXPECT_EQ(grid.weekCount(), c.weeks) << c.month.toString().toStdString();
        EXPECT_EQ(grid.isoWeek(0), c.firstWeek) << c.month.toString().toStdString();
        EXPECT_EQ(grid.isoWeek(c.weeks - 1), c.lastWeek) << c.month.toString().toStdString();
    }
    const ui::PlannerMonthGrid december(QDate(2024, 12, 1));
    EXPECT_EQ(december.dayAt(5, 0), QDate(2024, 12, 30));
    // Cells count days from 25 November, and six weeks give cells 0 to 41. 31 December is 36 days
    // on; 6 January is 42 days on, just past the last cell.
    EXPECT_EQ(december.cellOf(QDate(2024, 12, 31)), 36);
    EXPECT_EQ(december.cellOf(QDate(2025, 1, 6)), -1);
}

class MonthTest : public PlannerTableTest {
protected:
    void SetUp() override
    {
        PlannerTableTest::SetUp();
        month.setSource(&source);
        month.setDate(monday());
        // A fixed today keeps the view independent of the day the tests run.
        month.setToday(monday().addDays(2));
        month.resize(1000, 700);
        month.show();
        // Lets pending show and resize events run before item rectangles are read.
        QApplication::processEvents();
    }

    ui::MonthPlanner month;
};

TEST_F(MonthTest, ItemsOfADayAreListedByStart)
{
    // Added after row 1 but starting an hour earlier, so insertion order would give the wrong
    // list.
    addRow(4, at(0, 8), at(0, 8, 30), 20, QStringLiteral("Tôt"));
    const std::vector<int> monday = month.itemsOfDay(PlannerTableTest::monday());
    ASSERT_EQ(monday.size(), 2u);
    // The list holds positions in source.items(), not row keys.
    EXPECT_EQ(source.items()[size_t(monday[0])].key.toInt(), 4);
    EXPECT_EQ(source.items()[size_t(monday[1])].key.toInt(), 1);
    EXPECT_TRUE(month.itemsOfDay(PlannerTableTest::monday().addDays(5)).empty());
}

TEST_F(MonthTest, MoreItemsThanFitAreCountedInTheMark)
{
    // Starts run from 08:00 to 17:00, then again from 08:00 for the last four, so the 14 items
    // stay within Thursday.
    for (int n = 0; n < 14; ++n)
        addRow(10 + n, at(3, 8 + n % 10), at(3, 9 + n % 10), 10, QStringLiteral("Réunion %1").arg(n));
    const QDate thursday = monday().addDays(3);
    ASSERT_EQ(month.itemsOfDay(thursday).size(), 14u);
    const std::vector<std::pair<int, int>> sizes = {{1000, 700}, {1000, 2000}, {600, 300}};
    for (const auto& [width, height] : sizes) {
        month.resize(width, height);
        const int shown = month.shownItemsPerDay();
        EXPECT_LE(shown, 10);
        const int hidden = month.hiddenItemCount(thursday);
        // One line is given up to the mark: with 10 lines, 9 items are drawn and 5 counted; with 0
        // or 1 line the mark counts all 14.
        EXPECT_EQ(hidden, 14 - std::max(0, shown - 1)) << height;
        // Every drawn item stays inside its own day.
        const QRect day = month.dayRect(thursday);
        for (int id : month.itemsOfDay(thursday)) {
            const QRect line = month.itemRect(id);
            // Items counted in the mark have an empty rectangle.
            if (!line.isEmpty())
                EXPECT_TRUE(day.contains(line)) << height;
        }
        month.grab();
    }
}

TEST_F(MonthTest, SelectingMovesTheDatasetAndTheViewFollowsIt)
{
    QTest::mouseClick(&month, Qt::LeftButton, {}, month.itemRect(itemOf(2)).center());
    EXPECT_EQ(table.fieldByName(QStringLiteral("NUM"))->asInteger(), 2);
    table.locate(QStringLiteral("NUM"), 3);
    EXPECT_EQ(source.currentItem(), itemOf(3));
}

TEST_F(MonthTest, TheMoveGestureLeavesTheDatasetUntouched)
{
    QSignalSpy refused(&month, &ui::MonthPlanner::itemMoveRefused);
    const QPoint from = month.itemRect(itemOf(1)).center();
    const QPoint to = month.dayRect(monday().addDays(4)).center();
    QTest::mousePress(&month, Qt::LeftButton, {}, from);
    QTest::mouseMove(&month, to);
    QTest::mouseRelease(&month, Qt::LeftButton, {}, to);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(stored(1, QStringLiteral("DEBUT")).toDateTime(), at(0, 9));
    EXPECT_FALSE(table.isEditing());
}

TEST_F(MonthTest, DoubleClickOpensTheItem)
{
    // An invalid variant reads as 0, so a missing signal fails the comparison with 3.
    QVariant opened;
    QObject::connect(&month, &ui::MonthPlanner::itemDoubleClicked, &month,
                     [&](const ui::PlannerItem& item) { opened = item.key; });
    QTest::mouseDClick(&month, Qt::LeftButton, {}, month.itemRect(itemOf(3)).center());
    EXPECT_EQ(opened.toInt(), 3);
}

} // namespace
