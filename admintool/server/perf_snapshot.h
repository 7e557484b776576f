#pragma once
// The performance monitor's figures: for each of five counters of the
// database, the change since the previous sample and what it has added up to.
// Everything is 64 bits: the memory counter is in bytes.

#include <QtGlobal>

namespace db {
struct DatabaseInfo;
}

namespace wyn {

struct TPerfCounter {
    qint64 Last = 0; // change since the previous sample
    qint64 Max = 0; // largest change seen
    qint64 Total = 0; // the counter at the previous sample
    qint64 Avg = 0;
    qint64 Count = 0; // samples in which the counter changed
    qint64 MaxAbs = 0; // largest absolute change; kept for memory only

    // The first sample of a counter only records its total.
    void sample(qint64 current, bool trackAbsolute = false);
};

struct TPerfSnapShot {
    TPerfCounter Fetches;
    TPerfCounter Marks;
    TPerfCounter Reads;
    TPerfCounter Writes;
    TPerfCounter Memory;

    void sample(const db::DatabaseInfo& info);
};

} // namespace wyn
