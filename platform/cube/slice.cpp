#include "platform/cube/slice.h"

#include "platform/cube/cube_data.h"
#include "platform/db/decimal.h"

#include <algorithm>
#include <limits>
#include <set>

namespace cube {

namespace {

// How a measure reads the rows: the column of its field and what it gathers.
struct MeasureReader {
    enum class Mode { None, Count, Units, Doubles };
    const CubeColumn* column = nullptr;
    Mode mode = Mode::None;

    MeasureReader(const CubeData& data, int field, Aggregate aggregate)
    {
        if (field < 0)
            return;
        column = &data.column(field);
        const CubeField& description = data.field(field);
        if (aggregate == Aggregate::Count || !description.isNumeric())
            mode = Mode::Count;
        else
            mode = description.kind == ValueKind::Float ? Mode::Doubles : Mode::Units;
    }
    void add(CellAccumulator& accumulator, int row) const
    {
        if (mode == Mode::None)
            return;
        const quint32 code = column->codes.at(size_t(row));
        if (column->isNullCode(code))
            return;
        switch (mode) {
        case Mode::Units: accumulator.addUnits(column->keys[code]); break;
        case Mode::Doubles: accumulator.addDouble(column->doubles[code]); break;
        default: ++accumulator.count; break;
        }
    }
};

} // namespace

Slice::Slice(CubeData& data, QObject* parent) : QObject(parent), m_data(data)
{
    connect(&m_data, &CubeData::reloaded, this, &Slice::recompute);
    recompute();
}

void Slice::setFields(Axis axis, const QStringList& keys)
{
    m_axes[index(axis)].keys = keys;
    recompute();
}

void Slice::setMeasures(const std::vector<Measure>& measures)
{
    m_measures = measures;
    recompute();
}

void Slice::setFilter(const QString& key, const QVariantList& excluded)
{
    if (excluded.isEmpty())
        m_filters.remove(key);
    else
        m_filters.insert(key, excluded);
    recompute();
}

void Slice::setFilters(const QHash<QString, QVariantList>& filters)
{
    m_filters = filters;
    recompute();
}

void Slice::setTotals(Axis axis, bool shown)
{
    m_axes[index(axis)].totals = shown;
    recompute();
}

void Slice::setSubtotals(Axis axis, bool shown)
{
    m_axes[index(axis)].subtotals = shown;
    recompute();
}

void Slice::setSort(Axis axis, const AxisSort& sort)
{
    m_axes[index(axis)].sort = sort;
    recompute();
}

void Slice::setCollapsed(Axis axis, const QVariantList& path, bool collapsed)
{
    QList<QVariantList>& paths = m_axes[index(axis)].collapsed;
    paths.removeAll(path);
    if (collapsed)
        paths.append(path);
    recompute();
}

void Slice::setCollapsedMembers(Axis axis, const QList<QVariantList>& paths)
{
    m_axes[index(axis)].collapsed = paths;
    recompute();
}

void Slice::endUpdate()
{
    if (m_updating > 0 && --m_updating == 0)
        recompute();
}

std::vector<int> Slice::axisFields(const AxisState& axis) const
{
    std::vector<int> fields;
    for (const QString& key : axis.keys) {
        const int field = m_data.fieldIndex(key);
        if (field >= 0)
            fields.push_back(field);
    }
    return fields;
}

std::vector<int> Slice::includedRows() const
{
    std::vector<std::pair<int, std::vector<bool>>> excluded;
    for (auto it = m_filters.begin(); it != m_filters.end(); ++it) {
        const int field = m_data.fieldIndex(it.key());
        if (field < 0)
            continue;
        std::vector<bool> codes(size_t(m_data.memberCount(field)), false);
        for (const QVariant& value : it.value()) {
            const int code = m_data.codeOf(field, value);
            if (code >= 0)
                codes[size_t(code)] = true;
        }
        excluded.emplace_back(field, std::move(codes));
    }
    std::vector<int> rows;
    rows.reserve(size_t(m_data.rowCount()));
    for (int row = 0; row < m_data.rowCount(); ++row) {
        const bool out = std::any_of(excluded.begin(), excluded.end(), [&](const auto& filter) {
            return filter.second[size_t(m_data.code(filter.first, row))];
        });
        if (!out)
            rows.push_back(row);
    }
    return rows;
}

std::vector<CellAccumulator> Slice::nodeTotals(const AxisTree& tree, const std::vector<int>& rows, int measure) const
{
    std::vector<CellAccumulator> totals(size_t(tree.nodeCount()));
    const Measure& description = m_measures[size_t(measure)];
    const MeasureReader reader(m_data, m_data.fieldIndex(description.field), description.aggregate);
    for (size_t position = 0; position < rows.size(); ++position)
        reader.add(totals[size_t(tree.leafOfRow(position))], rows[position]);
    // Children come after their parents: folding from the end gives every node its whole.
    for (int node = tree.nodeCount() - 1; node > 0; --node)
        totals[size_t(tree.node(node).parent)].merge(totals[size_t(node)]);
    return totals;
}

Slice::AxisLines Slice::buildLines(const AxisState& axis, const std::vector<int>& fields, const AxisTree& tree,
                                   const std::vector<int>& rows) const
{
    AxisLines result;
    const int depth = tree.depth();
    const bool sortByMeasure = axis.sort.byMeasure && axis.sort.measure >= 0
        && size_t(axis.sort.measure) < m_measures.size()
        && m_data.fieldIndex(m_measures[size_t(axis.sort.measure)].field) >= 0;
    std::vector<double> sortValues;
    if (sortByMeasure) {
        const Measure& measure = m_measures[size_t(axis.sort.measure)];
        for (const CellAccumulator& total : nodeTotals(tree, rows, axis.sort.measure))
            sortValues.push_back(sortValue(total, measure));
    }
    std::set<std::vector<int>> collapsed;
    for (const QVariantList& path : axis.collapsed) {
        std::vector<int> codes;
        for (qsizetype level = 0; level < path.size() && level < depth; ++level)
            codes.push_back(m_data.codeOf(fields[size_t(level)], path[level]));
        if (path.size() <= depth && std::find(codes.begin(), codes.end(), -1) == codes.end())
            collapsed.insert(codes);
    }
    result.leafPosition.assign(size_t(tree.nodeCount()), -1);
    std::vector<int> codes;
    // Leaves take their positions in display order, so that every member covers a run of them.
    const auto placeLeaves = [&](const auto& self, int node) -> void {
        if (tree.node(node).children.empty()) {
            result.leafPosition[size_t(node)] = result.leafCount++;
            return;
        }
        for (int child : tree.node(node).children)
            self(self, child);
    };
    const auto emitChildren = [&](const auto& self, int parent) -> void {
        std::vector<int> ordered = tree.node(parent).children;
        if (sortByMeasure) {
            std::stable_sort(ordered.begin(), ordered.end(),
                             [&](int a, int b) { return sortValues[size_t(a)] < sortValues[size_t(b)]; });
        }
        if (axis.sort.descending)
            std::reverse(ordered.begin(), ordered.end());
        for (int child : ordered) {
            codes.push_back(tree.node(child).code);
            HeaderLine line;
            line.codes = codes;
            for (size_t level = 0; level < codes.size(); ++level)
                line.texts << m_data.memberText(fields[level], codes[level]);
            line.hasChildren = int(codes.size()) < depth;
            line.collapsed = line.hasChildren && collapsed.count(codes) > 0;
            const int first = result.leafCount;
            if (line.hasChildren && !line.collapsed) {
                self(self, child);
                if (axis.subtotals) {
                    line.kind = HeaderLine::Kind::Subtotal;
                    result.lines.push_back(line);
                    result.leafRanges.emplace_back(first, result.leafCount);
                }
            } else {
                placeLeaves(placeLeaves, child);
                result.lines.push_back(line);
                result.leafRanges.emplace_back(first, result.leafCount);
            }
            codes.pop_back();
        }
    };
    if (depth > 0)
        emitChildren(emitChildren, 0);
    else
        placeLeaves(placeLeaves, 0);
    if (axis.totals || depth == 0 || result.lines.empty()) {
        HeaderLine total;
        total.kind = HeaderLine::Kind::Total;
        result.lines.push_back(total);
        result.leafRanges.emplace_back(0, result.leafCount);
    }
    return result;
}

SliceCell Slice::cellOf(const CellAccumulator& accumulator, const Measure& measure) const
{
    const int field = m_data.fieldIndex(measure.field);
    if (field < 0 || accumulator.count == 0)
        return {};
    const CubeField& description = m_data.field(field);
    if (measure.aggregate == Aggregate::Count)
        return {accumulator.count, QString::number(accumulator.count)};
    if (!description.isNumeric())
        return {};
    const bool isFloat = description.kind == ValueKind::Float;
    const auto exact = [&](qint64 units) -> QVariant {
        if (description.kind == ValueKind::Decimal)
            return QVariant::fromValue(db::Decimal(units, description.scale));
        return units;
    };
    QVariant value;
    switch (measure.aggregate) {
    case Aggregate::Sum: value = isFloat ? QVariant(accumulator.sum) : exact(accumulator.units); break;
    case Aggregate::Min: value = isFloat ? QVariant(accumulator.minimum) : exact(accumulator.minimumUnits); break;
    case Aggregate::Max: value = isFloat ? QVariant(accumulator.maximum) : exact(accumulator.maximumUnits); break;
    case Aggregate::Average: {
        double total = isFloat ? accumulator.sum : exact(accumulator.units).toDouble();
        value = total / double(accumulator.count);
        break;
    }
    default: break;
    }
    CubeField shown = description;
    if (measure.aggregate == Aggregate::Average && shown.format == DisplayFormat::Integer)
        shown.format = DisplayFormat::Number;
    return {value, m_data.formatNumber(shown, value.toDouble())};
}

// The value a member sorts by; an empty cell ranks below every number.
double Slice::sortValue(const CellAccumulator& accumulator, const Measure& measure) const
{
    const QVariant value = cellOf(accumulator, measure).value;
    return value.isNull() ? std::numeric_limits<double>::lowest() : value.toDouble();
}

void Slice::recompute()
{
    if (m_updating > 0)
        return;
    const std::vector<int> rows = includedRows();
    const std::vector<int> rowFields = axisFields(m_axes[0]);
    const std::vector<int> columnFields = axisFields(m_axes[1]);
    const AxisTree rowTree(m_data, rowFields, rows);
    const AxisTree columnTree(m_data, columnFields, rows);
    AxisLines rowLines = buildLines(m_axes[0], rowFields, rowTree, rows);
    AxisLines columnLines = buildLines(m_axes[1], columnFields, columnTree, rows);
    std::vector<MeasureReader> readers;
    SliceResult result;
    for (const Measure& measure : m_measures) {
        const int field = m_data.fieldIndex(measure.field);
        readers.emplace_back(m_data, field, measure.aggregate);
        result.measureCaptions << (field >= 0 ? m_data.field(field).caption : measure.field);
    }
    const size_t measureCount = m_measures.size();
    const size_t rowCount = rowLines.lines.size();
    const size_t columnCount = columnLines.lines.size();
    // Every included row goes to the one pair of leaves it belongs to...
    const size_t stride = size_t(columnLines.leafCount) * measureCount;
    std::vector<CellAccumulator> leaves(size_t(rowLines.leafCount) * stride);
    for (size_t position = 0; position < rows.size(); ++position) {
        const size_t rowLeaf = size_t(rowLines.leafPosition[size_t(rowTree.leafOfRow(position))]);
        const size_t columnLeaf = size_t(columnLines.leafPosition[size_t(columnTree.leafOfRow(position))]);
        CellAccumulator* cell = &leaves[rowLeaf * stride + columnLeaf * measureCount];
        for (size_t measure = 0; measure < measureCount; ++measure)
            readers[measure].add(cell[measure], rows[position]);
    }
    // ...then each row line merges its run of row leaves, and each cell its run of column leaves.
    std::vector<CellAccumulator> byRowLine(rowCount * stride);
    for (size_t line = 0; line < rowCount; ++line) {
        const auto [first, end] = rowLines.leafRanges[line];
        for (int leaf = first; leaf < end; ++leaf) {
            for (size_t slot = 0; slot < stride; ++slot)
                byRowLine[line * stride + slot].merge(leaves[size_t(leaf) * stride + slot]);
        }
    }
    result.cells.reserve(rowCount * columnCount * measureCount);
    std::vector<CellAccumulator> cell(measureCount);
    for (size_t line = 0; line < rowCount; ++line) {
        for (size_t column = 0; column < columnCount; ++column) {
            std::fill(cell.begin(), cell.end(), CellAccumulator());
            const auto [first, end] = columnLines.leafRanges[column];
            for (int leaf = first; leaf < end; ++leaf) {
                for (size_t measure = 0; measure < measureCount; ++measure)
                    cell[measure].merge(byRowLine[line * stride + size_t(leaf) * measureCount + measure]);
            }
            for (size_t measure = 0; measure < measureCount; ++measure)
                result.cells.push_back(cellOf(cell[measure], m_measures[measure]));
        }
    }
    result.rows = std::move(rowLines.lines);
    result.columns = std::move(columnLines.lines);
    m_result = std::move(result);
    emit changed();
}

bool Slice::rowMatches(int row, const std::vector<int>& fields, const HeaderLine& line) const
{
    for (size_t level = 0; level < line.codes.size() && level < fields.size(); ++level) {
        if (m_data.code(fields[level], row) != line.codes[level])
            return false;
    }
    return true;
}

std::vector<int> Slice::drillThrough(int rowLine, int columnLine) const
{
    std::vector<int> found;
    if (rowLine < 0 || columnLine < 0 || size_t(rowLine) >= m_result.rows.size()
        || size_t(columnLine) >= m_result.columns.size())
        return found;
    const std::vector<int> rowFields = axisFields(m_axes[0]);
    const std::vector<int> columnFields = axisFields(m_axes[1]);
    for (int row : includedRows()) {
        if (rowMatches(row, rowFields, m_result.rows[size_t(rowLine)])
            && rowMatches(row, columnFields, m_result.columns[size_t(columnLine)]))
            found.push_back(row);
    }
    return found;
}

} // namespace cube
