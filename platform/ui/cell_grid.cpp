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
constexpr int kSizingSlack = 2;
constexpr int kMoveThreshold = 4;
}  // namespace

CellGrid::CellGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  options_ = FixedVertLine | FixedHorzLine | VertLine | HorzLine;
  setColCount(5);
  setRowCount(5);
  fixedCols_ = 1;
  fixedRows_ = 1;
  leftCol_ = 1;
  topRow_ = 1;
  current_ = {1, 1};
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CellGrid::onVerticalAction);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CellGrid::onHorizontalValue);
}

CellGrid::~CellGrid() = default;

// ---------------------------------------------------------------- shape

void CellGrid::setColCount(int count) {
  count = qMax(0, count);
  if (count == colCount())
    return;
  colWidths_.resize(count, defaultColWidth_);
  tabStops_.resize(count, true);
  if (fixedCols_ > count)
    fixedCols_ = count;
  clampCurrent();
  updateScrollBars();
  viewport()->update();
}

void CellGrid::setRowCount(int count) {
  count = qMax(0, count);
  if (count == rowCount())
    return;
  rowHeights_.resize(count, defaultRowHeight_);
  if (fixedRows_ > count)
    fixedRows_ = count;
  clampCurrent();
  updateScrollBars();
  viewport()->update();
}

void CellGrid::setFixedCols(int count) {
  if (count < 0 || (colCount() > 0 && count >= colCount()))
    throw std::invalid_argument("Fixed column count must be below the column count");
  fixedCols_ = count;
  if (leftCol_ < fixedCols_)
    leftCol_ = fixedCols_;
  clampCurrent();
  updateScrollBars();
  viewport()->update();
}

void CellGrid::setFixedRows(int count) {
  if (count < 0 || (rowCount() > 0 && count >= rowCount()))
    throw std::invalid_argument("Fixed row count must be below the row count");
  fixedRows_ = count;
  if (topRow_ < fixedRows_)
    topRow_ = fixedRows_;
  clampCurrent();
  updateScrollBars();
  viewport()->update();
}

void CellGrid::setFooterRows(int count) {
  footerRows_ = qMax(0, count);
  viewport()->update();
}

int CellGrid::colWidth(int col) const {
  return col >= 0 && col < colCount() ? colWidths_[col] : defaultColWidth_;
}

void CellGrid::setColWidth(int col, int width) {
  if (col < 0 || col >= colCount() || colWidths_[col] == width)
    return;
  colWidths_[col] = qMax(0, width);
  updateScrollBars();
  updateEditorGeometry();
  viewport()->update();
}

int CellGrid::rowHeight(int row) const {
  return row >= 0 && row < rowCount() ? rowHeights_[row] : defaultRowHeight_;
}

void CellGrid::setRowHeight(int row, int height) {
  if (row < 0 || row >= rowCount() || rowHeights_[row] == height)
    return;
  rowHeights_[row] = qMax(0, height);
  updateScrollBars();
  updateEditorGeometry();
  viewport()->update();
}

void CellGrid::setDefaultRowHeight(int height) {
  defaultRowHeight_ = qMax(0, height);
  rowHeights_.fill(defaultRowHeight_);
  updateScrollBars();
  updateEditorGeometry();
  viewport()->update();
}

void CellGrid::setDefaultColWidth(int width) {
  defaultColWidth_ = qMax(0, width);
  colWidths_.fill(defaultColWidth_);
  updateScrollBars();
  viewport()->update();
}

int CellGrid::horizontalLineWidth() const {
  return options_ & (HorzLine | FixedHorzLine) ? gridLineWidth() : 0;
}

int CellGrid::verticalLineWidth() const {
  return options_ & (VertLine | FixedVertLine) ? gridLineWidth() : 0;
}

void CellGrid::setOptions(Options options) {
  if (options_ == options)
    return;
  options_ = options;
  if (options_ & RowSelect)
    hideEditor();
  else if (options_ & AlwaysShowEditor)
    showEditor();
  updateScrollBars();
  updateEditorGeometry();
  viewport()->update();
}

// ---------------------------------------------------------------- current cell and scrolling

void CellGrid::clampCurrent() {
  const int lastCol = colCount() - 1;
  const int lastRow = rowCount() - 1;
  current_.col = qBound(qMin(fixedCols_, lastCol), current_.col, lastCol);
  current_.row = qBound(qMin(fixedRows_, lastRow), current_.row, lastRow);
  leftCol_ = qBound(fixedCols_, leftCol_, qMax(fixedCols_, lastCol));
  topRow_ = qBound(fixedRows_, topRow_, qMax(fixedRows_, lastRow));
}

bool CellGrid::moveCurrent(int col, int row, bool scrollIntoView) {
  if (colCount() == 0 || rowCount() == 0)
    return false;
  col = qBound(fixedCols_, col, colCount() - 1);
  row = qBound(fixedRows_, row, rowCount() - 1);
  const Coord target{col, row};
  if (target == current_) {
    if (scrollIntoView) {
      if (col < leftCol_)
        setLeftCol(col);
      else if (col >= leftCol_ + visibleColCount() && visibleColCount() > 0)
        setLeftCol(col);
    }
    return true;
  }
  if (!selectCell(col, row))
    return false;
  const Coord old = current_;
  if (!(options_ & AlwaysShowEditor))
    hideEditor();
  current_ = target;
  if (options_ & RowSelect) {
    invalidateRow(old.row);
    invalidateRow(row);
  } else {
    invalidateCell(old.col, old.row);
    invalidateCell(col, row);
  }
  if (scrollIntoView) {
    if (col < leftCol_) {
      setLeftCol(col);
    } else {
      // Scroll right until the whole current column is in view.
      while (leftCol_ < col && cellRect(col, fixedRows_).right() >= viewport()->width())
        setLeftCol(leftCol_ + 1);
      if (cellRect(col, fixedRows_).isEmpty() && col > leftCol_)
        setLeftCol(col);
    }
    if (!virtualView_) {
      if (row < topRow_)
        setTopRow(row);
      else
        while (topRow_ < row && rowTop(row) < 0)
          setTopRow(topRow_ + 1);
    }
  }
  if (editorMode_ || (options_ & AlwaysShowEditor))
    showEditor();
  else
    updateEditorGeometry();
  return true;
}

void CellGrid::setLeftCol(int col) {
  col = qBound(fixedCols_, col, qMax(fixedCols_, colCount() - 1));
  if (col == leftCol_)
    return;
  leftCol_ = col;
  updateScrollBars();
  updateEditorGeometry();
  viewport()->update();
  topLeftChanged();
}

void CellGrid::setTopRow(int row) {
  row = qBound(fixedRows_, row, qMax(fixedRows_, rowCount() - 1 - footerRows_));
  if (row == topRow_)
    return;
  topRow_ = row;
  updateScrollBars();
  updateEditorGeometry();
  viewport()->update();
  topLeftChanged();
}

int CellGrid::visibleColCount() const {
  int x = 0;
  for (int c = 0; c < fixedCols_ && c < colCount(); ++c)
    x += colWidths_[c] + verticalLineWidth();
  int count = 0;
  for (int c = leftCol_; c < colCount(); ++c) {
    x += colWidths_[c] + verticalLineWidth();
    if (x > viewport()->width())
      break;
    ++count;
  }
  return count;
}

int CellGrid::fixedRowsHeight() const {
  int y = 0;
  for (int r = 0; r < fixedRows_ && r < rowCount(); ++r)
    y += rowHeights_[r] + horizontalLineWidth();
  return y;
}

int CellGrid::footerBandHeight() const {
  int band = 0;
  for (int r = qMax(fixedRows_, rowCount() - footerRows_); r < rowCount(); ++r)
    band += rowHeights_[r] + horizontalLineWidth();
  return band;
}

int CellGrid::dataAreaHeight() const {
  return qMax(0, viewport()->height() - fixedRowsHeight() - footerBandHeight());
}

int CellGrid::lastVisibleDataRowBottom() const {
  return fixedRowsHeight() + dataAreaHeight();
}

int CellGrid::visibleRowCount() const {
  int y = fixedRowsHeight();
  const int bottom = lastVisibleDataRowBottom();
  int count = 0;
  for (int r = topRow_; r < rowCount() - footerRows_; ++r) {
    y += rowHeights_[r] + horizontalLineWidth();
    if (y > bottom)
      break;
    ++count;
  }
  return count;
}

int CellGrid::rowsThatFit(int height) const {
  const int step = height + horizontalLineWidth();
  return step > 0 ? dataAreaHeight() / step : 0;
}

bool CellGrid::tabStop(int col) const {
  return col >= 0 && col < tabStops_.size() ? tabStops_[col] : false;
}

void CellGrid::setTabStop(int col, bool stop) {
  if (col >= 0 && col < tabStops_.size())
    tabStops_[col] = stop;
}

void CellGrid::moveColumnData(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= colCount() || to >= colCount())
    return;
  colWidths_.move(from, to);
  tabStops_.move(from, to);
  viewport()->update();
}

void CellGrid::setVirtualView(bool on) {
  virtualView_ = on;
  updateScrollBars();
}

void CellGrid::onVerticalAction(int action) {
  if (virtualView_) {
    verticalScrollAction(action);
    return;
  }
  // Rows scroll through the bar's value, handled in scrollContentsBy.
}

void CellGrid::onHorizontalValue(int value) {
  if (updatingScrollBars_)
    return;
  setLeftCol(value);
}

void CellGrid::scrollContentsBy(int dx, int dy) {
  if (updatingScrollBars_)
    return;
  if (dy != 0 && !virtualView_)
    setTopRow(verticalScrollBar()->value());
}

void CellGrid::updateScrollBars() {
  if (updatingScrollBars_)
    return;
  updatingScrollBars_ = true;
  // The last left column is the one from which the remaining columns fill the view.
  int fixedWidth = 0;
  for (int c = 0; c < fixedCols_ && c < colCount(); ++c)
    fixedWidth += colWidths_[c] + verticalLineWidth();
  const int room = viewport()->width() - fixedWidth;
  int maxLeft = qMax(fixedCols_, colCount() - 1);
  int used = 0;
  for (int c = colCount() - 1; c >= fixedCols_; --c) {
    used += colWidths_[c] + verticalLineWidth();
    if (used > room)
      break;
    maxLeft = c;
  }
  QScrollBar* horizontal = horizontalScrollBar();
  horizontal->setRange(fixedCols_, maxLeft);
  horizontal->setPageStep(1);
  horizontal->setSingleStep(1);
  horizontal->setValue(leftCol_);
  if (!virtualView_) {
    int maxTop = fixedRows_;
    int usedRows = 0;
    const int rowRoom = dataAreaHeight();
    for (int r = rowCount() - 1 - footerRows_; r >= fixedRows_; --r) {
      usedRows += rowHeights_[r] + horizontalLineWidth();
      if (usedRows > rowRoom)
        break;
      maxTop = r;
    }
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(fixedRows_, qMax(fixedRows_, maxTop));
    vertical->setPageStep(qMax(1, visibleRowCount()));
    vertical->setValue(topRow_);
  }
  updatingScrollBars_ = false;
}

// ---------------------------------------------------------------- geometry

int CellGrid::colLeft(int col) const {
  if (col < 0 || col >= colCount())
    return -1;
  int x = 0;
  if (col < fixedCols_) {
    for (int c = 0; c < col; ++c)
      x += colWidths_[c] + verticalLineWidth();
    return x;
  }
  if (col < leftCol_)
    return -1;
  for (int c = 0; c < fixedCols_; ++c)
    x += colWidths_[c] + verticalLineWidth();
  for (int c = leftCol_; c < col; ++c) {
    x += colWidths_[c] + verticalLineWidth();
    if (x >= viewport()->width())
      return -1;
  }
  return x;
}

int CellGrid::rowTop(int row) const {
  if (row < 0 || row >= rowCount())
    return -1;
  if (row < fixedRows_) {
    int y = 0;
    for (int r = 0; r < row; ++r)
      y += rowHeights_[r] + horizontalLineWidth();
    return y;
  }
  if (isFooterRow(row)) {
    int y = viewport()->height() - footerBandHeight();
    for (int r = rowCount() - footerRows_; r < row; ++r)
      y += rowHeights_[r] + horizontalLineWidth();
    return y;
  }
  if (row < topRow_)
    return -1;
  int y = fixedRowsHeight();
  for (int r = topRow_; r < row; ++r)
    y += rowHeights_[r] + horizontalLineWidth();
  return y < lastVisibleDataRowBottom() ? y : -1;
}

QRect CellGrid::cellRect(int col, int row) const {
  const int x = colLeft(col);
  const int y = rowTop(row);
  if (x < 0 || y < 0)
    return {};
  return QRect(x, y, colWidths_[col], rowHeights_[row]);
}

QRect CellGrid::boxRect(int col1, int row1, int col2, int row2) const {
  QRect box;
  for (int r = row1; r <= row2; ++r)
    for (int c = col1; c <= col2; ++c)
      box |= cellRect(c, r);
  return box;
}

CellGrid::Coord CellGrid::cellAt(const QPoint& pos) const {
  Coord hit;
  auto colHit = [&](int c) {
    const int x = colLeft(c);
    return x >= 0 && pos.x() >= x && pos.x() < x + colWidths_[c] + verticalLineWidth();
  };
  for (int c = 0; c < fixedCols_ && hit.col < 0; ++c)
    if (colHit(c))
      hit.col = c;
  for (int c = leftCol_; c < colCount() && hit.col < 0; ++c) {
    if (colLeft(c) < 0)
      break;
    if (colHit(c))
      hit.col = c;
  }
  auto rowHit = [&](int r) {
    const int y = rowTop(r);
    return y >= 0 && pos.y() >= y && pos.y() < y + rowHeights_[r] + horizontalLineWidth();
  };
  for (int r = 0; r < fixedRows_ && hit.row < 0; ++r)
    if (rowHit(r))
      hit.row = r;
  for (int r = qMax(fixedRows_, rowCount() - footerRows_); r < rowCount() && hit.row < 0; ++r)
    if (rowHit(r))
      hit.row = r;
  if (hit.row < 0 && pos.y() < lastVisibleDataRowBottom())
    for (int r = topRow_; r < rowCount() - footerRows_ && hit.row < 0; ++r) {
      if (rowTop(r) < 0)
        break;
      if (rowHit(r))
        hit.row = r;
    }
  return hit;
}

bool CellGrid::inSizingZone(const QPoint& pos) const {
  if ((options_ & ColSizing) && pos.y() < fixedRowsHeight()) {
    for (int c = 0; c < colCount(); ++c) {
      const int x = colLeft(c);
      if (x >= 0 && qAbs(pos.x() - (x + colWidths_[c])) <= kSizingSlack)
        return true;
    }
  }
  if ((options_ & RowSizing) && colCount() > 0 && fixedCols_ > 0 && pos.x() < colWidths_[0]) {
    for (int r = fixedRows_; r < rowCount() - footerRows_; ++r) {
      const int y = rowTop(r);
      if (y >= 0 && qAbs(pos.y() - (y + rowHeights_[r])) <= kSizingSlack)
        return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- invalidation

void CellGrid::invalidateCell(int col, int row) {
  const QRect rect = cellRect(col, row);
  if (!rect.isEmpty())
    viewport()->update(rect.adjusted(0, 0, verticalLineWidth(), horizontalLineWidth()));
}

void CellGrid::invalidateRow(int row) {
  const int y = rowTop(row);
  if (y >= 0)
    viewport()->update(QRect(0, y, viewport()->width(), rowHeight(row) + horizontalLineWidth()));
}

void CellGrid::invalidateCol(int col) {
  const int x = colLeft(col);
  if (x >= 0)
    viewport()->update(QRect(x, 0, colWidth(col) + verticalLineWidth(), viewport()->height()));
}

void CellGrid::invalidateGrid() { viewport()->update(); }

void CellGrid::invalidateEditor() {
  if (editor_ && editor_->isVisible()) {
    updateEditor(editor_);
    editor_->setText(getEditText(current_.col, current_.row));
    updateEditorGeometry();
  }
}

// ---------------------------------------------------------------- editor

InplaceEditor* CellGrid::createEditor() { return new InplaceEditor(this); }

bool CellGrid::canEditShow() const {
  return (options_ & Editing) && !(options_ & RowSelect) && current_.col >= fixedCols_ && current_.row >= fixedRows_ &&
         current_.row < rowCount() - footerRows_;
}

bool CellGrid::editorMode() const { return editorMode_ || (editor_ && editor_->isVisible()); }

void CellGrid::setEditorMode(bool on) {
  editorMode_ = on;
  if (on)
    showEditor();
  else if (!(options_ & AlwaysShowEditor))
    hideEditor();
}

void CellGrid::showEditor() {
  if (!canEditShow())
    return;
  if (!editor_)
    editor_ = createEditor();
  editorMode_ = true;
  updateEditor(editor_);
  editor_->setText(getEditText(current_.col, current_.row));
  if (!editor_->isVisible()) {
    if (cellRect(current_.col, current_.row).isEmpty())
      return;
    editor_->show();
  }
  updateEditorGeometry();
  if (hasFocus() || isActiveWindow())
    editor_->setFocus();
  editor_->selectAll();
}

void CellGrid::hideEditor() {
  editorMode_ = false;
  if (!editor_ || !editor_->isVisible())
    return;
  const bool hadFocus = editor_->hasFocus();
  editor_->hide();
  if (hadFocus)
    setFocus();
}

void CellGrid::updateEditorGeometry() {
  if (!editor_ || !editor_->isVisible())
    return;
  const QRect rect = cellRect(current_.col, current_.row);
  if (rect.isEmpty()) {
    editor_->setGeometry(-1000, -1000, 10, 10);
    return;
  }
  editor_->setGeometry(rect);
}

void CellGrid::editorTextEdited(const QString& text) { setEditText(current_.col, current_.row, text); }

void CellGrid::editorKeyPress(QKeyEvent* event) { keyPressEvent(event); }

// ---------------------------------------------------------------- painting

void CellGrid::drawCell(QPainter& painter, int col, int row, const QRect& rect, DrawState state) {
  painter.fillRect(rect, state & Fixed ? palette().button() : palette().base());
}

void CellGrid::drawGridLines(QPainter& painter, int col, int row, const QRect& rect) {
  const bool fixed = col < fixedCols_ || row < fixedRows_ || isFooterRow(row);
  const bool vertical = options_ & (fixed ? FixedVertLine : VertLine);
  const bool horizontal = options_ & (fixed ? FixedHorzLine : HorzLine);
  const QColor lineColor = fixed ? palette().color(QPalette::Dark) : palette().color(QPalette::Midlight);
  if (vertical && verticalLineWidth() > 0)
    painter.fillRect(QRect(rect.right() + 1, rect.top(), verticalLineWidth(), rect.height() + horizontalLineWidth()), lineColor);
  if (horizontal && horizontalLineWidth() > 0)
    painter.fillRect(QRect(rect.left(), rect.bottom() + 1, rect.width() + verticalLineWidth(), horizontalLineWidth()), lineColor);
}

void CellGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect dirty = event->rect();
  painter.fillRect(dirty, palette().base());

  QVector<int> rows;
  for (int r = 0; r < fixedRows_ && r < rowCount(); ++r)
    rows << r;
  for (int r = topRow_; r < rowCount() - footerRows_; ++r) {
    if (rowTop(r) < 0)
      break;
    rows << r;
  }
  for (int r = qMax(fixedRows_, rowCount() - footerRows_); r < rowCount(); ++r)
    rows << r;
  QVector<int> cols;
  for (int c = 0; c < fixedCols_ && c < colCount(); ++c)
    cols << c;
  for (int c = leftCol_; c < colCount(); ++c) {
    if (colLeft(c) < 0)
      break;
    cols << c;
  }
  const QRect dataBand(0, fixedRowsHeight(), viewport()->width(), dataAreaHeight());
  const bool focused = hasFocus() || (editor_ && editor_->hasFocus());
  for (int r : rows) {
    const bool dataRow = r >= fixedRows_ && !isFooterRow(r);
    for (int c : cols) {
      const QRect rect = cellRect(c, r);
      if (rect.isEmpty() || !rect.adjusted(0, 0, 1, 1).intersects(dirty))
        continue;
      DrawState state;
      if (c < fixedCols_ || !dataRow)
        state |= Fixed;
      else if ((c == current_.col || (options_ & RowSelect)) && r == current_.row)
        state |= Selected;
      if (focused && c == current_.col && r == current_.row)
        state |= Focused;
      painter.save();
      QRect clip = rect.adjusted(0, 0, verticalLineWidth(), horizontalLineWidth());
      if (dataRow)
        clip &= dataBand;
      painter.setClipRect(clip);
      drawCell(painter, c, r, rect, state);
      painter.restore();
      painter.save();
      if (dataRow)
        painter.setClipRect(dataBand);
      drawGridLines(painter, c, r, rect);
      painter.restore();
    }
  }
  if (state_ == GridState::ColMoving && moveTo_ >= 0) {
    const QRect target = cellRect(moveTo_, 0);
    if (!target.isEmpty()) {
      const int x = moveTo_ > moveFrom_ ? target.right() : target.left();
      painter.fillRect(QRect(x - 1, 0, 3, fixedRowsHeight()), palette().color(QPalette::Highlight));
    }
  }
  paintFinished(painter);
}

void CellGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
  updateEditorGeometry();
}

// ---------------------------------------------------------------- keyboard

bool CellGrid::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress && (options_ & Tabs)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void CellGrid::keyPressEvent(QKeyEvent* event) {
  const int page = qMax(1, visibleRowCount());
  switch (event->key()) {
    case Qt::Key_Up: moveCurrent(current_.col, current_.row - 1, true); break;
    case Qt::Key_Down: moveCurrent(current_.col, current_.row + 1, true); break;
    case Qt::Key_PageUp: moveCurrent(current_.col, current_.row - page, true); break;
    case Qt::Key_PageDown: moveCurrent(current_.col, current_.row + page, true); break;
    case Qt::Key_Left: moveCurrent(current_.col - 1, current_.row, true); break;
    case Qt::Key_Right: moveCurrent(current_.col + 1, current_.row, true); break;
    case Qt::Key_Home: moveCurrent(fixedCols_, current_.row, true); break;
    case Qt::Key_End: moveCurrent(colCount() - 1, current_.row, true); break;
    case Qt::Key_Tab: moveCurrent(current_.col + 1, current_.row, true); break;
    case Qt::Key_Backtab: moveCurrent(current_.col - 1, current_.row, true); break;
    case Qt::Key_F2: setEditorMode(true); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: setEditorMode(!editorMode()); break;
    case Qt::Key_Escape:
      if (!(options_ & AlwaysShowEditor))
        hideEditor();
      break;
    default:
      // A printable character opens the editor and goes into it.
      if (!event->text().isEmpty() && event->text().at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
          canEditShow()) {
        showEditor();
        if (editor_ && editor_->isVisible() && canEditModify()) {
          editor_->setText(event->text());
          editorTextEdited(editor_->text());
        }
        return;
      }
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

void CellGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void CellGrid::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

// ---------------------------------------------------------------- mouse

void CellGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  pressPos_ = pos;
  if (event->button() != Qt::LeftButton)
    return;
  if ((options_ & ColSizing) && pos.y() < fixedRowsHeight()) {
    for (int c = 0; c < colCount(); ++c) {
      const int x = colLeft(c);
      if (x >= 0 && qAbs(pos.x() - (x + colWidths_[c])) <= kSizingSlack) {
        state_ = GridState::ColSizing;
        sizingIndex_ = c;
        sizingOrigin_ = pos.x();
        sizingStartSize_ = colWidths_[c];
        return;
      }
    }
  }
  if ((options_ & RowSizing) && fixedCols_ > 0 && pos.x() < colWidth(0)) {
    for (int r = fixedRows_; r < rowCount() - footerRows_; ++r) {
      const int y = rowTop(r);
      if (y >= 0 && qAbs(pos.y() - (y + rowHeights_[r])) <= kSizingSlack) {
        state_ = GridState::RowSizing;
        sizingIndex_ = r;
        sizingOrigin_ = pos.y();
        sizingStartSize_ = rowHeights_[r];
        return;
      }
    }
  }
  const Coord hit = cellAt(pos);
  if (hit.col < 0 || hit.row < 0)
    return;
  if (hit.row < fixedRows_ && hit.col >= fixedCols_ && (options_ & ColMoving)) {
    movePending_ = true;
    moveFrom_ = hit.col;
    moveTo_ = hit.col;
    return;
  }
  if (hit.col >= fixedCols_ && hit.row >= fixedRows_ && !isFooterRow(hit.row)) {
    const bool wasCurrent = hit == current_;
    moveCurrent(hit.col, hit.row, true);
    if (wasCurrent && (options_ & Editing))
      showEditor();
  }
}

void CellGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  switch (state_) {
    case GridState::ColSizing:
      setColWidth(sizingIndex_, qMax(0, sizingStartSize_ + pos.x() - sizingOrigin_));
      return;
    case GridState::RowSizing:
      setRowHeight(sizingIndex_, qMax(1, sizingStartSize_ + pos.y() - sizingOrigin_));
      return;
    case GridState::ColMoving: {
      const Coord hit = cellAt(QPoint(pos.x(), 1));
      if (hit.col >= fixedCols_ && hit.col != moveTo_) {
        moveTo_ = hit.col;
        viewport()->update();
      }
      return;
    }
    case GridState::Normal:
      break;
  }
  if (movePending_ && (event->buttons() & Qt::LeftButton) && (pos - pressPos_).manhattanLength() >= kMoveThreshold) {
    movePending_ = false;
    state_ = GridState::ColMoving;
    viewport()->setCursor(Qt::DragMoveCursor);
    return;
  }
  if (event->buttons() == Qt::NoButton)
    viewport()->setCursor(inSizingZone(pos) ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void CellGrid::mouseReleaseEvent(QMouseEvent* event) {
  const GridState finished = state_;
  state_ = GridState::Normal;
  movePending_ = false;
  viewport()->setCursor(Qt::ArrowCursor);
  switch (finished) {
    case GridState::ColSizing:
      if (colWidths_[sizingIndex_] != sizingStartSize_)
        colWidthsChanged();
      break;
    case GridState::RowSizing:
      if (rowHeights_[sizingIndex_] != sizingStartSize_)
        rowHeightsChanged();
      break;
    case GridState::ColMoving:
      if (moveTo_ >= fixedCols_ && moveTo_ != moveFrom_) {
        const int from = moveFrom_;
        const int to = moveTo_;
        moveColumnData(from, to);
        if (current_.col == from)
          current_.col = to;
        columnMoved(from, to);
      }
      viewport()->update();
      break;
    case GridState::Normal:
      break;
  }
  moveTo_ = moveFrom_ = -1;
}

}  // namespace ui
