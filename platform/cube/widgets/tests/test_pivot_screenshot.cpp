/*
 * Fills an in-memory table with generated sales, loads it into a cube, slices it by region and
 * town against year and quarter, then shows a grid and its tool bar in one window and saves a grab
 * of it. The checks cover the picture's existence, its width and the saving, not the drawn
 * content. The table, cube, slice and window are locals built in order of dependency, so the
 * widgets are destroyed before the slice they refer to.
 */
#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"
#include "platform/cube/widgets/pivot_grid.h"
#include "platform/cube/widgets/pivot_tool_bar.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"

#include <QDir>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace cube;

namespace {

// Renders the grid with two-level headers both ways, subtotals, totals and the
// tool region, and keeps the picture in the build folder for people to look at.
TEST(PivotGridScreenshot, RendersTwoLevelHeadersWithSubtotalsTotalsAndTheToolRegion)
{
    db::MemTable table;
    table.addField("REGION", db::FieldType::String, 20)->setDisplayLabel("Région");
    table.addField("VILLE", db::FieldType::String, 20)->setDisplayLabel("Ville");
    table.addField("JOUR", db::FieldType::Date)->setDisplayLabel("Jour");
    table.addField("MONTANT", db::FieldType::Decimal)->setPrecision(15, 2);
    table.fieldByName("MONTANT")->setDisplayLabel("Montant");
    table.open();
    const char* towns[][2] = {
        {"Nord", "Lille"}, {"Nord", "Arras"}, {"Sud", "Nice"}, {"Sud", "Pau"}, {"Ouest", "Brest"}};
    // Row 7 takes town 7 % 5 = 2 (Sud, Nice) and day 42, 2024-02-12. A town comes back every 30
    // days, and the last row falls on 2025-12-15, so all five towns have amounts in all eight
    // quarters.
    for (int row = 0; row < 120; ++row) {
        table.append();
        table.fieldByName("REGION")->setValue(QString::fromUtf8(towns[row % 5][0]));
        table.fieldByName("VILLE")->setValue(QString::fromUtf8(towns[row % 5][1]));
        table.fieldByName("JOUR")->setValue(QDate(2024, 1, 1).addDays(row * 6));
        table.fieldByName("MONTANT")->setValue(QVariant::fromValue(db::Decimal(1000 + row * 37, 2)));
        table.post();
    }
    CubeData cube;
    cube.load(table);
    Slice slice(cube);
    slice.beginUpdate();
    slice.setFields(Axis::Rows, {"REGION", "VILLE"});
    slice.setFields(Axis::Columns, {"JOUR:year", "JOUR:quarter"});
    slice.setMeasures({{"MONTANT", Aggregate::Sum}});
    slice.endUpdate();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new PivotGrid(slice, &window);
    layout->addWidget(new PivotToolBar(*grid, &window));
    layout->addWidget(grid);
    window.resize(1100, 520);
    window.show();
    grid->setCurrentCell(1, 1);
    const QImage picture = window.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 1100);
    // Without the variable the picture goes to the temporary folder; a later run overwrites it.
    const QString folder = qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath());
    EXPECT_TRUE(picture.save(QDir(folder).filePath("cube-pivot-grid.png")));
}

} // namespace
