/*
 * Mirrors the rows of a dataset as planner items and writes the user's gestures back to it. The
 * link turns the dataset's notifications into a full rebuild() or, for a scroll, a change of
 * current item. rebuild() also fills m_itemOfRow, which maps a row number to its item's index, or
 * to -1 for a row without an item. Changes go through writeBack(), which raises m_writing so that
 * dataChanged() stays quiet, then rebuilds once at the end.
 */
#include "platform/ui/planner_dataset_source.h"

#include "platform/db/datalink.h"
#include "platform/db/datasource.h"

namespace ui {

class DataSetItemSource::Link : public db::DataLink {
public:
    explicit Link(DataSetItemSource& owner) : m_owner(owner) {}

protected:
    void activeChanged() override { m_owner.dataChanged(); }
    void dataSetChanged() override { m_owner.dataChanged(); }
    void dataSetScrolled(int) override { m_owner.followCurrentRow(); }
    void recordChanged(db::Field*) override { m_owner.dataChanged(); }
    void editingChanged() override
    {
        // The end of an edit made elsewhere (the owner's editor) changes the row.
        if (!editing())
            m_owner.dataChanged();
    }

private:
    DataSetItemSource& m_owner;
};

DataSetItemSource::DataSetItemSource(QObject* parent) : PlannerItemSource(parent), m_link(std::make_unique<Link>(*this))
{}

// Defined here, where Link is complete: the unique_ptr cannot delete the type that the header
// merely declares.
DataSetItemSource::~DataSetItemSource() = default;

void DataSetItemSource::setDataSource(db::DataSource* source)
{
    m_link->setDataSource(source);
    dataChanged();
}

db::DataSource* DataSetItemSource::dataSource() const
{
    return m_link->dataSource();
}

db::DataSet* DataSetItemSource::dataSet() const
{
    return m_link->dataSet();
}

void DataSetItemSource::setFieldNames(const FieldNames& names)
{
    m_names = names;
    dataChanged();
}

db::Field* DataSetItemSource::field(const QString& name) const
{
    db::DataSet* set = dataSet();
    return set && !name.isEmpty() ? set->findField(name) : nullptr;
}

bool DataSetItemSource::canRead() const
{
    db::DataSet* set = dataSet();
    return active() && set && set->active() && m_link->active();
}

void DataSetItemSource::dataChanged()
{
    // m_writing is a count, not a flag, so a write started inside another leaves notifications
    // held off until the outer one ends.
    if (m_writing == 0 && active())
        rebuild();
}

PlannerItem DataSetItemSource::readItem(db::DataSet& set) const
{
    PlannerItem item;
    if (db::Field* key = field(m_names.key))
        item.key = key->value();
    if (db::Field* start = field(m_names.start))
        item.start = start->asDateTime();
    if (db::Field* end = field(m_names.end))
        item.end = end->asDateTime();
    if (db::Field* subject = field(m_names.subject))
        item.subject = subject->asString();
    if (db::Field* text = field(m_names.text))
        item.text = text->asString();
    // Without a field name or resource keys the item keeps its default resource. With both, a
    // field missing from the dataset gives -1, and rebuild() leaves the row out.
    if (!m_names.resourceKey.isEmpty() && !resourceKeys().isEmpty()) {
        db::Field* resource = field(m_names.resourceKey);
        item.resource = resource ? resourceIndex(resource->value()) : -1;
    }
    // Runs last, so the callback sees the values read above and may override them, including the
    // visibility that rebuild() tests next.
    if (decorate)
        decorate(set, item);
    return item;
}

void DataSetItemSource::rebuild()
{
    std::vector<PlannerItem> items;
    m_itemOfRow.clear();
    if (!canRead()) {
        setItems({}, -1);
        return;
    }
    db::DataSet& set = *dataSet();
    const int rows = set.recordCount();
    // Rows are read by moving the dataset's read index. It is put back on both paths, since the
    // decorate callback may throw and later field reads would otherwise come from the wrong row.
    const int savedReadIndex = set.readIndex();
    items.reserve(size_t(rows));
    m_itemOfRow.assign(size_t(rows), -1);
    try {
        for (int row = 0; row < rows; ++row) {
            set.setReadIndex(row);
            PlannerItem item = readItem(set);
            if (item.resource < 0 || !item.visible)
                continue; // a row of a resource the view does not show
            // With three rows of which the second is left out, the map becomes 0, -1, 1, so a
            // dataset standing on row 2 makes item 1 current.
            m_itemOfRow[size_t(row)] = int(items.size());
            items.push_back(std::move(item));
        }
    } catch (...) {
        set.setReadIndex(savedReadIndex);
        throw;
    }
    set.setReadIndex(savedReadIndex);
    const int current = set.currentIndex();
    setItems(std::move(items), current >= 0 && current < rows ? m_itemOfRow[size_t(current)] : -1);
}

void DataSetItemSource::followCurrentRow()
{
    if (!canRead())
        return;
    const int current = dataSet()->currentIndex();
    // A known row without an item clears the current item through its -1. A dataset with no
    // current row takes the other branch, and the rebuild ends with no current item either.
    if (current >= 0 && current < int(m_itemOfRow.size()))
        setCurrent(m_itemOfRow[size_t(current)]);
    else
        rebuild(); // a row the items do not know yet
}

void DataSetItemSource::selectItem(int index)
{
    if (index < 0 || index >= int(items().size()) || !canRead()) {
        setCurrent(-1);
        return;
    }
    // A copy, not a reference: locate() can scroll the dataset, and followCurrentRow() may then
    // rebuild the list the key came from.
    const QVariant key = items()[size_t(index)].key;
    ++m_writing;
    try {
        dataSet()->locate(m_names.key, key);
    } catch (...) {
        // The count must come down on failure too; left raised, it would stop every later
        // dataChanged() from rebuilding.
        --m_writing;
        throw;
    }
    --m_writing;
    setCurrent(index);
}

template <typename Write>
void DataSetItemSource::writeBack(Write&& write)
{
    db::DataSet& set = *dataSet();
    ++m_writing;
    try {
        write(set);
    } catch (...) {
        // Cancelled while the count is still raised, so the cancel's own notifications cause no
        // rebuild. The test covers a failure that came before the dataset entered an edit.
        if (set.isEditing())
            set.cancel();
        --m_writing;
        rebuild();
        throw;
    }
    --m_writing;
    rebuild();
}

void DataSetItemSource::createItem(const QDateTime& start, const QDateTime& end, int resource)
{
    if (!canRead())
        return;
    PlannerWrite values{PlannerChange::Create, start, end, resourceKey(resource)};
    // Called before the dataset enters an edit, so an exception from it leaves nothing to cancel.
    if (beforeWrite)
        beforeWrite(values);
    writeBack([&](db::DataSet& set) {
        set.append();
        set.fieldByName(m_names.start)->setValue(values.start);
        set.fieldByName(m_names.end)->setValue(values.end);
        // The resource field is optional: without it the row is posted with no resource key.
        if (db::Field* resourceField = field(m_names.resourceKey))
            resourceField->setValue(values.resourceKey);
        set.post();
    });
}

void DataSetItemSource::changeItem(int index, PlannerChange change, const QDateTime& start, const QDateTime& end,
                                   int resource)
{
    if (!canRead() || index < 0 || index >= int(items().size()))
        return;
    // Copied because the item's key and resource are needed during the write, when a scroll may
    // already have rebuilt the list.
    const PlannerItem item = items()[size_t(index)];
    if (!item.movable())
        return;
    PlannerWrite values{change, start, end, resourceKey(resource)};
    if (beforeWrite)
        beforeWrite(values);
    writeBack([&](db::DataSet& set) {
        // When the key is no longer found nothing is written, and the rebuild that follows brings
        // the items back in line with the dataset.
        if (!set.locate(m_names.key, item.key))
            return;
        set.edit();
        set.fieldByName(m_names.start)->setValue(values.start);
        set.fieldByName(m_names.end)->setValue(values.end);
        db::Field* resourceField = field(m_names.resourceKey);
        // The key is written when the gesture changed the resource; a move in time alone leaves
        // the stored one untouched.
        if (resourceField && resource != item.resource)
            resourceField->setValue(values.resourceKey);
        set.post();
    });
}

void DataSetItemSource::removeItem(int index)
{
    if (!canRead() || index < 0 || index >= int(items().size()))
        return;
    const PlannerItem item = items()[size_t(index)];
    // Removal tests these two flags itself instead of movable(), and does not call beforeWrite.
    if (item.readOnly || item.fixed)
        return;
    writeBack([&](db::DataSet& set) {
        if (set.locate(m_names.key, item.key))
            set.remove();
    });
}

} // namespace ui
