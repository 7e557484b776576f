// The demonstration window, drawn offscreen: its screenshot is kept under the
// build folder so the drawing can be looked at.
#include "grid/BMDBGrid.h"
#include "grid/GridDataLink.h"
#include "grid/demo/GridDemoWindow.h"
#include "platform/db/memtable.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opens the demonstration window, checks that its grid buffers fewer than 40 of the 100000
// records, presses Page Down and Shift+Down, saves a picture, then jumps to the end, where the
// scroll bar must show the last record's number.
int argc = 1;
char programName[] = "grid_tests";
char* argv[] = {programName, nullptr};

TEST(GridDemo, ShowsTheLargeTableAndKeepsAScreenshot)
{
    // QApplication keeps references to argc and argv, so both live at namespace scope; an
    // application made earlier in the process is reused.
    if (!qApp)
        new QApplication(argc, argv);
    GridDemoWindow window;
    window.show();
    QApplication::processEvents();
    TBMDBGrid* grid = window.grid();
    EXPECT_EQ(window.table()->recordCount(), 100000);
    EXPECT_LT(grid->DataLink().bufferCount(), 40);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_PageDown);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    const QString folder = QString::fromLocal8Bit(qgetenv("TAMRO_BINARY_DIR"));
    // QImage::save creates no folders, so the grid subfolder must exist beforehand.
    const QString path = QDir(folder.isEmpty() ? QDir::tempPath() : folder + "/grid").filePath("grid_demo.png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(window.table()->recNo(), 100000);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 100000);
}

} // namespace
