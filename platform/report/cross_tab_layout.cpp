/*
 * Builds the whole grid once, in the constructor, and cuts it afterwards without changing it.
 * Header lines and values of the slice result become cells placed by grid index, and measure()
 * then gives every grid column a width and every grid row a height. Indexes below m_headerRows and
 * m_headerColumns are the fixed header part, the rest is data, and the later steps rely on that
 * split. pieces() divides the data rows and the data columns separately into ranges, and piece()
 * turns a pair of ranges into positioned text items, clipping the cells that cross an edge.
 */
#include "platform/report/cross_tab_layout.h"

#include "platform/report/display_format.h"
#include "platform/report/expression_value.h"
#include "platform/report/text_measure.h"

#include <algorithm>
#include <numeric>

namespace report {

namespace {

// A header cell before it has a direction: line runs along the axis and level goes into its depth.
// addColumnHeaders turns lines into grid columns, addRowHeaders turns them into grid rows.
struct AxisCell {
    int line = 0;
    int span = 1; // lines
    int level = 0;
    int levelSpan = 1;
    QString text;
};

// Compares the codes from level 0 down to the given level, not that level alone: in the lines (A,
// x) and (B, x) the second x is another member, since its parent differs. A total, or a line too
// short to have the level, shares nothing.
bool samePrefix(const cube::HeaderLine& a, const cube::HeaderLine& b, int level)
{
    if (a.kind == cube::HeaderLine::Kind::Total || int(a.codes.size()) <= level || int(b.codes.size()) <= level)
        return false;
    return std::equal(a.codes.begin(), a.codes.begin() + level + 1, b.codes.begin());
}

// The header cells of an axis: each member once over the lines it spans, and
// every total or subtotal with the caption over the levels below its member.
std::vector<AxisCell> axisCells(const std::vector<cube::HeaderLine>& lines, int levels, const QString& caption)
{
    std::vector<AxisCell> cells;
    // Without fields on the axis there is no header level a caption could stand in, so even a
    // total line gets no cell.
    if (levels == 0)
        return cells;
    for (int j = 0; j < int(lines.size()); ++j) {
        const cube::HeaderLine& line = lines[size_t(j)];
        if (line.kind == cube::HeaderLine::Kind::Total) {
            // A grand total has no member of its own, so its caption starts at level 0 and covers
            // all levels.
            cells.push_back({j, 1, 0, levels, caption});
            continue;
        }
        const int depth = std::min(int(line.codes.size()), levels);
        for (int level = 0; level < depth; ++level) {
            if (j > 0 && samePrefix(lines[size_t(j - 1)], line, level))
                continue;
            const int span = std::max(1, cube::SliceResult::span(lines, j, level));
            cells.push_back({j, span, level, 1, level < line.texts.size() ? line.texts[level] : QString()});
        }
        // A subtotal has fewer codes than there are levels; with 3 levels and one code the caption
        // takes levels 1 and 2 beside its member.
        if (line.kind == cube::HeaderLine::Kind::Subtotal && depth < levels)
            cells.push_back({j, 1, depth, levels - depth, caption});
    }
    return cells;
}

// Adds the entries of the half-open range [from, to); both ends must lie within the vector.
double sum(const std::vector<double>& sizes, int from, int to)
{
    return std::accumulate(sizes.begin() + from, sizes.begin() + to, 0.0);
}

} // namespace

// The order matters: the add methods place their cells by the measure and header counts set first,
// and measure() reads the finished cells. The object and the result are kept by reference and must
// outlive the layout.
CrossTabLayout::CrossTabLayout(const ReportObject& object, const cube::SliceResult& result)
    : m_object(object),
      m_result(result)
{
    const CrossTabSettings& settings = object.crossTab;
    // Without cell fields one data column per column line remains, so the grid arithmetic still
    // holds.
    m_measures = std::max<int>(1, int(settings.cellFields.size()));
    m_headerColumns = settings.showRowHeader ? int(settings.rowFields.size()) : 0;
    // Two column fields with three cell fields give 3 header rows: two for the members, one for
    // the cell captions. With a single cell field the caption row is left out.
    m_headerRows = settings.showColumnHeader ? int(settings.columnFields.size()) + (m_measures > 1 ? 1 : 0) : 0;
    addColumnHeaders();
    addRowHeaders();
    addCorner();
    addCells();
    measure();
}

void CrossTabLayout::addColumnHeaders()
{
    const CrossTabSettings& settings = m_object.crossTab;
    if (!settings.showColumnHeader)
        return;
    for (const AxisCell& cell :
         axisCells(m_result.columns, int(settings.columnFields.size()), settings.columnTotalCaption))
        m_cells.push_back({cell.level, m_headerColumns + cell.line * m_measures, cell.levelSpan, cell.span * m_measures,
                           cell.text, true});
    // The cell captions fill the last header row and are repeated under every column line, total
    // lines included.
    if (m_measures > 1)
        for (int line = 0; line < int(m_result.columns.size()); ++line)
            for (int measure = 0; measure < m_measures; ++measure)
                m_cells.push_back({m_headerRows - 1, m_headerColumns + line * m_measures + measure, 1, 1,
                                   settings.cellFields.value(measure), true});
}

void CrossTabLayout::addRowHeaders()
{
    const CrossTabSettings& settings = m_object.crossTab;
    if (!settings.showRowHeader)
        return;
    for (const AxisCell& cell : axisCells(m_result.rows, int(settings.rowFields.size()), settings.rowTotalCaption))
        m_cells.push_back({m_headerRows + cell.line, cell.level, cell.span, cell.levelSpan, cell.text, true});
}

void CrossTabLayout::addCorner()
{
    // The field names stand in the last header row; without header rows that index would be -1.
    if (m_headerRows == 0)
        return;
    for (int column = 0; column < m_headerColumns; ++column)
        m_cells.push_back({m_headerRows - 1, column, 1, 1, m_object.crossTab.rowFields.value(column), true});
}

void CrossTabLayout::addCells()
{
    const int measures = m_result.measureCount();
    for (int row = 0; row < int(m_result.rows.size()); ++row)
        for (int column = 0; column < int(m_result.columns.size()); ++column)
            for (int measure = 0; measure < m_measures; ++measure) {
                QString text;
                // A cell field the result has no measure for gives an empty cell instead of a
                // lookup outside the result.
                if (measure < measures) {
                    const QVariant value = m_result.cell(row, column, measure).value;
                    // The test is on the value, not on its formatted text, so a small amount that
                    // merely rounds to zero stays visible.
                    const bool hidden =
                        m_object.hideZeros && ExpressionValue::isNumber(value) && ExpressionValue::toNumber(value) == 0;
                    if (!value.isNull() && !hidden)
                        text = DisplayFormat::format(value, m_object.formatKind, m_object.formatString);
                }
                // Empty cells are added as well, so their frame and fill are still drawn.
                m_cells.push_back(
                    {m_headerRows + row, m_headerColumns + column * m_measures + measure, 1, 1, text, false});
            }
}

void CrossTabLayout::measure()
{
    const CrossTabSettings& settings = m_object.crossTab;
    const int columns = m_headerColumns + int(m_result.columns.size()) * m_measures;
    const int rows = m_headerRows + int(m_result.rows.size());
    if (!settings.autoSize) {
        m_columnWidths.assign(size_t(columns), settings.cellWidth);
        m_rowHeights.assign(size_t(rows), settings.cellHeight);
        return;
    }
    const auto headerWidth = TextMeasure::lineWidthIn(settings.headerFont);
    const auto cellWidth = TextMeasure::lineWidthIn(m_object.font);
    auto needed = [&](const Cell& cell) {
        return (cell.header ? headerWidth(cell.text) : cellWidth(cell.text)) + 2 * TextMeasure::gapX + 2;
    };
    m_columnWidths.assign(size_t(columns), std::max(settings.minimumWidth, 2 * TextMeasure::gapX + 2));
    // Cells of a single column come first, so that the spanning headers below are compared with
    // widths that already fit the data.
    for (const Cell& cell : m_cells)
        if (cell.columnSpan == 1)
            m_columnWidths[size_t(cell.column)] = std::max(m_columnWidths[size_t(cell.column)], needed(cell));
    // A spanning header wider than its columns widens the last of them.
    for (const Cell& cell : m_cells) {
        if (cell.columnSpan <= 1)
            continue;
        const double spanned = sum(m_columnWidths, cell.column, cell.column + cell.columnSpan);
        // Columns of 40 and 50 under a header needing 120 become 40 and 80.
        if (spanned < needed(cell))
            m_columnWidths[size_t(cell.column + cell.columnSpan - 1)] += needed(cell) - spanned;
    }
    // The maximum is applied last and wins over the texts, the spanning headers and the minimum
    // width.
    for (double& width : m_columnWidths)
        width = std::min(width, settings.maximumWidth);
    // All rows get the height of one line in the taller of the two fonts, which is enough because
    // itemOf turns word wrap off.
    const double lineHeight =
        std::max(TextMeasure::textHeight(m_object.font, QStringLiteral("Ag"), 10000, false),
                 TextMeasure::textHeight(settings.headerFont, QStringLiteral("Ag"), 10000, false));
    m_rowHeights.assign(size_t(rows), std::max(lineHeight, 2 * TextMeasure::gapY + 1));
}

double CrossTabLayout::totalWidth() const
{
    return sum(m_columnWidths, 0, int(m_columnWidths.size()));
}

double CrossTabLayout::totalHeight() const
{
    return sum(m_rowHeights, 0, int(m_rowHeights.size()));
}

// Data ranges [begin, end) of the grid after its fixed header part, each
// filling the room its piece has, at least one entry each.
std::vector<std::pair<int, int>> CrossTabLayout::chunks(const std::vector<double>& sizes, int fixed, double first,
                                                        double next) const
{
    std::vector<std::pair<int, int>> result;
    const double header = sum(sizes, 0, fixed);
    const bool repeat = m_object.crossTab.repeatHeaders;
    int begin = fixed;
    while (begin < int(sizes.size())) {
        // The first piece shows the header in any case, later ones when headers repeat. With a
        // header of 20, rows of 30, first 100 and next 200, the first piece has room for 80 and
        // takes 2 rows, the next has 180 and takes 6.
        const double room = result.empty() ? first - header : next - (repeat ? header : 0);
        // Taking one entry before looking at the room makes the loop advance even when that entry
        // is too large for it.
        int end = begin + 1;
        double used = sizes[size_t(begin)];
        // The 0.01 keeps rounding in the sums from pushing out an entry that fits exactly.
        while (end < int(sizes.size()) && used + sizes[size_t(end)] <= room + 0.01)
            used += sizes[size_t(end++)];
        result.emplace_back(begin, end);
        begin = end;
    }
    if (result.empty())
        result.emplace_back(fixed, fixed); // headers only
    return result;
}

std::vector<CrossTabPiece> CrossTabLayout::pieces(double width, double firstHeight, double nextHeight) const
{
    const auto rowChunks = chunks(m_rowHeights, m_headerRows, firstHeight, nextHeight);
    // All pieces across have the same width to fill, so first and next are equal here.
    const auto columnChunks = chunks(m_columnWidths, m_headerColumns, width, width);
    std::vector<CrossTabPiece> result;
    // With two ranges each way this gives the upper left, lower left, upper right and lower right
    // pieces. The first row range was cut for firstHeight and keeps that height in every column
    // range.
    if (m_object.crossTab.downThenAcross) {
        for (const auto& columns : columnChunks)
            for (const auto& rows : rowChunks)
                result.push_back(piece(rows, columns));
    } else {
        for (const auto& rows : rowChunks)
            for (const auto& columns : columnChunks)
                result.push_back(piece(rows, columns));
    }
    return result;
}

CrossTabPiece CrossTabLayout::piece(std::pair<int, int> rows, std::pair<int, int> columns) const
{
    const bool repeat = m_object.crossTab.repeatHeaders;
    // The piece that starts the data shows the header whether or not it repeats; an empty data
    // range starts there too, so a grid without data still shows its headers.
    const bool headerRows = rows.first == m_headerRows || repeat;
    const bool headerColumns = columns.first == m_headerColumns || repeat;
    // Grid index -> offset in the piece, for the indexes the piece shows.
    auto offsets = [](const std::vector<double>& sizes, int fixed, bool withFixed, std::pair<int, int> range) {
        // The extra last slot receives the total extent, and -1 marks indexes the piece leaves
        // out. With a header row of 20, data rows of 30 and range [3, 5), index 0 lies at 0, index
        // 3 at 20, index 4 at 50, and the extent is 80.
        std::vector<double> offset(sizes.size() + 1, -1);
        double position = 0;
        auto place = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                offset[size_t(i)] = position;
                position += sizes[size_t(i)];
            }
        };
        if (withFixed)
            place(0, fixed);
        place(range.first, range.second);
        offset.back() = position;
        return offset;
    };
    const std::vector<double> y = offsets(m_rowHeights, m_headerRows, headerRows, rows);
    const std::vector<double> x = offsets(m_columnWidths, m_headerColumns, headerColumns, columns);
    // The part of a span the piece shows: its header part or its data range.
    auto visible = [](int start, int span, int fixed, bool withFixed, std::pair<int, int> range) {
        // A cell starting in the header is limited to the header part; when that is not shown, the
        // limits meet and the cell comes out empty.
        const int from = start < fixed ? (withFixed ? 0 : fixed) : range.first;
        const int to = start < fixed ? (withFixed ? fixed : fixed) : range.second;
        // A member over rows 2 to 7 in a piece of rows [5, 10) is cut to [5, 8), so its text
        // appears again on the continuing page.
        return std::make_pair(std::max(start, from), std::min(start + span, to));
    };

    CrossTabPiece result;
    result.width = x.back();
    result.height = y.back();
    for (const Cell& cell : m_cells) {
        const auto [top, bottom] = visible(cell.row, cell.rowSpan, m_headerRows, headerRows, rows);
        const auto [left, right] = visible(cell.column, cell.columnSpan, m_headerColumns, headerColumns, columns);
        if (top >= bottom || left >= right)
            continue;
        const double height = sum(m_rowHeights, top, bottom);
        const double width = sum(m_columnWidths, left, right);
        // The clipped start lies in a part offsets() has placed, so its offset is not the -1
        // marker.
        result.items.push_back(itemOf(cell, x[size_t(left)], y[size_t(top)], width, height));
    }
    return result;
}

PreparedItem CrossTabLayout::itemOf(const Cell& cell, double left, double top, double width, double height) const
{
    PreparedItem item;
    item.kind = PreparedItem::Kind::Text;
    item.rect = QRectF(left, top, width, height);
    item.text = cell.text;
    item.font = cell.header ? m_object.crossTab.headerFont : m_object.font;
    item.frame = m_object.frame;
    item.fill = cell.header ? m_object.crossTab.headerFill : m_object.fill;
    item.horizontalAlign = cell.header ? HorizontalAlign::Left : HorizontalAlign::Right;
    item.verticalAlign = VerticalAlign::Center;
    item.wordWrap = false;
    return item;
}

} // namespace report
