#pragma once
// Items read from a dataset through a data source, one per row, by field
// names; the owner's decorate callback gives each its look. Gestures are
// written back through the dataset's own append, edit, post and delete, so the
// owner's handlers (defaults, permission checks, cached updates) run as for any
// edit. The view follows the dataset's current row, and selecting an item
// moves the dataset to its row.

#include "platform/ui/planner_item_source.h"

#include <memory>

namespace db {
class DataSet;
class DataSource;
class Field;
} // namespace db

namespace ui {

class DataSetItemSource : public PlannerItemSource {
    Q_OBJECT
public:
    struct FieldNames {
        QString key;
        QString start;
        QString end;
        QString resourceKey; // empty, or no resource keys given: every row belongs to the first resource
        QString subject;
        QString text;
    };

    explicit DataSetItemSource(QObject* parent = nullptr);
    ~DataSetItemSource() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    db::DataSet* dataSet() const;
    void setFieldNames(const FieldNames& names);
    const FieldNames& fieldNames() const { return m_names; }

    // Called for every row while its fields read that row.
    std::function<void(db::DataSet& dataSet, PlannerItem& item)> decorate;

    void selectItem(int index) override;
    void createItem(const QDateTime& start, const QDateTime& end, int resource) override;
    void changeItem(int index, PlannerChange change, const QDateTime& start, const QDateTime& end,
                    int resource) override;
    void removeItem(int index) override;
    void rebuild() override;

private:
    class Link;
    friend class Link;

    void dataChanged();
    void followCurrentRow();
    bool canRead() const;
    PlannerItem readItem(db::DataSet& set) const;
    db::Field* field(const QString& name) const;
    // Runs a write; on any failure the dataset leaves its edit and the items
    // come back as stored before the error goes on.
    template <typename Write>
    void writeBack(Write&& write);

    std::unique_ptr<Link> m_link;
    FieldNames m_names;
    std::vector<int> m_itemOfRow;
    int m_writing = 0;
};

} // namespace ui
