/*
 * Lays out a zone's fields as buttons and turns a pointer position into an insertion index. While
 * a drag is over the zone, m_dropIndex holds that index and paintEvent draws a mark from it;
 * leaving or dropping resets it to -1. A drop changes no button here: it is emitted, and new
 * buttons appear when setFields is called.
 */
#include "platform/cube/widgets/field_zone.h"

#include "platform/cube/widgets/field_button.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>

namespace cube {

FieldZone::FieldZone(FieldZoneKind kind, const QString& title, QWidget* parent) : QFrame(parent), m_kind(kind)
{
    setFrameShape(QFrame::StyledPanel);
    setAcceptDrops(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 2);
    m_title = new QLabel(title + QLatin1Char(':'), this);
    outer->addWidget(m_title);
    m_layout = new QHBoxLayout;
    m_layout->setSpacing(2);
    outer->addLayout(m_layout);
    // The stretch takes the spare width, keeping the buttons packed beside the title.
    outer->addStretch();
}

QString FieldZone::title() const
{
    // Drops the colon the constructor added.
    return m_title->text().chopped(1);
}

void FieldZone::setFields(const std::vector<std::pair<QString, QString>>& fields)
{
    // A button may be the sender of what changed the fields: it goes once its event is over.
    for (FieldButton* button : m_buttons) {
        // Deletion waits for the event loop, so the old buttons are hidden now; otherwise they
        // would still show and take room beside the new ones.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    for (size_t index = 0; index < fields.size(); ++index) {
        // Each button stores its own position for later drags, so a change of order needs a new
        // call to setFields.
        auto* button = new FieldButton({fields[index].first, m_kind, int(index)}, fields[index].second, this);
        connect(button, &QToolButton::clicked, this, [this, button] { emit fieldClicked(button); });
        m_layout->addWidget(button);
        m_buttons.push_back(button);
    }
}

int FieldZone::insertIndexAt(const QPoint& position) const
{
    int index = 0;
    for (const FieldButton* button : m_buttons) {
        // The middle of a button decides: with centres at 30 and 80, x = 50 gives 1 and x = 90
        // gives 2, the button count, meaning after the last. An empty zone gives 0.
        if (position.x() < button->geometry().center().x())
            break;
        ++index;
    }
    return index;
}

void FieldZone::dragEnterEvent(QDragEnterEvent* event)
{
    if (!FieldDrag::fromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    m_dropIndex = insertIndexAt(event->position().toPoint());
    event->acceptProposedAction();
    update();
}

void FieldZone::dragMoveEvent(QDragMoveEvent* event)
{
    if (!FieldDrag::fromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    m_dropIndex = insertIndexAt(event->position().toPoint());
    event->acceptProposedAction();
    update();
}

void FieldZone::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropIndex = -1;
    update();
}

void FieldZone::dropEvent(QDropEvent* event)
{
    const std::optional<FieldDrag> field = FieldDrag::fromMimeData(event->mimeData());
    // Computed from the drop's own position and kept in a local, as the mark is cleared before the
    // signal goes out. It counts the buttons as they stand, including the dragged one when it
    // comes from this zone.
    const int index = insertIndexAt(event->position().toPoint());
    m_dropIndex = -1;
    update();
    if (!field) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit fieldDropped(*field, m_kind, index);
}

void FieldZone::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_dropIndex < 0)
        return;
    // The drop mark: a bar where the field would be inserted.
    int x = m_title->geometry().right() + 4;
    // Before a button the mark stands 2 pixels left of it, at the end 2 pixels right of the last,
    // and in an empty zone after the title. The bar is 3 wide around x: a button starting at 50
    // gives x = 48 and covers 47 to 49.
    if (m_dropIndex < int(m_buttons.size()))
        x = m_buttons[size_t(m_dropIndex)]->geometry().left() - 2;
    else if (!m_buttons.empty())
        x = m_buttons.back()->geometry().right() + 2;
    QPainter painter(this);
    painter.fillRect(QRect(x - 1, 2, 3, height() - 4), palette().color(QPalette::Highlight));
}

} // namespace cube
