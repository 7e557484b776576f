/*
 * Keeps a flat tree of the stored connections, each node carrying its store index and its path
 * text in item data. rebuild copies the store into nodes, the delegate reads the path back when a
 * row is painted, and focusedPosition leads from the focused node to its store entry. The indexes
 * are a snapshot, so after the store gains, loses or moves an entry rebuild has to run before a
 * position is used again. Double click and Enter both end in onConnectRequest, which may be left
 * unset.
 */
#include "admintool/shell/connection_tree.h"

#include "admintool/common/connection_helpers.h"
#include "admintool/common/ib_connections.h"
#include "admintool/shell/object_images.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace wyn {

namespace {

constexpr int kStaticTextPoints = 7;

// The alias in the node's weight, then the path in small type, blue unless the node is selected.
class ConnectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem alias = option;
        // Fills in the node's own font and text, so a bold active alias is measured at its bold
        // width.
        initStyleOption(&alias, index);
        const QString staticText = index.data(TConnectionTree::kStaticTextRole).toString();
        // With an alias 80 pixels wide and a 16 pixel icon, the path starts 80 + 16 + 12 = 108
        // pixels into the row.
        const int aliasWidth = alias.fontMetrics.horizontalAdvance(alias.text) + alias.decorationSize.width() + 12;
        // Runs first, because it draws the selection background that would otherwise cover the
        // path.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        QFont small = alias.font;
        small.setBold(false);
        small.setPointSize(kStaticTextPoints);
        painter->setFont(small);
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::blue));
        const QRect rect = option.rect.adjusted(aliasWidth, 0, 0, 0);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, staticText);
        painter->restore();
    }
};

} // namespace

TConnectionTree::TConnectionTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tvConnections"));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setColumnCount(1);
    setItemDelegate(new ConnectionDelegate(this));
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && onConnectRequest)
            onConnectRequest(item->text(0));
    });
}

void TConnectionTree::rebuild(const TIBConnections& store)
{
    clear();
    QList<int> positions;
    // Takes positions 0 to 254 at most; later connections get no node.
    for (int i = 0; i < store.Count() && i < 255; ++i)
        positions.append(i);
    // Sorts the indexes, not the records, so a node still knows its store entry: "beta", "Alpha"
    // gives 1, 0. Aliases that differ only in case keep their store order.
    std::stable_sort(positions.begin(), positions.end(), [&store](int a, int b) {
        return store.GetConnection(a).Alias.compare(store.GetConnection(b).Alias, Qt::CaseInsensitive) < 0;
    });
    for (int position : positions) {
        const TIBConnection connection = store.GetConnection(position);
        auto* item = new QTreeWidgetItem(this, {connection.Alias});
        item->setData(0, kPositionRole, position);
        item->setData(0, kStaticTextRole,
                      QStringLiteral("(") + ConnectionHelpers::BuildDatabasePath(connection) + QStringLiteral(")"));
        item->setIcon(0, ObjectImages::instance().icon(1));
    }
    // The new nodes start without bold, so the remembered alias is marked again.
    setActiveAlias(m_activeAlias);
}

void TConnectionTree::setActiveAlias(const QString& alias)
{
    m_activeAlias = alias;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        QFont font = item->font(0);
        // An empty active alias marks nothing, not even a node whose own alias is empty.
        font.setBold(!alias.isEmpty() && item->text(0) == alias);
        item->setFont(0, font);
    }
}

int TConnectionTree::focusedPosition() const
{
    const QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, kPositionRole).toInt() : -1;
}

QString TConnectionTree::focusedAlias() const
{
    const QTreeWidgetItem* item = currentItem();
    return item ? item->text(0) : QString();
}

void TConnectionTree::keyReleaseEvent(QKeyEvent* event)
{
    // The keypad modifier is not tested, so the keypad's Enter counts as plain.
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain && currentItem()
        && onConnectRequest) {
        // text() returns a copy, so the handler may rebuild the tree and destroy the node during
        // the call.
        onConnectRequest(currentItem()->text(0));
        return;
    }
    QTreeWidget::keyReleaseEvent(event);
}

} // namespace wyn
