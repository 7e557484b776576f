#pragma once
// What a planner view shows its items from and writes its gestures back to:
// the items, the current one, the resources' keys by index, and the write-back
// operations. An inactive source shows nothing and ignores its data, so the
// owner can change dates and choosers without the view following every step;
// activating rebuilds once.

#include "platform/ui/planner_item.h"

#include <QHash>
#include <QObject>
#include <QVariantList>

#include <functional>
#include <vector>

namespace ui {

enum class PlannerChange { Create, Move, Resize };

// The values a gesture is about to write; the owner's hook may change them.
struct PlannerWrite {
    PlannerChange change = PlannerChange::Create;
    QDateTime start;
    QDateTime end;
    QVariant resourceKey;
};

class PlannerItemSource : public QObject {
    Q_OBJECT
public:
    explicit PlannerItemSource(QObject* parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool active);
    const std::vector<PlannerItem>& items() const { return m_items; }
    int currentItem() const { return m_current; } // -1 when none

    void setResourceKeys(const QVariantList& keys);
    const QVariantList& resourceKeys() const { return m_resourceKeys; }
    int resourceIndex(const QVariant& key) const; // -1 when the key is not shown
    QVariant resourceKey(int index) const { return m_resourceKeys.value(index); }

    // Called before a gesture's values are written.
    std::function<void(PlannerWrite& write)> beforeWrite;

    virtual void selectItem(int index);
    // Write-back; each raises what the owner's handlers raise, after the items
    // have been brought back to the data as stored.
    virtual void createItem(const QDateTime& start, const QDateTime& end, int resource) = 0;
    virtual void changeItem(int index, PlannerChange change, const QDateTime& start, const QDateTime& end,
                            int resource) = 0;
    virtual void removeItem(int index) = 0;
    // Reads every item again (when active).
    virtual void rebuild() = 0;

signals:
    void itemsChanged();
    void currentItemChanged(int index);

protected:
    void setItems(std::vector<PlannerItem> items, int current);
    void setCurrent(int index);

private:
    bool m_active = false;
    std::vector<PlannerItem> m_items;
    int m_current = -1;
    QVariantList m_resourceKeys;
    QHash<QString, int> m_resourceIndexes;
};

} // namespace ui
