/*
 * Checks how the source table model shows a cube's loaded rows: captions, display texts, a chosen
 * subset of rows and the return to the full set after a reload.
 */
#include "platform/cube/fuzz/layout_fuzz_cube.h"
#include "platform/cube/source_table_model.h"

#include <gtest/gtest.h>

using namespace cube;

namespace {

TEST(SourceTableModelTest, ShowsTheSourceRowsWithCaptionsAndDisplayFormats)
{
    db::MemTable table;
    fillLayoutFuzzTable(table);
    table.fieldByName("MONTANT")->setDisplayLabel("Montant");
    CubeData data;
    data.load(table);
    SourceTableModel model(data);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 6); // no derived date parts
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "Montant");
    EXPECT_EQ(model.index(1, 2).data().toString(), "10/02/2024");
    EXPECT_EQ(model.index(3, 3).data().toString(), "3.75");
    EXPECT_EQ(model.index(0, 5).data().toString(), "1");

    // The model follows the given order and drops index 99, since the table has four rows: source
    // row 3 comes first, then row 1.
    model.setRows({3, 1, 99});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 3).data().toString(), "3.75");
    EXPECT_EQ(model.index(1, 0).data().toString(), "Nord");
    // A new load discards the chosen rows.
    data.load(table);
    EXPECT_EQ(model.rowCount(), 4);
}

} // namespace
