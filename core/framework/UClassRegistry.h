#pragma once
// The process-wide table of the classes that can be created from their name:
// the module forms registered at start-up, the toolbar parts, and the classes
// plug-ins and scripts add. Names are compared without regard to case;
// registering a name that is already there changes nothing.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class TClassRegistry {
public:
    using Constructor = std::function<QObject*(QObject* owner)>;

    static TClassRegistry& instance();

    // False when the name was already registered (the first one stays).
    bool RegisterClass(const QString& className, Constructor constructor);
    template <class Widget>
    bool RegisterWidgetClass(const QString& className)
    {
        return RegisterClass(className,
                             [](QObject* owner) -> QObject* { return new Widget(qobject_cast<QWidget*>(owner)); });
    }
    template <class Object>
    bool RegisterObjectClass(const QString& className)
    {
        return RegisterClass(className, [](QObject* owner) -> QObject* { return new Object(owner); });
    }
    void UnregisterClass(const QString& className);

    bool IsRegistered(const QString& className) const;
    // Raises EClassNotFound for an unknown name.
    void RequireClass(const QString& className) const;
    // A new instance; raises EClassNotFound for an unknown name.
    QObject* Create(const QString& className, QObject* owner) const;
    // The names as registered, in registration order.
    QStringList RegisteredNames() const { return m_order; }

private:
    QHash<QString, Constructor> m_constructors; // by upper-case name
    QStringList m_order;
};
