/*
 * Lays out, paints and edits a scrolling grid of cells, whose contents it asks for through methods
 * such as drawCell() and getEditText(). Fixed rows and columns stay at the top and left, footer
 * rows stay at the bottom, and the remaining cells scroll by whole columns and rows from m_leftCol
 * and m_topRow. colLeft() and rowTop() turn an index into a position, or -1 when out of view, and
 * painting, hit testing, invalidation and the editor's placement build on them. Keys and clicks
 * that choose another cell go through moveCurrent(), which selectCell() can refuse.
 */
#include "platform/ui/cell_grid.h"

#include "platform/ui/inplace_editor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <stdexcept>

namespace ui {

namespace {
// Pixels either side of a column or row edge in which a press starts sizing.
constexpr int kSizingSlack = 2;
// Distance, horizontal plus vertical, the pointer must travel before a press on a heading becomes
// a drag: 3 across and 1 down is enough.
constexpr int kMoveThreshold = 4;
} // namespace

CellGrid::CellGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // over a sizing edge.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_options = FixedVertLine | FixedHorzLine | VertLine | HorzLine;
    setColCount(5);
    setRowCount(5);
    m_fixedCols = 1;
    m_fixedRows = 1;
    m_leftCol = 1;
    m_topRow = 1;
    m_current = {1, 1};
    // actionTriggered reports the user's step on the bar even when its value cannot move, which is
    // what the virtual view needs; valueChanged would stay silent.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CellGrid::onVerticalAction);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CellGrid::onHorizontalValue);
}

CellGrid::~CellGrid() = default;

// ---------------------------------------------------------------- shape

void CellGrid::setColCount(int count)
{
    count = qMax(0, count);
    if (count == colCount())
        return;
    // Existing columns keep their widths; added ones get the default width and a tab stop.
    m_colWidths.resize(count, m_defaultColWidth);
    m_tabStops.resize(count, true);
    // Shrinking may leave nothing but fixed columns, a state that setFixedCols() itself refuses.
    if (m_fixedCols > count)
        m_fixedCols = count;
    // The clamp reads the new counts and the scroll bars read the clamped position, so this order
    // matters.
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

void CellGrid::setRowCount(int count)
{
    count = qMax(0, count);
    if (count == rowCount())
        return;
    m_rowHeights.resize(count, m_defaultRowHeight);
    if (m_fixedRows > count)
        m_fixedRows = count;
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

void CellGrid::setFixedCols(int count)
{
    // At least one scrolling column must remain: with 5 columns, 4 is the highest count accepted.
    // A grid without columns accepts any count from 0 up.
    if (count < 0 || (colCount() > 0 && count >= colCount()))
        throw std::invalid_argument("Fixed column count must be below the column count");
    m_fixedCols = count;
    // m_leftCol must not lie inside the fixed columns, otherwise one of them would be drawn twice.
    if (m_leftCol < m_fixedCols)
        m_leftCol = m_fixedCols;
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

void CellGrid::setFixedRows(int count)
{
    if (count < 0 || (rowCount() > 0 && count >= rowCount()))
        throw std::invalid_argument("Fixed row count must be below the row count");
    m_fixedRows = count;
    if (m_topRow < m_fixedRows)
        m_topRow = m_fixedRows;
    clampCurrent();
    updateScrollBars();
    viewport()->update();
}

void CellGrid::setFooterRows(int count)
{
    m_footerRows = qMax(0, count);
    viewport()->update();
}

int CellGrid::colWidth(int col) const
{
    return col >= 0 && col < colCount() ? m_colWidths[col] : m_defaultColWidth;
}

void CellGrid::setColWidth(int col, int width)
{
    if (col < 0 || col >= colCount() || m_colWidths[col] == width)
        return;
    // A width of 0 hides the column: its rectangle is empty and painting passes over it.
    m_colWidths[col] = qMax(0, width);
    updateScrollBars();
    updateEditorGeometry();
    viewport()->update();
}

int CellGrid::rowHeight(int row) const
{
    return row >= 0 && row < rowCount() ? m_rowHeights[row] : m_defaultRowHeight;
}

void CellGrid::setRowHeight(int row, int height)
{
    if (row < 0 || row >= rowCount() || m_rowHeights[row] == height)
        return;
    m_rowHeights[row] = qMax(0, height);
    updateScrollBars();
    updateEditorGeometry();
    viewport()->update();
}

void CellGrid::setDefaultRowHeight(int height)
{
    m_defaultRowHeight = qMax(0, height);
    m_rowHeights.fill(m_defaultRowHeight);
    updateScrollBars();
    updateEditorGeometry();
    viewport()->update();
}

void CellGrid::setDefaultColWidth(int width)
{
    m_defaultColWidth = qMax(0, width);
    m_colWidths.fill(m_defaultColWidth);
    updateScrollBars();
    viewport()->update();
}

int CellGrid::horizontalLineWidth() const
{
    // Room for the line is kept in all rows once either option is on, so fixed and data rows are
    // measured alike even if only one kind draws lines.
    return m_options & (HorzLine | FixedHorzLine) ? gridLineWidth() : 0;
}

int CellGrid::verticalLineWidth() const
{
    return m_options & (VertLine | FixedVertLine) ? gridLineWidth() : 0;
}

void CellGrid::setOptions(Options options)
{
    if (m_options == options)
        return;
    m_options = options;
    // Row selection excludes editing, so it wins over AlwaysShowEditor when both are set.
    if (m_options & RowSelect)
        hideEditor();
    else if (m_options & AlwaysShowEditor)
        showEditor();
    updateScrollBars();
    updateEditorGeometry();
    viewport()->update();
}

// ---------------------------------------------------------------- current cell and scrolling

void CellGrid::clampCurrent()
{
    const int lastCol = colCount() - 1;
    const int lastRow = rowCount() - 1;
    // With no columns lastCol is -1 and so is the current column. When every column is fixed, the
    // lower bound drops to the last one, so that it never exceeds the upper bound.
    m_current.col = qBound(qMin(m_fixedCols, lastCol), m_current.col, lastCol);
    m_current.row = qBound(qMin(m_fixedRows, lastRow), m_current.row, lastRow);
    m_leftCol = qBound(m_fixedCols, m_leftCol, qMax(m_fixedCols, lastCol));
    m_topRow = qBound(m_fixedRows, m_topRow, qMax(m_fixedRows, lastRow));
}

bool CellGrid::moveCurrent(int col, int row, bool scrollIntoView)
{
    if (colCount() == 0 || rowCount() == 0)
        return false;
    // Targets beyond the grid are pulled to its edge rather than refused, so key handlers may pass
    // an index one step or one page too far.
    col = qBound(m_fixedCols, col, colCount() - 1);
    row = qBound(m_fixedRows, row, rowCount() - 1);
    const Coord target{col, row};
    // selectCell() is not asked again for the cell that is already current; only the column may be
    // scrolled into view.
    if (target == m_current) {
        if (scrollIntoView) {
            if (col < m_leftCol)
                setLeftCol(col);
            else if (col >= m_leftCol + visibleColCount() && visibleColCount() > 0)
                setLeftCol(col);
        }
        return true;
    }
    // A refusal leaves the current cell, the editor and the scroll position as they were.
    if (!selectCell(col, row))
        return false;
    const Coord old = m_current;
    // Closed before m_current changes, because text from the editor is stored under m_current.
    if (!(m_options & AlwaysShowEditor))
        hideEditor();
    m_current = target;
    if (m_options & RowSelect) {
        invalidateRow(old.row);
        invalidateRow(row);
    } else {
        invalidateCell(old.col, old.row);
        invalidateCell(col, row);
    }
    if (scrollIntoView) {
        if (col < m_leftCol) {
            setLeftCol(col);
        } else {
            // Scroll right until the whole current column is in view.
            while (m_leftCol < col && cellRect(col, m_fixedRows).right() >= viewport()->width())
                setLeftCol(m_leftCol + 1);
            if (cellRect(col, m_fixedRows).isEmpty() && col > m_leftCol)
                setLeftCol(col);
        }
        if (!m_virtualView) {
            if (row < m_topRow)
                setTopRow(row);
            else
                while (m_topRow < row && rowTop(row) < 0)
                    setTopRow(m_topRow + 1);
        }
    }
    // Outside AlwaysShowEditor, hideEditor() has already cleared the mode. With it, showEditor()
    // loads the new cell's text into the editor.
    if (m_editorMode || (m_options & AlwaysShowEditor))
        showEditor();
    else
        updateEditorGeometry();
    return true;
}

void CellGrid::setLeftCol(int col)
{
    col = qBound(m_fixedCols, col, qMax(m_fixedCols, colCount() - 1));
    if (col == m_leftCol)
        return;
    m_leftCol = col;
    updateScrollBars();
    updateEditorGeometry();
    viewport()->update();
    // Called last, when the bars and the editor already match the new column.
    topLeftChanged();
}

void CellGrid::setTopRow(int row)
{
    // The upper bound is the last data row, as footer rows do not scroll.
    row = qBound(m_fixedRows, row, qMax(m_fixedRows, rowCount() - 1 - m_footerRows));
    if (row == m_topRow)
        return;
    m_topRow = row;
    updateScrollBars();
    updateEditorGeometry();
    viewport()->update();
    topLeftChanged();
}

int CellGrid::visibleColCount() const
{
    int x = 0;
    for (int c = 0; c < m_fixedCols && c < colCount(); ++c)
        x += m_colWidths[c] + verticalLineWidth();
    int count = 0;
    for (int c = m_leftCol; c < colCount(); ++c) {
        x += m_colWidths[c] + verticalLineWidth();
        // Only whole columns count; colLeft() still gives a position for one cut by the right
        // edge.
        if (x > viewport()->width())
            break;
        ++count;
    }
    return count;
}

int CellGrid::fixedRowsHeight() const
{
    int y = 0;
    for (int r = 0; r < m_fixedRows && r < rowCount(); ++r)
        y += m_rowHeights[r] + horizontalLineWidth();
    return y;
}

int CellGrid::footerBandHeight() const
{
    int band = 0;
    // Starting no higher than the fixed rows end keeps a row from being counted in both bands.
    for (int r = qMax(m_fixedRows, rowCount() - m_footerRows); r < rowCount(); ++r)
        band += m_rowHeights[r] + horizontalLineWidth();
    return band;
}

int CellGrid::dataAreaHeight() const
{
    return qMax(0, viewport()->height() - fixedRowsHeight() - footerBandHeight());
}

int CellGrid::lastVisibleDataRowBottom() const
{
    return fixedRowsHeight() + dataAreaHeight();
}

int CellGrid::visibleRowCount() const
{
    int y = fixedRowsHeight();
    const int bottom = lastVisibleDataRowBottom();
    int count = 0;
    // With a data area of 100 and rows of 20 plus a line of 1, four rows take 84 and a fifth would
    // need 105, so the result is 4.
    for (int r = m_topRow; r < rowCount() - m_footerRows; ++r) {
        y += m_rowHeights[r] + horizontalLineWidth();
        if (y > bottom)
            break;
        ++count;
    }
    return count;
}

int CellGrid::rowsThatFit(int height) const
{
    const int step = height + horizontalLineWidth();
    return step > 0 ? dataAreaHeight() / step : 0;
}

bool CellGrid::tabStop(int col) const
{
    return col >= 0 && col < m_tabStops.size() ? m_tabStops[col] : false;
}

void CellGrid::setTabStop(int col, bool stop)
{
    if (col >= 0 && col < m_tabStops.size())
        m_tabStops[col] = stop;
}

void CellGrid::moveColumnData(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= colCount() || to >= colCount())
        return;
    // The columns between shift by one: moving 1 to 3 turns widths a b c d e into a c d b e. Tab
    // stops move alongside so that both lists keep the same order.
    m_colWidths.move(from, to);
    m_tabStops.move(from, to);
    viewport()->update();
}

void CellGrid::setVirtualView(bool on)
{
    m_virtualView = on;
    updateScrollBars();
}

void CellGrid::onVerticalAction(int action)
{
    // Here the bar's value says nothing about m_topRow, so the action is passed on and its meaning
    // left to verticalScrollAction().
    if (m_virtualView) {
        verticalScrollAction(action);
        return;
    }
    // Rows scroll through the bar's value, handled in scrollContentsBy.
}

void CellGrid::onHorizontalValue(int value)
{
    // A value set by updateScrollBars() must not come back as a scroll request.
    if (m_updatingScrollBars)
        return;
    setLeftCol(value);
}

void CellGrid::scrollContentsBy(int dx, int dy)
{
    if (m_updatingScrollBars)
        return;
    // dx is left alone because onHorizontalValue() already handles the horizontal bar.
    if (dy != 0 && !m_virtualView)
        setTopRow(verticalScrollBar()->value());
}

void CellGrid::updateScrollBars()
{
    if (m_updatingScrollBars)
        return;
    // Setting ranges and values makes the bars emit signals at once; the flag makes the handlers
    // ignore them and stops this method from entering itself.
    m_updatingScrollBars = true;
    // The last left column is the one from which the remaining columns fill the view.
    int fixedWidth = 0;
    for (int c = 0; c < m_fixedCols && c < colCount(); ++c)
        fixedWidth += m_colWidths[c] + verticalLineWidth();
    const int room = viewport()->width() - fixedWidth;
    int maxLeft = qMax(m_fixedCols, colCount() - 1);
    int used = 0;
    // Columns are added from the right while they fit. With room for 200 and five columns of 64
    // plus a line of 1, one of them fixed, three take 195 and a fourth would need 260, so maxLeft
    // is 2.
    for (int c = colCount() - 1; c >= m_fixedCols; --c) {
        used += m_colWidths[c] + verticalLineWidth();
        if (used > room)
            break;
        maxLeft = c;
    }
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(m_fixedCols, maxLeft);
    horizontal->setPageStep(1);
    horizontal->setSingleStep(1);
    horizontal->setValue(m_leftCol);
    if (!m_virtualView) {
        int maxTop = m_fixedRows;
        int usedRows = 0;
        const int rowRoom = dataAreaHeight();
        for (int r = rowCount() - 1 - m_footerRows; r >= m_fixedRows; --r) {
            usedRows += m_rowHeights[r] + horizontalLineWidth();
            if (usedRows > rowRoom)
                break;
            maxTop = r;
        }
        QScrollBar* vertical = verticalScrollBar();
        vertical->setRange(m_fixedRows, qMax(m_fixedRows, maxTop));
        vertical->setPageStep(qMax(1, visibleRowCount()));
        vertical->setValue(m_topRow);
    }
    m_updatingScrollBars = false;
}

// ---------------------------------------------------------------- geometry

int CellGrid::colLeft(int col) const
{
    if (col < 0 || col >= colCount())
        return -1;
    int x = 0;
    if (col < m_fixedCols) {
        for (int c = 0; c < col; ++c)
            x += m_colWidths[c] + verticalLineWidth();
        return x;
    }
    if (col < m_leftCol)
        return -1;
    for (int c = 0; c < m_fixedCols; ++c)
        x += m_colWidths[c] + verticalLineWidth();
    for (int c = m_leftCol; c < col; ++c) {
        x += m_colWidths[c] + verticalLineWidth();
        // The next column would start beyond the right edge, and so would those after it.
        if (x >= viewport()->width())
            return -1;
    }
    return x;
}

int CellGrid::rowTop(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    if (row < m_fixedRows) {
        int y = 0;
        for (int r = 0; r < row; ++r)
            y += m_rowHeights[r] + horizontalLineWidth();
        return y;
    }
    if (isFooterRow(row)) {
        // Footer rows are measured from the bottom: in a view 200 high, two rows of 20 plus a line
        // of 1 make a band of 42 and start at 158 and 179.
        int y = viewport()->height() - footerBandHeight();
        for (int r = rowCount() - m_footerRows; r < row; ++r)
            y += m_rowHeights[r] + horizontalLineWidth();
        return y;
    }
    if (row < m_topRow)
        return -1;
    int y = fixedRowsHeight();
    for (int r = m_topRow; r < row; ++r)
        y += m_rowHeights[r] + horizontalLineWidth();
    // A row cut by the footer band still has a top; one that starts at or below the band's edge
    // has none.
    return y < lastVisibleDataRowBottom() ? y : -1;
}

QRect CellGrid::cellRect(int col, int row) const
{
    const int x = colLeft(col);
    const int y = rowTop(row);
    if (x < 0 || y < 0)
        return {};
    // The rectangle leaves out the grid lines, which lie just right of and below it.
    return QRect(x, y, m_colWidths[col], m_rowHeights[row]);
}

QRect CellGrid::boxRect(int col1, int row1, int col2, int row2) const
{
    QRect box;
    // An out-of-view cell gives a null rectangle, which leaves the union unchanged, so the box
    // covers just the part in view.
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            box |= cellRect(c, r);
    return box;
}

CellGrid::Coord CellGrid::cellAt(const QPoint& pos) const
{
    Coord hit;
    auto colHit = [&](int c) {
        const int x = colLeft(c);
        // The line after a cell belongs to it, so no gap between columns goes unhit.
        return x >= 0 && pos.x() >= x && pos.x() < x + m_colWidths[c] + verticalLineWidth();
    };
    for (int c = 0; c < m_fixedCols && hit.col < 0; ++c)
        if (colHit(c))
            hit.col = c;
    for (int c = m_leftCol; c < colCount() && hit.col < 0; ++c) {
        if (colLeft(c) < 0)
            break;
        if (colHit(c))
            hit.col = c;
    }
    auto rowHit = [&](int r) {
        const int y = rowTop(r);
        return y >= 0 && pos.y() >= y && pos.y() < y + m_rowHeights[r] + horizontalLineWidth();
    };
    for (int r = 0; r < m_fixedRows && hit.row < 0; ++r)
        if (rowHit(r))
            hit.row = r;
    // Footer rows are tried before data rows because the last data row in view may reach under
    // them.
    for (int r = qMax(m_fixedRows, rowCount() - m_footerRows); r < rowCount() && hit.row < 0; ++r)
        if (rowHit(r))
            hit.row = r;
    if (hit.row < 0 && pos.y() < lastVisibleDataRowBottom())
        for (int r = m_topRow; r < rowCount() - m_footerRows && hit.row < 0; ++r) {
            if (rowTop(r) < 0)
                break;
            if (rowHit(r))
                hit.row = r;
        }
    // A coordinate that nothing matched stays negative, and callers must test both.
    return hit;
}

bool CellGrid::inSizingZone(const QPoint& pos) const
{
    // Uses the same edges as mousePressEvent(), so the cursor changes just where a press would
    // start sizing; the two must be kept in step.
    if ((m_options & ColSizing) && pos.y() < fixedRowsHeight()) {
        for (int c = 0; c < colCount(); ++c) {
            const int x = colLeft(c);
            if (x >= 0 && qAbs(pos.x() - (x + m_colWidths[c])) <= kSizingSlack)
                return true;
        }
    }
    if ((m_options & RowSizing) && colCount() > 0 && m_fixedCols > 0 && pos.x() < m_colWidths[0]) {
        for (int r = m_fixedRows; r < rowCount() - m_footerRows; ++r) {
            const int y = rowTop(r);
            if (y >= 0 && qAbs(pos.y() - (y + m_rowHeights[r])) <= kSizingSlack)
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- invalidation

void CellGrid::invalidateCell(int col, int row)
{
    const QRect rect = cellRect(col, row);
    // Widened by the line width, so that the lines beside the cell are repainted as well.
    if (!rect.isEmpty())
        viewport()->update(rect.adjusted(0, 0, verticalLineWidth(), horizontalLineWidth()));
}

void CellGrid::invalidateRow(int row)
{
    const int y = rowTop(row);
    if (y >= 0)
        viewport()->update(QRect(0, y, viewport()->width(), rowHeight(row) + horizontalLineWidth()));
}

void CellGrid::invalidateCol(int col)
{
    const int x = colLeft(col);
    if (x >= 0)
        viewport()->update(QRect(x, 0, colWidth(col) + verticalLineWidth(), viewport()->height()));
}

void CellGrid::invalidateGrid()
{
    viewport()->update();
}

void CellGrid::invalidateEditor()
{
    if (m_editor && m_editor->isVisible()) {
        updateEditor(m_editor);
        m_editor->setText(getEditText(m_current.col, m_current.row));
        updateEditorGeometry();
    }
}

// ---------------------------------------------------------------- editor

InplaceEditor* CellGrid::createEditor()
{
    return new InplaceEditor(this);
}

bool CellGrid::canEditShow() const
{
    // Fixed and footer cells cannot be edited, nor can anything in row selection.
    return (m_options & Editing) && !(m_options & RowSelect) && m_current.col >= m_fixedCols
        && m_current.row >= m_fixedRows && m_current.row < rowCount() - m_footerRows;
}

bool CellGrid::editorMode() const
{
    return m_editorMode || (m_editor && m_editor->isVisible());
}

void CellGrid::setEditorMode(bool on)
{
    // Switching off keeps the editor on view under AlwaysShowEditor, and editorMode() still
    // answers true while it is visible.
    m_editorMode = on;
    if (on)
        showEditor();
    else if (!(m_options & AlwaysShowEditor))
        hideEditor();
}

void CellGrid::showEditor()
{
    if (!canEditShow())
        return;
    if (!m_editor)
        m_editor = createEditor();
    m_editorMode = true;
    updateEditor(m_editor);
    m_editor->setText(getEditText(m_current.col, m_current.row));
    if (!m_editor->isVisible()) {
        // A hidden editor is not opened for a cell out of view; one already shown goes on to be
        // placed below.
        if (cellRect(m_current.col, m_current.row).isEmpty())
            return;
        m_editor->show();
    }
    updateEditorGeometry();
    if (hasFocus() || isActiveWindow())
        m_editor->setFocus();
    m_editor->selectAll();
}

void CellGrid::hideEditor()
{
    m_editorMode = false;
    if (!m_editor || !m_editor->isVisible())
        return;
    // Read before hiding, because a hidden widget loses the focus, which the grid then takes so
    // that keys keep working.
    const bool hadFocus = m_editor->hasFocus();
    m_editor->hide();
    if (hadFocus)
        setFocus();
}

void CellGrid::updateEditorGeometry()
{
    if (!m_editor || !m_editor->isVisible())
        return;
    const QRect rect = cellRect(m_current.col, m_current.row);
    if (rect.isEmpty()) {
        // Parked out of sight instead of hidden: it stays visible to Qt, keeps focus and text, and
        // returns when the cell scrolls back.
        m_editor->setGeometry(-1000, -1000, 10, 10);
        return;
    }
    m_editor->setGeometry(rect);
}

void CellGrid::editorTextEdited(const QString& text)
{
    // The text goes to whichever cell is current now, so m_current must not change while the
    // editor holds another cell's text.
    setEditText(m_current.col, m_current.row, text);
}

void CellGrid::editorKeyPress(QKeyEvent* event)
{
    keyPressEvent(event);
}

// ---------------------------------------------------------------- painting

void CellGrid::drawCell(QPainter& painter, int col, int row, const QRect& rect, DrawState state)
{
    painter.fillRect(rect, state & Fixed ? palette().button() : palette().base());
}

void CellGrid::drawGridLines(QPainter& painter, int col, int row, const QRect& rect)
{
    const bool fixed = col < m_fixedCols || row < m_fixedRows || isFooterRow(row);
    const bool vertical = m_options & (fixed ? FixedVertLine : VertLine);
    const bool horizontal = m_options & (fixed ? FixedHorzLine : HorzLine);
    const QColor lineColor = fixed ? palette().color(QPalette::Dark) : palette().color(QPalette::Midlight);
    // right() is the last pixel inside the cell: a cell at 10, 64 wide, has right() 73 and its
    // line starts at 74.
    if (vertical && verticalLineWidth() > 0)
        painter.fillRect(
            QRect(rect.right() + 1, rect.top(), verticalLineWidth(), rect.height() + horizontalLineWidth()), lineColor);
    if (horizontal && horizontalLineWidth() > 0)
        painter.fillRect(
            QRect(rect.left(), rect.bottom() + 1, rect.width() + verticalLineWidth(), horizontalLineWidth()),
            lineColor);
}

void CellGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    painter.fillRect(dirty, palette().base());

    QVector<int> rows;
    for (int r = 0; r < m_fixedRows && r < rowCount(); ++r)
        rows << r;
    for (int r = m_topRow; r < rowCount() - m_footerRows; ++r) {
        if (rowTop(r) < 0)
            break;
        rows << r;
    }
    for (int r = qMax(m_fixedRows, rowCount() - m_footerRows); r < rowCount(); ++r)
        rows << r;
    QVector<int> cols;
    for (int c = 0; c < m_fixedCols && c < colCount(); ++c)
        cols << c;
    for (int c = m_leftCol; c < colCount(); ++c) {
        if (colLeft(c) < 0)
            break;
        cols << c;
    }
    const QRect dataBand(0, fixedRowsHeight(), viewport()->width(), dataAreaHeight());
    const bool focused = hasFocus() || (m_editor && m_editor->hasFocus());
    for (int r : rows) {
        const bool dataRow = r >= m_fixedRows && !isFooterRow(r);
        for (int c : cols) {
            const QRect rect = cellRect(c, r);
            // Rectangles of hidden columns are empty and end here as well; the rest are drawn only
            // if they touch the exposed area.
            if (rect.isEmpty() || !rect.adjusted(0, 0, 1, 1).intersects(dirty))
                continue;
            DrawState state;
            if (c < m_fixedCols || !dataRow)
                state |= Fixed;
            else if ((c == m_current.col || (m_options & RowSelect)) && r == m_current.row)
                state |= Selected;
            if (focused && c == m_current.col && r == m_current.row)
                state |= Focused;
            painter.save();
            QRect clip = rect.adjusted(0, 0, verticalLineWidth(), horizontalLineWidth());
            // Keeps a data row that is only partly in view from drawing over the footer band.
            if (dataRow)
                clip &= dataBand;
            painter.setClipRect(clip);
            drawCell(painter, c, r, rect, state);
            // Undoes the clip and any pen or font that drawCell() set, before the lines are drawn.
            painter.restore();
            painter.save();
            if (dataRow)
                painter.setClipRect(dataBand);
            drawGridLines(painter, c, r, rect);
            painter.restore();
        }
    }
    // Drawn after the cells so that none covers it. The mark sits at the right edge of the target
    // when moving right and at the left edge when moving left, which is where the column will
    // land.
    if (m_state == GridState::ColMoving && m_moveTo >= 0) {
        const QRect target = cellRect(m_moveTo, 0);
        if (!target.isEmpty()) {
            const int x = m_moveTo > m_moveFrom ? target.right() : target.left();
            painter.fillRect(QRect(x - 1, 0, 3, fixedRowsHeight()), palette().color(QPalette::Highlight));
        }
    }
    paintFinished(painter);
}

void CellGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    updateEditorGeometry();
}

// ---------------------------------------------------------------- keyboard

bool CellGrid::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (m_options & Tabs)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget::event() would use Tab to move the focus to another widget before
        // keyPressEvent() saw it.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CellGrid::keyPressEvent(QKeyEvent* event)
{
    const int page = qMax(1, visibleRowCount());
    switch (event->key()) {
    // moveCurrent() clamps the target, so Left in the first scrolling column and Tab in the last
    // stay put instead of wrapping.
    case Qt::Key_Up: moveCurrent(m_current.col, m_current.row - 1, true); break;
    case Qt::Key_Down: moveCurrent(m_current.col, m_current.row + 1, true); break;
    case Qt::Key_PageUp: moveCurrent(m_current.col, m_current.row - page, true); break;
    case Qt::Key_PageDown: moveCurrent(m_current.col, m_current.row + page, true); break;
    case Qt::Key_Left: moveCurrent(m_current.col - 1, m_current.row, true); break;
    case Qt::Key_Right: moveCurrent(m_current.col + 1, m_current.row, true); break;
    case Qt::Key_Home: moveCurrent(m_fixedCols, m_current.row, true); break;
    case Qt::Key_End: moveCurrent(colCount() - 1, m_current.row, true); break;
    case Qt::Key_Tab: moveCurrent(m_current.col + 1, m_current.row, true); break;
    case Qt::Key_Backtab: moveCurrent(m_current.col - 1, m_current.row, true); break;
    case Qt::Key_F2: setEditorMode(true); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: setEditorMode(!editorMode()); break;
    case Qt::Key_Escape:
        if (!(m_options & AlwaysShowEditor))
            hideEditor();
        break;
    default:
        // A printable character opens the editor and goes into it.
        if (!event->text().isEmpty() && event->text().at(0).isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && canEditShow()) {
            showEditor();
            if (m_editor && m_editor->isVisible() && canEditModify()) {
                // The typed character replaces the old text, and is stored here by a direct call.
                m_editor->setText(event->text());
                editorTextEdited(m_editor->text());
            }
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CellGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The Focused state in paintEvent() depends on the focus.
    viewport()->update();
}

void CellGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---------------------------------------------------------------- mouse

void CellGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_pressPos = pos;
    if (event->button() != Qt::LeftButton)
        return;
    if ((m_options & ColSizing) && pos.y() < fixedRowsHeight()) {
        // Edges are tested before cells, so a press near a heading's edge sizes and does not start
        // a column move.
        for (int c = 0; c < colCount(); ++c) {
            const int x = colLeft(c);
            if (x >= 0 && qAbs(pos.x() - (x + m_colWidths[c])) <= kSizingSlack) {
                m_state = GridState::ColSizing;
                m_sizingIndex = c;
                m_sizingOrigin = pos.x();
                // Position and size at the press are kept, so each move computes from them and no
                // lost event or clamping adds up.
                m_sizingStartSize = m_colWidths[c];
                return;
            }
        }
    }
    if ((m_options & RowSizing) && m_fixedCols > 0 && pos.x() < colWidth(0)) {
        for (int r = m_fixedRows; r < rowCount() - m_footerRows; ++r) {
            const int y = rowTop(r);
            if (y >= 0 && qAbs(pos.y() - (y + m_rowHeights[r])) <= kSizingSlack) {
                m_state = GridState::RowSizing;
                m_sizingIndex = r;
                m_sizingOrigin = pos.y();
                m_sizingStartSize = m_rowHeights[r];
                return;
            }
        }
    }
    const Coord hit = cellAt(pos);
    if (hit.col < 0 || hit.row < 0)
        return;
    if (hit.row < m_fixedRows && hit.col >= m_fixedCols && (m_options & ColMoving)) {
        // Only pending: a plain click on a heading must not count as a move until the pointer has
        // gone kMoveThreshold.
        m_movePending = true;
        m_moveFrom = hit.col;
        m_moveTo = hit.col;
        return;
    }
    if (hit.col >= m_fixedCols && hit.row >= m_fixedRows && !isFooterRow(hit.row)) {
        // Compared before moveCurrent() changes m_current: the first click selects a cell, a
        // second one opens the editor.
        const bool wasCurrent = hit == m_current;
        moveCurrent(hit.col, hit.row, true);
        if (wasCurrent && (m_options & Editing))
            showEditor();
    }
}

void CellGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    switch (m_state) {
    case GridState::ColSizing:
        // A column of 64 pressed at 100 and dragged to 130 becomes 94. Columns may shrink to 0,
        // rows only to 1.
        setColWidth(m_sizingIndex, qMax(0, m_sizingStartSize + pos.x() - m_sizingOrigin));
        return;
    case GridState::RowSizing:
        setRowHeight(m_sizingIndex, qMax(1, m_sizingStartSize + pos.y() - m_sizingOrigin));
        return;
    case GridState::ColMoving: {
        // The vertical position is pinned to 1, inside the top row, so the drag goes on when the
        // pointer leaves the headings.
        const Coord hit = cellAt(QPoint(pos.x(), 1));
        if (hit.col >= m_fixedCols && hit.col != m_moveTo) {
            m_moveTo = hit.col;
            viewport()->update();
        }
        return;
    }
    case GridState::Normal: break;
    }
    if (m_movePending && (event->buttons() & Qt::LeftButton)
        && (pos - m_pressPos).manhattanLength() >= kMoveThreshold) {
        m_movePending = false;
        m_state = GridState::ColMoving;
        viewport()->setCursor(Qt::DragMoveCursor);
        return;
    }
    if (event->buttons() == Qt::NoButton)
        viewport()->setCursor(inSizingZone(pos) ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void CellGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const GridState finished = m_state;
    m_state = GridState::Normal;
    m_movePending = false;
    viewport()->setCursor(Qt::ArrowCursor);
    switch (finished) {
    case GridState::ColSizing:
        // Told once per drag, and not at all if the edge came back to where it began.
        if (m_colWidths[m_sizingIndex] != m_sizingStartSize)
            colWidthsChanged();
        break;
    case GridState::RowSizing:
        if (m_rowHeights[m_sizingIndex] != m_sizingStartSize)
            rowHeightsChanged();
        break;
    case GridState::ColMoving:
        if (m_moveTo >= m_fixedCols && m_moveTo != m_moveFrom) {
            const int from = m_moveFrom;
            const int to = m_moveTo;
            moveColumnData(from, to);
            if (m_current.col == from)
                m_current.col = to;
            columnMoved(from, to);
        }
        viewport()->update();
        break;
    case GridState::Normal: break;
    }
    m_moveTo = m_moveFrom = -1;
}

} // namespace ui
