// The store a query keeps its raw rows in: rows keep their bytes across the
// blocks they fill, whatever their width.
#include "platform/db/row_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace db;

namespace {

void fill(char* row, size_t size, int number)
{
    for (size_t i = 0; i < size; ++i)
        row[i] = char((number * 31 + int(i)) & 0x7f);
}

bool holds(const char* row, size_t size, int number)
{
    for (size_t i = 0; i < size; ++i)
        if (row[i] != char((number * 31 + int(i)) & 0x7f))
            return false;
    return true;
}

} // namespace

TEST(RowStore, RowsOfEveryWidthKeepTheirBytesAcrossBlocks)
{
    struct Case {
        size_t rowSize;
        int rows;
    };
    // Narrow rows over every block size up to the largest and past it; a
    // row wider than the first block; a row wider than the largest.
    const Case cases[] = {{8, 300000}, {120, 60000}, {100 * 1024, 40}, {3 * 1024 * 1024, 3}};
    for (const Case& testCase : cases) {
        // Twice: the second store fills blocks the first gave back.
        for (int pass = 0; pass < 2; ++pass) {
            RowStore store;
            store.reset(testCase.rowSize);
            std::vector<char*> rows;
            for (int i = 0; i < testCase.rows; ++i) {
                rows.push_back(store.allocate());
                fill(rows.back(), testCase.rowSize, i);
            }
            int intact = 0;
            for (int i = 0; i < testCase.rows; ++i)
                intact += holds(rows[size_t(i)], testCase.rowSize, i) ? 1 : 0;
            EXPECT_EQ(intact, testCase.rows) << testCase.rowSize;
            EXPECT_GE(store.bytesHeld(), testCase.rowSize * size_t(testCase.rows)) << testCase.rowSize;
            // No more than one block left partly empty, at most the largest one
            // or a single row.
            EXPECT_LE(store.bytesHeld(),
                      testCase.rowSize * size_t(testCase.rows) + std::max<size_t>(2 * 1024 * 1024, testCase.rowSize))
                << testCase.rowSize;
            store.clear();
            EXPECT_EQ(store.bytesHeld(), 0u);
        }
    }
}

TEST(RowStore, TheLastRowGivenBackIsTheNextOneMade)
{
    RowStore store;
    store.reset(64);
    char* first = store.allocate();
    char* second = store.allocate();
    EXPECT_EQ(second, first + 64);
    store.releaseLast();
    EXPECT_EQ(store.allocate(), second);
}
