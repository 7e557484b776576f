/*
 * Turns a slice into plain chart numbers by building a second, smaller slice over the same data
 * and reading that one's result. ChartData::of fills the reduced slice first, then takes
 * categories from its row lines, series from its column lines and one value per pair from its
 * cells. The number format and the column-axis test come from the slice passed in, which is only
 * read.
 */
#include "platform/cube/widgets/chart_data.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"

namespace cube {

namespace {

// The values of the first measure by the first field of each axis: the slice
// reduced to those, without totals, so that a member with several children
// is one category whatever the slice folds or shows of its children.
void copyReduced(const Slice& slice, Slice& reduced)
{
    reduced.beginUpdate();
    for (Axis axis : {Axis::Rows, Axis::Columns}) {
        reduced.setFields(axis, slice.fields(axis).mid(0, 1));
        reduced.setTotals(axis, false);
        reduced.setSubtotals(axis, false);
        reduced.setSort(axis, slice.sort(axis));
    }
    // Copies at most one measure; a slice without measures gives an empty list here and a chart of
    // zeros later.
    std::vector<Measure> measures(slice.measures().begin(),
                                  slice.measures().begin() + std::min<size_t>(1, slice.measures().size()));
    reduced.setMeasures(measures);
    reduced.setFilters(slice.filters());
    reduced.endUpdate();
}

QString lineText(const HeaderLine& line)
{
    return line.kind == HeaderLine::Kind::Total ? QStringLiteral("Total") : line.texts.value(0);
}

// The format follows what the aggregate yields rather than the field alone: a count is whole
// whatever it counts, and an average of an Integer field becomes Number because 1 and 2 average to
// 1.5.
DisplayFormat formatOf(const Slice& slice)
{
    if (slice.measures().empty())
        return DisplayFormat::Plain;
    const Measure& measure = slice.measures().front();
    if (measure.aggregate == Aggregate::Count)
        return DisplayFormat::Integer;
    const int field = slice.data().fieldIndex(measure.field);
    if (field < 0)
        return DisplayFormat::Plain;
    const DisplayFormat format = slice.data().field(field).format;
    return measure.aggregate == Aggregate::Average && format == DisplayFormat::Integer ? DisplayFormat::Number : format;
}

} // namespace

ChartData ChartData::of(const Slice& slice)
{
    Slice reduced(slice.data());
    copyReduced(slice, reduced);
    // The result is held by reference, so the reduced slice has to stay alive until the last cell
    // is read.
    const SliceResult& result = reduced.result();
    ChartData chart;
    chart.format = formatOf(slice);
    chart.decimalSeparator = slice.data().decimalSeparator();
    for (const HeaderLine& line : result.rows)
        chart.categories << lineText(line);
    const bool columnsEmpty = slice.fields(Axis::Columns).isEmpty();
    for (const HeaderLine& line : result.columns)
        chart.seriesNames << (columnsEmpty ? result.measureCaptions.value(0) : lineText(line));
    // Sized series first, then category: 2 series over 3 categories give 2 vectors of 3 zeros. The
    // early return below relies on this, leaving the shape complete when there is no measure to
    // read.
    chart.values.assign(size_t(chart.seriesNames.size()), std::vector<double>(size_t(chart.categories.size()), 0.0));
    if (result.measureCount() == 0)
        return chart;
    for (size_t column = 0; column < result.columns.size(); ++column) {
        for (size_t row = 0; row < result.rows.size(); ++row) {
            const QVariant value = result.cell(int(row), int(column), 0).value;
            chart.values[column][row] = value.isNull() ? 0.0 : value.toDouble();
        }
    }
    return chart;
}

} // namespace cube
