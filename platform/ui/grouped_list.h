#pragma once
// The system's outlook-style grouped list: groups shown as bold caption rows
// (their height settable) holding items of several text columns and an icon
// column, with an optional preview line under each item, drawn in blue from
// one chosen column. Columns can be hidden, groups collapsed and expanded all
// at once, items checked; the selection is kept in view, and painting is
// suspended while the list is filled (beginUpdate / endUpdate).
//
// It can also be bound to a dataset grouped on one field: one collapsible
// group per distinct value, in the order the dataset gives them, its rows as
// items; the current item follows the dataset's row and choosing an item
// moves the dataset there. A group row selected gives its caption as text.

#include <QIcon>
#include <QStringList>
#include <QTreeWidget>

#include <memory>

namespace db {
class DataSource;
}

namespace ui {

class GroupedList : public QTreeWidget {
    Q_OBJECT
public:
    explicit GroupedList(QWidget* parent = nullptr);
    ~GroupedList() override;

    // The text columns' captions; column 0 also holds the item's icon.
    void setColumns(const QStringList& captions);
    int columnCountShown() const;

    // Groups
    QTreeWidgetItem* addGroup(const QString& caption);
    int groupCount() const { return topLevelItemCount(); }
    QTreeWidgetItem* group(int index) const { return topLevelItem(index); }
    QTreeWidgetItem* findGroup(const QString& caption) const;
    void clearGroup(QTreeWidgetItem* group);
    void setGroupHeight(int height);
    int groupHeight() const { return m_groupHeight; }
    static bool isGroup(const QTreeWidgetItem* item) { return item && !item->parent(); }
    void collapseAllGroups();
    void expandAllGroups();

    // Items
    QTreeWidgetItem* addItem(QTreeWidgetItem* group, const QStringList& texts, const QIcon& icon = {});
    void setCheckBoxes(bool on) { m_checkBoxes = on; }
    bool checkBoxes() const { return m_checkBoxes; }

    // The preview line under each item, from one column (-1: none).
    void setPreviewColumn(int column);
    int previewColumn() const { return m_previewColumn; }
    void setPreviewVisible(bool visible);
    bool previewVisible() const { return m_previewVisible; }
    QString previewText(const QTreeWidgetItem* item) const;

    // Painting is suspended until the matching endUpdate.
    void beginUpdate();
    void endUpdate();
    bool updating() const { return m_updateDepth > 0; }

    // The selected row's text in a column; a group's caption for a group row.
    QString selectedText(int column = 0) const;

    // Bound to a dataset: the group field and the fields of the columns, in
    // the columns' order. Reloads whenever the dataset's rows change.
    void setDataSource(db::DataSource* source, const QString& groupField, const QStringList& fields);
    void reload();
    // The dataset row (1-based record number) an item shows; 0 for a group.
    int recordOf(const QTreeWidgetItem* item) const;

signals:
    void itemChosen(QTreeWidgetItem* item); // double-click or Enter
    void itemChecked(QTreeWidgetItem* item, bool checked);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Delegate;
    class Link;
    friend class Delegate;
    friend class Link;
    void followDataset();
    void moveDataset(QTreeWidgetItem* item);

    int m_groupHeight = 22;
    int m_previewColumn = -1;
    bool m_previewVisible = false;
    bool m_checkBoxes = false;
    int m_updateDepth = 0;
    bool m_following = false;
    QString m_groupField;
    QStringList m_fields;
    std::unique_ptr<Link> m_link;
};

} // namespace ui
