// The performance monitor's figures as a table of ticks.

#include "admintool/server/perf_snapshot.h"

#include "platform/db/database_info.h"

#include <gtest/gtest.h>

using namespace wyn;

namespace {

// One row of a table: the reading that goes in, then the five figures expected after it. The rows
// are written as plain lists, so the order of the fields matters.
struct Tick {
    qint64 current;
    qint64 last, max, total, avg, count;
};

// Feeds all readings to one counter, so each row builds on the ones before it; the row number in a
// message counts from 1.
void expectTicks(const std::vector<Tick>& ticks)
{
    TPerfCounter counter;
    int n = 0;
    for (const Tick& tick : ticks) {
        counter.sample(tick.current);
        ++n;
        EXPECT_EQ(counter.Last, tick.last) << "tick " << n;
        EXPECT_EQ(counter.Max, tick.max) << "tick " << n;
        EXPECT_EQ(counter.Total, tick.total) << "tick " << n;
        EXPECT_EQ(counter.Avg, tick.avg) << "tick " << n;
        EXPECT_EQ(counter.Count, tick.count) << "tick " << n;
    }
}

} // namespace

TEST(PerfSnapShot, TheFirstTickOnlyRecordsTheTotal)
{
    // The second reading gives a change of 250. The average divides the total before the tick by
    // the new count: 1000 / 1 = 1000.
    expectTicks({
        {1000, 0, 0, 1000, 0, 0},
        {1250, 250, 250, 1250, 1000, 1},
    });
}

TEST(PerfSnapShot, AnUnchangedCounterGivesNoChangeAndNoCount)
{
    expectTicks({
        {100, 0, 0, 100, 0, 0},
        {160, 60, 60, 160, 100, 1},
        {160, 0, 60, 160, 100, 1},
        {170, 10, 60, 170, 80, 2}, // 160 div 2
    });
}

TEST(PerfSnapShot, ACounterStillAtZeroProducesNoChange)
{
    // A previous total of 0 counts as no reading yet, so the step from 0 to 40 is not a change;
    // only 40 to 50 is.
    expectTicks({
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {40, 0, 0, 40, 0, 0},
        {50, 10, 10, 50, 40, 1},
    });
}

TEST(PerfSnapShot, ReleasedMemoryGivesANegativeChangeAndItsAbsoluteMaximum)
{
    db::DatabaseInfo info;
    TPerfSnapShot snapshot;
    const qint64 big = 3LL * 1024 * 1024 * 1024; // past 32 bits
    // The changes are +4096 and then -12288, that is (big - 8192) - (big + 4096). The largest
    // signed change stays 4096, while the largest by size is 12288. The readings lie above
    // 2147483647, the signed 32-bit limit.
    const qint64 memory[] = {big, big + 4096, big - 8192};
    for (qint64 current : memory) {
        info.currentMemory = current;
        snapshot.sample(info);
    }
    EXPECT_EQ(snapshot.Memory.Last, -12288);
    EXPECT_EQ(snapshot.Memory.Max, 4096);
    EXPECT_EQ(snapshot.Memory.MaxAbs, 12288);
    EXPECT_EQ(snapshot.Memory.Total, big - 8192);
    // Only memory keeps the absolute maximum.
    EXPECT_EQ(snapshot.Fetches.MaxAbs, 0);
}

TEST(PerfSnapShot, EachGroupTakesItsOwnCounter)
{
    db::DatabaseInfo info;
    TPerfSnapShot snapshot;
    // The steps from 1 to 5 all differ, so two groups reading each other's counter would be
    // noticed.
    info.fetches = 10, info.marks = 20, info.reads = 30, info.writes = 40, info.currentMemory = 50;
    snapshot.sample(info);
    info.fetches = 11, info.marks = 22, info.reads = 33, info.writes = 44, info.currentMemory = 55;
    snapshot.sample(info);
    EXPECT_EQ(snapshot.Fetches.Last, 1);
    EXPECT_EQ(snapshot.Marks.Last, 2);
    EXPECT_EQ(snapshot.Reads.Last, 3);
    EXPECT_EQ(snapshot.Writes.Last, 4);
    EXPECT_EQ(snapshot.Memory.Last, 5);
}
