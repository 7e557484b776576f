#include "platform/cube/slice.h"

#include "platform/cube/cube_data.h"
#include "platform/db/decimal.h"

#include <algorithm>
#include <limits>
#include <map>

namespace cube {

struct Slice::Accumulator {
    qint64 count = 0;
    qint64 units = 0;
    double sum = 0;
    double minimum = std::numeric_limits<double>::max();
    double maximum = std::numeric_limits<double>::lowest();
    qint64 minimumUnits = std::numeric_limits<qint64>::max();
    qint64 maximumUnits = std::numeric_limits<qint64>::min();

    void add(const CubeData& data, int field, int row)
    {
        if (data.isNull(field, row))
            return;
        ++count;
        const CubeField& description = data.field(field);
        if (!description.isNumeric())
            return;
        if (description.kind == ValueKind::Float) {
            const double value = data.number(field, row);
            sum += value;
            minimum = std::min(minimum, value);
            maximum = std::max(maximum, value);
            return;
        }
        const qint64 value = data.units(field, row);
        units += value;
        minimumUnits = std::min(minimumUnits, value);
        maximumUnits = std::max(maximumUnits, value);
    }
};

struct Slice::Node {
    int code = -1;
    Accumulator sortTotal;
    std::map<int, Node> children;
};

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

std::vector<HeaderLine> Slice::buildLines(const AxisState& axis, const std::vector<int>& fields,
                                          const std::vector<int>& rows) const
{
    std::vector<HeaderLine> lines;
    const size_t depth = fields.size();
    const bool sortByMeasure =
        axis.sort.byMeasure && axis.sort.measure >= 0 && size_t(axis.sort.measure) < m_measures.size();
    const int sortField = sortByMeasure ? m_data.fieldIndex(m_measures[size_t(axis.sort.measure)].field) : -1;
    Node root;
    for (int row : rows) {
        Node* node = &root;
        for (int field : fields) {
            const int code = m_data.code(field, row);
            Node& child = node->children[code];
            child.code = code;
            if (sortField >= 0)
                child.sortTotal.add(m_data, sortField, row);
            node = &child;
        }
    }
    std::vector<int> codes;
    const auto emitChildren = [&](const auto& self, const Node& node) -> void {
        std::vector<const Node*> ordered;
        for (const auto& entry : node.children)
            ordered.push_back(&entry.second);
        if (sortField >= 0) {
            const Measure& measure = m_measures[size_t(axis.sort.measure)];
            std::stable_sort(ordered.begin(), ordered.end(), [&](const Node* a, const Node* b) {
                const QVariant left = cellOf(a->sortTotal, measure).value;
                const QVariant right = cellOf(b->sortTotal, measure).value;
                const double l = left.isNull() ? std::numeric_limits<double>::lowest() : left.toDouble();
                const double r = right.isNull() ? std::numeric_limits<double>::lowest() : right.toDouble();
                return l < r;
            });
        }
        if (axis.sort.descending)
            std::reverse(ordered.begin(), ordered.end());
        for (const Node* child : ordered) {
            codes.push_back(child->code);
            HeaderLine line;
            line.codes = codes;
            QVariantList path;
            for (size_t level = 0; level < codes.size(); ++level) {
                line.texts << m_data.memberText(fields[level], codes[level]);
                path << m_data.memberValue(fields[level], codes[level]);
            }
            line.hasChildren = codes.size() < depth;
            line.collapsed = line.hasChildren && axis.collapsed.contains(path);
            if (line.hasChildren && !line.collapsed) {
                self(self, *child);
                if (axis.subtotals) {
                    line.kind = HeaderLine::Kind::Subtotal;
                    lines.push_back(line);
                }
            } else {
                lines.push_back(line);
            }
            codes.pop_back();
        }
    };
    emitChildren(emitChildren, root);
    if (axis.totals || depth == 0 || lines.empty()) {
        HeaderLine total;
        total.kind = HeaderLine::Kind::Total;
        lines.push_back(total);
    }
    return lines;
}

SliceCell Slice::cellOf(const Accumulator& accumulator, const Measure& measure) const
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

void Slice::recompute()
{
    if (m_updating > 0)
        return;
    const std::vector<int> rows = includedRows();
    const std::vector<int> rowFields = axisFields(m_axes[0]);
    const std::vector<int> columnFields = axisFields(m_axes[1]);
    SliceResult result;
    result.rows = buildLines(m_axes[0], rowFields, rows);
    result.columns = buildLines(m_axes[1], columnFields, rows);
    std::vector<int> measureFields;
    for (const Measure& measure : m_measures) {
        const int field = m_data.fieldIndex(measure.field);
        measureFields.push_back(field);
        result.measureCaptions << (field >= 0 ? m_data.field(field).caption : measure.field);
    }
    std::map<std::vector<int>, int> rowLine;
    std::map<std::vector<int>, int> columnLine;
    for (size_t line = 0; line < result.rows.size(); ++line)
        rowLine[result.rows[line].codes] = int(line);
    for (size_t line = 0; line < result.columns.size(); ++line)
        columnLine[result.columns[line].codes] = int(line);
    const size_t measureCount = m_measures.size();
    std::vector<Accumulator> accumulators(result.rows.size() * result.columns.size() * measureCount);
    const auto linesOf = [this](int row, const std::vector<int>& fields, const std::map<std::vector<int>, int>& map,
                                std::vector<int>& found) {
        found.clear();
        std::vector<int> codes;
        for (size_t level = 0; level <= fields.size(); ++level) {
            const auto it = map.find(codes);
            if (it != map.end())
                found.push_back(it->second);
            if (level < fields.size())
                codes.push_back(m_data.code(fields[level], row));
        }
    };
    std::vector<int> rowLines;
    std::vector<int> columnLines;
    for (int row : rows) {
        linesOf(row, rowFields, rowLine, rowLines);
        linesOf(row, columnFields, columnLine, columnLines);
        for (int r : rowLines) {
            for (int c : columnLines) {
                const size_t base = (size_t(r) * result.columns.size() + size_t(c)) * measureCount;
                for (size_t m = 0; m < measureCount; ++m) {
                    if (measureFields[m] >= 0)
                        accumulators[base + m].add(m_data, measureFields[m], row);
                }
            }
        }
    }
    result.cells.reserve(accumulators.size());
    for (size_t cell = 0; cell < accumulators.size(); ++cell)
        result.cells.push_back(cellOf(accumulators[cell], m_measures[cell % measureCount]));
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
