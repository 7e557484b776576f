/*
 * Builds the application's main window, with an MDI area between two side panels, and carries out
 * its commands. A triggered action goes by its name to runAction, which calls the handler stored
 * in m_handlers and then idleUpdate; a timer repeats that pass, so enabling is recomputed from
 * current state instead of being pushed by each change. Child windows are opened through
 * ShowChild, which also gives them a button in the window bar. Layout and recent connections
 * travel through the shared m_placement, read once in the constructor and written by
 * savePlacement.
 */
#include "admintool/shell/wnd_wyn_main.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/message_table.h"
#include "admintool/common/system_info.h"
#include "admintool/common/wyn_error.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/shell/about_box.h"
#include "admintool/shell/command_line.h"
#include "admintool/shell/connection_session.h"
#include "admintool/shell/connection_tree.h"
#include "admintool/shell/dlg_db_connect.h"
#include "admintool/shell/dlg_prefs.h"
#include "admintool/shell/editor_numbering.h"
#include "admintool/shell/frm_wyn_object_explorer.h"
#include "admintool/shell/header_panel.h"
#include "admintool/shell/language_catalogue.h"
#include "admintool/shell/mdi_button_group.h"
#include "admintool/shell/object_images.h"
#include "admintool/shell/server_window_handlers.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/update_check.h"
#include "admintool/shell/wyn_application.h"
#include "admintool/shell/wyn_stores.h"
#include "platform/db/client_version.h"
#include "platform/db/database_error.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace wyn {

namespace {

// The most recently constructed window. The destructor clears it only when it still points to the
// window being destroyed, so an older window going away does not unset a newer one.
Twnd_wyn_Main* g_instance = nullptr;

constexpr int kIdleInterval = 200;
constexpr const char* kWindowName = "wnd_wyn_Main";
constexpr const char* kOEPanelWidth = "OEPanel.Width";
constexpr const char* kToolBarVisible = "ToolBar.Visible";
constexpr const char* kCMPanelVisible = "CMPanel.Visible";
constexpr const char* kCMPanelWidth = "CMPanel.Width";

// One row per action or separator. A null menu keeps the action out of the main menus, an empty
// shortcut sets none, and a negative image means no icon. The name is the key for m_actions and
// m_handlers, so it must match the strings used elsewhere in the code.
struct ActionSpec {
    const char* name;
    const char* menu;
    const char* caption;
    const char* shortcut;
    int image;
};

// The actions in menu order; "-" as a name is a separator of that menu.
const ActionSpec kActions[] = {
    {"acConnect", "Session", "Connect to database...", "Ctrl+N", 9},
    {"acDisconnect", "Session", "Disconnect", "", 8},
    {"-", "Session", "", "", -1},
    {"acDBProps", "Session", "Database properties...", "", 11},
    {"acPrefs", "Session", "Preferences...", "F9", 14},
    {"-", "Session", "", "", -1},
    {"acExit", "Session", "E&xit", "", 4},
    {"acSQLE", "Tools", "SQL Editor", "", 16},
    {"acHistory", "Tools", "SQL History", "", 19},
    {"acEW", "Tools", "Event Watcher", "", 38},
    {"acPM", "Tools", "Performance Monitor", "", 39},
    {"-", "Tools", "", "", -1},
    {"acUM", "Tools", "User Manager...", "Ctrl+U", 10},
    {"acGM", "Tools", "Grant Manager...", "Ctrl+G", 35},
    {"acCB", "Tools", "Codebase...", "Ctrl+B", 53},
    {"acDM", "Services", "Database Maintenance...", "", 36},
    {"acSI", "Services", "Server Information...", "", 37},
    {"acRefresh", "Windows", "Refresh", "F5", 51},
    {"-", "Windows", "", "", -1},
    {"acToolbar", "Windows", "Toolbar", "", -1},
    {"acCM", "Windows", "Connection Manager", "", -1},
    {"-", "Windows", "", "", -1},
    {"acWindowCascade", "Windows", "&Cascade", "", 24},
    {"acWindowTileHorizontal", "Windows", "Tile &Horizontally", "", 25},
    {"acWindowTileVertical", "Windows", "&Tile Vertically", "", 26},
    {"acAbout", "Help", "About...", "", 31},
    {"acCMConnect", nullptr, "Connect", "", 9},
    {"acCMNew", nullptr, "Add...", "", 54},
    {"acCMEdit", nullptr, "Edit...", "", 55},
    {"acCMDel", nullptr, "Delete", "", 56},
};

const char* const kMenus[] = {"Session", "Tools", "Services", "Windows", "Help"};

// Connect, Disconnect | Database properties | SQL Editor, SQL History, Event Watcher, Performance Monitor |
// User Manager, Grant Manager, Codebase | Exit
const char* const kToolBarItems[] = {"acConnect", "acDisconnect", "-",    "acDBProps", "-",
                                     "acSQLE",    "acHistory",    "acEW", "acPM",      "-",
                                     "acUM",      "acGM",         "acCB", "-",         "acExit"};

// The clock starts on the first call, which the constructor makes, so later readings count
// milliseconds from the first main window. ShowChild appends such a reading to the object names of
// children.
const QElapsedTimer& processClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}

} // namespace

// The order of the steps matters: panels, menus and tool bar fetch their actions from m_actions,
// and the status bar is added to the layout that createPanels makes. The placement must be
// restored before m_recent loads, because the recent list is stored among the extras that restore
// reads.
Twnd_wyn_Main::Twnd_wyn_Main(TWynStores& stores, Tdm_wyn_Main* dataModule, QWidget* parent)
    : QMainWindow(parent),
      m_stores(stores),
      m_dataModule(dataModule),
      m_placement(stores.settingsFileName(), QString::fromLatin1(kWindowName))
{
    g_instance = this;
    processClock();
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(QString::fromLatin1(kDesignedCaption));
    // Closing hides the window but does not delete it; its lifetime stays with whoever created it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(884, 734);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("MDIArea"));
    m_mdiArea->setViewMode(QMdiArea::SubWindowView);
    createActions();
    createPanels();
    createMenus();
    createToolBar();
    createStatusBar();
    createWindowBarMenu();

    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(kIdleInterval);
    connect(m_idleTimer, &QTimer::timeout, this, &Twnd_wyn_Main::idleUpdate);
    m_idleTimer->start();
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &Twnd_wyn_Main::idleUpdate);
    // When the application comes to the front again, the keyboard focus goes back to the widget of
    // the active child.
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            if (QMdiSubWindow* active = m_mdiArea->activeSubWindow(); active && active->widget())
                active->widget()->setFocus();
    });

    // SetControls asks this probe whether a connection is selected, and the signal below runs it
    // again whenever the selection moves, without waiting for the timer.
    setConnectionNodeFocusedProbe([this] { return m_connectionTree->currentItem() != nullptr; });
    connect(m_connectionTree, &QTreeWidget::currentItemChanged, this, &Twnd_wyn_Main::SetControls);
    if (m_dataModule)
        createConnectionHandlers();
    // This fills the tree even on a first run, where restorePlacement finds no stored state and
    // leaves the panel alone. When a state is stored, restorePlacement calls ShowConMan again with
    // the saved visibility.
    ShowConMan(true);
    showDisconnected();
    restorePlacement();
    m_recent.load(m_placement);
    fillRecentMenu();
    SetControls();
}

// Connects the commands that need a database, and runs only when a data module was given. Without
// one m_session stays null, these actions have no handler, and triggering them does no more than
// run idleUpdate.
void Twnd_wyn_Main::createConnectionHandlers()
{
    m_session = std::make_unique<ConnectionSession>(*this, *m_dataModule, m_stores);
    setObjectExplorerFactory(
        [this](QWidget* parent) { return new Tfrm_wyn_ObjectExplorer(*m_dataModule, *this, parent); });
    onFastConnect = [this](const QString& file) { m_session->FastConnect(file); };
    setActionHandler(QStringLiteral("acConnect"), [this] { m_session->Connect(QString()); });
    setActionHandler(QStringLiteral("acDisconnect"), [this] {
        // A refused disconnect leaves the active alias untouched, so the tree goes on marking that
        // connection.
        if (!m_session->Disconnect())
            return;
        m_dataModule->ActiveConnection.Alias.clear();
        connectionTreeChanged();
    });
    // This handler is registered outside the window and captures it, which is why the destructor
    // has to withdraw it.
    WynApplication::setConnectionLossHandler(
        [this](const QString& reason, bool tell) { return m_session->connectionLost(reason, tell); });
    // With a node selected this connects to its alias. With none it behaves like the general
    // connect command, which passes an empty alias.
    setActionHandler(QStringLiteral("acCMConnect"), [this] {
        if (m_connectionTree->currentItem())
            connectTo(m_connectionTree->focusedAlias());
        else
            runAction(QStringLiteral("acConnect"));
    });
    setActionHandler(QStringLiteral("acCMNew"), [this] { editConnection(true); });
    setActionHandler(QStringLiteral("acCMEdit"), [this] { editConnection(false); });
    setActionHandler(QStringLiteral("acCMDel"), [this] { deleteConnection(); });
    ServerWindowHandlers::install(*this, *m_dataModule, m_stores);
    m_connectionTree->onConnectRequest = [this](const QString& alias) { connectTo(alias); };
}

void Twnd_wyn_Main::setDescriptionHeader(const QString& text)
{
    m_descriptionHeader->setText(text);
    m_descriptionHeader->setVisible(!text.isEmpty());
}

// Requests are dropped while SQLActiveCount is not zero, or when there is no session. The tree,
// the recent list and the panel's connect command all come through here.
void Twnd_wyn_Main::connectTo(const QString& alias)
{
    if (SQLActiveCount == 0 && m_session)
        m_session->Connect(alias);
}

// Works on a copy of the connection, so leaving the dialog with anything but Ok changes nothing in
// the store. Editing without a selected entry returns at once, while adding needs no selection.
void Twnd_wyn_Main::editConnection(bool add)
{
    TIBConnections& store = m_stores.StoredConnections();
    const int position = m_connectionTree->focusedPosition();
    if (!add && position < 0)
        return;
    TIBConnection connection = add ? TIBConnection() : store.GetConnection(position);
    if (ShowConnectionEditor(connection, false, false, store, this) != TdlgDBConnect::mrOk)
        return;
    if (add)
        store.Add(connection);
    else
        store.SetConnection(position, connection);
    // Saving has to come before ShowConMan, which loads the store again and rebuilds the tree from
    // it.
    store.Save();
    ShowConMan(true);
}

void Twnd_wyn_Main::deleteConnection()
{
    const int position = m_connectionTree->focusedPosition();
    // The position is tested first, so with nothing selected the question is not asked.
    if (position < 0 || !ConfirmDlg(lc("lc_RemoveAliasQuery")))
        return;
    TIBConnections& store = m_stores.StoredConnections();
    store.Delete(position);
    store.Save();
    ShowConMan(true);
}

// Marks the active alias in the tree, or none without a data module, repaints it and brings the
// enabling up to date. Call it after each change of the active alias or of the tree's content.
void Twnd_wyn_Main::connectionTreeChanged()
{
    m_connectionTree->setActiveAlias(m_dataModule ? m_dataModule->ActiveConnection.Alias : QString());
    m_connectionTree->viewport()->update();
    idleUpdate();
}

// The empty caption makes FindChild accept a child of the editor class whatever its title.
bool Twnd_wyn_Main::hasSqlEditorOpen() const
{
    return m_sqlEditorClass.isValid() && FindChild(m_sqlEditorClass.metaObject, QString(), false) != nullptr;
}

// m_recent.store puts the list into the extras, and savePlacement then writes them to the file;
// the other way round the new alias would be missing from it. A failing save raises its error to
// the caller.
void Twnd_wyn_Main::addRecentConnection(const QString& alias)
{
    m_recent.add(alias);
    fillRecentMenu();
    m_recent.store(m_placement);
    savePlacement();
}

// Deleting an action also takes it out of the menu, so the old entries vanish before the new ones
// are appended. The new ones land below the separator because createMenus adds that last. Each
// entry captures its alias by value and so does not depend on its index in the list.
void Twnd_wyn_Main::fillRecentMenu()
{
    for (QAction* item : std::as_const(m_recentActions))
        delete item;
    m_recentActions.clear();
    for (int i = 0; i < m_recent.aliases().size(); ++i) {
        const QString alias = m_recent.aliases()[i];
        QAction* item = m_sessionMenu->addAction(RecentConnections::menuText(i, alias));
        item->setObjectName(QStringLiteral("mru%1").arg(i));
        connect(item, &QAction::triggered, this, [this, alias] { connectTo(alias); });
        m_recentActions.append(item);
    }
}

Twnd_wyn_Main::~Twnd_wyn_Main()
{
    // The handler is the latest window's, as the instance is.
    if (m_session && g_instance == this)
        WynApplication::setConnectionLossHandler({});
    // The children go after this body: their last activations must not reach the window's actions.
    m_idleTimer->stop();
    // The members are destroyed before the QMainWindow base deletes its child widgets. An
    // activation signal arriving in between would reach idleUpdate when m_actions no longer
    // exists.
    m_mdiArea->disconnect(this);
    m_mdiArea->disconnect(m_windowBar);
    if (g_instance == this)
        g_instance = nullptr;
}

Twnd_wyn_Main* Twnd_wyn_Main::instance()
{
    return g_instance;
}

// Each action is connected to runAction by name, and the handler is looked up when the action
// fires. Handlers can therefore be set or replaced at any later time without touching the
// connections.
void Twnd_wyn_Main::createActions()
{
    const ObjectImages& images = ObjectImages::instance();
    for (const ActionSpec& spec : kActions) {
        if (QLatin1StringView(spec.name) == QLatin1StringView("-"))
            continue;
        auto* action = new QAction(QString::fromUtf8(spec.caption), this);
        const QString name = QString::fromLatin1(spec.name);
        action->setObjectName(name);
        if (*spec.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(spec.shortcut)));
        if (spec.image >= 0) {
            // An icon for the action's own name takes precedence; the numbered image is used when
            // there is none.
            const QIcon themed = ObjectImages::actionIcon(name);
            action->setIcon(themed.isNull() ? images.icon(spec.image) : themed);
        }
        connect(action, &QAction::triggered, this, [this, name] { runAction(name); });
        m_actions.insert(name, action);
    }
    // Both toggles start checked, and restorePlacement later aligns them with what is really
    // shown. Qt flips the check mark before it emits triggered, so their handlers read the new
    // state.
    for (const char* checkable : {"acToolbar", "acCM"}) {
        QAction* toggle = action(QString::fromLatin1(checkable));
        toggle->setCheckable(true);
        toggle->setChecked(true);
    }
    setActionHandler(QStringLiteral("acExit"), [this] { close(); });
    setActionHandler(QStringLiteral("acSQLE"), [this] { NewSQLEditor(); });
    setActionHandler(QStringLiteral("acPrefs"), [this] { ShowPreferencesDialog(); });
    setActionHandler(QStringLiteral("acAbout"), [this] { ShowAboutBox(this); });
    setActionHandler(QStringLiteral("acToolbar"),
                     [this] { m_toolBar->setVisible(action(QStringLiteral("acToolbar"))->isChecked()); });
    setActionHandler(QStringLiteral("acCM"), [this] { ShowConMan(action(QStringLiteral("acCM"))->isChecked()); });
    // Refreshes the active child and then the object explorer, each only if it implements
    // IRefreshable. A cast of a missing explorer gives null and is skipped.
    setActionHandler(QStringLiteral("acRefresh"), [this] {
        if (QMdiSubWindow* active = m_mdiArea->activeSubWindow())
            if (auto* child = dynamic_cast<IRefreshable*>(active->widget()))
                child->Refresh();
        if (auto* explorer = dynamic_cast<IRefreshable*>(m_explorer.data()))
            explorer->Refresh();
    });
    setActionHandler(QStringLiteral("acWindowCascade"), [this] { m_mdiArea->cascadeSubWindows(); });
    setActionHandler(QStringLiteral("acWindowTileHorizontal"), [this] { m_mdiArea->tileSubWindows(); });
    setActionHandler(QStringLiteral("acWindowTileVertical"), [this] { m_mdiArea->tileSubWindows(); });
}

// An unknown name gives a null pointer. Callers here use the result directly, so the names they
// pass must exist in kActions.
QAction* Twnd_wyn_Main::action(const QString& actionName) const
{
    return m_actions.value(actionName);
}

void Twnd_wyn_Main::setActionHandler(const QString& actionName, std::function<void()> handler)
{
    m_handlers.insert(actionName, std::move(handler));
}

void Twnd_wyn_Main::runAction(const QString& actionName)
{
    // value returns a copy of the handler, so it stays alive while it runs even if it replaces its
    // own entry in m_handlers.
    const auto handler = m_handlers.value(actionName);
    if (handler)
        handler();
    idleUpdate();
}

// Menu entries follow the order of the rows in kActions, with each separator placed in the menu
// its row names. Rows without a menu, such as acCMConnect, are left to the connection panel.
void Twnd_wyn_Main::createMenus()
{
    QHash<QString, QMenu*> menus;
    for (const char* title : kMenus) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
        menu->setObjectName(QStringLiteral("mn") + QString::fromLatin1(title));
        menus.insert(QString::fromLatin1(title), menu);
    }
    for (const ActionSpec& spec : kActions) {
        if (!spec.menu)
            continue;
        QMenu* menu = menus.value(QString::fromLatin1(spec.menu));
        if (QLatin1StringView(spec.name) == QLatin1StringView("-"))
            menu->addSeparator();
        else
            menu->addAction(action(QString::fromLatin1(spec.name)));
    }
    m_sessionMenu = menus.value(QStringLiteral("Session"));
    // The recent connections follow here.
    m_sessionMenu->addSeparator()->setObjectName(QStringLiteral("RecentSeparator"));
    m_windowsMenu = menus.value(QStringLiteral("Windows"));
    connect(m_windowsMenu, &QMenu::aboutToShow, this, &Twnd_wyn_Main::fillWindowsMenu);
}

// Runs each time the Windows menu is about to open, so the list matches the children existing at
// that moment. The separator is recreated along with the entries, and with no children neither
// appears.
void Twnd_wyn_Main::fillWindowsMenu()
{
    for (QAction* item : std::as_const(m_windowsMenuChildren))
        delete item;
    m_windowsMenuChildren.clear();
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
    if (children.isEmpty())
        return;
    m_windowsMenuChildren.append(m_windowsMenu->addSeparator());
    for (QMdiSubWindow* child : children) {
        // A menu shows the text after a tab in its shortcut column, so tabs in window titles
        // become spaces.
        QAction* item = m_windowsMenu->addAction(child->windowTitle().replace(u'\t', u' '));
        item->setCheckable(true);
        item->setChecked(child == m_mdiArea->activeSubWindow());
        connect(item, &QAction::triggered, this, [this, child] { m_mdiArea->setActiveSubWindow(child); });
        m_windowsMenuChildren.append(item);
    }
}

void Twnd_wyn_Main::createToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("ToolBar"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize({16, 16});
    for (const char* item : kToolBarItems) {
        if (QLatin1StringView(item) == QLatin1StringView("-"))
            m_toolBar->addSeparator();
        else
            m_toolBar->addAction(action(QString::fromLatin1(item)));
    }
}

// The splitter holds the object explorer at index 0, the MDI area at 1 and the connection manager
// at 2. restorePlacement and savePlacement use these positions for the stored widths, so a change
// of order must be made there too.
void Twnd_wyn_Main::createPanels()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    // The window bar keeps 10 pixels clear on each side: its width is the window's less 20.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    m_windowBar = new TMDIButtonGroup(this, m_mdiArea);
    m_windowBar->setAutoSize(true);
    // 22 pixels, or what two caption lines of the system font need.
    const int lineHeight = QFontMetrics(m_windowBar->font()).boundingRect(QStringLiteral("Wg")).height();
    // With a line height of 17 the button is 2 * 17 + 3 + 4 = 41 pixels high; with 7 the sum is 21
    // and the minimum of 22 applies.
    m_windowBar->setButtonSize({120, std::max(22, 2 * lineHeight + 3 + 4)});
    m_windowBar->DragReorder = true;
    m_windowBar->GlassButtonStyle = true;
    m_windowBar->SelectedButtonColor = Qt::yellow;
    m_windowBar->RegularButtonColor = palette().color(QPalette::Button);
    m_windowBar->setImages(&ObjectImages::instance());
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(10, 0, 10, 0);
    barRow->addWidget(m_windowBar);
    layout->addLayout(barRow);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->setHandleWidth(2);
    m_splitter->setChildrenCollapsible(false);
    m_oePanel = new THeaderPanel(QStringLiteral("Object Explorer"), m_splitter);
    m_oePanel->setObjectName(QStringLiteral("OEPanel"));
    m_descriptionHeader = new QLabel(m_oePanel);
    m_descriptionHeader->setObjectName(QStringLiteral("DescriptionHeader"));
    m_descriptionHeader->setToolTip(QStringLiteral("Database Description"));
    m_descriptionHeader->setWordWrap(true);
    m_descriptionHeader->hide();
    m_oePanel->addContent(m_descriptionHeader);
    m_oePanel->hide();
    m_splitter->addWidget(m_oePanel);
    m_splitter->addWidget(m_mdiArea);
    m_cmPanel = new THeaderPanel(QStringLiteral("Connection Manager"), m_splitter);
    m_cmPanel->setObjectName(QStringLiteral("CMPanel"));
    auto* cmTools = new QToolBar(m_cmPanel);
    cmTools->setObjectName(QStringLiteral("CMToolBar"));
    cmTools->setIconSize({16, 16});
    cmTools->addAction(action(QStringLiteral("acCMConnect")));
    cmTools->addSeparator();
    cmTools->addAction(action(QStringLiteral("acCMNew")));
    cmTools->addAction(action(QStringLiteral("acCMEdit")));
    cmTools->addAction(action(QStringLiteral("acCMDel")));
    cmTools->addSeparator();
    cmTools->addAction(action(QStringLiteral("acDisconnect")));
    m_cmPanel->addContent(cmTools);
    m_connectionTree = new TConnectionTree(m_cmPanel);
    // With this policy Qt builds the context menu from the actions added to the tree itself, so
    // they are added here as well as to the small tool bar.
    m_connectionTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_connectionTree->addAction(action(QStringLiteral("acCMConnect")));
    m_connectionTree->addAction(action(QStringLiteral("acCMNew")));
    m_connectionTree->addAction(action(QStringLiteral("acCMEdit")));
    m_connectionTree->addAction(action(QStringLiteral("acCMDel")));
    m_connectionTree->addAction(action(QStringLiteral("acDisconnect")));
    m_cmPanel->addContent(m_connectionTree, 1);
    m_splitter->addWidget(m_cmPanel);
    // Extra width goes to the MDI area when the window grows, while the side panels keep theirs.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({kSidePanelWidth, width() - 2 * kSidePanelWidth, kSidePanelWidth});
    layout->addWidget(m_splitter, 1);
}

// Panels are addressed by position from here on: 0 user, 1 code page, 2 Auto DDL, 3 client
// version, 4 database, 5 server version. showDisconnected relies on the same numbers, so a new
// panel in the middle would shift its targets.
void Twnd_wyn_Main::createStatusBar()
{
    m_statusBar = new TStatusBarPro(this);
    m_statusBar->setImages(&ObjectImages::instance());
    struct PanelSpec {
        const char* hint;
        int image;
    };
    const PanelSpec panels[] = {
        {"Active user", 33},
        {"Active code page", 39},
        {"Commit transaction after DDL statement execution automatically", -1},
        {"Client version", 42},
        {"Active database", 1},
        {"DB server version", 43},
    };
    for (const PanelSpec& spec : panels) {
        TStatusPanelPro* panel = m_statusBar->Panels().Add();
        panel->setHint(QString::fromLatin1(spec.hint));
        panel->setImageIndex(spec.image);
        // The Auto DDL panel is the one without an image. It gets no automatic width, because its
        // size is set from the check box it holds.
        panel->setAutoWidth(spec.image >= 0);
    }
    m_statusBar->Panels().Items(2)->setWidth(70);
    m_autoDDL = new QCheckBox(QStringLiteral("Auto DDL"), m_statusBar);
    m_autoDDL->setObjectName(QStringLiteral("cbAutoDDL"));
    m_autoDDL->setChecked(m_stores.Settings.AutoDDL);
    // clicked reports user clicks but not setChecked, so ShowPreferencesDialog can update the box
    // without causing another save from here.
    connect(m_autoDDL, &QCheckBox::clicked, this, [this](bool checked) {
        m_stores.Settings.AutoDDL = checked;
        m_stores.SaveSettings();
    });
    m_statusBar->Panels().Items(2)->setControl(m_autoDDL);
    // The panel holds the whole caption with its box, whatever the font.
    m_statusBar->Panels().Items(2)->setWidth(std::max(70, m_autoDDL->sizeHint().width() + 6));
    QString client;
    try {
        client = db::ClientVersion::current().displayText();
    } catch (const db::DatabaseError&) {
        // A client library that cannot tell its version leaves the panel empty.
    }
    m_statusBar->Panels().Items(3)->setText(client);
    // The status bar sits under the central widget, as QMainWindow's own bar would.
    static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(m_statusBar);
}

// The entries act on the child whose button is hot. The helper looks that child up when the entry
// is triggered and skips the effect if there is none, so the menu keeps no pointer to a window
// that may have closed.
void Twnd_wyn_Main::createWindowBarMenu()
{
    m_windowBarMenu = new QMenu(this);
    m_windowBarMenu->setObjectName(QStringLiteral("pmWindows"));
    const auto add = [this](const char* name, const QString& caption, std::function<void(QMdiSubWindow*)> effect) {
        QAction* item = m_windowBarMenu->addAction(caption);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, [this, effect] {
            if (QMdiSubWindow* child = hotChild())
                effect(child);
        });
        return item;
    };
    add("wacTitle", QStringLiteral("<none>"), [this](QMdiSubWindow* child) {
        m_mdiArea->setActiveSubWindow(child);
        child->raise();
    });
    m_windowBarMenu->addSeparator();
    add("wacRestore", QStringLiteral("Restore"), [](QMdiSubWindow* child) { child->showNormal(); });
    add("wacMinimize", QStringLiteral("Minimize"), [](QMdiSubWindow* child) { child->showMinimized(); });
    add("wacMaximize", QStringLiteral("Maximize"), [](QMdiSubWindow* child) { child->showMaximized(); });
    m_windowBarMenu->addSeparator();
    QAction* minAll = m_windowBarMenu->addAction(QStringLiteral("Minimize All"));
    minAll->setObjectName(QStringLiteral("wacMinAll"));
    connect(minAll, &QAction::triggered, m_windowBar, &TMDIButtonGroup::MinimizeAll);
    QAction* closeAll = m_windowBarMenu->addAction(QStringLiteral("Close All"));
    closeAll->setObjectName(QStringLiteral("wacCloseAll"));
    connect(closeAll, &QAction::triggered, m_windowBar, &TMDIButtonGroup::CloseAll);
    m_windowBarMenu->addSeparator();
    add("wacClose", QStringLiteral("Close"), [](QMdiSubWindow* child) { child->close(); });
    connect(m_windowBarMenu, &QMenu::aboutToShow, this, &Twnd_wyn_Main::prepareWindowBarMenu);
    m_windowBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The hot button is set before the menu pops up, because prepareWindowBarMenu reads it when
    // the menu is about to show.
    connect(m_windowBar, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        m_windowBar->setHotButtonIndex(m_windowBar->buttonAt(point));
        m_windowBarMenu->popup(m_windowBar->mapToGlobal(point));
    });
}

// Null when the hot index lies outside the buttons, as after a right click beside them.
QMdiSubWindow* Twnd_wyn_Main::hotChild() const
{
    return m_windowBar->GetChild(m_windowBar->HotButtonIndex());
}

// Finds the entries by the object names that createWindowBarMenu gave them and uses the results
// unchecked, so both places must agree. Minimize All and Close All stay enabled, since they need
// no hot child.
void Twnd_wyn_Main::prepareWindowBarMenu()
{
    QMdiSubWindow* child = hotChild();
    const bool hot = child != nullptr;
    for (const char* name : {"wacTitle", "wacMinimize", "wacMaximize", "wacClose", "wacRestore"})
        m_windowBarMenu->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(hot);
    m_windowBarMenu->findChild<QAction*>(QStringLiteral("wacTitle"))
        ->setText(hot ? child->windowTitle().replace(u'\t', u' ') : QStringLiteral("<none>"));
}

// Unless several instances are allowed, a child of the same class with the same title, compared
// without case, is activated and returned in place of a new one. An invalid class gives null. A
// new child is owned by its MDI frame, so callers must not delete the returned widget.
QWidget* Twnd_wyn_Main::ShowChild(const ChildWindowClass& child, const QString& caption, int imageIdx,
                                  bool /*bringToFront: the child is always shown*/, bool multiInstance)
{
    if (!child.isValid())
        return nullptr;
    if (!multiInstance) {
        for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) {
            QWidget* widget = sub->widget();
            if (widget && widget->metaObject() == child.metaObject
                && sub->windowTitle().compare(caption, Qt::CaseInsensitive) == 0) {
                sub->show();
                m_mdiArea->setActiveSubWindow(sub);
                return widget;
            }
        }
    }
    QWidget* widget = child.create();
    // Drops the namespace and a leading T, then appends the clock reading: a class "wyn::TReport"
    // opened after 1234 ms is named "Report1234".
    QString className = QString::fromLatin1(child.metaObject->className()).section(QStringLiteral("::"), -1);
    if (className.startsWith(u'T'))
        className.remove(0, 1);
    widget->setObjectName(className + QString::number(processClock().elapsed()));
    widget->setWindowTitle(caption);
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(widget);
    // Closing the frame destroys it together with its widget, so pointers to either must not be
    // kept across a close.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(caption);
    sub->setWindowIcon(ObjectImages::instance().icon(imageIdx));
    // The button is added before the child is shown and activated, so the bar already knows the
    // window when its activation arrives.
    m_windowBar->AddButton(sub, imageIdx, caption);
    sub->show();
    m_mdiArea->setActiveSubWindow(sub);
    return widget;
}

// Compares the class by its meta object, so a subclass does not count as a match. An empty caption
// accepts any title; otherwise exact asks for the whole title and its absence for a title
// beginning with the caption, both without regard to case.
QWidget* Twnd_wyn_Main::FindChild(const QMetaObject* childClass, const QString& caption, bool exact) const
{
    const QString wanted = caption.trimmed();
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) {
        QWidget* widget = sub->widget();
        if (!widget || widget->metaObject() != childClass)
            continue;
        const QString title = sub->windowTitle();
        if (wanted.isEmpty() || (exact && title.compare(caption, Qt::CaseInsensitive) == 0)
            || (!exact && title.startsWith(caption, Qt::CaseInsensitive)))
            return widget;
    }
    return nullptr;
}

QMdiSubWindow* Twnd_wyn_Main::subWindowOf(const QWidget* child) const
{
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList())
        if (sub->widget() == child)
            return sub;
    return nullptr;
}

// A prefix search, so an editor whose title has gained further text after its number still counts
// as open. m_sqlEditorClass should be valid here; the callers in this class check it first.
bool Twnd_wyn_Main::isEditorOpen(int number) const
{
    return FindChild(m_sqlEditorClass.metaObject, EditorNumbering::title(number), false) != nullptr;
}

// The numbering is given isEditorOpen as a test of which numbers are taken. ShowChild is told to
// allow several instances, so it creates a window without searching, and the editor then learns
// its own number.
QWidget* Twnd_wyn_Main::NewSQLEditor()
{
    if (!m_sqlEditorClass.isValid())
        return nullptr;
    const int number = EditorNumbering::numberForNewEditor(SQLEditorCount, [this](int n) { return isEditorOpen(n); });
    QWidget* editor = ShowChild(m_sqlEditorClass, EditorNumbering::title(number), 35, true, true);
    if (auto* window = dynamic_cast<ISqlEditorWindow*>(editor))
        window->setWndIdx(number);
    return editor;
}

// A given number looks for that editor. With -1 the active window is taken if it is an editor,
// else the open editor with the highest number. If nothing is found, a new editor is created, so
// the result is null only when no valid editor class is set.
QWidget* Twnd_wyn_Main::ShowSQLEditor(int aid, bool bringToFront)
{
    if (!m_sqlEditorClass.isValid())
        return nullptr;
    QWidget* editor = nullptr;
    bool foundNone = false;
    if (aid != -1) {
        editor = FindChild(m_sqlEditorClass.metaObject, EditorNumbering::title(aid), false);
    } else {
        QMdiSubWindow* active = m_mdiArea->activeSubWindow();
        if (active && active->widget() && active->widget()->metaObject() == m_sqlEditorClass.metaObject) {
            editor = active->widget();
        } else {
            const int highest = EditorNumbering::highestOpen(SQLEditorCount, [this](int n) { return isEditorOpen(n); });
            if (highest > 0)
                editor = FindChild(m_sqlEditorClass.metaObject, EditorNumbering::title(highest), false);
            // Distinguishes "no editor is open" from "the requested number is not open"; the
            // second leaves it false. numberForShownEditor receives the difference.
            foundNone = highest == 0;
        }
    }
    if (!editor) {
        const int number = EditorNumbering::numberForShownEditor(SQLEditorCount, foundNone);
        editor = ShowChild(m_sqlEditorClass, EditorNumbering::title(number), 35, bringToFront, true);
        if (auto* window = dynamic_cast<ISqlEditorWindow*>(editor))
            window->setWndIdx(number);
    }
    if (bringToFront)
        if (QMdiSubWindow* sub = subWindowOf(editor)) {
            sub->show();
            m_mdiArea->setActiveSubWindow(sub);
            sub->raise();
        }
    return editor;
}

void Twnd_wyn_Main::ShowObjectProps(TObjectType type, QString& objectName, const QString& parentName)
{
    m_objectProps.open(type, objectName, parentName);
}

// An existing explorer is initialised again in place, otherwise the factory makes one. m_explorer
// is set only after initialise and addContent have succeeded, so idleUpdate does not meet a frame
// that failed to load. The panel is shown in either case.
void Twnd_wyn_Main::ShowObjectExplorer()
{
    if (m_explorer) {
        if (auto* frame = dynamic_cast<IObjectExplorerFrame*>(m_explorer.data()))
            frame->initialise();
    } else if (m_explorerFactory) {
        QWidget* frame = m_explorerFactory(m_oePanel);
        try {
            if (auto* explorer = dynamic_cast<IObjectExplorerFrame*>(frame))
                explorer->initialise();
            m_oePanel->addContent(frame, 1);
            m_explorer = frame;
        } catch (const std::exception&) {
            // A frame that cannot read the database is dropped; the panel stays without one.
            delete frame;
        }
    }
    m_oePanel->show();
}

// Besides showing or hiding the panel, a call with true reloads the stored connections and
// rebuilds the tree, so edits use it as their refresh. The caption ends with the number of
// top-level entries, as in "(3)" for three.
void Twnd_wyn_Main::ShowConMan(bool visible)
{
    m_cmPanel->setVisible(visible);
    // setChecked does not emit triggered, so this cannot call the acCM handler and come back here.
    action(QStringLiteral("acCM"))->setChecked(visible);
    if (!visible)
        return;
    TIBConnections& store = m_stores.StoredConnections();
    store.Load();
    m_connectionTree->rebuild(store);
    connectionTreeChanged();
    m_cmPanel->setCaption(QStringLiteral("%1 (%2)").arg(lc("lc_CM")).arg(m_connectionTree->topLevelItemCount()));
}

bool Twnd_wyn_Main::isConnected() const
{
    // A probe, when set, replaces the data module's answer entirely. With neither, the window
    // counts as not connected.
    if (m_connectedProbe)
        return m_connectedProbe();
    return m_dataModule && m_dataModule->IBDB->connected();
}

// Collects the state first and leaves the decisions to MainControls::forState, so rules about what
// is enabled belong there. The SQL editor action is the exception: it depends on whether an editor
// class is set, not on the connection.
void Twnd_wyn_Main::SetControls()
{
    MainControlsState state;
    state.connected = isConnected();
    state.sqlActiveCount = SQLActiveCount;
    state.connectionNodeFocused = m_nodeFocusedProbe && m_nodeFocusedProbe();
    const MainControls controls = MainControls::forState(state);
    action(QStringLiteral("acConnect"))->setEnabled(controls.connect);
    action(QStringLiteral("acCMConnect"))->setEnabled(controls.connect);
    action(QStringLiteral("acExit"))->setEnabled(controls.exit);
    action(QStringLiteral("acDisconnect"))->setEnabled(controls.disconnect);
    for (const char* name : {"acUM", "acGM", "acDBProps", "acPM", "acEW", "acRefresh"})
        action(QString::fromLatin1(name))->setEnabled(controls.databaseTools);
    action(QStringLiteral("acCMEdit"))->setEnabled(controls.editConnection);
    action(QStringLiteral("acCMDel"))->setEnabled(controls.editConnection);
    action(QStringLiteral("acSQLE"))->setEnabled(m_sqlEditorClass.isValid());
}

// Runs on the 200 ms timer, after each action and on child activation, so it must stay cheap and
// be harmless to repeat. Children and explorer take part only if they implement IChildControls.
void Twnd_wyn_Main::idleUpdate()
{
    SetControls();
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* child = dynamic_cast<IChildControls*>((*it)->widget()))
            child->SetControls();
    if (auto* explorer = dynamic_cast<IChildControls*>(m_explorer.data())) {
        try {
            explorer->SetControls();
        } catch (const std::exception&) {
            // The explorer's enabling runs again on the next pass.
        }
    }
}

// Clears the panels that describe a connection. Panels 2 and 3, Auto DDL and the client version,
// do not depend on one and keep their content.
void Twnd_wyn_Main::showDisconnected()
{
    setWindowTitle(QString::fromLatin1(kTitle));
    m_oePanel->hide();
    m_statusBar->Panels().Items(0)->setText(lc("lc_NoConn"));
    for (int panel : {1, 4, 5})
        m_statusBar->Panels().Items(panel)->setText({});
}

void Twnd_wyn_Main::LanguageChanged()
{
    MessageBoxes::updateCaptions();
    // While connected the first panel shows connection data rather than a translated text, so it
    // is left alone.
    if (!isConnected())
        m_statusBar->Panels().Items(0)->setText(lc("lc_NoConn"));
}

// The callback lets the dialog apply a language change while it is open. The steps after it run
// however the dialog was left, so the check box and the saved file follow whatever the settings
// then hold.
void Twnd_wyn_Main::ShowPreferencesDialog()
{
    ShowPreferences(m_stores.Settings, this, [this] { LanguageChanged(); });
    m_autoDDL->setChecked(m_stores.Settings.AutoDDL);
    LanguageChanged();
    m_stores.SaveSettings();
    savePlacement();
}

// Widths not in the file fall back to kSidePanelWidth. In a window 884 wide with panels of 200
// each, the MDI area gets 484, and it is never asked to take less than 100.
void Twnd_wyn_Main::restorePlacement()
{
    const bool found = m_placement.restore(this);
    const int oeWidth = m_placement.extraInteger(QString::fromLatin1(kOEPanelWidth), kSidePanelWidth);
    const int cmWidth = m_placement.extraInteger(QString::fromLatin1(kCMPanelWidth), kSidePanelWidth);
    m_splitter->setSizes({oeWidth, std::max(100, width() - oeWidth - cmWidth), cmWidth});
    if (found) {
        m_toolBar->setVisible(m_placement.extraBool(QString::fromLatin1(kToolBarVisible), true));
        ShowConMan(m_placement.extraBool(QString::fromLatin1(kCMPanelVisible), true));
    }
    // isHidden tells whether the widget itself was hidden. isVisible would be false for everything
    // here, since the main window has not been shown yet.
    action(QStringLiteral("acToolbar"))->setChecked(!m_toolBar->isHidden());
    action(QStringLiteral("acCM"))->setChecked(!m_cmPanel->isHidden());
}

void Twnd_wyn_Main::savePlacement()
{
    // Both panels are stored at their full width.
    m_oePanel->setExpanded(true);
    m_cmPanel->setExpanded(true);
    // A window never shown has no laid-out panels: the stored widths stay.
    const QList<int> sizes = m_shownOnce ? m_splitter->sizes() : QList<int>();
    // A hidden panel has no meaningful width, so the stored one is kept, as for the explorer panel
    // while disconnected. For a window never shown the list is empty, value gives 0 and the test
    // fails the same way.
    if (!m_oePanel->isHidden() && sizes.value(0) > 0)
        m_placement.setExtra(QString::fromLatin1(kOEPanelWidth), sizes.value(0));
    if (!m_cmPanel->isHidden() && sizes.value(2) > 0)
        m_placement.setExtra(QString::fromLatin1(kCMPanelWidth), sizes.value(2));
    m_placement.setExtraBool(QString::fromLatin1(kToolBarVisible), !m_toolBar->isHidden());
    m_placement.setExtraBool(QString::fromLatin1(kCMPanelVisible), !m_cmPanel->isHidden());
    m_placement.save(this);
}

// Opens the database named on the command line, if there is one, then starts the update check
// unless an argument turns it off. An error from the connection leaves through here, and the
// update check is then not started.
void Twnd_wyn_Main::firstShow(const QStringList& arguments)
{
    const CommandLine commandLine(arguments);
    const QString file = commandLine.databaseFile();
    if (!file.isEmpty() && onFastConnect) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            onFastConnect(file);
        } catch (...) {
            // Override cursors are stacked, so the wait cursor has to be taken off on the error
            // path as well as on the normal one.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    if (!commandLine.skipsUpdateCheck()) {
        const TVersionInfo version = SystemInfo::programVersion();
        UpdateCheck::start(this, QVersionNumber(version.Major, version.Minor, version.Release),
                           UpdateCheck::buildUpdateUrl(), UpdateCheck::buildProductUrl());
    }
}

void Twnd_wyn_Main::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    // Set before anything else, because a show event comes again when the window is hidden and
    // shown; the start-up work must run once. savePlacement also reads it to decide whether the
    // splitter's sizes can be used.
    m_shownOnce = true;
    // A run under measurement says when its window is up, then ends.
    const QString report = qEnvironmentVariable("TAMRO_AUTOMATION_REPORT");
    if (!report.isEmpty()) {
        QFile file(report);
        if (file.open(QIODevice::WriteOnly))
            file.write("started=" + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "\nclosed\n");
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    const QStringList arguments = QCoreApplication::arguments();
    // The zero timer lets this event finish first, so connecting and any dialogs it opens start
    // from the event loop with the window already up.
    QTimer::singleShot(0, this, [this, arguments] { firstShow(arguments); });
}

// Closes from the last child to the first and stops at the first refusal, returning false;
// children closed before that stay closed. The guarded pointer covers a child that disappears
// while another one closes.
bool Twnd_wyn_Main::closeChildren()
{
    const QList<QMdiSubWindow*> children = m_mdiArea->subWindowList();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Each child's own close: an editor asks about its transaction, a
        // table window about its cached edits, and each keeps its placement.
        QPointer<QMdiSubWindow> frame = *it;
        if (frame && !frame->close())
            return false;
    }
    return true;
}

void Twnd_wyn_Main::dropObjectExplorer()
{
    if (!m_explorer)
        return;
    // Perhaps in the middle of one of its own handlers: it goes once that returns.
    m_explorer->hide();
    m_explorer->deleteLater();
    m_explorer = nullptr;
}

void Twnd_wyn_Main::closeEvent(QCloseEvent* event)
{
    // The running statement is tested first, so no child is asked to close while one is active.
    // Ignoring the event keeps the window open.
    if (SQLActiveCount > 0 || !closeChildren()) {
        event->ignore();
        return;
    }
    try {
        savePlacement();
    } catch (const WynError&) {
        // The window still closes; its placement is what the file kept.
    }
    QMainWindow::closeEvent(event);
}

bool Twnd_wyn_Main::event(QEvent* event)
{
    // Status tips from menus and tool bars go to the window's own status bar. QMainWindow would
    // look for a QStatusBar, which this window does not set up, so the event counts as handled
    // here.
    if (event->type() == QEvent::StatusTip && m_statusBar->AutoHint()) {
        m_statusBar->ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

} // namespace wyn
