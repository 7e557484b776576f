/*
 * Event filters on a grid and its viewport keep one editor widget aligned with the current cell.
 * Viewport paints and resizes run refresh(), which hides or places the editor and signals when it
 * reaches a cell. Key presses on the grid go through passKey() and stop there if the editor takes
 * them.
 */
#include "platform/ui/cell_overlay.h"

#include "platform/ui/cell_grid.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

CellOverlay::CellOverlay(CellGrid* grid, QWidget* editor, Wanted wanted)
    : QObject(grid),
      m_grid(grid),
      m_editor(editor),
      m_wanted(std::move(wanted))
{
    m_editor->setParent(grid);
    m_editor->hide();
    // A scroll, a sized column or a new focused cell all repaint the cells.
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
}

CellOverlay::~CellOverlay() = default;

QRect CellOverlay::editorRect(const QRect& cellInGrid)
{
    // A cell at (10, 20) sized 64x24 gives an editor at (11, 21) sized 66x26.
    return QRect(cellInGrid.topLeft() + QPoint(1, 1), cellInGrid.size() + QSize(2, 2));
}

void CellOverlay::refresh()
{
    // The editor pointer turns null if its owner deletes it; the flag stops a placedOnCell slot
    // from re-entering.
    if (!m_editor || m_refreshing)
        return;
    m_refreshing = true;
    const int col = m_grid->col();
    const int row = m_grid->row();
    const QRect cell = col >= 0 && row >= 0 ? m_grid->cellRect(col, row) : QRect();
    if (cell.isEmpty() || !m_wanted || !m_wanted(col, row)) {
        m_editor->hide();
        // Forgetting the cell makes the next showing count as an arrival, even on the same cell.
        m_col = m_row = -1;
    } else {
        const QRect wanted = m_placement ? m_placement(cell) : editorRect(cell);
        if (m_editor->geometry() != wanted)
            m_editor->setGeometry(wanted);
        // Must be worked out before the stored cell is updated and the editor shown, or it would
        // always be false.
        const bool arrived = !m_editor->isVisible() || col != m_col || row != m_row;
        m_col = col;
        m_row = row;
        if (!m_editor->isVisible()) {
            m_editor->show();
            m_editor->raise();
        }
        if (arrived)
            emit placedOnCell(col, row);
    }
    m_refreshing = false;
}

bool CellOverlay::passKey(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    if (!m_editor || !m_editor->isVisible() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    // Keys without text, such as the arrows, stay with the grid.
    if (key->text().isEmpty())
        return false;
    m_editor->setFocus();
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(m_editor, &copy);
    return true;
}

bool CellOverlay::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::Resize:
        if (watched == m_grid->viewport())
            refresh();
        break;
    case QEvent::KeyPress:
        if (watched == m_grid && passKey(event))
            return true;
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
