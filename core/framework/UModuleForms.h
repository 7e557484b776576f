#pragma once
// What a module's registration unit gives the application: its window
// classes by name with the constructor of each and, for a record window, the
// list window it is opened from. The shell enters into the class registry
// only the names its class list knows; tools read the rest (a record
// window's list) to open the windows as a user would.

#include "core/framework/UClassRegistry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class TModuleForms {
public:
    struct Form {
        QString className;
        TClassRegistry::Constructor constructor;
        QString listClassName; // a record window: the list whose rows open it
    };

    template <class Window>
    void addWindow(const QString& className)
    {
        add({className, widgetConstructor<Window>(), QString()});
    }
    template <class Window>
    void addRecordWindow(const QString& className, const QString& listClassName)
    {
        add({className, widgetConstructor<Window>(), listClassName});
    }
    // A second form of an already given name changes nothing.
    void add(Form form);

    const QList<Form>& forms() const { return m_forms; }
    // In the order they were given.
    QStringList classNames() const;
    // By class name as given, for TFormClassList::RegisterFiches.
    QHash<QString, TClassRegistry::Constructor> constructors() const;
    // Null for a name nobody gave (any case).
    const Form* find(const QString& className) const;

private:
    template <class Window>
    static TClassRegistry::Constructor widgetConstructor()
    {
        return [](QObject* owner) -> QObject* { return new Window(qobject_cast<QWidget*>(owner)); };
    }

    QList<Form> m_forms;
};
