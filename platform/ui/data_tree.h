#pragma once
// A tree view over a dataset whose rows name their parent: each row is a node,
// found by its key field, hung under the row whose key its parent field holds,
// labelled by its label field and drawn with the image its image field gives.
// Rows whose parent holds the top-level value are the roots. The current node
// follows the dataset's current row and moves it. Labels can be renamed in
// place and nodes dragged onto another one (the drop writes the target's key
// into the parent field); both write the row and post it.

#include <QHash>
#include <QIcon>
#include <QSet>
#include <QTreeWidget>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class DataSource;
class DataSet;
} // namespace db

namespace ui {

class DataTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DataTree(QWidget* parent = nullptr);
    ~DataTree() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    db::DataSet* dataSet() const;
    void setKeyField(const QString& name);
    void setParentField(const QString& name);
    void setListField(const QString& name);
    void setImageField(const QString& name);
    // The parent value of the top-level rows (0 for the settings trees).
    void setTopValue(const QVariant& value);
    QVariant topValue() const { return m_topValue; }
    // Icons of the image indexes; without it, the application's menu images.
    std::function<QIcon(int index)> iconForIndex;

    // Renaming and dropping; off by default.
    void setEditable(bool editable) { m_editable = editable; }
    bool editable() const { return m_editable; }
    void setDragReparent(bool on);

    // Builds every node again from the dataset, keeping the expanded and the
    // selected nodes (by key).
    void rebuild(bool reopened = false);
    void expandFirstNode();
    QTreeWidgetItem* findNode(const QVariant& key) const;
    QVariant nodeKey(const QTreeWidgetItem* item) const;
    int nodeImage(const QTreeWidgetItem* item) const;
    // Makes the node of key current (and the dataset's row); false when absent.
    bool locate(const QVariant& key);
    QVariant currentKey() const;

    // Starts the in-place edit of the current node's label.
    void startRename();
    // Asked before a new label is written: false keeps the old one (the owner
    // tells the user why).
    std::function<bool(const QVariant& key, const QString& label)> canRename;
    // Writes the target's key into the dragged row's parent field and posts:
    // what a drop does. False when refused (same node, own descendant, read-only).
    bool moveNode(const QVariant& key, const QVariant& targetKey);

signals:
    void dragStarted(const QVariant& key);
    void dragEnded(const QVariant& key, bool dropped);
    // A move was written and posted (the owner checks it may stand).
    void nodeMoved(const QVariant& key, const QVariant& oldParent, const QVariant& newParent);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Link;
    struct Row {
        QVariant key;
        QVariant parent;
        QString label;
        int image = -1;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> readRows();
    void build(const std::vector<Row>& rows);
    // Same keys and parents in the same order: labels and images updated in place.
    bool relabel(const std::vector<Row>& rows);
    void followDataSet();
    void currentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void labelEdited(QTreeWidgetItem* item, int column);
    QIcon iconOf(int index) const;
    bool ownDrag(const QDropEvent* event) const;
    bool writable() const;

    std::unique_ptr<Link> m_link;
    QString m_keyField, m_parentField, m_listField, m_imageField;
    QVariant m_topValue = 0;
    bool m_editable = false;
    bool m_building = false;
    bool m_syncing = false;
    bool m_reading = false;
    std::vector<Row> m_rows;
    QHash<QString, QTreeWidgetItem*> m_nodes;
    mutable QHash<int, QIcon> m_icons;
    QSet<QString> m_keptExpanded;
    QVariant m_keptCurrent;
    QVariant m_dragKey;
    bool m_dropped = false;
};

} // namespace ui
