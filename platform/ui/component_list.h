#pragma once
// The components of a form or frame in the order they were created, kept apart
// from the widget tree (whose order follows layouts and re-parenting). Walks
// over "the components the window owns, in index order" use it; a component
// that owns a list of its own (a frame) is walked into depth first.

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QObject;

namespace ui {

class ComponentList;

// Forms and frames that keep a component list.
class ComponentOwner {
public:
    virtual ~ComponentOwner() = default;
    virtual ComponentList& components() = 0;
};

class ComponentList {
public:
    // Adds the component at the end; adding it twice changes nothing.
    void add(QObject* component);
    void remove(QObject* component);
    // The components still alive, in creation order (frames not entered).
    QList<QObject*> owned() const;
    int count() const { return int(owned().size()); }
    // Visits every component; a frame is entered (its components visited)
    // before the frame itself is visited.
    void walk(const std::function<void(QObject* component)>& visit) const;
    template <class T>
    QList<T*> ownedOf() const
    {
        QList<T*> found;
        for (QObject* component : owned())
            if (T* typed = dynamic_cast<T*>(component))
                found << typed;
        return found;
    }

    // The frame's own list, or nullptr for a component that is no frame.
    static ComponentList* frameComponents(QObject* component);
    // A dataset's tag, or the "Tag" property of any other component (0 when unset).
    static int tagOf(const QObject* component);
    static void setTag(QObject* component, int tag);

private:
    QList<QPointer<QObject>> m_components;
};

} // namespace ui
