#include "platform/ui/inplace_editor.h"

#include "platform/ui/cell_grid.h"

#include <QKeyEvent>

namespace ui {

InplaceEditor::InplaceEditor(CellGrid* grid) : QLineEdit(grid->viewport()), grid_(grid) {
  setFrame(false);
  hide();
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { grid_->editorTextEdited(text); });
}

void InplaceEditor::setButtonWidth(int width) {
  buttonWidth_ = qMax(0, width);
  setTextMargins(0, 0, buttonWidth_, 0);
  update();
}

QRect InplaceEditor::buttonRect() const {
  if (buttonWidth_ <= 0)
    return {};
  return QRect(width() - buttonWidth_, 0, buttonWidth_, height());
}

bool InplaceEditor::isGridKey(const QKeyEvent* event) const {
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
    case Qt::Key_F2:
      return true;
    case Qt::Key_Insert:
      return event->modifiers() == Qt::NoModifier;
    case Qt::Key_Delete:
      return event->modifiers() & Qt::ControlModifier;
    case Qt::Key_Home:
    case Qt::Key_End:
      return event->modifiers() & Qt::ControlModifier;
    default:
      return false;
  }
}

bool InplaceEditor::event(QEvent* event) {
  // Tab belongs to the grid's column moves, not to Qt's focus chain.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      grid_->editorKeyPress(key);
      return true;
    }
  }
  return QLineEdit::event(event);
}

void InplaceEditor::keyPressEvent(QKeyEvent* event) {
  if (isGridKey(event)) {
    grid_->editorKeyPress(event);
    return;
  }
  const bool changesText = (!event->text().isEmpty() && event->text().at(0).isPrint()) || event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace ||
                           event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
  if (changesText && !isReadOnly() && !grid_->canEditModifyNow()) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace ui
