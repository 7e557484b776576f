/*
 * Shows a slice as a scrollable pivot table and turns mouse, keyboard and menu actions into
 * changes of the slice or of the grid's options. Each change of either ends in rebuild, which
 * computes a new m_geometry; painting, hit tests and scroll ranges all read their positions from
 * it. The visible area is first turned into a list of PaintedItem, which paintItems draws and
 * mousePressEvent searches for buttons. Positions exist in two systems, the viewport's and that of
 * the scrolled cells, which differ by the header size and the scroll offset. Folding, unfolding
 * and swapping by the user also emit sliceChangedByUser, which applying a layout does not.
 */
#include "platform/cube/widgets/pivot_grid.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/layout_error.h"
#include "platform/cube/slice.h"
#include "platform/cube/widgets/axis_options_dialog.h"
#include "platform/cube/widgets/chart_binding.h"
#include "platform/cube/widgets/drill_through_dialog.h"
#include "platform/cube/widgets/grid_options_dialog.h"
#include "platform/cube/widgets/pivot_file_commands.h"
#include "platform/cube/widgets/tool_region.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace cube {

namespace {

constexpr int kButtonSize = 11;
// A border can be caught up to this many pixels on either side, that is in a band 7 pixels wide.
constexpr int kResizeMargin = 3;
constexpr int kPadding = 4;

// Subtotals count as totals here, as does every kind of line other than a member.
bool isTotalLine(const HeaderLine& line)
{
    return line.kind != HeaderLine::Kind::Member;
}

} // namespace

// The order matters: buildContextMenu takes its last entries from m_fileCommands, and rebuild
// refreshes m_toolRegion, so both must exist first. Mouse tracking makes move events arrive with
// no button held, which the resize cursor depends on.
PivotGrid::PivotGrid(Slice& slice, QWidget* parent) : QAbstractScrollArea(parent), m_slice(slice)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    m_toolRegion = new ToolRegion(*this, this);
    m_fileCommands = new PivotFileCommands(*this);
    buildContextMenu();
    connect(&m_slice, &Slice::changed, this, &PivotGrid::rebuild);
    rebuild();
}

CubeData& PivotGrid::data() const
{
    return m_slice.data();
}

void PivotGrid::setOptions(const GridOptions& options)
{
    m_options = options;
    rebuild();
}

// Takes a data column from 0 up, or a row header level coded as -(level + 1): -1 is level 0, -2 is
// level 1. The width is clamped and stored in m_options under a key, so captureLayout saves it and
// it survives the new geometry built by rebuild. A column past the last one stores nothing.
void PivotGrid::setColumnWidth(int column, int width)
{
    width = std::clamp(width, GridOptions::minimumColumnWidth, GridOptions::maximumColumnWidth);
    if (column < 0)
        m_options.columnWidths.insert(GridGeometry::levelKey(-column - 1), width);
    else if (column < m_geometry.dataColumnCount())
        m_options.columnWidths.insert(m_geometry.columnKey(column), width);
    rebuild();
}

// The chart's section is filled only when a chart is bound; applyLayout likewise hands the
// settings over only then.
Layout PivotGrid::captureLayout() const
{
    Layout layout = Layout::capture(m_slice);
    layout.gridOptions = m_options.toJson();
    if (m_chart)
        layout.chartSettings = m_chart->settings().toJson();
    return layout;
}

void PivotGrid::applyLayout(const Layout& layout)
{
    // The grid's section is read first, so that a bad one stops before the slice changes.
    const GridOptions options = GridOptions::fromJson(layout.gridOptions);
    // A filter field missing from the data is refused here, while nothing has been changed yet.
    for (const QString& key : options.filterFields) {
        if (data().fieldIndex(key) < 0)
            throw LayoutError("les données n'ont pas de champ « " + key.toStdString() + " »");
    }
    // Read before the slice is touched for the same reason, even when there is no chart to receive
    // it.
    const ChartSettings chartSettings = ChartSettings::fromJson(layout.chartSettings);
    layout.applyTo(m_slice);
    setOptions(options);
    if (m_chart)
        m_chart->setSettings(chartSettings);
    m_toolRegion->refresh();
}

void PivotGrid::setToolRegionVisible(bool visible)
{
    m_toolRegion->setVisible(visible);
    placeToolRegion();
}

bool PivotGrid::toolRegionVisible() const
{
    // Tests isHidden and not isVisible, so that after setToolRegionVisible(true) the answer is
    // true even while the grid itself is not on screen. The size computations rely on this.
    return !m_toolRegion->isHidden();
}

// Recomputes everything that depends on the slice, the options or the font. Header pointers held
// by earlier painted items come from the old geometry and must not be used afterwards.
void PivotGrid::rebuild()
{
    m_geometry = GridGeometry(m_slice, m_options, fontMetrics().height() + kPadding);
    // The current cell is pulled back when the grid has shrunk: row 9 becomes row 5 when 6 rows
    // are left, and -1 when none are. The signal is sent only in that case.
    if (m_currentRow >= m_geometry.dataRowCount() || m_currentColumn >= m_geometry.dataColumnCount()) {
        m_currentRow = std::min(m_currentRow, m_geometry.dataRowCount() - 1);
        m_currentColumn = std::min(m_currentColumn, m_geometry.dataColumnCount() - 1);
        emit currentCellChanged(m_currentRow, m_currentColumn);
    }
    updateScrollBars();
    // With automatic height the size hint follows the number of rows, so the enclosing layout has
    // to ask for it again.
    if (m_options.automaticHeight)
        updateGeometry();
    m_toolRegion->refresh();
    viewport()->update();
}

int PivotGrid::visibleCellsWidth() const
{
    // Zero when the row headers alone fill the viewport, so that the scroll computations never see
    // a negative width.
    return std::max(0, viewport()->width() - m_geometry.rowHeaderWidth());
}

int PivotGrid::visibleCellsHeight() const
{
    return std::max(0, viewport()->height() - m_geometry.columnHeaderHeight());
}

// The range is the part of the cells that does not fit: with 1000 pixels of columns and 600
// visible, the bar goes from 0 to 400. Headers are left out, since they do not scroll along their
// own axis. The vertical bar moves by whole rows at each step.
void PivotGrid::updateScrollBars()
{
    horizontalScrollBar()->setRange(0, std::max(0, m_geometry.cellsWidth() - visibleCellsWidth()));
    horizontalScrollBar()->setPageStep(std::max(1, visibleCellsWidth()));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, m_geometry.cellsHeight() - visibleCellsHeight()));
    verticalScrollBar()->setPageStep(std::max(1, visibleCellsHeight()));
    verticalScrollBar()->setSingleStep(m_geometry.rowHeight());
}

// Reserves a band above the viewport for the tool region and lays the region over it. A hidden
// region gets a height of 0, which gives the band back to the cells. The viewport's height changes
// with it, so the scroll ranges are computed again.
void PivotGrid::placeToolRegion()
{
    const int height = toolRegionVisible() ? m_toolRegion->sizeHint().height() : 0;
    setViewportMargins(0, height, 0, 0);
    const QRect area = contentsRect();
    m_toolRegion->setGeometry(area.left(), area.top(), area.width(), height);
    updateScrollBars();
}

void PivotGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    placeToolRegion();
}

// Repaints everything instead of moving the existing pixels, because the headers stay in place
// while the cells scroll.
void PivotGrid::scrollContentsBy(int, int)
{
    viewport()->update();
}

// The preferred width stops at 800 pixels plus the frame, and wider grids scroll. With automatic
// height, all rows, the headers, the tool region and room for a horizontal scroll bar are counted;
// otherwise the height is a fixed 400.
QSize PivotGrid::sizeHint() const
{
    const int toolHeight = toolRegionVisible() ? m_toolRegion->sizeHint().height() : 0;
    const int frame = 2 * frameWidth();
    const int width = std::min(m_geometry.rowHeaderWidth() + m_geometry.cellsWidth(), 800) + frame;
    if (!m_options.automaticHeight)
        return {width, 400};
    const int scrollBar = horizontalScrollBar()->sizeHint().height();
    return {width, toolHeight + m_geometry.columnHeaderHeight() + m_geometry.cellsHeight() + scrollBar + frame};
}

QSize PivotGrid::minimumSizeHint() const
{
    // The full height is also the minimum, so that a layout cannot squeeze an automatic grid into
    // scrolling.
    if (m_options.automaticHeight)
        return {100, sizeHint().height()};
    return QAbstractScrollArea::minimumSizeHint();
}

// Returns the column in x and the row in y, the reverse of the (row, column) order of the other
// methods, so callers pass cell.y() first. Headers and empty space give (-1, -1), and testing x
// alone is enough.
QPoint PivotGrid::cellAt(const QPoint& position) const
{
    if (position.x() < m_geometry.rowHeaderWidth() || position.y() < m_geometry.columnHeaderHeight())
        return {-1, -1};
    const int column = m_geometry.columnAt(position.x() - m_geometry.rowHeaderWidth() + horizontalScrollBar()->value());
    const int row = m_geometry.rowAt(position.y() - m_geometry.columnHeaderHeight() + verticalScrollBar()->value());
    if (row < 0 || column < 0)
        return {-1, -1};
    return {column, row};
}

// Gives viewport coordinates at the current scroll position; a cell scrolled out of view has a
// rectangle outside the viewport.
QRect PivotGrid::cellRect(int row, int column) const
{
    return {m_geometry.rowHeaderWidth() + m_geometry.columnX(column) - horizontalScrollBar()->value(),
            m_geometry.columnHeaderHeight() + m_geometry.rowY(row) - verticalScrollBar()->value(),
            m_geometry.columnWidth(column), m_geometry.rowHeight()};
}

void PivotGrid::setCurrentCell(int row, int column)
{
    row = std::clamp(row, 0, m_geometry.dataRowCount() - 1);
    column = std::clamp(column, 0, m_geometry.dataColumnCount() - 1);
    // Choosing the same cell again neither scrolls nor emits, so listeners hear only of real
    // changes.
    if (row == m_currentRow && column == m_currentColumn)
        return;
    m_currentRow = row;
    m_currentColumn = column;
    ensureVisible(row, column);
    viewport()->update();
    emit currentCellChanged(row, column);
}

// Scrolls by the least amount that shows the cell. A column at 500 that is 100 wide, with 400
// pixels visible and no scroll, moves the bar to 600 - 400 = 200. One that starts left of the
// visible part is aligned on its left edge. Rows follow the same rule.
void PivotGrid::ensureVisible(int row, int column)
{
    const int x = m_geometry.columnX(column);
    if (x < horizontalScrollBar()->value())
        horizontalScrollBar()->setValue(x);
    else if (x + m_geometry.columnWidth(column) > horizontalScrollBar()->value() + visibleCellsWidth())
        horizontalScrollBar()->setValue(x + m_geometry.columnWidth(column) - visibleCellsWidth());
    const int y = m_geometry.rowY(row);
    if (y < verticalScrollBar()->value())
        verticalScrollBar()->setValue(y);
    else if (y + m_geometry.rowHeight() > verticalScrollBar()->value() + visibleCellsHeight())
        verticalScrollBar()->setValue(y + m_geometry.rowHeight() - visibleCellsHeight());
}

PaintedItem PivotGrid::cellItem(int row, int column) const
{
    const SliceResult& result = m_slice.result();
    const GridGeometry::DataLine& rowLine = m_geometry.dataRow(row);
    const GridGeometry::DataLine& columnLine = m_geometry.dataColumn(column);
    // The measure belongs to the lines of one axis only, and the option says which one to read it
    // from.
    const int measure = m_options.measuresInRows ? rowLine.measure : columnLine.measure;
    PaintedItem item;
    item.role = PaintedItem::Role::Cell;
    item.rect = cellRect(row, column);
    item.row = row;
    item.column = column;
    item.number = true;
    item.current = row == m_currentRow && column == m_currentColumn;
    // A cell is a total as soon as one of its two lines is.
    item.total = isTotalLine(result.rows[size_t(rowLine.line)]) || isTotalLine(result.columns[size_t(columnLine.line)]);
    // Without measures there is no value to look up, and the cell stays blank.
    if (result.measureCount() == 0)
        return item;
    const SliceCell& cell = result.cell(rowLine.line, columnLine.line, measure);
    // Null is tested first because it would also convert to 0: a missing value shows emptyText,
    // while a true zero is blanked when showZeros is off.
    if (cell.value.isNull())
        item.text = m_options.emptyText;
    else if (!m_options.showZeros && cell.value.toDouble() == 0)
        item.text.clear();
    else
        item.text = cell.text;
    return item;
}

std::vector<PaintedItem> PivotGrid::paintedItems() const
{
    return itemsIn(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
}

// Lists what an area of the given size shows at the given scroll, which need not be that of the
// scroll bars: paintTo asks for the whole grid from (0, 0). Cells come first, then row headers,
// column headers and corners.
std::vector<PaintedItem> PivotGrid::itemsIn(const QPoint& scroll, const QSize& area) const
{
    std::vector<PaintedItem> items;
    const int headerWidth = m_geometry.rowHeaderWidth();
    const int headerHeight = m_geometry.columnHeaderHeight();
    const int scrollX = scroll.x();
    const int scrollY = scroll.y();
    // Last visible pixel of the cells, inclusive: an area 500 wide with headers of 120 and a
    // scroll of 50 ends at 50 + 380 - 1 = 429.
    const int lastX = scrollX + std::max(0, area.width() - headerWidth) - 1;
    const int lastY = scrollY + std::max(0, area.height() - headerHeight) - 1;
    const int firstColumn = std::max(0, m_geometry.columnAt(scrollX));
    // Limited to the last pixel of the cells, so that an area wider than the grid still ends on
    // its last column.
    const int lastColumn = m_geometry.columnAt(std::min(lastX, m_geometry.cellsWidth() - 1));
    const int firstRow = std::max(0, m_geometry.rowAt(scrollY));
    const int lastRow = m_geometry.rowAt(std::min(lastY, m_geometry.cellsHeight() - 1));
    for (int row = firstRow; row <= lastRow && row >= 0; ++row) {
        for (int column = firstColumn; column <= lastColumn && column >= 0; ++column) {
            items.push_back(cellItem(row, column));
            // cellItem places the cell by the scroll bars, and this moves it to the requested
            // scroll. With the bar at 100 and a requested scroll of 0, the cell shifts right by
            // 100; on screen the shift is zero.
            items.back().rect.translate(horizontalScrollBar()->value() - scrollX,
                                        verticalScrollBar()->value() - scrollY);
        }
    }
    const auto headerItem = [&](const HeaderCell& cell, PaintedItem::Role role, const QRect& rect) {
        PaintedItem item;
        item.role = role;
        item.rect = rect;
        item.text = cell.text;
        item.total = cell.kind == HeaderCell::Kind::Subtotal || cell.kind == HeaderCell::Kind::Total;
        // The item only points to the header cell, so it must be used before the next rebuild.
        item.header = &cell;
        item.collapsed = cell.collapsed;
        // The button is centred in the first row of the cell and not in its whole span, on the
        // same line as the text.
        if (cell.hasButton)
            item.button = QRect(rect.left() + kPadding, rect.top() + (m_geometry.rowHeight() - kButtonSize) / 2,
                                kButtonSize, kButtonSize);
        items.push_back(item);
    };
    for (int level = 0; level < m_geometry.rowHeaderLevels() && lastRow >= 0; ++level) {
        for (const HeaderCell* cell :
             GridGeometry::cellsBetween(m_geometry.rowHeaders()[size_t(level)], firstRow, lastRow)) {
            // A cell may span several levels; its right edge stops at the last one. At level 1
            // with a span of 3 in 3 levels, the edge is min(4, 3) = 3.
            const int right = m_geometry.levelX(std::min(level + cell->levelSpan, m_geometry.rowHeaderLevels()));
            headerItem(*cell, PaintedItem::Role::RowHeader,
                       QRect(m_geometry.levelX(level), headerHeight + m_geometry.rowY(cell->first) - scrollY,
                             right - m_geometry.levelX(level), cell->span * m_geometry.rowHeight()));
        }
    }
    for (int level = 0; level < m_geometry.columnHeaderLevels() && lastColumn >= 0; ++level) {
        for (const HeaderCell* cell :
             GridGeometry::cellsBetween(m_geometry.columnHeaders()[size_t(level)], firstColumn, lastColumn)) {
            const int left = m_geometry.columnX(cell->first);
            // The right edge is where the next column starts, and the end of the cells when the
            // span includes the last column.
            const int right = cell->first + cell->span < m_geometry.dataColumnCount()
                ? m_geometry.columnX(cell->first + cell->span)
                : m_geometry.cellsWidth();
            const int levels = std::min(cell->levelSpan, m_geometry.columnHeaderLevels() - level);
            headerItem(*cell, PaintedItem::Role::ColumnHeader,
                       QRect(headerWidth + left - scrollX, level * m_geometry.rowHeight(), right - left,
                             levels * m_geometry.rowHeight()));
        }
    }
    const QStringList rowFields = m_slice.fields(Axis::Rows);
    for (int level = 0; level < m_geometry.rowHeaderLevels(); ++level) {
        PaintedItem corner;
        corner.role = PaintedItem::Role::Corner;
        corner.rect = QRect(m_geometry.levelX(level), 0, m_geometry.levelWidth(level), headerHeight);
        // Levels beyond the row fields have no field to name, so their corner is left without a
        // caption.
        const int field = level < rowFields.size() ? data().fieldIndex(rowFields[level]) : -1;
        corner.text = field >= 0 ? data().field(field).caption : QString();
        items.push_back(corner);
    }
    return items;
}

void PivotGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    paintItems(painter, paintedItems(), viewport()->rect());
}

QSize PivotGrid::fullSize() const
{
    return {m_geometry.rowHeaderWidth() + m_geometry.cellsWidth(),
            m_geometry.columnHeaderHeight() + m_geometry.cellsHeight()};
}

// Paints the grid from its first cell into rect, shrunk to fit the width but never enlarged, and
// cut at the bottom when too tall. A grid 2000 wide in a rect of 1000 x 500 is scaled by 0.5 and
// shows up to 500 / 0.5 = 1000 pixels of its own height.
void PivotGrid::paintTo(QPainter& painter, const QRect& rect) const
{
    const QSize full = fullSize();
    if (full.isEmpty() || rect.isEmpty())
        return;
    const double scale = std::min(1.0, double(rect.width()) / full.width());
    const QSize area(full.width(), std::min(full.height(), int(rect.height() / scale)));
    std::vector<PaintedItem> items = itemsIn(QPoint(0, 0), area);
    for (PaintedItem& item : items)
        item.current = false; // a printed grid shows no current cell
    painter.save();
    painter.setClipRect(rect);
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    paintItems(painter, items, QRect(QPoint(0, 0), area));
    painter.restore();
}

// Each role is clipped to its own zone, so a half-scrolled cell cannot run over the headers.
// Setting a clip replaces the painter's previous one, so every zone is also intersected with area,
// which is what keeps paintTo inside its rectangle.
void PivotGrid::paintItems(QPainter& painter, const std::vector<PaintedItem>& items, const QRect& area) const
{
    const QPalette& colours = palette();
    const int headerWidth = m_geometry.rowHeaderWidth();
    const int headerHeight = m_geometry.columnHeaderHeight();
    const QColor totalBackground = colours.color(QPalette::AlternateBase);
    QFont bold = font();
    bold.setBold(true);
    for (const PaintedItem& item : items) {
        switch (item.role) {
        case PaintedItem::Role::Cell:
            painter.setClipRect((area.adjusted(headerWidth, headerHeight, 0, 0)).intersected(area));
            painter.fillRect(item.rect, item.total ? totalBackground : colours.color(QPalette::Base));
            painter.setPen(colours.color(QPalette::Text));
            break;
        case PaintedItem::Role::RowHeader:
            painter.setClipRect((QRect(0, headerHeight, headerWidth, area.height())).intersected(area));
            painter.fillRect(item.rect, colours.color(QPalette::Button));
            painter.setPen(colours.color(QPalette::ButtonText));
            break;
        case PaintedItem::Role::ColumnHeader:
            painter.setClipRect((QRect(headerWidth, 0, area.width(), headerHeight)).intersected(area));
            painter.fillRect(item.rect, colours.color(QPalette::Button));
            painter.setPen(colours.color(QPalette::ButtonText));
            break;
        case PaintedItem::Role::Corner:
            painter.setClipRect((QRect(0, 0, headerWidth, headerHeight)).intersected(area));
            painter.fillRect(item.rect, colours.color(QPalette::Window));
            painter.setPen(colours.color(QPalette::WindowText));
            break;
        }
        painter.setFont(item.total ? bold : font());
        QRect textRect = item.rect.adjusted(kPadding, 0, -kPadding, 0);
        // The text of a header that spans several rows stays in the first one, beside the button,
        // instead of being centred over the span.
        if (item.role == PaintedItem::Role::RowHeader || item.role == PaintedItem::Role::ColumnHeader)
            textRect.setHeight(m_geometry.rowHeight());
        if (!item.button.isEmpty()) {
            painter.drawRect(item.button);
            const QPoint centre = item.button.center();
            painter.drawLine(centre.x() - 3, centre.y(), centre.x() + 3, centre.y());
            // The horizontal stroke alone is a minus; the vertical one makes it a plus for a
            // folded member.
            if (item.collapsed)
                painter.drawLine(centre.x(), centre.y() - 3, centre.x(), centre.y() + 3);
            textRect.setLeft(item.button.right() + kPadding);
        }
        const Qt::Alignment alignment = (item.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        painter.drawText(textRect, int(alignment), item.text);
        painter.setPen(colours.color(QPalette::Mid));
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height, hence the reduction that keeps it inside the item.
        painter.drawRect(item.rect.adjusted(0, 0, -1, -1));
        if (item.current) {
            painter.setPen(QPen(colours.color(QPalette::Highlight), 2));
            painter.drawRect(item.rect.adjusted(1, 1, -1, -1));
        }
    }
}

// Folds or unfolds the member whose button was clicked. The slice identifies it by its values from
// the outer field inwards, so each code of the path is translated with the field of its level.
void PivotGrid::toggleMember(const PaintedItem& item)
{
    const Axis axis = item.role == PaintedItem::Role::RowHeader ? Axis::Rows : Axis::Columns;
    const QStringList keys = m_slice.fields(axis);
    QVariantList path;
    for (size_t level = 0; level < item.header->codes.size(); ++level) {
        const int field = data().fieldIndex(keys.value(int(level)));
        path << data().memberValue(field, item.header->codes[level]);
    }
    // The change of slice leads to rebuild, which resets the scroll ranges. The position is kept
    // and put back, limited to the new range. The header cell is no longer read after this point.
    const int scrollX = horizontalScrollBar()->value();
    const int scrollY = verticalScrollBar()->value();
    m_slice.setCollapsed(axis, path, !item.collapsed);
    horizontalScrollBar()->setValue(scrollX);
    verticalScrollBar()->setValue(scrollY);
    emit sliceChangedByUser();
}

// Returns what a drag at this position would resize: column + 1 for a data column, -(level + 1)
// for a row header level, 0 for nothing. The shift by one leaves 0 free, since column 0 is a valid
// target.
int PivotGrid::resizeTargetAt(const QPoint& position) const
{
    const int headerWidth = m_geometry.rowHeaderWidth();
    if (position.y() < m_geometry.columnHeaderHeight() && position.x() >= headerWidth) {
        const int x = position.x() - headerWidth + horizontalScrollBar()->value();
        // Near a border the pointer may be in the column on either side of it, so the neighbours
        // are checked as well.
        for (int column = std::max(0, m_geometry.columnAt(x) - 1);
             column <= m_geometry.columnAt(x) + 1 && column < m_geometry.dataColumnCount(); ++column) {
            const int edge = m_geometry.columnX(column) + m_geometry.columnWidth(column);
            if (column >= 0 && std::abs(edge - x) <= kResizeMargin)
                return column + 1;
        }
    }
    if (position.y() < m_geometry.columnHeaderHeight() && position.x() < headerWidth + kResizeMargin) {
        for (int level = 0; level < m_geometry.rowHeaderLevels(); ++level) {
            if (std::abs(m_geometry.levelX(level) + m_geometry.levelWidth(level) - position.x()) <= kResizeMargin)
                return -(level + 1);
        }
    }
    return 0;
}

void PivotGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Borders are tested before buttons and cells, so a press within the margin of a border
        // starts a resize and leaves the current cell alone.
        if (const int target = resizeTargetAt(position)) {
            m_resizing = target;
            m_resizeStartX = position.x();
            m_resizeStartWidth = target > 0 ? m_geometry.columnWidth(target - 1) : m_geometry.levelWidth(-target - 1);
            return;
        }
        for (const PaintedItem& item : paintedItems()) {
            if (!item.button.isEmpty() && item.button.contains(position)) {
                toggleMember(item);
                // Leaves at once, because the remaining items point to headers of the geometry
                // that has just been replaced.
                return;
            }
        }
    }
    const QPoint cell = cellAt(position);
    if (cell.x() >= 0)
        setCurrentCell(cell.y(), cell.x());
}

void PivotGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (m_resizing != 0) {
        // Computed from the width and position at the press and not from the last move, so
        // clamping does not build up an error: when the pointer comes back, so does the width.
        const int width = m_resizeStartWidth + position.x() - m_resizeStartX;
        // Undoes the shift of resizeTargetAt for columns (3 becomes column 2); negative codes for
        // levels are already in the form setColumnWidth expects.
        setColumnWidth(m_resizing > 0 ? m_resizing - 1 : m_resizing, width);
        return;
    }
    viewport()->setCursor(resizeTargetAt(position) != 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void PivotGrid::mouseReleaseEvent(QMouseEvent*)
{
    m_resizing = 0;
}

void PivotGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint cell = cellAt(event->position().toPoint());
    if (cell.x() < 0)
        return;
    setCurrentCell(cell.y(), cell.x());
    emit cellDoubleClicked(cell.y(), cell.x());
    showDrillThrough(cell.y(), cell.x());
}

void PivotGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint cell = cellAt(event->pos());
    // The cell under the pointer becomes current first, because the menu's detail entry acts on
    // the current cell.
    if (cell.x() >= 0)
        setCurrentCell(cell.y(), cell.x());
    m_contextMenu->popup(event->globalPos());
}

// Moves are computed without regard to the edges and setCurrentCell brings them back: Up on row 0
// gives -1, which becomes 0.
void PivotGrid::keyPressEvent(QKeyEvent* event)
{
    // A page is one row less than fits, to keep a row in common: 200 pixels of rows 20 high give
    // 9. It is at least 1, so the key moves even in a tiny viewport.
    const int pageRows = std::max(1, visibleCellsHeight() / std::max(1, m_geometry.rowHeight()) - 1);
    int row = std::max(0, m_currentRow);
    int column = std::max(0, m_currentColumn);
    switch (event->key()) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Left: --column; break;
    case Qt::Key_Right: ++column; break;
    case Qt::Key_Home: column = 0; break;
    case Qt::Key_End: column = m_geometry.dataColumnCount() - 1; break;
    case Qt::Key_PageUp: row -= pageRows; break;
    case Qt::Key_PageDown: row += pageRows; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: showDrillThrough(row, column); return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // The switch has already moved to the first or last column; with Ctrl the row follows, which
    // reaches the corner of the grid.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_Home)
            row = 0;
        if (event->key() == Qt::Key_End)
            row = m_geometry.dataRowCount() - 1;
    }
    setCurrentCell(row, column);
}

bool PivotGrid::viewportEvent(QEvent* event)
{
    // The viewport can change size without the grid doing so, for instance when a scroll bar
    // appears.
    if (event->type() == QEvent::Resize)
        updateScrollBars();
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QPoint cell = cellAt(help->pos());
        if (m_options.hints && cell.x() >= 0)
            QToolTip::showText(help->globalPos(), cellHint(cell.y(), cell.x()), viewport());
        else
            QToolTip::hideText();
        // Reported as handled in both cases, so the default tooltip treatment does not run.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Builds three lines: the value, the row's path and the column's path. showDrillThrough drops the
// first and uses the other two, so this order must be kept. The measure's caption is added only
// when there are several to tell apart.
QString PivotGrid::cellHint(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_geometry.dataRowCount() || column >= m_geometry.dataColumnCount())
        return {};
    const SliceResult& result = m_slice.result();
    const auto members = [](const HeaderLine& line) {
        if (line.kind == HeaderLine::Kind::Total)
            return QStringLiteral("Total");
        const QString path = line.texts.join(QStringLiteral(" / "));
        return line.kind == HeaderLine::Kind::Subtotal ? QStringLiteral("Total ") + path : path;
    };
    const GridGeometry::DataLine& rowLine = m_geometry.dataRow(row);
    const GridGeometry::DataLine& columnLine = m_geometry.dataColumn(column);
    QString value = cellItem(row, column).text;
    if (result.measureCount() > 1) {
        const int measure = m_options.measuresInRows ? rowLine.measure : columnLine.measure;
        value = result.measureCaptions.value(measure) + QStringLiteral(" : ") + value;
    }
    return value + QLatin1Char('\n') + members(result.rows[size_t(rowLine.line)]) + QLatin1Char('\n')
        + members(result.columns[size_t(columnLine.line)]);
}

std::vector<int> PivotGrid::drillThroughRows(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_geometry.dataRowCount() || column >= m_geometry.dataColumnCount())
        return {};
    return m_slice.drillThrough(m_geometry.dataRow(row).line, m_geometry.dataColumn(column).line);
}

// Returns null when the position is outside the grid, as with the menu entry while no cell is
// current. The dialog deletes itself on closing, so the pointer must not be kept beyond that. For
// the paths "Nord / Lille" and "Mars" its title text is "Nord / Lille x Mars".
DrillThroughDialog* PivotGrid::showDrillThrough(int row, int column)
{
    if (row < 0 || column < 0 || row >= m_geometry.dataRowCount() || column >= m_geometry.dataColumnCount())
        return nullptr;
    const QStringList lines = cellHint(row, column).split(QLatin1Char('\n'));
    auto* dialog =
        new DrillThroughDialog(data(), drillThroughRows(row, column), lines.mid(1).join(QStringLiteral(" x ")), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

void PivotGrid::expandAll()
{
    m_slice.beginUpdate();
    m_slice.setCollapsedMembers(Axis::Rows, {});
    m_slice.setCollapsedMembers(Axis::Columns, {});
    m_slice.endUpdate();
    emit sliceChangedByUser();
}

// Folds the members of the outermost field, which hides everything below them. With region and
// city on an axis and 3 regions, it gets 3 paths of one value each. An axis with fewer than two
// fields gets an empty list, as its members have no children to fold.
void PivotGrid::collapseAll()
{
    m_slice.beginUpdate();
    for (Axis axis : {Axis::Rows, Axis::Columns}) {
        const QStringList keys = m_slice.fields(axis);
        QList<QVariantList> paths;
        const int field = keys.size() > 1 ? data().fieldIndex(keys.first()) : -1;
        for (int code = 0; field >= 0 && code < data().memberCount(field); ++code)
            paths.append(QVariantList{data().memberValue(field, code)});
        m_slice.setCollapsedMembers(axis, paths);
    }
    m_slice.endUpdate();
    emit sliceChangedByUser();
}

// The rows' fields and folded members are copied first, because they are overwritten before the
// columns receive them. Folds travel with their fields, since a path only makes sense for the
// fields it was made from.
void PivotGrid::swapAxes()
{
    const QStringList rows = m_slice.fields(Axis::Rows);
    const QList<QVariantList> collapsedRows = m_slice.collapsed(Axis::Rows);
    m_slice.beginUpdate();
    m_slice.setFields(Axis::Rows, m_slice.fields(Axis::Columns));
    m_slice.setCollapsedMembers(Axis::Rows, m_slice.collapsed(Axis::Columns));
    m_slice.setFields(Axis::Columns, rows);
    m_slice.setCollapsedMembers(Axis::Columns, collapsedRows);
    m_slice.endUpdate();
    emit sliceChangedByUser();
}

// open returns at once while the dialog stays up, so the dialog has to live on the heap and delete
// itself when closed. showGridOptions works the same way.
void PivotGrid::showAxisOptions()
{
    auto* dialog = new AxisOptionsDialog(*this, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PivotGrid::showGridOptions()
{
    auto* dialog = new GridOptionsDialog(*this, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PivotGrid::buildContextMenu()
{
    m_contextMenu = new QMenu(this);
    m_contextMenu->addAction(QStringLiteral("Tout développer"), this, &PivotGrid::expandAll);
    m_contextMenu->addAction(QStringLiteral("Tout réduire"), this, &PivotGrid::collapseAll);
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(QStringLiteral("Détail de la cellule..."), this,
                             [this] { showDrillThrough(m_currentRow, m_currentColumn); });
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(QStringLiteral("Options des axes..."), this, &PivotGrid::showAxisOptions);
    m_contextMenu->addAction(QStringLiteral("Options de la grille..."), this, &PivotGrid::showGridOptions);
    m_contextMenu->addSeparator();
    // These are the file commands' own QAction objects, not copies, so a change to one of them,
    // such as disabling it, shows wherever it is used.
    m_contextMenu->addActions(m_fileCommands->actions());
}

} // namespace cube
