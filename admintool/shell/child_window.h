#pragma once
// What the main window asks of its MDI children and the windows that later
// parts of the tool add: the class a child is found by and made from, the
// idle enabling of a child's actions, the SQL editor's number, and the
// object explorer frame of the left panel.

#include <QMetaObject>
#include <QWidget>

#include <functional>

namespace wyn {

// A child window's class: matched exactly by its meta-object, made by create.
struct ChildWindowClass {
    const QMetaObject* metaObject = nullptr;
    std::function<QWidget*()> create;

    template <class T>
    static ChildWindowClass of()
    {
        return {&T::staticMetaObject, [] { return new T; }};
    }
    bool isValid() const { return metaObject && create; }
};

// A child whose actions the main window enables on every idle pass.
class IChildControls {
public:
    virtual ~IChildControls() = default;
    virtual void SetControls() = 0;
};

// A table, domain or procedure window, or the explorer: what Refresh (F5) reads again.
class IRefreshable {
public:
    virtual ~IRefreshable() = default;
    virtual void Refresh() = 0;
};

// A window bound to the open connection. On Disconnect, table, domain and
// procedure windows and the performance monitor answer Close (and close
// through their own close, which may refuse); an SQL editor settles its
// transaction and closes its own attachment, the event watcher stops
// watching, and both answer Stay. An editor that cannot settle (running, a
// commit that failed) answers Refuse, and the Disconnect stops there.
// When the server is lost, connectionLost() comes first: the window lets its
// attachment go without a server call and asks nothing, since a dead
// transaction cannot answer.
class IConnectionBound {
public:
    enum Answer { Stay, Close, Refuse };
    virtual ~IConnectionBound() = default;
    virtual Answer disconnecting() = 0;
    virtual void connectionLost() {}
};

// The SQL editor window, as the main window numbers and opens it.
class ISqlEditorWindow : public IChildControls {
public:
    // Loads the number's autosave file.
    virtual void setWndIdx(int number) = 0;
};

// An SQL editor that takes a statement from the explorer as one more line.
class ISqlTextSink {
public:
    virtual ~ISqlTextSink() = default;
    virtual void addStatement(const QString& text) = 0;
};

// The object explorer frame of the left panel.
class IObjectExplorerFrame : public IChildControls {
public:
    // Reads the connected database's objects again; raises on failure.
    virtual void initialise() = 0;
};

} // namespace wyn
