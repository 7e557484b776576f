/*
 * Holds the items, the current index and the key lookup for a derived source, which supplies
 * rebuild() and hands its result to setItems.
 */
#include "platform/ui/planner_item_source.h"

namespace ui {

PlannerItemSource::PlannerItemSource(QObject* parent) : QObject(parent) {}

void PlannerItemSource::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        rebuild();
    else
        setItems({}, -1);
}

void PlannerItemSource::setResourceKeys(const QVariantList& keys)
{
    m_resourceKeys = keys;
    m_resourceIndexes.clear();
    // Keys are matched by their text, so the number 5 and the string "5" find the same index; of
    // duplicates, the last one wins.
    for (int i = 0; i < keys.size(); ++i)
        m_resourceIndexes.insert(keys.at(i).toString(), i);
    if (m_active)
        rebuild();
}

int PlannerItemSource::resourceIndex(const QVariant& key) const
{
    if (key.isNull())
        return -1;
    return m_resourceIndexes.value(key.toString(), -1);
}

void PlannerItemSource::selectItem(int index)
{
    setCurrent(index);
}

void PlannerItemSource::setItems(std::vector<PlannerItem> items, int current)
{
    m_items = std::move(items);
    m_current = current >= 0 && current < int(m_items.size()) ? current : -1;
    emit itemsChanged();
    // Sent even when the index is unchanged, since it may now stand for another item; setCurrent,
    // by contrast, stays silent then.
    emit currentItemChanged(m_current);
}

void PlannerItemSource::setCurrent(int index)
{
    if (index < -1 || index >= int(m_items.size()))
        index = -1;
    if (index == m_current)
        return;
    m_current = index;
    emit currentItemChanged(index);
}

} // namespace ui
