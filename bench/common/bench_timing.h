#pragma once
// Timing helpers the benchmarks share: a timer's reading in milliseconds and
// the median of a series of runs.

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace bench {

inline double milliseconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1.0e6;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench
