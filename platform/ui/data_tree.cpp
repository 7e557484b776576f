#include "platform/ui/data_tree.h"

#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/ui/menu_images.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

namespace ui {

namespace {

constexpr int KeyRole = Qt::UserRole + 1;
constexpr int ImageRole = Qt::UserRole + 2;

QString keyText(const QVariant& key)
{
    return key.isNull() ? QString() : key.toString();
}

} // namespace

// Rebuilds the nodes when the dataset opens or its rows change, and follows
// its current row when it scrolls.
class DataTree::Link : public db::DataLink {
public:
    explicit Link(DataTree& owner) : m_owner(owner) {}

protected:
    void activeChanged() override { m_owner.rebuild(true); }
    void dataSetChanged() override
    {
        if (m_owner.m_reading)
            return;
        // A jump also arrives here: rebuild only when the shape differs, so
        // that a node being renamed in place is not destroyed under its editor.
        std::vector<Row> rows = m_owner.readRows();
        if (rows != m_owner.m_rows && !m_owner.relabel(rows))
            m_owner.rebuild();
        else
            m_owner.followDataSet();
    }
    void dataSetScrolled(int) override { m_owner.followDataSet(); }
    void layoutChanged() override { m_owner.rebuild(); }
    void recordChanged(db::Field* field) override
    {
        if (!field)
            dataSetChanged();
    }

private:
    DataTree& m_owner;
};

DataTree::DataTree(QWidget* parent) : QTreeWidget(parent), m_link(std::make_unique<Link>(*this))
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::currentItemChanged, this, &DataTree::currentNodeChanged);
    connect(this, &QTreeWidget::itemChanged, this, &DataTree::labelEdited);
}

DataTree::~DataTree() = default;

void DataTree::setDataSource(db::DataSource* source)
{
    m_link->setDataSource(source);
    rebuild();
}

db::DataSource* DataTree::dataSource() const
{
    return m_link->dataSource();
}

db::DataSet* DataTree::dataSet() const
{
    return m_link->dataSet();
}

void DataTree::setKeyField(const QString& name)
{
    m_keyField = name;
    rebuild();
}

void DataTree::setParentField(const QString& name)
{
    m_parentField = name;
    rebuild();
}

void DataTree::setListField(const QString& name)
{
    m_listField = name;
    rebuild();
}

void DataTree::setImageField(const QString& name)
{
    m_imageField = name;
    rebuild();
}

void DataTree::setTopValue(const QVariant& value)
{
    m_topValue = value;
    rebuild();
}

void DataTree::setDragReparent(bool on)
{
    setDragEnabled(on);
    setAcceptDrops(on);
    setDropIndicatorShown(on);
    setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

QIcon DataTree::iconOf(int index) const
{
    if (index < 0)
        return {};
    // Thousands of nodes share a handful of images.
    auto found = m_icons.constFind(index);
    if (found == m_icons.cend())
        found = m_icons.insert(index, iconForIndex ? iconForIndex(index) : MenuImages::instance().icon(index));
    return found.value();
}

bool DataTree::writable() const
{
    db::DataSet* data = dataSet();
    return m_editable && data && data->active() && data->canModify() && !m_link->readOnly();
}

std::vector<DataTree::Row> DataTree::readRows()
{
    std::vector<Row> rows;
    db::DataSet* data = dataSet();
    if (!data || !data->active() || !m_link->active())
        return rows;
    db::Field* key = data->findField(m_keyField);
    db::Field* parent = data->findField(m_parentField);
    if (!key || !parent)
        return rows;
    db::Field* label = data->findField(m_listField);
    db::Field* image = m_imageField.isEmpty() ? nullptr : data->findField(m_imageField);
    // Reads every row through the read index, so the current row does not move
    // and no scroll event is sent.
    if (!data->allRowsFetched()) {
        m_reading = true; // fetching tells the links the rows changed
        try {
            data->fetchAll();
        } catch (...) {
            m_reading = false;
            throw;
        }
        m_reading = false;
    }
    const int kept = data->readIndex();
    rows.reserve(size_t(data->recordCount()));
    for (int i = 0; i < data->recordCount(); ++i) {
        data->setReadIndex(i);
        Row row;
        row.key = key->value();
        row.parent = parent->value();
        row.label = label ? label->displayText() : QString();
        row.image = (image && !image->isNull()) ? image->value().toInt() : -1;
        rows.push_back(std::move(row));
    }
    data->setReadIndex(kept);
    return rows;
}

bool DataTree::relabel(const std::vector<Row>& rows)
{
    if (rows.size() != m_rows.size())
        return false;
    for (size_t i = 0; i < rows.size(); ++i)
        if (keyText(rows[i].key) != keyText(m_rows[i].key) || keyText(rows[i].parent) != keyText(m_rows[i].parent))
            return false;
    m_building = true;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i])
            continue;
        if (QTreeWidgetItem* item = m_nodes.value(keyText(rows[i].key))) {
            item->setText(0, rows[i].label);
            item->setData(0, ImageRole, rows[i].image);
            item->setIcon(0, iconOf(rows[i].image));
        }
    }
    m_rows = rows;
    m_building = false;
    return true;
}

void DataTree::rebuild(bool reopened)
{
    if (m_building)
        return;
    // What the user opened and chose stays so across the rebuild, and across
    // a close and reopen (the nodes are gone while the dataset is closed).
    if (!m_nodes.isEmpty()) {
        m_keptExpanded.clear();
        for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it)
            if (it.value()->isExpanded())
                m_keptExpanded.insert(it.key());
        if (currentItem())
            m_keptCurrent = currentKey();
    }
    build(readRows());
    for (const QString& key : std::as_const(m_keptExpanded))
        if (QTreeWidgetItem* item = m_nodes.value(key))
            item->setExpanded(true);
    db::DataSet* data = dataSet();
    if (reopened && data && data->active() && !data->isEditing() && findNode(m_keptCurrent)) {
        setCurrentItem(findNode(m_keptCurrent)); // moves the dataset back to it
        if (currentItem())
            scrollToItem(currentItem());
    } else {
        followDataSet();
    }
}

void DataTree::build(const std::vector<Row>& rows)
{
    m_building = true;
    clear();
    m_nodes.clear();
    m_icons.clear(); // the icon source may have changed
    m_rows = rows;
    const QString top = keyText(m_topValue);
    QHash<QString, int> indexOf;
    QHash<QString, std::vector<int>> children;
    for (int i = 0; i < int(rows.size()); ++i) {
        indexOf.insert(keyText(rows[size_t(i)].key), i);
        children[keyText(rows[size_t(i)].parent)].push_back(i);
    }
    std::vector<QTreeWidgetItem*> placed(rows.size(), nullptr);
    const auto makeItem = [&](int i) {
        const Row& row = rows[size_t(i)];
        auto* item = new QTreeWidgetItem;
        item->setText(0, row.label);
        item->setData(0, KeyRole, row.key);
        item->setData(0, ImageRole, row.image);
        item->setIcon(0, iconOf(row.image));
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        placed[size_t(i)] = item;
        m_nodes.insert(keyText(row.key), item);
        return item;
    };
    // Hangs every row not yet placed under its parent's node, depth first
    // without recursion (trees can be deep).
    const auto attachChildren = [&](int rootIndex) {
        std::vector<int> stack{rootIndex};
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const auto found = children.constFind(keyText(rows[size_t(at)].key));
            if (found == children.cend())
                continue;
            for (int child : found.value()) {
                // A row under the top value is a root even when a row is keyed
                // with that value (the "not set" item 0 of a tree rooted at 0).
                if (placed[size_t(child)] || keyText(rows[size_t(child)].parent) == top)
                    continue;
                placed[size_t(at)]->addChild(makeItem(child));
                stack.push_back(child);
            }
        }
    };
    // The nodes are hung together before they enter the view, which then
    // takes each top-level branch in one step.
    QList<QTreeWidgetItem*> roots;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (keyText(rows[size_t(i)].parent) != top || placed[size_t(i)])
            continue;
        roots << makeItem(i);
        attachChildren(i);
    }
    // Rows not reached hang under a missing parent (not shown) or on a loop of
    // parents: the first row of each loop is shown at the top level, once.
    for (int i = 0; i < int(rows.size()); ++i) {
        if (placed[size_t(i)])
            continue;
        QSet<int> walked;
        int at = i;
        while (at >= 0 && !walked.contains(at) && !placed[size_t(at)]) {
            walked.insert(at);
            at = indexOf.value(keyText(rows[size_t(at)].parent), -1);
        }
        if (at < 0 || placed[size_t(at)])
            continue; // an orphan, or under a loop placed meanwhile
        roots << makeItem(at);
        attachChildren(at);
    }
    addTopLevelItems(roots);
    m_building = false;
}

void DataTree::expandFirstNode()
{
    if (QTreeWidgetItem* first = topLevelItem(0))
        first->setExpanded(true);
}

QTreeWidgetItem* DataTree::findNode(const QVariant& key) const
{
    return m_nodes.value(keyText(key));
}

QVariant DataTree::nodeKey(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, KeyRole) : QVariant();
}

int DataTree::nodeImage(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, ImageRole).toInt() : -1;
}

QVariant DataTree::currentKey() const
{
    return nodeKey(currentItem());
}

void DataTree::followDataSet()
{
    if (m_syncing)
        return;
    db::DataSet* data = dataSet();
    db::Field* key = data && data->active() ? data->findField(m_keyField) : nullptr;
    QTreeWidgetItem* item = (key && !data->isEmpty()) ? findNode(key->value()) : nullptr;
    m_syncing = true;
    setCurrentItem(item);
    if (item)
        scrollToItem(item);
    m_syncing = false;
}

bool DataTree::locate(const QVariant& key)
{
    QTreeWidgetItem* item = findNode(key);
    if (!item)
        return false;
    setCurrentItem(item);
    return currentItem() == item;
}

void DataTree::currentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    if (m_syncing || m_building || !current)
        return;
    db::DataSet* data = dataSet();
    if (!data || !data->active())
        return;
    const QVariant key = nodeKey(current); // the post below may rebuild the nodes
    m_syncing = true;
    try {
        // A row being edited is written before another becomes current.
        if (data->isEditing())
            data->post();
        if (data->findField(m_keyField))
            data->locate(m_keyField, key);
    } catch (...) {
        m_syncing = false;
        followDataSet();
        throw;
    }
    m_syncing = false;
    if (currentItem() == nullptr || nodeKey(currentItem()) != key)
        followDataSet();
}

void DataTree::startRename()
{
    if (QTreeWidgetItem* item = currentItem(); item && writable())
        editItem(item, 0);
}

void DataTree::labelEdited(QTreeWidgetItem* item, int column)
{
    if (m_building || column != 0 || !item)
        return;
    const QVariant key = nodeKey(item);
    const QString label = item->text(0);
    db::DataSet* data = dataSet();
    const auto restore = [&] {
        m_building = true;
        for (const Row& row : m_rows)
            if (keyText(row.key) == keyText(key))
                item->setText(0, row.label);
        m_building = false;
    };
    if (!writable() || (canRename && !canRename(key, label))) {
        restore();
        return;
    }
    try {
        m_syncing = true;
        if (!data->locate(m_keyField, key)) {
            m_syncing = false;
            restore();
            return;
        }
        data->edit();
        data->fieldByName(m_listField)->setValue(label);
        data->post();
        m_syncing = false;
    } catch (...) {
        m_syncing = false;
        if (data->isEditing())
            data->cancel();
        restore();
        throw;
    }
    followDataSet();
}

bool DataTree::moveNode(const QVariant& key, const QVariant& targetKey)
{
    QTreeWidgetItem* moved = findNode(key);
    QTreeWidgetItem* target = findNode(targetKey);
    if (!moved || !target || moved == target || !writable())
        return false;
    for (QTreeWidgetItem* up = target; up; up = up->parent())
        if (up == moved)
            return false; // under itself
    db::DataSet* data = dataSet();
    QVariant oldParent;
    m_syncing = true;
    try {
        if (data->isEditing())
            data->post();
        if (!data->locate(m_keyField, key)) {
            m_syncing = false;
            return false;
        }
        oldParent = data->fieldByName(m_parentField)->value();
        data->edit();
        data->fieldByName(m_parentField)->setValue(targetKey);
        data->post();
    } catch (...) {
        m_syncing = false;
        if (data->isEditing())
            data->cancel();
        throw;
    }
    m_syncing = false;
    if (QTreeWidgetItem* node = findNode(targetKey))
        node->setExpanded(true);
    followDataSet();
    emit nodeMoved(key, oldParent, targetKey);
    return true;
}

void DataTree::startDrag(Qt::DropActions supportedActions)
{
    m_dragKey = currentKey();
    m_dropped = false;
    emit dragStarted(m_dragKey);
    QTreeWidget::startDrag(supportedActions);
    const QVariant key = m_dragKey;
    m_dragKey = QVariant();
    emit dragEnded(key, m_dropped);
}

bool DataTree::ownDrag(const QDropEvent* event) const
{
    // Only this tree's own nodes are dropped (the drag carries the view's rows).
    if (event->source() == this || m_dragKey.isValid())
        return true;
    const QStringList types = mimeTypes();
    return !event->source() && event->mimeData() && !types.isEmpty() && event->mimeData()->hasFormat(types.first());
}

void DataTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (ownDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DataTree::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidget::dragMoveEvent(event);
    if (ownDrag(event) && itemAt(event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DataTree::dropEvent(QDropEvent* event)
{
    // The nodes are the dataset's: the drop writes the row, the rebuild moves
    // the node. Nothing is removed at the source (copy action).
    if (!ownDrag(event)) {
        event->ignore();
        return;
    }
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    const QVariant key = m_dragKey.isValid() ? m_dragKey : currentKey();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (target)
        m_dropped = moveNode(key, nodeKey(target));
}

} // namespace ui
