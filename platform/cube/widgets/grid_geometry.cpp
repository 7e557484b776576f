/*
 * Turns a slice's result into the positions and spans of a grid. The constructor first builds the
 * header cells of both axes counted in slice lines, then stretches those of the axis that carries
 * the measures and, when there are several, adds a level of captions below them. Data lines follow
 * in the same order as the captions, and running sums of the widths come last, since they need the
 * finished levels and columns. The lookups then search these tables without changing them.
 */
#include "platform/cube/widgets/grid_geometry.h"

#include "platform/cube/slice.h"

#include <algorithm>

namespace cube {

namespace {

QString aggregateCaption(Aggregate aggregate)
{
    switch (aggregate) {
    case Aggregate::Sum: return QStringLiteral("Somme");
    case Aggregate::Count: return QStringLiteral("Nombre");
    case Aggregate::Min: return QStringLiteral("Min");
    case Aggregate::Max: return QStringLiteral("Max");
    case Aggregate::Average: return QStringLiteral("Moyenne");
    }
    return {};
}

// Compares the codes from level 0 down to the given level included, so equal codes under different
// parents do not match. A line that stops above the level is refused before its codes are read.
bool samePrefix(const HeaderLine& a, const HeaderLine& b, int level)
{
    if (a.level() < level || b.level() < level)
        return false;
    return std::equal(a.codes.begin(), a.codes.begin() + level + 1, b.codes.begin());
}

// The texts are joined by a control character, and the star keeps a subtotal's key apart from that
// of the member it sums up.
QString lineKey(const HeaderLine& line)
{
    switch (line.kind) {
    case HeaderLine::Kind::Total: return QStringLiteral("*");
    case HeaderLine::Kind::Subtotal: return line.texts.join(QChar(0x1f)) + QStringLiteral("*");
    default: return line.texts.join(QChar(0x1f));
    }
}

} // namespace

GridGeometry::GridGeometry(const Slice& slice, const GridOptions& options, int rowHeight) : m_rowHeight(rowHeight)
{
    const SliceResult& result = slice.result();
    // At least 1, so that without measures each slice line still gets a data line and the spans
    // are not multiplied by 0.
    const int measures = std::max(1, result.measureCount());
    const bool measureLevel = result.measureCount() > 1;
    const bool measuresInRows = options.measuresInRows;
    // Levels from the result too: while a slice is being changed, its fields run ahead of its result.
    const auto levelsOf = [&](Axis axis, const std::vector<HeaderLine>& lines) {
        int levels = std::max<int>(1, int(slice.fields(axis).size()));
        for (const HeaderLine& line : lines)
            levels = std::max(levels, line.level() + 1);
        return levels;
    };
    const int rowLevels = levelsOf(Axis::Rows, result.rows);
    const int columnLevels = levelsOf(Axis::Columns, result.columns);

    m_rowHeaders = headerCells(result.rows, rowLevels);
    m_columnHeaders = headerCells(result.columns, columnLevels);
    std::vector<std::vector<HeaderCell>>& measureAxis = measuresInRows ? m_rowHeaders : m_columnHeaders;
    // Must come before the captions are added: they are already counted in data lines and would be
    // stretched twice.
    spreadOverMeasures(measureAxis, measures);
    const int lineCount = int(measuresInRows ? result.rows.size() : result.columns.size());
    if (measureLevel) {
        std::vector<HeaderCell> captions;
        const int level = int(measureAxis.size());
        for (int line = 0; line < lineCount; ++line) {
            for (int measure = 0; measure < measures; ++measure) {
                HeaderCell cell;
                cell.kind = HeaderCell::Kind::Measure;
                cell.first = line * measures + measure;
                cell.level = level;
                cell.line = line;
                const Measure& description = slice.measures()[size_t(measure)];
                cell.text = result.measureCaptions.value(measure) + QStringLiteral(" (")
                    + aggregateCaption(description.aggregate) + QLatin1Char(')');
                captions.push_back(cell);
            }
        }
        measureAxis.push_back(std::move(captions));
    }

    // Measures vary fastest, as in the captions: 2 lines with 2 measures give (0,0), (0,1), (1,0),
    // (1,1). An axis that is not spread gets one entry per line, with measure 0.
    const auto dataLines = [&](size_t lines, bool spread) {
        std::vector<DataLine> data;
        for (size_t line = 0; line < lines; ++line) {
            for (int measure = 0; measure < (spread ? measures : 1); ++measure)
                data.push_back({int(line), measure});
        }
        return data;
    };
    m_rows = dataLines(result.rows.size(), measuresInRows);
    m_columns = dataLines(result.columns.size(), !measuresInRows);
    // Read after the captions went in, so that their level counts in the header's height.
    m_columnLevels = int(m_columnHeaders.size());

    // The positions start with 0 and gain one end per level: widths of 100 and 80 give 0, 100,
    // 180, and the last entry is the whole width.
    for (size_t level = 0; level < m_rowHeaders.size(); ++level) {
        m_levelWidths.push_back(options.columnWidths.value(levelKey(int(level)), options.defaultColumnWidth));
        m_levelX.push_back(m_levelX.back() + m_levelWidths.back());
    }
    for (const DataLine& column : m_columns) {
        // The grand total's second measure is saved under "*#1". With measures in rows a column
        // shows them all, so its key ends in #0.
        const QString key = lineKey(result.columns[size_t(column.line)]) + QLatin1Char('#')
            + QString::number(measuresInRows ? 0 : column.measure);
        m_columnKeys.push_back(key);
        m_columnX.push_back(m_columnX.back() + options.columnWidths.value(key, options.defaultColumnWidth));
    }
}

std::vector<std::vector<HeaderCell>> GridGeometry::headerCells(const std::vector<HeaderLine>& lines, int levels)
{
    std::vector<std::vector<HeaderCell>> cells(static_cast<size_t>(levels));
    for (int line = 0; line < int(lines.size()); ++line) {
        const HeaderLine& header = lines[size_t(line)];
        HeaderCell own;
        own.first = line;
        own.line = line;
        own.codes = header.codes;
        if (header.kind == HeaderLine::Kind::Total) {
            own.kind = HeaderCell::Kind::Total;
            own.text = QStringLiteral("Total");
            own.levelSpan = levels;
            cells[0].push_back(own);
            continue;
        }
        const int level = header.level();
        own.level = level;
        // A line that stops early fills the levels left below it: with 3 levels, one at level 1
        // spans 2.
        own.levelSpan = levels - level;
        if (header.kind == HeaderLine::Kind::Subtotal) {
            own.kind = HeaderCell::Kind::Subtotal;
            own.text = QStringLiteral("Total ") + header.texts.value(level);
        } else {
            own.text = header.texts.value(level);
            own.hasButton = header.hasChildren;
            own.collapsed = header.collapsed;
        }
        cells[size_t(level)].push_back(own);
        // The members above this line's own: one cell over every line they lead to.
        for (int ancestor = 0; ancestor < level; ++ancestor) {
            std::vector<HeaderCell>& above = cells[size_t(ancestor)];
            // The last cell is extended only if it ends right before this line and stands for the
            // same member. The levelSpan test excludes a member's own cell: at a level above this
            // line's, such a cell spans at least 2 levels.
            if (!above.empty() && above.back().kind == HeaderCell::Kind::Member
                && above.back().first + above.back().span == line && above.back().levelSpan == 1
                && samePrefix(lines[size_t(above.back().line)], header, ancestor)) {
                ++above.back().span;
                continue;
            }
            HeaderCell cell;
            cell.first = line;
            cell.line = line;
            cell.level = ancestor;
            cell.text = header.texts.value(ancestor);
            // Cut after the ancestor's own code, so that the cell identifies the ancestor and not
            // the line that opened it.
            cell.codes.assign(header.codes.begin(), header.codes.begin() + ancestor + 1);
            cell.hasButton = true; // it shows its children, so it can fold them
            above.push_back(cell);
        }
    }
    return cells;
}

// Goes from slice lines to data lines: with 3 measures, a cell at 2 with span 1 moves to 6 with
// span 3. The cell's line is left alone and still indexes the slice's result.
void GridGeometry::spreadOverMeasures(std::vector<std::vector<HeaderCell>>& levels, int measures)
{
    for (std::vector<HeaderCell>& level : levels) {
        for (HeaderCell& cell : level) {
            cell.first *= measures;
            cell.span *= measures;
        }
    }
}

int GridGeometry::columnAt(int x) const
{
    if (x < 0 || x >= cellsWidth())
        return -1;
    // Finds the first start beyond x and steps back one. With starts 0, 100 and the end 150, x =
    // 99 gives column 0 and x = 100 gives column 1.
    return int(std::upper_bound(m_columnX.begin(), m_columnX.end(), x) - m_columnX.begin()) - 1;
}

int GridGeometry::rowAt(int y) const
{
    // With no rows, or a row height of 0, the height is 0 and this returns before the division.
    if (y < 0 || y >= cellsHeight())
        return -1;
    return y / m_rowHeight;
}

// Needs the level sorted by data line, for the binary search to skip the cells that end before
// first. With cells over 0-2, 3 and 4-5, asking for 2..3 gives the first two. The pointers lead
// into the level passed in, so they last only as long as it stays unchanged.
std::vector<const HeaderCell*> GridGeometry::cellsBetween(const std::vector<HeaderCell>& level, int first, int last)
{
    std::vector<const HeaderCell*> found;
    auto it = std::lower_bound(level.begin(), level.end(), first,
                               [](const HeaderCell& cell, int line) { return cell.first + cell.span <= line; });
    for (; it != level.end() && it->first <= last; ++it)
        found.push_back(&*it);
    return found;
}

} // namespace cube
