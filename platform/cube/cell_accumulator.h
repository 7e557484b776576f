#pragma once
// What a cell gathers of one measure: the count of non-null values and their
// sum, minimum and maximum, exact in units for integer and NUMERIC fields.
// Accumulators merge, so that a total is the merge of the cells under it.
// Units add up in 128 bits: two BIGINT values near the top of their range
// already pass what 64 bits hold, and a wrapped sum would show as a plausible
// wrong number; the slice says so when a sum cannot be shown.

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace cube {

struct CellAccumulator {
    qint64 count = 0;
    __int128 units = 0;
    double sum = 0;
    double minimum = std::numeric_limits<double>::max();
    double maximum = std::numeric_limits<double>::lowest();
    qint64 minimumUnits = std::numeric_limits<qint64>::max();
    qint64 maximumUnits = std::numeric_limits<qint64>::min();

    void addUnits(qint64 value)
    {
        ++count;
        units += value;
        minimumUnits = std::min(minimumUnits, value);
        maximumUnits = std::max(maximumUnits, value);
    }
    void addDouble(double value)
    {
        ++count;
        sum += value;
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    void merge(const CellAccumulator& other)
    {
        count += other.count;
        units += other.units;
        sum += other.sum;
        minimum = std::min(minimum, other.minimum);
        maximum = std::max(maximum, other.maximum);
        minimumUnits = std::min(minimumUnits, other.minimumUnits);
        maximumUnits = std::max(maximumUnits, other.maximumUnits);
    }
};

} // namespace cube
