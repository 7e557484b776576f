#pragma once
// The administration tool's main window: the MDI frame that hosts every tool
// window as a child, with its menus, toolbar and actions, the window bar, the
// object explorer and connection manager panels and the status bar. Later
// parts of the tool register what they add: the SQL editor's class, the
// properties windows by object kind, the object explorer frame and the
// handlers of their actions.

#include "admintool/metadata/object_type.h"
#include "admintool/shell/child_window.h"
#include "admintool/shell/main_controls.h"
#include "admintool/shell/object_props_registry.h"
#include "admintool/shell/recent_connections.h"
#include "admintool/shell/window_placement.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;

namespace wyn {

class ConnectionSession;
class TConnectionTree;
class TMDIButtonGroup;
class TStatusBarPro;
class THeaderPanel;
class TWynStores;
class Tdm_wyn_Main;

class Twnd_wyn_Main : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Quenz Wyn Query";
    static constexpr const char* kDesignedCaption = "Quenz Wynhaus";
    static constexpr int kSidePanelWidth = 262;

    // dataModule may be null in tests that need no database.
    Twnd_wyn_Main(TWynStores& stores, Tdm_wyn_Main* dataModule, QWidget* parent = nullptr);
    ~Twnd_wyn_Main() override;

    // The main window of the run, while it exists.
    static Twnd_wyn_Main* instance();

    int SQLEditorCount = 0;
    int SQLActiveCount = 0;

    // Finds or opens an MDI child; always shown. Returns the child's widget.
    QWidget* ShowChild(const ChildWindowClass& child, const QString& caption, int imageIdx, bool bringToFront,
                       bool multiInstance);
    template <class T>
    T* ShowChild(const QString& caption, int imageIdx, bool bringToFront, bool multiInstance)
    {
        return static_cast<T*>(ShowChild(ChildWindowClass::of<T>(), caption, imageIdx, bringToFront, multiInstance));
    }
    // The first child of exactly that class whose caption matches (empty: any).
    QWidget* FindChild(const QMetaObject* childClass, const QString& caption, bool exact) const;
    QMdiSubWindow* subWindowOf(const QWidget* child) const;

    void setSqlEditorClass(const ChildWindowClass& editorClass) { m_sqlEditorClass = editorClass; }
    // The action SQL Editor: a new editor with the lowest free number.
    QWidget* NewSQLEditor();
    // An editor to send text to: number aid, or with -1 the active or highest one; opened when none.
    QWidget* ShowSQLEditor(int aid, bool bringToFront);

    ObjectPropsRegistry& objectProps() { return m_objectProps; }
    void ShowObjectProps(TObjectType type, QString& objectName, const QString& parentName);

    using ExplorerFactory = std::function<QWidget*(QWidget* parent)>;
    void setObjectExplorerFactory(ExplorerFactory factory) { m_explorerFactory = std::move(factory); }
    void ShowObjectExplorer();
    QWidget* objectExplorer() const { return m_explorer; }

    // Shows or hides the connection manager; shown, its tree is rebuilt from the store's file.
    void ShowConMan(bool visible);
    TConnectionTree* connectionTree() const { return m_connectionTree; }
    // Null without a data module.
    ConnectionSession* session() const { return m_session.get(); }
    // The active alias shows in bold again.
    void connectionTreeChanged();
    bool hasSqlEditorOpen() const;
    // Most recent first, saved at once with the window's placement.
    void addRecentConnection(const QString& alias);
    const RecentConnections& recentConnections() const { return m_recent; }
    // The window's actions, enabled from the connection state.
    void SetControls();
    // SetControls, the children's from the last one, and the explorer's; run on every state change and a timer.
    void idleUpdate();
    void setConnectedProbe(std::function<bool()> probe) { m_connectedProbe = std::move(probe); }
    void setConnectionNodeFocusedProbe(std::function<bool()> probe) { m_nodeFocusedProbe = std::move(probe); }
    bool isConnected() const;

    // A later part's handler of an action (by objectName); an action without one does nothing.
    void setActionHandler(const QString& actionName, std::function<void()> handler);
    QAction* action(const QString& actionName) const;

    TStatusBarPro* statusBar() const { return m_statusBar; }
    TMDIButtonGroup* windowBar() const { return m_windowBar; }
    QMdiArea* mdiArea() const { return m_mdiArea; }
    THeaderPanel* objectExplorerPanel() const { return m_oePanel; }
    // The database's description over the explorer; hidden when empty.
    void setDescriptionHeader(const QString& text);
    QLabel* descriptionHeader() const { return m_descriptionHeader; }
    THeaderPanel* connectionManagerPanel() const { return m_cmPanel; }
    QToolBar* toolBar() const { return m_toolBar; }
    QCheckBox* autoDDLBox() const { return m_autoDDL; }
    QMenu* sessionMenu() const { return m_sessionMenu; }
    QMenu* windowBarMenu() const { return m_windowBarMenu; }
    WindowPlacement& placement() { return m_placement; }
    TWynStores& stores() { return m_stores; }
    Tdm_wyn_Main* dataModule() const { return m_dataModule; }

    // Status panels and caption of a tool with no connection.
    void showDisconnected();
    // Every MDI child closed through its own close, from the last one; false
    // at the first that refuses (it and those before it stay open).
    bool closeChildren();
    // The explorer frame goes (a lost connection); the next connection makes a new one.
    void dropObjectExplorer();
    void LanguageChanged();
    void ShowPreferencesDialog();
    // After the first show: a database file named on the command line, then the update check.
    void firstShow(const QStringList& arguments);
    std::function<void(const QString& databaseFile)> onFastConnect;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    void createPanels();
    void createStatusBar();
    void createWindowBarMenu();
    void restorePlacement();
    void savePlacement();
    void runAction(const QString& actionName);
    void fillWindowsMenu();
    void prepareWindowBarMenu();
    QMdiSubWindow* hotChild() const;
    bool isEditorOpen(int number) const;
    void createConnectionHandlers();
    void fillRecentMenu();
    void connectTo(const QString& alias);
    void editConnection(bool add);
    void deleteConnection();

    TWynStores& m_stores;
    Tdm_wyn_Main* m_dataModule;
    QMdiArea* m_mdiArea = nullptr;
    TMDIButtonGroup* m_windowBar = nullptr;
    TStatusBarPro* m_statusBar = nullptr;
    THeaderPanel* m_oePanel = nullptr;
    THeaderPanel* m_cmPanel = nullptr;
    QSplitter* m_splitter = nullptr;
    QToolBar* m_toolBar = nullptr;
    QCheckBox* m_autoDDL = nullptr;
    QMenu* m_sessionMenu = nullptr;
    QMenu* m_windowsMenu = nullptr;
    QMenu* m_windowBarMenu = nullptr;
    QList<QAction*> m_windowsMenuChildren;
    QHash<QString, QAction*> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    ChildWindowClass m_sqlEditorClass;
    ObjectPropsRegistry m_objectProps;
    ExplorerFactory m_explorerFactory;
    QPointer<QWidget> m_explorer;
    TConnectionTree* m_connectionTree = nullptr;
    QLabel* m_descriptionHeader = nullptr;
    std::unique_ptr<ConnectionSession> m_session;
    RecentConnections m_recent;
    QList<QAction*> m_recentActions;
    std::function<bool()> m_connectedProbe;
    std::function<bool()> m_nodeFocusedProbe;
    QTimer* m_idleTimer = nullptr;
    QElapsedTimer m_sinceStart;
    WindowPlacement m_placement;
    bool m_shownOnce = false;
};

} // namespace wyn
