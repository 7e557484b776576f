#include "platform/ui/cell_grid.h"
#include "platform/ui/cell_overlay.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void ensureApplication()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the whole run
    }
}

class PlainGrid : public ui::CellGrid {
public:
    PlainGrid()
    {
        setColCount(8);
        setRowCount(40);
        setDefaultRowHeight(20);
        setDefaultColWidth(60);
        resize(300, 200);
    }
};

// The editor's place for the grid's focused cell, in the grid's coordinates.
QRect expectedPlace(PlainGrid& grid)
{
    const QRect cell = grid.cellRect(grid.col(), grid.row());
    return QRect(cell.topLeft() + QPoint(1, 1), cell.size() + QSize(2, 2));
}

class CellOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.show();
        editor = new QLineEdit;
        overlay = new ui::CellOverlay(&grid, editor, [](int col, int) { return col == 2; });
        QApplication::processEvents();
    }
    void place(int col, int row)
    {
        grid.moveCurrent(col, row, true);
        QApplication::processEvents();
    }

    // The widgets below need the application before they are made.
    struct ApplicationFirst {
        ApplicationFirst() { ensureApplication(); }
    } applicationFirst;
    PlainGrid grid;
    QLineEdit* editor = nullptr;
    ui::CellOverlay* overlay = nullptr;
};

} // namespace

TEST_F(CellOverlayTest, LiesOverTheWantedCellAndHidesElsewhere)
{
    QList<int> arrivals;
    QObject::connect(overlay, &ui::CellOverlay::placedOnCell, [&arrivals](int, int row) { arrivals << row; });
    place(1, 3);
    EXPECT_FALSE(editor->isVisible());
    place(2, 3);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->parentWidget(), &grid);
    EXPECT_EQ(editor->geometry(), expectedPlace(grid));
    place(2, 4);
    place(3, 3);
    EXPECT_FALSE(editor->isVisible());
    // Once per cell reached, not once per repaint.
    EXPECT_EQ(arrivals, (QList<int>{3, 4}));
    EXPECT_EQ(ui::CellOverlay::editorRect(QRect(10, 20, 60, 20)), QRect(11, 21, 62, 22));
}

TEST_F(CellOverlayTest, FollowsTheCellWhenTheGridScrollsOrAColumnIsSized)
{
    place(2, 5);
    const QRect before = editor->geometry();
    grid.setTopRow(2);
    QApplication::processEvents();
    EXPECT_EQ(editor->geometry(), expectedPlace(grid));
    EXPECT_NE(editor->geometry(), before);
    grid.setColWidth(1, 90);
    QApplication::processEvents();
    EXPECT_EQ(editor->geometry(), expectedPlace(grid));
    // Scrolled out of sight, the cell has no place: the editor goes.
    grid.setTopRow(30);
    QApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(CellOverlayTest, AKeyTypedInTheGridGoesToTheEditor)
{
    place(2, 1);
    ASSERT_TRUE(editor->isVisible());
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_7);
    EXPECT_EQ(editor->text(), QStringLiteral("7"));
    // Tab still belongs to the grid.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(editor->text(), QStringLiteral("7"));
}

TEST_F(CellOverlayTest, AnEditorLargerThanItsCellGoesWhereItsPlacementSays)
{
    // A memo taller than its line: it starts at the cell and follows the focused cell.
    overlay->setPlacement(
        [](const QRect& cell) { return QRect(cell.left() + 1, cell.top() + 1, cell.width() + 2, 140); });
    place(2, 3);
    ASSERT_TRUE(editor->isVisible());
    const QRect cell = grid.cellRect(2, 3);
    EXPECT_EQ(editor->geometry(), QRect(cell.left() + 1, cell.top() + 1, cell.width() + 2, 140));
    place(2, 4); // the next line: the editor moves with the focused cell
    const QRect next = grid.cellRect(2, 4);
    EXPECT_EQ(editor->geometry(), QRect(next.left() + 1, next.top() + 1, next.width() + 2, 140));
    place(3, 3);
    EXPECT_FALSE(editor->isVisible());
}
