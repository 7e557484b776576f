/*
 * Keeps components through guarded pointers in the order they were added, so one destroyed
 * elsewhere turns null and drops out of the results without a call to remove. Counting and walking
 * both start from owned(), which gathers the live ones.
 */
#include "platform/ui/component_list.h"

#include "platform/db/dataset.h"

#include <QObject>
#include <QVariant>

namespace ui {

void ComponentList::add(QObject* component)
{
    if (!component)
        return;
    // The entry of a destroyed component is null, so it cannot match a new one created at the same
    // address.
    for (const QPointer<QObject>& kept : m_components)
        if (kept == component)
            return;
    m_components.append(component);
}

void ComponentList::remove(QObject* component)
{
    m_components.removeIf([component](const QPointer<QObject>& kept) { return kept == component; });
}

QList<QObject*> ComponentList::owned() const
{
    QList<QObject*> alive;
    for (const QPointer<QObject>& kept : m_components)
        if (kept)
            alive << kept.data();
    return alive;
}

void ComponentList::walk(const std::function<void(QObject* component)>& visit) const
{
    // The loop runs over a copy, so visit may add or remove entries; its pointers are plain ones,
    // so visit must not destroy a component still to come.
    for (QObject* component : owned()) {
        if (ComponentList* inner = frameComponents(component))
            inner->walk(visit);
        visit(component);
    }
}

ComponentList* ComponentList::frameComponents(QObject* component)
{
    auto* owner = dynamic_cast<ComponentOwner*>(component);
    return owner ? &owner->components() : nullptr;
}

int ComponentList::tagOf(const QObject* component)
{
    if (auto* data = qobject_cast<const db::DataSet*>(component))
        return data->tag();
    return component ? component->property("Tag").toInt() : 0;
}

void ComponentList::setTag(QObject* component, int tag)
{
    if (auto* data = qobject_cast<db::DataSet*>(component))
        data->setTag(tag);
    else if (component)
        component->setProperty("Tag", tag);
}

} // namespace ui
