#pragma once
// A view of a cube's data: fields on a row and a column axis, measures
// aggregated in every cell, value filters, totals, sort and collapsed members.
// Every change recomputes the result and emits changed.

#include "platform/cube/axis_tree.h"
#include "platform/cube/cell_accumulator.h"
#include "platform/cube/slice_result.h"

#include <QHash>
#include <QObject>
#include <QList>

namespace cube {

class CubeData;

enum class Aggregate { Sum, Count, Min, Max, Average };
enum class Axis { Rows, Columns };

struct Measure {
    QString field; // key
    Aggregate aggregate = Aggregate::Sum;
    bool operator==(const Measure&) const = default;
};

struct AxisSort {
    bool byMeasure = false;
    int measure = 0;
    bool descending = false;
    bool operator==(const AxisSort&) const = default;
};

class Slice : public QObject {
    Q_OBJECT
public:
    explicit Slice(CubeData& data, QObject* parent = nullptr);

    CubeData& data() const { return m_data; }

    void setFields(Axis axis, const QStringList& keys);
    QStringList fields(Axis axis) const { return m_axes[index(axis)].keys; }
    void setMeasures(const std::vector<Measure>& measures);
    const std::vector<Measure>& measures() const { return m_measures; }
    // Values of a field left out of every cell and total; kept by value, so
    // one missing after a reload applies again when it comes back.
    void setFilter(const QString& key, const QVariantList& excluded);
    QHash<QString, QVariantList> filters() const { return m_filters; }
    void setFilters(const QHash<QString, QVariantList>& filters);
    void setTotals(Axis axis, bool shown);
    bool totals(Axis axis) const { return m_axes[index(axis)].totals; }
    void setSubtotals(Axis axis, bool shown);
    bool subtotals(Axis axis) const { return m_axes[index(axis)].subtotals; }
    void setSort(Axis axis, const AxisSort& sort);
    AxisSort sort(Axis axis) const { return m_axes[index(axis)].sort; }
    // A member by the values from the first field of the axis down to it.
    void setCollapsed(Axis axis, const QVariantList& path, bool collapsed);
    QList<QVariantList> collapsed(Axis axis) const { return m_axes[index(axis)].collapsed; }
    void setCollapsedMembers(Axis axis, const QList<QVariantList>& paths);

    const SliceResult& result() const { return m_result; }
    // Source row numbers behind a cell of the result, totals included.
    std::vector<int> drillThrough(int rowLine, int columnLine) const;

    // Applies several changes with one recomputation.
    void beginUpdate() { ++m_updating; }
    // Raises LayoutError, the slice keeping the layout it had before the
    // changes, when the layout would show more cells than maximumCells.
    void endUpdate();

    // Row lines times column lines times measures a layout may show.
    static constexpr quint64 maximumCells = 20'000'000;

signals:
    void changed();

private:
    struct AxisState {
        QStringList keys;
        bool totals = true;
        bool subtotals = true;
        AxisSort sort;
        QList<QVariantList> collapsed;
    };
    // A line of the result and the leaves of its axis tree that it covers.
    struct AxisLines {
        std::vector<HeaderLine> lines;
        std::vector<std::pair<int, int>> leafRanges; // per line, [first, end) of leaf positions
        std::vector<int> leafPosition; // per tree node, its position among the leaves (-1 for others)
        int leafCount = 0;
    };

    // What a user sets; kept from the last layout computed, to go back to.
    struct Settings {
        AxisState axes[2];
        std::vector<Measure> measures;
        QHash<QString, QVariantList> filters;
    };

    static size_t index(Axis axis) { return axis == Axis::Rows ? 0 : 1; }
    // Recomputes; a layout refused (too many cells) or failing puts the
    // settings of the last layout back and raises.
    void recompute();
    void compute();
    Settings settings() const;
    void applySettings(const Settings& settings);
    std::vector<int> axisFields(const AxisState& axis) const;
    std::vector<int> includedRows() const;
    AxisLines buildLines(const AxisState& axis, const std::vector<int>& fields, const AxisTree& tree,
                         const std::vector<int>& rows) const;
    std::vector<CellAccumulator> nodeTotals(const AxisTree& tree, const std::vector<int>& rows, int measure) const;
    bool rowMatches(int row, const std::vector<int>& fields, const HeaderLine& line) const;
    SliceCell cellOf(const CellAccumulator& accumulator, const Measure& measure) const;
    SliceCell cellOf(const CellAccumulator& accumulator, const Measure& measure, int field) const;
    double sortValue(const CellAccumulator& accumulator, const Measure& measure) const;

    CubeData& m_data;
    AxisState m_axes[2];
    std::vector<Measure> m_measures;
    QHash<QString, QVariantList> m_filters;
    SliceResult m_result;
    Settings m_computed;
    int m_updating = 0;
};

} // namespace cube
