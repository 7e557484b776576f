// The dataset's row list: order kept through inserts and removals on either
// side of a segment's edge, and rows that keep what they own when moved.
#include "platform/db/row_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace db;

namespace {

DataRow rowNumbered(quint32 serial)
{
    DataRow row;
    row.serial = serial;
    return row;
}

std::vector<quint32> serials(const RowList& rows)
{
    std::vector<quint32> result;
    for (const DataRow& row : rows)
        result.push_back(row.serial);
    return result;
}

} // namespace

TEST(RowList, InsertsAndRemovalsKeepTheOrderAcrossSegments)
{
    RowList rows;
    std::vector<quint32> expected;
    for (quint32 i = 0; i < 10000; ++i) {
        rows.push_back(rowNumbered(i));
        expected.push_back(i);
    }
    // A segment holds 4096 rows: positions on and beside its edges.
    for (const size_t position : {size_t(0), size_t(4095), size_t(4096), size_t(8191), size_t(10000)}) {
        // Each position is taken in the list as already grown: 10000 is reached with 10004 rows
        // present, so that insert has four rows after it. Serials from 90000 up cannot be confused
        // with the original 0 to 9999.
        rows.insert(rows.begin() + std::ptrdiff_t(position), rowNumbered(90000 + quint32(position)));
        expected.insert(expected.begin() + std::ptrdiff_t(position), 90000 + quint32(position));
    }
    for (const size_t position : {size_t(4097), size_t(0), size_t(10002)}) {
        // The inserts leave 10005 rows and the first two removals 10003, so position 10002 is the
        // last row. Its removal makes serial 9998 the one back() must give.
        rows.erase(rows.begin() + std::ptrdiff_t(position));
        expected.erase(expected.begin() + std::ptrdiff_t(position));
    }
    EXPECT_EQ(rows.size(), expected.size());
    EXPECT_EQ(serials(rows), expected);
    EXPECT_EQ(rows.back().serial, expected.back());
}

TEST(RowList, MovedRowsKeepTheirOverlayAndAClearedListIsEmpty)
{
    RowList rows;
    for (quint32 i = 0; i < 5000; ++i)
        rows.push_back(rowNumbered(i));
    rows[4095].ensureOverlay(3).calculatedValid = true;
    // Index 4095 is the last place of the first segment; one insert before it pushes that row,
    // overlay included, to 4096 in the next segment.
    rows.insert(rows.begin() + 10, rowNumbered(77));
    ASSERT_NE(rows[4096].overlay, nullptr);
    EXPECT_TRUE(rows[4096].overlay->calculatedValid);
    EXPECT_EQ(rows[4096].serial, 4095u);
    // Takes out the only row with an overlay, so none may remain on its neighbours. The count
    // returns to 5000 + 1 - 1.
    rows.erase(rows.begin() + 4096);
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const DataRow& row) { return row.overlay != nullptr; }));

    RowList moved = std::move(rows);
    EXPECT_EQ(moved.size(), 5000u);
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.begin(), moved.end());
}
