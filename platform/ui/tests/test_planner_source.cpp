// Gestures written back through a memory table's own states and events.
#include "planner_test_table.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

using ui::PlannerChange;

class PlannerSourceTest : public PlannerTableTest {
protected:
    // Kept out of SetUp because several tests drive the source or the selection directly and need
    // no visible widget. Tests that send mouse events call it first.
    void showView()
    {
        view.show();
        QApplication::processEvents();
    }

    // Drags an item by its middle to the same time of another column.
    void dragToColumn(int key, int column)
    {
        const QRect rect = view.itemRect(itemOf(key));
        // A fatal assertion returns from this helper only; the calling test goes on and fails at
        // its own checks.
        ASSERT_FALSE(rect.isEmpty());
        const QPoint from = rect.center();
        // Only x comes from the target column. Keeping y leaves the time of day alone, so a drag
        // changes the date, the resource or both.
        const QPoint to(view.cellCentre(column, 0).x(), from.y());
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
        // A stop halfway gives the view a drag in progress before the final position, as a real
        // mouse would.
        QTest::mouseMove(view.viewport(), (from + to) / 2);
        QTest::mouseMove(view.viewport(), to);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    }
};

TEST_F(PlannerSourceTest, ItemsFollowTheRowsAndTheirResources)
{
    ASSERT_EQ(source.items().size(), 3u);
    // This reference is read only before addRow below, since a change to the list may leave it
    // dangling.
    const ui::PlannerItem& second = source.items()[size_t(itemOf(2))];
    EXPECT_EQ(second.start, at(1, 14));
    EXPECT_EQ(second.end, at(1, 15, 30));
    // An item holds the position of its resource among the view's resources, while the row holds
    // the key: position 1 stands for key 20.
    EXPECT_EQ(second.resource, 1);
    EXPECT_EQ(second.subject, QStringLiteral("Second"));
    // A row of a resource the view does not show has no item.
    addRow(4, at(0, 9), at(0, 10), 99, QStringLiteral("Ailleurs"));
    EXPECT_EQ(source.items().size(), 3u);
    EXPECT_EQ(itemOf(4), -1);
}

TEST_F(PlannerSourceTest, CreatingOnSelectedCellsAppendsAndPostsOneRow)
{
    // Slots last half an hour and the last one is included: slot 18 starts at 18 x 30 = 540
    // minutes, 09:00, and slot 20 ends at 21 x 30 = 630 minutes, 10:30.
    view.selectCells(view.plannerGeometry().columnOf(1, 1), 18, 20); // Tuesday 09:00 to 10:30, second resource
    view.createItemOnSelection();
    EXPECT_EQ(table.recordCount(), 4);
    // Comparing the whole list checks the order and also rules out a second post for the same row.
    EXPECT_EQ(
        calls,
        (QStringList{QStringLiteral("afterInsert 4"), QStringLiteral("beforePost"), QStringLiteral("afterPost")}));
    EXPECT_EQ(stored(4, QStringLiteral("DEBUT")).toDateTime(), at(1, 9));
    EXPECT_EQ(stored(4, QStringLiteral("FIN")).toDateTime(), at(1, 10, 30));
    EXPECT_EQ(stored(4, QStringLiteral("RES")).toInt(), 20);
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
    // Stops here when the new row has no item, because -1 would index far outside the list on the
    // next line.
    ASSERT_GE(itemOf(4), 0);
    EXPECT_EQ(source.items()[size_t(itemOf(4))].resource, 1);
}

TEST_F(PlannerSourceTest, InsertKeyCreatesOnTheSelectionAndSignals)
{
    showView();
    QSignalSpy inserted(&view, &ui::PlannerView::itemInserted);
    view.selectCells(view.plannerGeometry().columnOf(2, 0), 20, 21);
    // Keys go to the view itself, whereas mouse events in these tests go to its viewport.
    QTest::keyClick(&view, Qt::Key_Insert);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(stored(4, QStringLiteral("DEBUT")).toDateTime(), at(2, 10));
    EXPECT_EQ(stored(4, QStringLiteral("FIN")).toDateTime(), at(2, 11));
    EXPECT_EQ(stored(4, QStringLiteral("RES")).toInt(), 10);
}

TEST_F(PlannerSourceTest, DraggingToAnotherColumnWritesTimesAndResourceAndPosts)
{
    showView();
    QSignalSpy moved(&view, &ui::PlannerView::itemMoved);
    dragToColumn(1, view.plannerGeometry().columnOf(1, 2)); // Tuesday, third resource
    EXPECT_EQ(moved.count(), 1);
    // Both times and the resource go out in a single post, so the table's handlers run once for
    // the gesture.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("beforePost"), QStringLiteral("afterPost")}));
    EXPECT_EQ(stored(1, QStringLiteral("DEBUT")).toDateTime(), at(1, 9));
    EXPECT_EQ(stored(1, QStringLiteral("FIN")).toDateTime(), at(1, 10));
    EXPECT_EQ(stored(1, QStringLiteral("RES")).toInt(), 30);
    EXPECT_EQ(source.items()[size_t(itemOf(1))].resource, 2);
}

TEST_F(PlannerSourceTest, TheHookChangesTheValuesBeforeTheyAreWritten)
{
    // The hook gets the write by reference and runs before the fields are set. The gesture asks
    // for 13:00, the hook makes it 19:00, and 19:00 is what the row stores.
    source.beforeWrite = [](ui::PlannerWrite& write) {
        EXPECT_EQ(write.change, PlannerChange::Resize);
        write.end = QDateTime(write.end.date(), QTime(19, 0));
    };
    source.changeItem(itemOf(3), PlannerChange::Resize, at(2, 11), at(2, 13), 2);
    EXPECT_EQ(stored(3, QStringLiteral("FIN")).toDateTime(), at(2, 19));
}

TEST_F(PlannerSourceTest, ARefusedPostBringsTheItemBack)
{
    // An owner can refuse in three ways from inside beforePost: cancel the edit, throw the silent
    // Abort, or throw an error. The row and its item must end up the same after each.
    const std::vector<std::pair<const char*, std::function<void(db::DataSet&)>>> refusals = {
        {"cancel", [](db::DataSet& set) { set.cancel(); }},
        {"abort", [](db::DataSet&) { throw db::Abort(); }},
        {"error", [](db::DataSet&) { throw db::DatabaseError(QStringLiteral("refusé")); }}};
    for (const auto& [name, refusal] : refusals) {
        beforePost = refusal;
        // Looked up again in each pass, because an item's id is its position in the list and the
        // list may have been rebuilt.
        const int id = itemOf(2);
        // Whether an exception gets out is not the point here, so both kinds are swallowed; the
        // next test checks that a DatabaseError reaches the caller.
        try {
            source.changeItem(id, PlannerChange::Move, at(2, 8), at(2, 9, 30), 0);
        } catch (const db::Abort&) {
        } catch (const db::DatabaseError&) {}
        EXPECT_EQ(table.state(), db::DataSetState::Browse) << name;
        EXPECT_EQ(stored(2, QStringLiteral("DEBUT")).toDateTime(), at(1, 14)) << name;
        EXPECT_EQ(stored(2, QStringLiteral("RES")).toInt(), 20) << name;
        const ui::PlannerItem& item = source.items()[size_t(itemOf(2))];
        EXPECT_EQ(item.start, at(1, 14)) << name;
        EXPECT_EQ(item.resource, 1) << name;
    }
}

TEST_F(PlannerSourceTest, AnOwnersExceptionGoesOnAfterTheItemIsBack)
{
    beforePost = [](db::DataSet&) { throw db::DatabaseError(QStringLiteral("date verrouillée")); };
    // Restoring the item must not swallow the error: the caller still has to see why the owner
    // refused.
    EXPECT_THROW(source.changeItem(itemOf(1), PlannerChange::Move, at(0, 15), at(0, 16), 0), db::DatabaseError);
    EXPECT_EQ(source.items()[size_t(itemOf(1))].start, at(0, 9));
    EXPECT_FALSE(table.isEditing());
}

TEST_F(PlannerSourceTest, AnExceptionDuringADragLeavesNothingHalfDone)
{
    showView();
    beforePost = [](db::DataSet&) { throw db::DatabaseError(QStringLiteral("refusé")); };
    // The error goes on towards the application's handler once the view and
    // the row are back as they were.
    EXPECT_THROW(dragToColumn(1, view.plannerGeometry().columnOf(1, 2)), db::DatabaseError);
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(stored(1, QStringLiteral("RES")).toInt(), 10);
    const ui::PlannerItem& item = source.items()[size_t(itemOf(1))];
    EXPECT_EQ(item.start, at(0, 9));
    EXPECT_EQ(item.resource, 0);
    view.grab(); // no drag left to draw
    // With the refusal gone, the same item is dragged again. This fails if the first drag left
    // some state behind in the view or the table.
    beforePost = nullptr;
    dragToColumn(1, view.plannerGeometry().columnOf(0, 1));
    EXPECT_EQ(stored(1, QStringLiteral("RES")).toInt(), 20);
}

TEST_F(PlannerSourceTest, AFixedItemDoesNotMove)
{
    fixedKeys = {1};
    // The keys are set before the rebuild so that the new items are built with them in place.
    source.rebuild();
    showView();
    dragToColumn(1, view.plannerGeometry().columnOf(1, 2));
    // Calling the source directly, past the view, shows that it refuses a fixed item on its own
    // and does not rely on the view to block the gesture.
    source.changeItem(itemOf(1), PlannerChange::Move, at(2, 9), at(2, 10), 2);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(stored(1, QStringLiteral("DEBUT")).toDateTime(), at(0, 9));
    EXPECT_EQ(stored(1, QStringLiteral("RES")).toInt(), 10);
}

TEST_F(PlannerSourceTest, AnInactiveSourceIgnoresChangesAndActivatingRebuilds)
{
    source.setActive(false);
    EXPECT_TRUE(source.items().empty());
    // Reset after deactivation, so that only items decorated from here on are counted.
    decorated = 0;
    table.locate(QStringLiteral("NUM"), 3);
    table.edit();
    table.fieldByName(QStringLiteral("DEBUT"))->setValue(at(2, 8));
    table.post();
    addRow(4, at(0, 9), at(0, 10), 10, QStringLiteral("Nouveau"));
    // Neither the edit nor the new row reached the inactive source, so no item was built for them.
    EXPECT_EQ(decorated, 0);
    EXPECT_TRUE(source.items().empty());
    source.setActive(true);
    // Activating reads the table afresh: the three first rows and the added one are decorated once
    // each.
    EXPECT_EQ(decorated, 4);
    ASSERT_EQ(source.items().size(), 4u);
    EXPECT_EQ(source.items()[size_t(itemOf(3))].start, at(2, 8));
}

TEST_F(PlannerSourceTest, TheCurrentRowAndTheSelectedItemFollowEachOther)
{
    // The link works before the view is shown; only the click further down needs real geometry.
    table.locate(QStringLiteral("NUM"), 2);
    EXPECT_EQ(view.selectedItem(), itemOf(2));
    view.selectItem(itemOf(3));
    EXPECT_EQ(table.fieldByName(QStringLiteral("NUM"))->asInteger(), 3);
    showView();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.itemRect(itemOf(1)).center());
    EXPECT_EQ(table.fieldByName(QStringLiteral("NUM"))->asInteger(), 1);
    EXPECT_EQ(view.selectedItem(), itemOf(1));
}

TEST_F(PlannerSourceTest, TheDeleteGestureRemovesTheRow)
{
    showView();
    QSignalSpy deleted(&view, &ui::PlannerView::itemDeleted);
    view.selectItem(itemOf(2));
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(table.recordCount(), 2);
    // A deletion goes straight to the table without a post, so afterDelete is the only event.
    EXPECT_EQ(calls, QStringList{QStringLiteral("afterDelete")});
    EXPECT_EQ(itemOf(2), -1);
    EXPECT_EQ(source.items().size(), 2u);
}

TEST_F(PlannerSourceTest, ResizingEitherEdgeSnapsToSlots)
{
    showView();
    // A slot is 22 pixels high and 08:00 is slot 16. The item at 09:00 is therefore in sight and
    // its edges can be grabbed.
    EXPECT_EQ(view.verticalScrollBar()->value(), 16 * 22); // scrolled to 08:00
    // The cases build on one another, each starting from what the last one stored. The end moves
    // two slots to 11:00, then the start one slot up to 08:30; the few extra pixels are rounded
    // away. Five slots down would bring the start to 11:00, the end itself, so it stops one slot
    // short at 10:30.
    const struct {
        bool end;
        int shift; // pixels
        QDateTime start, finish;
    } cases[] = {{true, 2 * 22 + 3, at(0, 9), at(0, 11)},
                 {false, -22 - 4, at(0, 8, 30), at(0, 11)},
                 {false, 5 * 22, at(0, 10, 30), at(0, 11)}}; // never past the other edge
    for (const auto& c : cases) {
        const QRect rect = view.itemRect(itemOf(1));
        // One pixel inside the edge takes hold of that edge rather than the middle, which would
        // move the item.
        const QPoint from(rect.center().x(), c.end ? rect.bottom() - 1 : rect.top() + 1);
        const QPoint to(from.x(), from.y() + c.shift);
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view.viewport(), to);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
        EXPECT_EQ(stored(1, QStringLiteral("DEBUT")).toDateTime(), c.start) << c.shift;
        EXPECT_EQ(stored(1, QStringLiteral("FIN")).toDateTime(), c.finish) << c.shift;
    }
}

} // namespace
