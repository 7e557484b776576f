/*
 * Turns the source rows of a cube into the header lines and cells of a pivot table. Setters store
 * one setting and call recompute, which runs compute unless an update is open, and falls back to
 * the last working settings when it fails. compute filters the rows, builds one tree per axis,
 * flattens each tree into lines that cover runs of leaves, gathers the rows per pair of leaves,
 * then merges those pairs into the cells of every line pair covering them. The result and the
 * settings to go back to are replaced together at its end, just before changed is emitted.
 */
#include "platform/cube/slice.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/key_dictionary.h"
#include "platform/cube/layout_error.h"
#include "platform/db/decimal.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>

namespace cube {

namespace {

// How a measure reads the rows: the column of its field and what it gathers.
struct MeasureReader {
    // Units adds up the integer keys of the column, Doubles its floating values; Count needs
    // neither and only notes that a value is there.
    enum class Mode { None, Count, Units, Doubles };
    const CubeColumn* column = nullptr;
    Mode mode = Mode::None;

    // A negative field, one the data doesn't have, leaves the column null and the mode None, so
    // that the measure still holds its place among the readers but gathers nothing.
    MeasureReader(const CubeData& data, int field, Aggregate aggregate)
    {
        if (field < 0)
            return;
        column = &data.column(field);
        const CubeField& description = data.field(field);
        // Count is tested first, so counting a numeric field reads no number. A text field under
        // another aggregate is merely counted too, and cellOf then shows it as empty.
        if (aggregate == Aggregate::Count || !description.isNumeric())
            mode = Mode::Count;
        else
            mode = description.kind == ValueKind::Float ? Mode::Doubles : Mode::Units;
    }
    void add(CellAccumulator& accumulator, int row) const
    {
        // Must come before the column is read, which is null in this mode.
        if (mode == Mode::None)
            return;
        const quint32 code = column->codes.at(size_t(row));
        // Nulls reach no accumulator: they are not counted, and an average divides by the non-null
        // values alone.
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
    // A reload may change codes and members, so everything derived from them is rebuilt.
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
    // A measure sort refers to this list by index; buildLines ignores an index that no longer
    // fits.
    m_measures = measures;
    recompute();
}

void Slice::setFilter(const QString& key, const QVariantList& excluded)
{
    // An empty exclusion is the same as no filter, so the key is dropped rather than kept with
    // nothing to exclude.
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
    // Removing first keeps a path at most once in the list, however often the member is collapsed.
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
    // Updates nest: only the outermost end recomputes, and an end without a beginning does
    // nothing. The counter is back at 0 before recompute may throw, so later setters work
    // normally.
    if (m_updating > 0 && --m_updating == 0)
        recompute();
}

// Keys the data doesn't know are skipped here but stay in the axis, so the field takes its place
// again if a reload brings it back. The position in the returned list is the level used by the
// tree, the codes and the header lines.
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

// Each filter becomes a table of flags indexed by member code, so testing a row costs one lookup
// per filter. A row is left out as soon as one filter excludes its member; the others come back in
// ascending order.
std::vector<int> Slice::includedRows() const
{
    std::vector<std::pair<int, std::vector<bool>>> excluded;
    for (auto it = m_filters.begin(); it != m_filters.end(); ++it) {
        const int field = m_data.fieldIndex(it.key());
        if (field < 0)
            continue;
        std::vector<bool> codes(size_t(m_data.memberCount(field)), false);
        for (const QVariant& value : it.value()) {
            // An excluded value absent from the data has no code to flag; it is passed over here
            // and remains in the filter.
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

// Adds each row to its leaf only, then merges every node into its parent, so rows are read once
// whatever the depth. Node 0 is the root and has no parent, hence the fold stopping before it.
std::vector<CellAccumulator> Slice::nodeTotals(const AxisTree& tree, const std::vector<int>& rows, int measure) const
{
    std::vector<CellAccumulator> totals(size_t(tree.nodeCount()));
    const Measure& description = m_measures[size_t(measure)];
    const MeasureReader reader(m_data, m_data.fieldIndex(description.field), description.aggregate);
    // The tree knows a row by its position in the list, the reader by its source number: with rows
    // {4, 9}, position 1 asks for leafOfRow(1) but reads row 9.
    for (size_t position = 0; position < rows.size(); ++position)
        reader.add(totals[size_t(tree.leafOfRow(position))], rows[position]);
    // Children come after their parents: folding from the end gives every node its whole.
    for (int node = tree.nodeCount() - 1; node > 0; --node)
        totals[size_t(tree.node(node).parent)].merge(totals[size_t(node)]);
    return totals;
}

// Walks the tree in display order, numbering leaves and writing lines in the same pass. Each line
// gets the half-open run of leaf positions it covers, which is what compute uses to spread the
// cells; lines and leafRanges must therefore grow together.
Slice::AxisLines Slice::buildLines(const AxisState& axis, const std::vector<int>& fields, const AxisTree& tree,
                                   const std::vector<int>& rows) const
{
    AxisLines result;
    const int depth = tree.depth();
    // When the measure index is out of range or its field is missing, the members keep the order
    // of the tree instead.
    const bool sortByMeasure = axis.sort.byMeasure && axis.sort.measure >= 0
        && size_t(axis.sort.measure) < m_measures.size()
        && m_data.fieldIndex(m_measures[size_t(axis.sort.measure)].field) >= 0;
    std::vector<double> sortValues;
    if (sortByMeasure) {
        const Measure& measure = m_measures[size_t(axis.sort.measure)];
        // Members are compared by their total over all included rows, whatever the other axis
        // shows. An oversized sum throws from here as well.
        for (const CellAccumulator& total : nodeTotals(tree, rows, axis.sort.measure))
            sortValues.push_back(sortValue(total, measure));
    }
    std::set<std::vector<int>> collapsed;
    for (const QVariantList& path : axis.collapsed) {
        std::vector<int> codes;
        // Stops at the depth of the axis, since a path saved with more fields would read past the
        // end of fields.
        for (qsizetype level = 0; level < path.size() && level < depth; ++level)
            codes.push_back(m_data.codeOf(fields[size_t(level)], path[level]));
        // A path that is too long or names a value without a code is ignored for this layout; the
        // setting itself is left as it is.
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
            // Stable, so members with equal values keep the order of the tree. Descending reverses
            // the whole list afterwards, ties included: A 5, B 5, C 7 becomes C, B, A.
            std::stable_sort(ordered.begin(), ordered.end(),
                             [&](int a, int b) { return sortValues[size_t(a)] < sortValues[size_t(b)]; });
        }
        if (axis.sort.descending)
            std::reverse(ordered.begin(), ordered.end());
        for (int child : ordered) {
            // codes is the path from the first field down to the current member; the pop at the
            // end of the loop restores it for the next sibling.
            codes.push_back(tree.node(child).code);
            HeaderLine line;
            line.codes = codes;
            for (size_t level = 0; level < codes.size(); ++level)
                line.texts << m_data.memberText(fields[level], codes[level]);
            line.hasChildren = int(codes.size()) < depth;
            line.collapsed = line.hasChildren && collapsed.count(codes) > 0;
            // Leaves placed from here on belong to this member: if the count is 4 now and three
            // leaves follow, its range is [4, 7).
            const int first = result.leafCount;
            // An expanded member has no line of its own: its children come first, then its
            // subtotal if shown. Without subtotals its leaves are still numbered and covered by
            // their own lines.
            if (line.hasChildren && !line.collapsed) {
                self(self, child);
                if (axis.subtotals) {
                    line.kind = HeaderLine::Kind::Subtotal;
                    result.lines.push_back(line);
                    result.leafRanges.emplace_back(first, result.leafCount);
                }
            } else {
                // A collapsed member still numbers every leaf beneath it, so its single line
                // covers all their rows; for a true leaf this places just one.
                placeLeaves(placeLeaves, child);
                result.lines.push_back(line);
                result.leafRanges.emplace_back(first, result.leafCount);
            }
            codes.pop_back();
        }
    };
    // With no field on the axis the root is itself the only leaf, and takes position 0.
    if (depth > 0)
        emitChildren(emitChildren, 0);
    else
        placeLeaves(placeLeaves, 0);
    // The total is forced when there would be no line at all, so an axis has at least one line
    // even without fields or rows.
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
    return cellOf(accumulator, measure, m_data.fieldIndex(measure.field));
}

// A count of zero gives an empty cell for every aggregate, Count included, because the minimum,
// maximum and average of nothing have no meaning.
SliceCell Slice::cellOf(const CellAccumulator& accumulator, const Measure& measure, int field) const
{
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
    // Moves the decimal point back by the scale: 12345 units at scale 2 give 123.45.
    const auto unitsAsDouble = [&](__int128 units) {
        double value = double(units);
        for (int place = 0; place < description.scale; ++place)
            value /= 10;
        return value;
    };
    QVariant value;
    // Set when the answer is a whole number of units, which is then shown without passing through
    // a double; otherwise value holds a double.
    std::optional<qint64> exactUnits;
    switch (measure.aggregate) {
    case Aggregate::Sum:
        if (isFloat) {
            value = accumulator.sum;
        } else {
            // Checked before the cast, which would silently lose the upper bits. The exception
            // leaves through compute, and recompute puts the former layout back.
            if (accumulator.units > std::numeric_limits<qint64>::max()
                || accumulator.units < std::numeric_limits<qint64>::min())
                throw LayoutError(
                    "La somme de « " + description.caption.toStdString()
                    + " » dépasse le plus grand nombre qu'une cellule peut montrer ("
                    + QString::number(std::numeric_limits<qint64>::max()).toStdString()
                    + " unités) : choisissez la moyenne, le minimum ou le maximum, ou filtrez les lignes.");
            exactUnits = qint64(accumulator.units);
        }
        break;
    case Aggregate::Min:
        if (isFloat)
            value = accumulator.minimum;
        else
            exactUnits = accumulator.minimumUnits;
        break;
    case Aggregate::Max:
        if (isFloat)
            value = accumulator.maximum;
        else
            exactUnits = accumulator.maximumUnits;
        break;
    case Aggregate::Average:
        // The mean of the exact sum: the division, not the sum, leaves the integers.
        value = (isFloat ? accumulator.sum : unitsAsDouble(accumulator.units)) / double(accumulator.count);
        break;
    // Count has already returned above.
    default: break;
    }
    if (exactUnits)
        return {exact(*exactUnits), m_data.formatUnits(description, *exactUnits)};
    CubeField shown = description;
    // The average of 1 and 2 is 1.5, which an integer format could not show; the copy leaves the
    // field's own format unchanged.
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

Slice::Settings Slice::settings() const
{
    Settings result;
    result.axes[0] = m_axes[0];
    result.axes[1] = m_axes[1];
    result.measures = m_measures;
    result.filters = m_filters;
    return result;
}

// Neither recomputes nor emits; recompute calls compute right after it.
void Slice::applySettings(const Settings& settings)
{
    m_axes[0] = settings.axes[0];
    m_axes[1] = settings.axes[1];
    m_measures = settings.measures;
    m_filters = settings.filters;
}

void Slice::recompute()
{
    // Inside an update, setters and reloads only leave their changes in place; the closing
    // endUpdate picks them up.
    if (m_updating > 0)
        return;
    try {
        // compute stores m_computed as its last step before the signal, so after a failure it
        // still describes the last layout that worked.
        compute();
    } catch (...) {
        // The data may have changed under the last layout too (a reload): a
        // layout that no longer fits gives way to an empty one.
        applySettings(m_computed);
        try {
            compute();
        } catch (...) {
            // Without fields or measures there is one total line per axis and no cell, so neither
            // the cell limit nor a sum can refuse it. The filters stay.
            m_axes[0].keys.clear();
            m_axes[1].keys.clear();
            m_measures.clear();
            compute();
        }
        // Rethrows the first failure, not the one handled inside. The fallback layout has been
        // computed by then and changed emitted for it, so views are consistent when the caller
        // gets the error.
        throw;
    }
}

namespace {

// For each leaf position of an axis, the lines whose run of leaves holds it,
// in line order: the leaf's own line, its subtotals and the total.
struct LinesOfLeaf {
    std::vector<quint32> offsets; // per leaf, [offsets[leaf], offsets[leaf + 1]) in lines
    std::vector<quint32> lines;

    LinesOfLeaf(const std::vector<std::pair<int, int>>& leafRanges, int leafCount)
    {
        // Counts are kept one slot further on, so that the running sum turns them into start
        // offsets in place. With no leaf, the single 0 remains and lines is empty.
        offsets.assign(size_t(leafCount) + 1, 0);
        for (const auto& [first, end] : leafRanges)
            for (int leaf = first; leaf < end; ++leaf)
                ++offsets[size_t(leaf) + 1];
        for (size_t leaf = 0; leaf < size_t(leafCount); ++leaf)
            offsets[leaf + 1] += offsets[leaf];
        lines.resize(offsets.back());
        // A write cursor per leaf; going through the lines in order leaves each leaf's lines
        // ascending.
        std::vector<quint32> next(offsets.begin(), offsets.end() - 1);
        for (size_t line = 0; line < leafRanges.size(); ++line)
            for (int leaf = leafRanges[line].first; leaf < leafRanges[line].second; ++leaf)
                lines[next[size_t(leaf)]++] = quint32(line);
    }
};

} // namespace

// Only the cells some row reaches are gathered: the rows go to their pair of
// leaves, each pair of leaves to the pairs of lines that cover it, so that the
// work and the memory follow the rows and the cells kept, never rows x columns.
void Slice::compute()
{
    // Both trees are built from this same list, so one position designates the same row in each.
    const std::vector<int> rows = includedRows();
    const std::vector<int> rowFields = axisFields(m_axes[0]);
    const std::vector<int> columnFields = axisFields(m_axes[1]);
    const AxisTree rowTree(m_data, rowFields, rows);
    const AxisTree columnTree(m_data, columnFields, rows);
    AxisLines rowLines = buildLines(m_axes[0], rowFields, rowTree, rows);
    AxisLines columnLines = buildLines(m_axes[1], columnFields, columnTree, rows);
    const size_t measureCount = m_measures.size();
    const quint64 rowCount = rowLines.lines.size();
    const quint64 columnCount = columnLines.lines.size();
    // Counts at least one measure, so a layout without measures is limited too. 5000 lines by 4000
    // columns with one measure is exactly the limit and passes; the check precedes any gathering
    // of cells.
    const quint64 shown = rowCount * columnCount * std::max<quint64>(1, measureCount);
    if (shown > maximumCells)
        throw LayoutError(QStringLiteral("Cette disposition montrerait %1 lignes sur %2 colonnes, soit %L3 cellules : "
                                         "le tableau en montre au plus %L4. La disposition précédente est gardée.")
                              .arg(rowCount)
                              .arg(columnCount)
                              .arg(shown)
                              .arg(maximumCells)
                              .toStdString());
    std::vector<MeasureReader> readers;
    std::vector<int> measureFields;
    SliceResult result;
    for (const Measure& measure : m_measures) {
        const int field = m_data.fieldIndex(measure.field);
        readers.emplace_back(m_data, field, measure.aggregate);
        measureFields.push_back(field);
        // An unknown field shows its key, which keeps one caption per measure: SliceResult takes
        // its measure count from the captions to find its way in cells.
        result.measureCaptions << (field >= 0 ? m_data.field(field).caption : measure.field);
    }
    // At least 1, as it serves as a divisor below.
    const quint64 columnLeafCount = quint64(std::max(1, columnLines.leafCount));
    // The rows gathered by pair of leaves, each pair numbered as first met, its rows in their order.
    KeyDictionary leafIds;
    std::vector<quint64> leafKeys;
    std::vector<CellAccumulator> leafCells;
    for (size_t position = 0; position < rows.size(); ++position) {
        const quint64 rowLeaf = quint64(rowLines.leafPosition[size_t(rowTree.leafOfRow(position))]);
        const quint64 columnLeaf = quint64(columnLines.leafPosition[size_t(columnTree.leafOfRow(position))]);
        // Packs the pair into one number: row leaf 2 and column leaf 3 of 5 give 13, and 13 / 5
        // and 13 % 5 give them back.
        const quint64 key = rowLeaf * columnLeafCount + columnLeaf;
        const size_t leaf = leafIds.idOf(key);
        // An id equal to the number of keys so far means a new pair, which gets one fresh
        // accumulator per measure.
        if (leaf == leafKeys.size()) {
            leafKeys.push_back(key);
            leafCells.resize(leafCells.size() + measureCount);
        }
        // Taken after the resize, which may move the accumulators.
        CellAccumulator* cell = leafCells.data() + leaf * measureCount;
        for (size_t measure = 0; measure < measureCount; ++measure)
            readers[measure].add(cell[measure], rows[position]);
    }
    // Each pair of leaves goes to every pair of lines covering it, bucketed
    // by row line, so that only the column lines of one row line are sorted.
    const LinesOfLeaf rowCover(rowLines.leafRanges, rowLines.leafCount);
    const LinesOfLeaf columnCover(columnLines.leafRanges, columnLines.leafCount);
    const auto coverOf = [](const LinesOfLeaf& cover, size_t leaf) {
        return std::pair{cover.offsets[leaf], cover.offsets[leaf + 1]};
    };
    // Sized by counting first: a pair of leaves covered by two row lines and three column lines
    // puts three entries in each of two buckets. The running sum then makes the counts into start
    // positions.
    std::vector<size_t> bucketStart(size_t(rowCount) + 1, 0);
    for (const quint64 key : leafKeys) {
        const auto [rowFirst, rowEnd] = coverOf(rowCover, size_t(key / columnLeafCount));
        const auto [columnFirst, columnEnd] = coverOf(columnCover, size_t(key % columnLeafCount));
        for (quint32 r = rowFirst; r < rowEnd; ++r)
            bucketStart[rowCover.lines[r] + 1] += columnEnd - columnFirst;
    }
    for (size_t line = 0; line < size_t(rowCount); ++line)
        bucketStart[line + 1] += bucketStart[line];
    // Per entry: the column line, then the pair of leaves.
    std::vector<std::pair<quint32, quint32>> contributions(bucketStart.back());
    {
        std::vector<size_t> next(bucketStart.begin(), bucketStart.end() - 1);
        for (size_t leaf = 0; leaf < leafKeys.size(); ++leaf) {
            const auto [rowFirst, rowEnd] = coverOf(rowCover, size_t(leafKeys[leaf] / columnLeafCount));
            const auto [columnFirst, columnEnd] = coverOf(columnCover, size_t(leafKeys[leaf] % columnLeafCount));
            for (quint32 r = rowFirst; r < rowEnd; ++r)
                for (quint32 c = columnFirst; c < columnEnd; ++c)
                    contributions[next[rowCover.lines[r]]++] = {columnCover.lines[c], quint32(leaf)};
        }
    }
    // Frees the keys before the cells are built; the contributions refer to leaves by number and
    // no longer need them.
    leafKeys = {};
    std::vector<CellAccumulator> cell(measureCount);
    for (size_t line = 0; line < size_t(rowCount) && measureCount > 0; ++line) {
        const auto first = contributions.begin() + qsizetype(bucketStart[line]);
        const auto end = contributions.begin() + qsizetype(bucketStart[line + 1]);
        // Brings equal column lines together. Within one column the leaves follow in number order,
        // so floating sums are added up in a repeatable order.
        std::sort(first, end);
        for (auto at = first; at != end;) {
            const quint32 column = at->first;
            std::fill(cell.begin(), cell.end(), CellAccumulator());
            for (; at != end && at->first == column; ++at) {
                // Subtotals and totals merge the accumulators of the leaves, not the displayed
                // values, so an average weighs every row equally.
                const CellAccumulator* leaf = leafCells.data() + size_t(at->second) * measureCount;
                for (size_t measure = 0; measure < measureCount; ++measure)
                    cell[measure].merge(leaf[measure]);
            }
            // Lines go up, and columns within each line, so the keys come out ascending as the
            // binary search in SliceResult::cell requires.
            result.cellKeys.push_back(quint64(line) * columnCount + column);
            for (size_t measure = 0; measure < measureCount; ++measure)
                result.cells.push_back(cellOf(cell[measure], m_measures[measure], measureFields[measure]));
        }
    }
    result.rows = std::move(rowLines.lines);
    result.columns = std::move(columnLines.lines);
    // Nothing visible has changed before this point, so an exception above leaves the former
    // result whole.
    m_result = std::move(result);
    m_computed = settings();
    emit changed();
}

// Compares only the levels the line has: a subtotal or collapsed member matches all rows beneath
// it, and a total, having no codes, matches every row.
bool Slice::rowMatches(int row, const std::vector<int>& fields, const HeaderLine& line) const
{
    for (size_t level = 0; level < line.codes.size() && level < fields.size(); ++level) {
        if (m_data.code(fields[level], row) != line.codes[level])
            return false;
    }
    return true;
}

// Applies the filters again and keeps the rows matching both lines, including those whose measure
// is null. Line numbers out of range give an empty list.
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
