/*
 * Keeps running change figures for five database counters, each sample being compared with the
 * total left by the one before.
 */
#include "admintool/server/perf_snapshot.h"

#include "platform/db/database_info.h"

#include <cstdlib>

namespace wyn {

void TPerfCounter::sample(qint64 current, bool trackAbsolute)
{
    if (Total > 0) {
        if (current == Total) {
            Last = 0;
        } else {
            Last = current - Total;
            ++Count;
            // The previous total, as the figures have always shown it.
            Avg = Total / Count;
        }
    }
    // Only rises raise Max: a change of -40 leaves it alone, but counts as 40 for MaxAbs when that
    // is tracked.
    if (Last > Max)
        Max = Last;
    Total = current;
    if (trackAbsolute && std::abs(Last) > MaxAbs)
        MaxAbs = std::abs(Last);
}

void TPerfSnapShot::sample(const db::DatabaseInfo& info)
{
    Fetches.sample(info.fetches);
    Marks.sample(info.marks);
    Reads.sample(info.reads);
    Writes.sample(info.writes);
    Memory.sample(info.currentMemory, true);
}

} // namespace wyn
