#pragma once
// Where everything of a pivot grid stands, computed once per slice change:
// the header cells of both axes with their spans, the data lines behind each
// row and column of cells, and the positions of rows and columns by running
// sums, so that painting and finding what is under the mouse are lookups.

#include "platform/cube/widgets/grid_options.h"
#include "platform/cube/widgets/header_cell.h"

#include <QRect>

#include <vector>

namespace cube {

class Slice;
struct HeaderLine;

class GridGeometry {
public:
    // One row or column of cells: the slice's line and the measure it shows.
    struct DataLine {
        int line = 0;
        int measure = 0;
    };

    GridGeometry() = default;
    GridGeometry(const Slice& slice, const GridOptions& options, int rowHeight);

    int rowHeight() const { return m_rowHeight; }
    // The frozen header: its row levels on the left and column levels on top.
    int rowHeaderLevels() const { return int(m_levelWidths.size()); }
    int columnHeaderLevels() const { return m_columnLevels; }
    int rowHeaderWidth() const { return m_levelX.back(); }
    int columnHeaderHeight() const { return m_columnLevels * m_rowHeight; }
    int levelX(int level) const { return m_levelX[size_t(level)]; }
    int levelWidth(int level) const { return m_levelWidths[size_t(level)]; }

    int dataRowCount() const { return int(m_rows.size()); }
    int dataColumnCount() const { return int(m_columns.size()); }
    const DataLine& dataRow(int row) const { return m_rows[size_t(row)]; }
    const DataLine& dataColumn(int column) const { return m_columns[size_t(column)]; }
    // Positions inside the scrolled cells, from 0.
    int columnX(int column) const { return m_columnX[size_t(column)]; }
    int columnWidth(int column) const { return m_columnX[size_t(column) + 1] - m_columnX[size_t(column)]; }
    int rowY(int row) const { return row * m_rowHeight; }
    int cellsWidth() const { return m_columnX.back(); }
    int cellsHeight() const { return dataRowCount() * m_rowHeight; }
    // -1 outside.
    int columnAt(int x) const;
    int rowAt(int y) const;

    // Cells by level, each level in data-line order.
    const std::vector<std::vector<HeaderCell>>& rowHeaders() const { return m_rowHeaders; }
    const std::vector<std::vector<HeaderCell>>& columnHeaders() const { return m_columnHeaders; }
    // The cells of a level that meet data lines first..last.
    static std::vector<const HeaderCell*> cellsBetween(const std::vector<HeaderCell>& level, int first, int last);

    // What a column width is saved under: the column's member path and measure.
    QString columnKey(int column) const { return m_columnKeys[size_t(column)]; }
    static QString levelKey(int level) { return QStringLiteral("header:%1").arg(level); }

private:
    static std::vector<std::vector<HeaderCell>> headerCells(const std::vector<HeaderLine>& lines, int levels);
    static void spreadOverMeasures(std::vector<std::vector<HeaderCell>>& levels, int measures);

    int m_rowHeight = 20;
    int m_columnLevels = 1;
    std::vector<int> m_levelWidths;
    std::vector<int> m_levelX{0};
    std::vector<DataLine> m_rows;
    std::vector<DataLine> m_columns;
    std::vector<int> m_columnX{0};
    std::vector<QString> m_columnKeys;
    std::vector<std::vector<HeaderCell>> m_rowHeaders;
    std::vector<std::vector<HeaderCell>> m_columnHeaders;
};

} // namespace cube
