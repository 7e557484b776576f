/*
 * Shows a two-level tree in which top-level rows are groups and their children are items, filled
 * by hand or from a dataset. When bound, reload rebuilds the tree from the rows and stores each
 * row's record number in its item. That number links both ways: followDataset finds the item of
 * the dataset's row, and moveDataset sends the dataset to the row of the current item. m_following
 * is set while one side drives the other, so that a move does not echo back.
 */
#include "platform/ui/grouped_list.h"

#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace ui {

namespace {

// Both values are kept in column 0 of an item, so code reading them must ask for that column.
constexpr int RecordRole = Qt::UserRole + 40;
constexpr int PreviewRole = Qt::UserRole + 41;

} // namespace

// Group rows take their height; items make room for their preview line.
class GroupedList::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(GroupedList* list) : QStyledItemDelegate(list), m_list(list) {}
    // The group height is a minimum: with 22, a hint of 18 becomes 22 and one of 30 stays. An item
    // with a visible preview doubles its hint, from 18 to 36. Only column 0 carries the preview,
    // which is enough because a tree row takes the height of its tallest column.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!index.parent().isValid())
            return QSize(size.width(), qMax(size.height(), m_list->m_groupHeight));
        if (m_list->m_previewVisible && !index.data(PreviewRole).toString().isEmpty())
            size.setHeight(size.height() * 2);
        return size;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shown(option);
        if (index.parent().isValid() && m_list->m_previewVisible && !index.data(PreviewRole).toString().isEmpty()) {
            // The text keeps the upper half; the preview is drawn by the row.
            shown.rect.setHeight(option.rect.height() / 2);
        }
        QStyledItemDelegate::paint(painter, shown, index);
    }

private:
    GroupedList* m_list;
};

// Follows the bound dataset: its rows reload the list, its moves the item.
class GroupedList::Link : public db::DataLink {
public:
    explicit Link(GroupedList* list) : m_list(list) {}

protected:
    void activeChanged() override { m_list->reload(); }
    void dataSetChanged() override { m_list->reload(); }
    void dataSetScrolled(int) override { m_list->followDataset(); }
    // A change of one field does not rebuild the list; rows are read again when the dataset
    // reports a change of its data.
    void recordChanged(db::Field*) override {}

private:
    GroupedList* m_list;
};

GroupedList::GroupedList(QWidget* parent) : QTreeWidget(parent)
{
    setItemDelegate(new Delegate(this));
    setRootIsDecorated(true);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { emit itemChosen(item); });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0 && m_checkBoxes && !isGroup(item))
            emit itemChecked(item, item->checkState(0) == Qt::Checked);
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current)
            scrollToItem(current);
        // The current item can be null, for instance once the list is emptied; its record number
        // is then 0 and the dataset stays put.
        moveDataset(current);
    });
}

GroupedList::~GroupedList() = default;

void GroupedList::setColumns(const QStringList& captions)
{
    setColumnCount(captions.size());
    setHeaderLabels(captions);
}

int GroupedList::columnCountShown() const
{
    int shown = 0;
    for (int column = 0; column < columnCount(); ++column)
        if (!isColumnHidden(column))
            ++shown;
    return shown;
}

// The item is created inside the tree because spanning and expanding are states of the view, which
// have no effect on an item outside it. Record number 0 marks a row that stands for no dataset
// row.
QTreeWidgetItem* GroupedList::addGroup(const QString& caption)
{
    auto* group = new QTreeWidgetItem(this, QStringList{caption});
    QFont bold = font();
    bold.setBold(true);
    group->setFont(0, bold);
    group->setFirstColumnSpanned(true);
    group->setData(0, RecordRole, 0);
    group->setExpanded(true);
    return group;
}

// Compares the whole caption, case included, and gives the first match or null; reload relies on
// it to keep one group per value.
QTreeWidgetItem* GroupedList::findGroup(const QString& caption) const
{
    for (int index = 0; index < topLevelItemCount(); ++index)
        if (topLevelItem(index)->text(0) == caption)
            return topLevelItem(index);
    return nullptr;
}

// Empties the group but keeps its caption row. The items are deleted, so pointers to them must not
// be used afterwards.
void GroupedList::clearGroup(QTreeWidgetItem* group)
{
    if (group)
        qDeleteAll(group->takeChildren());
}

void GroupedList::setGroupHeight(int height)
{
    m_groupHeight = height;
    // Rows already laid out keep their height until the view asks for the size hints again.
    doItemsLayout();
}

void GroupedList::collapseAllGroups()
{
    for (int index = 0; index < topLevelItemCount(); ++index)
        topLevelItem(index)->setExpanded(false);
}

void GroupedList::expandAllGroups()
{
    for (int index = 0; index < topLevelItemCount(); ++index)
        topLevelItem(index)->setExpanded(true);
}

// Check boxes and preview follow the settings at the time of the call, so setCheckBoxes must come
// before the items are added. Texts too short to reach the preview column give an empty preview.
QTreeWidgetItem* GroupedList::addItem(QTreeWidgetItem* group, const QStringList& texts, const QIcon& icon)
{
    auto* item = new QTreeWidgetItem(group, texts);
    if (!icon.isNull())
        item->setIcon(0, icon);
    if (m_checkBoxes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    if (m_previewColumn >= 0)
        item->setData(0, PreviewRole, texts.value(m_previewColumn));
    return item;
}

// Copies the column's text into the items already present, then lays the rows out again. With
// column 2 and the preview visible, column 2 is hidden; with -1 the previews are emptied and no
// column is hidden.
void GroupedList::setPreviewColumn(int column)
{
    m_previewColumn = column;
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it)
        if (!isGroup(*it))
            (*it)->setData(0, PreviewRole, column >= 0 ? (*it)->text(column) : QString());
    // The preview's column shows under the items, not beside them.
    for (int index = 0; index < columnCount(); ++index)
        setColumnHidden(index, index == column && m_previewVisible);
    doItemsLayout();
}

void GroupedList::setPreviewVisible(bool visible)
{
    m_previewVisible = visible;
    // Setting the same column again redoes the hiding and the row heights for the new state.
    setPreviewColumn(m_previewColumn);
}

QString GroupedList::previewText(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, PreviewRole).toString() : QString();
}

// Calls nest, and only the outermost pair switches painting: a reload within a caller's own
// beginUpdate leaves it suspended until that caller's endUpdate. An endUpdate without a
// beginUpdate is ignored.
void GroupedList::beginUpdate()
{
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void GroupedList::endUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0) {
        setUpdatesEnabled(true);
        doItemsLayout();
        viewport()->update();
    }
}

QString GroupedList::selectedText(int column) const
{
    const QTreeWidgetItem* item = currentItem();
    if (!item)
        return {};
    // A group has text in column 0 only, so the asked column does not matter for it.
    return isGroup(item) ? item->text(0) : item->text(column);
}

void GroupedList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeWidget::drawRow(painter, option, index);
    if (!m_previewVisible || !index.parent().isValid())
        return;
    const QString preview = index.data(PreviewRole).toString();
    if (preview.isEmpty())
        return;
    // The preview spans the row under the item's texts, in blue.
    QRect area = option.rect;
    // The base class has drawn the row already, so the preview goes on top, in the lower half the
    // delegate left free: a row 36 high starting at 100 has it from 118.
    area.setTop(area.top() + area.height() / 2);
    area.setLeft(area.left() + indentation() * 2);
    painter->save();
    painter->setPen(QColor(0, 0, 192));
    // The text is cut to the width less 4 because the drawing area loses 2 on either side.
    painter->drawText(area.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(preview, Qt::ElideRight, area.width() - 4));
    painter->restore();
}

// Enter is consumed here and chooses group rows as well as items, so receivers of itemChosen
// should check isGroup.
void GroupedList::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        emit itemChosen(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// The field names are stored before the link gets its source, since connecting may already trigger
// a reload that reads them. The reload at the end covers a call that changes only the names.
void GroupedList::setDataSource(db::DataSource* source, const QString& groupField, const QStringList& fields)
{
    m_groupField = groupField;
    m_fields = fields;
    if (!m_link)
        m_link = std::make_unique<Link>(this);
    m_link->setDataSource(source);
    reload();
}

int GroupedList::recordOf(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, RecordRole).toInt() : 0;
}

// Walks the dataset from row 1 to the last and puts it back on its starting row. m_following stays
// set throughout, so neither clearing the tree nor moving the dataset starts another reload or a
// move. Without an open dataset the list just ends up empty.
void GroupedList::reload()
{
    if (m_following)
        return;
    db::DataSet* data = m_link ? m_link->dataSet() : nullptr;
    // A row being typed is listed once it is posted.
    if (data && data->isEditing())
        return;
    m_following = true;
    beginUpdate();
    clear();
    if (data && data->active() && !data->isEmpty()) {
        data->fetchAll();
        db::Field* groupField = data->findField(m_groupField);
        std::vector<db::Field*> fields;
        for (const QString& name : m_fields)
            fields.push_back(data->findField(name));
        const int current = data->recNo();
        data->disableControls();
        QTreeWidgetItem* group = nullptr;
        QString caption;
        for (int record = 1; record <= data->recordCount(); ++record) {
            data->setRecNo(record);
            const QString value = groupField ? groupField->asString() : QString();
            // The test for a missing group matters when the first row's value is empty, as it then
            // equals the initial caption. For the values A, A, B, A, rows 1, 2 and 4 go under A
            // and row 3 under B.
            if (!group || value != caption) {
                // Rows of one value that the dataset does not keep together
                // still go under the value's one group.
                group = findGroup(value);
                if (!group)
                    group = addGroup(value);
                caption = value;
            }
            QStringList texts;
            // A field that is not found gives an empty text, which keeps the later texts in their
            // own columns.
            for (db::Field* field : fields)
                texts << (field ? field->displayText() : QString());
            QTreeWidgetItem* item = addItem(group, texts);
            item->setData(0, RecordRole, record);
        }
        // The row is restored before the controls are enabled again, so they come back on the row
        // they showed before.
        data->setRecNo(current);
        data->enableControls();
    }
    endUpdate();
    // This must come before followDataset, which does nothing while the flag is set.
    m_following = false;
    followDataset();
}

void GroupedList::followDataset()
{
    db::DataSet* data = m_link ? m_link->dataSet() : nullptr;
    if (!data || !data->active() || m_following)
        return;
    const int record = data->recNo();
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it) {
        if (recordOf(*it) == record) {
            m_following = true;
            setCurrentItem(*it);
            m_following = false;
            return;
        }
    }
}

// Sends the dataset to the row of the newly current item. For a group this is its first child's
// row, and the flag keeps followDataset from moving the selection off the caption. An empty group
// or an item added by hand has record number 0 and moves nothing.
void GroupedList::moveDataset(QTreeWidgetItem* item)
{
    db::DataSet* data = m_link ? m_link->dataSet() : nullptr;
    if (m_following || !data || !data->active())
        return;
    // A group row moves the dataset to its first row.
    if (isGroup(item) && item->childCount() > 0)
        item = item->child(0);
    const int record = recordOf(item);
    if (record <= 0 || record == data->recNo())
        return;
    m_following = true;
    data->setRecNo(record);
    m_following = false;
}

} // namespace ui
