#pragma once
// What the chart of a slice draws, computed from the slice alone: the members
// of the first row field as categories, one series per member of the first
// column field (one named after the measure when the column axis is empty),
// and the first measure's value of each pair. Totals are left out; an empty
// cell is a bar of 0.

#include "platform/cube/cube_field.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

namespace cube {

class Slice;

struct ChartData {
    QStringList categories;
    QStringList seriesNames;
    std::vector<std::vector<double>> values; // per series, per category
    DisplayFormat format = DisplayFormat::Plain; // of the values
    QChar decimalSeparator = QLatin1Char('.'); // the cube's, as the grid shows numbers

    static ChartData of(const Slice& slice);
    // Same categories and series: the chart only changes its values.
    bool sameShape(const ChartData& other) const
    {
        return categories == other.categories && seriesNames == other.seriesNames;
    }
};

} // namespace cube
