/*
 * A line edit that shares its keyboard with the grid it sits on. Each key press reaches event
 * first, which hands Tab and Backtab straight to the grid. The others come to keyPressEvent, where
 * isGridKey picks out those for the grid; of the rest, a key that changes the text needs the
 * grid's consent before QLineEdit sees it.
 */
#include "platform/ui/inplace_editor.h"

#include "platform/ui/cell_grid.h"

#include <QKeyEvent>

namespace ui {

InplaceEditor::InplaceEditor(CellGrid* grid) : QLineEdit(grid->viewport()), m_grid(grid)
{
    setFrame(false);
    hide();
    // Qt emits textEdited for the user's edits but not for setText, so a text set by code is not
    // reported to the grid as typing.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { m_grid->editorTextEdited(text); });
}

void InplaceEditor::setButtonWidth(int width)
{
    m_buttonWidth = qMax(0, width);
    setTextMargins(0, 0, m_buttonWidth, 0);
    update();
}

QRect InplaceEditor::buttonRect() const
{
    if (m_buttonWidth <= 0)
        return {};
    return QRect(width() - m_buttonWidth, 0, m_buttonWidth, height());
}

bool InplaceEditor::isGridKey(const QKeyEvent* event) const
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2: return true;
    // Only the bare key goes to the grid: Shift+Insert stays with the text, where it can paste.
    case Qt::Key_Insert: return event->modifiers() == Qt::NoModifier;
    case Qt::Key_Delete: return event->modifiers() & Qt::ControlModifier;
    case Qt::Key_Home:
    case Qt::Key_End: return event->modifiers() & Qt::ControlModifier;
    default: return false;
    }
}

bool InplaceEditor::event(QEvent* event)
{
    // Tab belongs to the grid's column moves, not to Qt's focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            m_grid->editorKeyPress(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void InplaceEditor::keyPressEvent(QKeyEvent* event)
{
    if (isGridKey(event)) {
        m_grid->editorKeyPress(event);
        return;
    }
    const bool changesText = (!event->text().isEmpty() && event->text().at(0).isPrint())
        || event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace || event->matches(QKeySequence::Paste)
        || event->matches(QKeySequence::Cut);
    if (changesText && !isReadOnly() && !m_grid->canEditModifyNow()) {
        // A refused key is marked as handled, so that it does not travel on to the parent widget.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ui
