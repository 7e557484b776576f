/*
 * Drives a cell grid with simulated mouse and keyboard input, then reads back where its cells lie
 * and what it reports. The tests work on a small grid whose overridden hooks store the grid's
 * notifications in plain fields, so a drag or an edit can be checked once it has ended. Geometry
 * is compared through cell rectangles, whose right and bottom edges are inclusive, hence the ones
 * added or taken away. The fixture makes the application before a test body builds its grid.
 */
#include "platform/ui/cell_grid.h"
#include "platform/ui/inplace_editor.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Kept at namespace scope because QApplication holds on to the count and the array for its whole
// life.
int argc = 1;
char name[] = "platform_ui_tests";
char* argv[] = {name, nullptr};
// Never destroyed: Qt's own statics must outlive it at exit.
QApplication& app()
{
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Six columns of 50 and twenty rows of 20 in a 300 by 200 widget: the rows need 400 pixels, so
// part of the grid is out of view.
class RecordingGrid : public ui::CellGrid {
public:
    RecordingGrid()
    {
        setColCount(6);
        setRowCount(20);
        setDefaultRowHeight(20);
        setDefaultColWidth(50);
        resize(300, 200);
    }
    int widthsChanged = 0;
    int movedFrom = -1, movedTo = -1;
    QString edited;

protected:
    void colWidthsChanged() override { ++widthsChanged; }
    void columnMoved(int from, int to) override
    {
        movedFrom = from;
        movedTo = to;
    }
    // The text is derived from the cell's position, so an editor opened on the wrong cell shows
    // the wrong numbers.
    QString getEditText(int col, int row) override { return QString("%1,%2").arg(col).arg(row); }
    void setEditText(int, int, const QString& text) override { edited = text; }
};

class CellGridTest : public ::testing::Test {
protected:
    void SetUp() override { app(); }
};

TEST_F(CellGridTest, HitTestFindsTheCellWhoseRectangleHoldsThePoint)
{
    RecordingGrid grid;
    grid.show();
    for (auto [col, row] : {std::pair{0, 0}, {1, 1}, {3, 4}, {5, 2}}) {
        const QRect rect = grid.cellRect(col, row);
        // A cell out of view has an empty rectangle and no centre to aim at.
        if (rect.isEmpty())
            continue;
        const auto hit = grid.cellAt(rect.center());
        EXPECT_EQ(hit.col, col);
        EXPECT_EQ(hit.row, row);
    }
}

TEST_F(CellGridTest, FixedColumnsLeavingNothingToScrollAreRefused)
{
    RecordingGrid grid;
    // All six columns fixed would leave none to scroll. Three is accepted, and the count read
    // afterwards is that of the accepted call.
    EXPECT_THROW(grid.setFixedCols(6), std::invalid_argument);
    EXPECT_THROW(grid.setFixedCols(-1), std::invalid_argument);
    EXPECT_NO_THROW(grid.setFixedCols(3));
    EXPECT_EQ(grid.fixedCols(), 3);
}

TEST_F(CellGridTest, FixedColumnsStayPutWhenScrollingRight)
{
    RecordingGrid grid;
    grid.setFixedCols(2);
    grid.show();
    const QRect fixedBefore = grid.cellRect(1, 0);
    // With columns 0 and 1 fixed and 4 the first scrolled one, columns 2 and 3 are out of view.
    grid.setLeftCol(4);
    EXPECT_EQ(grid.cellRect(1, 0), fixedBefore);
    EXPECT_TRUE(grid.cellRect(2, 0).isEmpty());
    // The inclusive right edge plus one is the first pixel past the column, and the grid line
    // comes before column 4 starts.
    EXPECT_EQ(grid.cellRect(4, 0).left(), fixedBefore.right() + 1 + grid.verticalLineWidth());
}

TEST_F(CellGridTest, FooterRowsLieAgainstTheBottomEdge)
{
    RecordingGrid grid;
    grid.setRowCount(4);
    grid.setFooterRows(1);
    grid.show();
    const QRect footer = grid.cellRect(1, 3);
    ASSERT_FALSE(footer.isEmpty());
    // One grid line separates the footer from the last pixel row of the viewport, which is
    // numbered height minus one.
    EXPECT_EQ(footer.bottom() + grid.horizontalLineWidth(), grid.viewport()->height() - 1);
    EXPECT_EQ(grid.visibleRowCount(), 2);
}

TEST_F(CellGridTest, DraggingAColumnBorderSizesIt)
{
    RecordingGrid grid;
    grid.setOptions(grid.options() | ui::CellGrid::ColSizing);
    grid.show();
    const QRect title = grid.cellRect(2, 0);
    // One pixel past the title's inclusive right edge, which is on the line between two columns
    // and not inside either title.
    const QPoint border(title.right() + 1, title.center().y());
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, border);
    // Built by hand so that it carries the left button as held down, which makes the movement part
    // of a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(border + QPoint(15, 0)),
                     QPointF(grid.viewport()->mapToGlobal(border + QPoint(15, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, border + QPoint(15, 0));
    // The column was 50 wide and the border was dragged by 15. The owner is told once for the
    // whole drag.
    EXPECT_EQ(grid.colWidth(2), 65);
    EXPECT_EQ(grid.widthsChanged, 1);
}

TEST_F(CellGridTest, DraggingATitleMovesTheColumn)
{
    RecordingGrid grid;
    grid.setOptions(grid.options() | ui::CellGrid::ColMoving);
    // The odd width marks the column: finding 40 at index 3 afterwards shows that the width
    // travelled with it.
    grid.setColWidth(1, 40);
    grid.show();
    const QPoint from = grid.cellRect(1, 0).center();
    const QPoint to = grid.cellRect(3, 0).center();
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
    // The pointer first moves ten pixels and then goes to the target, so the grid sees a drag
    // under way before it arrives over column 3.
    for (QPoint p : {from + QPoint(10, 0), to}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(grid.viewport()->mapToGlobal(p)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &move);
    }
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(grid.movedFrom, 1);
    EXPECT_EQ(grid.movedTo, 3);
    EXPECT_EQ(grid.colWidth(3), 40);
}

TEST_F(CellGridTest, EditorShowsTheCellTextAndReportsEdits)
{
    RecordingGrid grid;
    grid.setOptions(grid.options() | ui::CellGrid::Editing);
    grid.show();
    // The editor opens on the current cell, so the cell is chosen first.
    grid.moveCurrent(2, 3, true);
    grid.showEditor();
    ASSERT_NE(grid.inplaceEditor(), nullptr);
    EXPECT_TRUE(grid.inplaceEditor()->isVisible());
    EXPECT_EQ(grid.inplaceEditor()->text(), "2,3");
    EXPECT_EQ(grid.inplaceEditor()->geometry(), grid.cellRect(2, 3));
    grid.inplaceEditor()->setFocus();
    // The typed letter replaces the whole "2,3" and is reported at once, without the editor being
    // closed.
    QTest::keyClicks(grid.inplaceEditor(), "x");
    EXPECT_EQ(grid.edited, "x");
}

} // namespace
