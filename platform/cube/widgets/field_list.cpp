/*
 * Shows the fields as list items that carry their key in a data role, and exchanges them with the
 * zones as FieldDrag data. A drag out is packed by mimeData. A drop is taken only when it left
 * another zone, and it is announced by a signal instead of changing the list, whose content comes
 * from setFields.
 */
#include "platform/cube/widgets/field_list.h"

#include <QDragEnterEvent>
#include <QMimeData>

namespace cube {

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr int kFilteredRole = Qt::UserRole + 1;

} // namespace

FieldList::FieldList(QWidget* parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit filterRequested(item->data(kKeyRole).toString()); });
}

void FieldList::setFields(const std::vector<std::pair<QString, QString>>& fields, const QStringList& filtered)
{
    clear();
    for (const auto& [key, caption] : fields) {
        const bool isFiltered = filtered.contains(key);
        // The mark becomes part of the visible text, so the key has to be read from its role and
        // not from the caption. Giving the list as parent appends the item and hands over its
        // ownership.
        auto* item = new QListWidgetItem(isFiltered ? caption + filteredMark() : caption, this);
        item->setData(kKeyRole, key);
        item->setData(kFilteredRole, isFiltered);
        if (isFiltered) {
            QFont marked = font();
            marked.setItalic(true);
            item->setFont(marked);
        }
    }
}

QString FieldList::keyOf(int row) const
{
    // A row out of range has no item and yields an empty key.
    return item(row) ? item(row)->data(kKeyRole).toString() : QString();
}

bool FieldList::isMarkedFiltered(int row) const
{
    return item(row) && item(row)->data(kFilteredRole).toBool();
}

QMimeData* FieldList::mimeData(const QList<QListWidgetItem*>& items) const
{
    if (items.isEmpty())
        return nullptr;
    return FieldDrag{items.first()->data(kKeyRole).toString(), FieldZoneKind::List, row(items.first())}.toMimeData();
}

QStringList FieldList::mimeTypes() const
{
    return {FieldDrag::mimeType()};
}

void FieldList::dragEnterEvent(QDragEnterEvent* event)
{
    const auto field = FieldDrag::fromMimeData(event->mimeData());
    // A field dragged from the list itself is refused, since dropping it here would leave no zone.
    // The move and drop handlers repeat the test because each event is accepted or ignored by
    // itself.
    if (field && field->from != FieldZoneKind::List)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FieldList::dragMoveEvent(QDragMoveEvent* event)
{
    const auto field = FieldDrag::fromMimeData(event->mimeData());
    if (field && field->from != FieldZoneKind::List)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FieldList::dropEvent(QDropEvent* event)
{
    const auto field = FieldDrag::fromMimeData(event->mimeData());
    if (!field || field->from == FieldZoneKind::List) {
        event->ignore();
        return;
    }
    // The base class handler is not called, so QListWidget does not insert an item of its own from
    // the drop.
    event->acceptProposedAction();
    emit fieldDropped(*field);
}

} // namespace cube
