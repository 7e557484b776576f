/*
 * Tells a click from a drag by how far the pointer has moved since the press, and starts a drag
 * carrying the button's FieldDrag.
 */
#include "platform/cube/widgets/field_button.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>

namespace cube {

FieldButton::FieldButton(const FieldDrag& field, const QString& caption, QWidget* parent)
    : QToolButton(parent),
      m_field(field)
{
    setText(caption);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void FieldButton::mousePressEvent(QMouseEvent* event)
{
    m_pressPosition = event->position().toPoint();
    QToolButton::mousePressEvent(event);
}

void FieldButton::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is horizontal plus vertical: with a threshold of 10, a move of 4 and 5 makes 9
    // and still counts as a press.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    // The drag takes over the mouse, so the button may not get the release that would raise it; it
    // is raised beforehand.
    setDown(false);
    auto* drag = new QDrag(this);
    drag->setMimeData(m_field.toMimeData());
    drag->setPixmap(grab());
    drag->exec(Qt::MoveAction);
}

} // namespace cube
