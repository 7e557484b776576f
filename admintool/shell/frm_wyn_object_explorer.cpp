/*
 * Shows the database objects as a tree and carries out the commands of its context menu, keys,
 * double clicks and row buttons. A command takes the current node or the selection, asks the model
 * for a result and passes it to the main window, the clipboard or the extract hook. Expanding a
 * table or view also starts a record count on a separate connection; its result comes back through
 * recordCountFinished and is matched by task number. Refreshing, collapsing the counted node and
 * disconnecting drop a running count, so that no late result is applied to a node.
 */
#include "admintool/shell/frm_wyn_object_explorer.h"

#include "admintool/common/connection_helpers.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/system_info.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/explorer_menu_state.h"
#include "admintool/metadata/explorer_node.h"
#include "admintool/metadata/object_explorer_model.h"
#include "admintool/shell/explorer_tree_view.h"
#include "admintool/shell/header_panel.h"
#include "admintool/shell/object_images.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "platform/db/call_time_limit.h"
#include "platform/db/connection_worker.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <atomic>

namespace wyn {

namespace {

// One hook serves every explorer in the process. While it is empty, SetControls keeps the extract
// command disabled and cmExtractMetadata does nothing.
Tfrm_wyn_ObjectExplorer::ExtractHook g_extractHook;

constexpr int kNamePoints = 8;
constexpr int kSelectedPoints = 9;
constexpr int kButtonSize = 11;

// Where the small button of an object node sits in its row.
QRect buttonRect(const QRect& row)
{
    // In a row 20 high at the origin the button takes x 2 to 12 and y 4 to 14, as (20 - 11) / 2 is
    // 4. Painting and the click test in eventFilter both use this.
    return QRect(row.left() + 2, row.top() + (row.height() - kButtonSize) / 2, kButtonSize, kButtonSize);
}

bool hasButton(const QModelIndex& index)
{
    return TCheckType(index.data(TObjectExplorerModel::CheckTypeRole).toInt()) == TCheckType::Button;
}

// The explorer's painting: the name in the node's style and colour, larger
// and yellow (white without focus) when selected, underlined under the
// mouse; the static text after it in blue; a button drawn in the row of an object.
class ExplorerDelegate : public QStyledItemDelegate {
public:
    explicit ExplorerDelegate(QTreeView* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The style draws the background, the selection and the check mark from this copy; text
        // and icon are taken out because they are drawn by hand below.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        base.icon = QIcon();
        base.features &= ~QStyleOptionViewItem::HasDecoration;
        QStyle* style = m_tree->style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, m_tree);

        painter->save();
        // Each part that is drawn moves the left edge of rect to the right, so a part that is
        // absent leaves no gap.
        QRect rect = option.rect;
        if (base.features & QStyleOptionViewItem::HasCheckIndicator)
            rect.setLeft(style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &base, m_tree).right() + 3);
        if (hasButton(index)) {
            const QRect button = buttonRect(rect);
            painter->setPen(option.palette.color(QPalette::Dark));
            painter->setBrush(option.palette.color(QPalette::Button));
            // An outline drawn with a one-pixel pen extends one pixel past its rectangle to the
            // right and below, so the rectangle is shrunk to stay within the 11 pixels.
            painter->drawRect(button.adjusted(0, 0, -1, -1));
            painter->drawLine(button.left() + 3, button.center().y(), button.right() - 3, button.center().y());
            rect.setLeft(button.right() + 3);
        }
        const QPixmap image = ObjectImages::instance().pixmap(index.data(TObjectExplorerModel::ImageIndexRole).toInt());
        if (!image.isNull()) {
            painter->drawPixmap(rect.left(), rect.top() + (rect.height() - image.height()) / 2, image);
            rect.setLeft(rect.left() + image.width() + 3);
        }
        const bool selected = option.state & QStyle::State_Selected;
        QFont name = option.font;
        name.setPointSize(selected ? kSelectedPoints : kNamePoints);
        name.setBold(index.data(TObjectExplorerModel::FontStyleRole).toUInt() & fsBold);
        name.setUnderline(option.state & QStyle::State_MouseOver);
        QColor colour = QColor::fromRgb(index.data(TObjectExplorerModel::FontColorRole).toUInt());
        if (selected)
            colour = m_tree->hasFocus() ? QColor(Qt::yellow) : QColor(Qt::white);
        painter->setFont(name);
        painter->setPen(colour);
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
        // Measured with the font just used, since bold and the larger selected size change where
        // the static text has to begin.
        rect.setLeft(rect.left() + QFontMetrics(name).horizontalAdvance(text) + 4);
        QFont plain = option.font;
        plain.setPointSize(kNamePoints);
        painter->setFont(plain);
        painter->setPen(QColor(Qt::blue));
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(TObjectExplorerModel::DescriptionRole).toString());
        painter->restore();
    }

private:
    QTreeView* m_tree;
};

} // namespace

void Tfrm_wyn_ObjectExplorer::setExtractHook(ExtractHook hook)
{
    g_extractHook = std::move(hook);
}

Tfrm_wyn_ObjectExplorer::Tfrm_wyn_ObjectExplorer(Tdm_wyn_Main& dataModule, Twnd_wyn_Main& mainWindow, QWidget* parent)
    : QWidget(parent),
      m_dataModule(dataModule),
      m_mainWindow(mainWindow),
      m_model(std::make_unique<TObjectExplorerModel>(dataModule))
{
    setObjectName(QStringLiteral("frm_wyn_ObjectExplorer"));
    m_model->setLocalComputerName(SystemInfo::localComputerName());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new TExplorerTreeView(this);
    m_tree->setObjectName(QStringLiteral("Tree"));
    m_tree->setModel(m_model.get());
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without mouse tracking and hover the delegate would not be told which row is under the
    // mouse, and the underline would not follow it.
    m_tree->setMouseTracking(true);
    m_tree->setAttribute(Qt::WA_Hover);
    m_tree->setRootIsDecorated(true);
    // The built-in toggle is turned off because the doubleClicked handler below decides itself how
    // to expand.
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setItemDelegate(new ExplorerDelegate(m_tree));
    // Keys arrive at the view and mouse events at its viewport, so eventFilter needs both.
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    layout->addWidget(m_tree);
    createMenu();

    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (ExplorerNode* node = m_model->nodeFromIndex(index))
            node->Expanded = true;
    });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        ExplorerNode* node = m_model->nodeFromIndex(index);
        if (!node)
            return;
        node->Expanded = false;
        if (node == m_countedNode)
            cancelRecordCount();
    });
    // cmExpand goes through the model's Expand and may start a record count, while the other
    // branch only opens or closes the row.
    connect(m_tree, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        cmProps();
        if (m_mainWindow.stores().Settings.ExpandObjects)
            cmExpand();
        else
            m_tree->setExpanded(index, !m_tree->isExpanded(index));
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // A right click on an unselected row makes it current, while one inside the selection
        // leaves all its rows selected for the commands that take several.
        const QModelIndex index = m_tree->indexAt(point);
        if (index.isValid() && !m_tree->selectionModel()->isSelected(index))
            m_tree->setCurrentIndex(index);
        SetControls();
        m_popup->popup(m_tree->viewport()->mapToGlobal(point));
    });
    // setModel gives the view a new selection model, so this has to come after it.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Tfrm_wyn_ObjectExplorer::limitSelectionToOneLevel);
}

Tfrm_wyn_ObjectExplorer::~Tfrm_wyn_ObjectExplorer() = default;

void Tfrm_wyn_ObjectExplorer::createMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmExplorer"));
    // The object name is what SetControls searches for, so renaming an item here means renaming it
    // there.
    const auto add = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> effect) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, std::move(effect));
        return item;
    };
    m_popup->setDefaultAction(add(m_popup, "pmProps", QStringLiteral("Properties..."), [this] { cmProps(); }));
    add(m_popup, "pmExpand", QStringLiteral("Expand"), [this] { cmExpand(); });
    m_popup->addSeparator();
    add(m_popup, "pmCopy", QStringLiteral("Copy Object Name"), [this] { pmCopyClick(); });
    QMenu* action = m_popup->addMenu(QStringLiteral("Create action statement to"));
    action->setObjectName(QStringLiteral("pmCreateStmt"));
    // The tag is passed on to deliver: 1 is the SQL editor, any other value the clipboard.
    add(action, "pmCreateStmtClip", QStringLiteral("Clipboard"), [this] { cmActionStmt(0); });
    add(action, "pmCreateStmtEdit", QStringLiteral("SQL Editor"), [this] { cmActionStmt(1); });
    QMenu* drop = m_popup->addMenu(QStringLiteral("Create DROP statement to"));
    drop->setObjectName(QStringLiteral("pmDropStmt"));
    add(drop, "pmDropStmtClip", QStringLiteral("Clipboard"), [this] { cmDropStmt(0); });
    add(drop, "pmDropStmtEdit", QStringLiteral("SQL Editor"), [this] { cmDropStmt(1); });
    m_popup->addSeparator();
    add(m_popup, "pmExtractMetadata", QStringLiteral("Extract metadata..."), [this] { cmExtractMetadata(); });
    m_popup->addSeparator();
    add(m_popup, "pmRefresh", QStringLiteral("Refresh"), [this] { cmRefresh(); });
}

ExplorerNode* Tfrm_wyn_ObjectExplorer::focusedNode() const
{
    return m_model->nodeFromIndex(m_tree->currentIndex());
}

void Tfrm_wyn_ObjectExplorer::SetControls()
{
    const ExplorerNode* node = focusedNode();
    FocusedNode focused;
    if (node) {
        focused.level = node->level();
        focused.kind = node->Data.ObjectType;
        focused.checkType = node->CheckType;
    }
    const ExplorerMenuState state =
        ExplorerMenuState::SetControls(m_dataModule.IBDB->connected(), node ? &focused : nullptr);
    const auto enable = [this](const char* name, bool on) {
        // findChild looks through the submenus too, so items of the two statement menus are found
        // from the popup.
        if (QAction* item = m_popup->findChild<QAction*>(QString::fromLatin1(name)))
            item->setEnabled(on);
    };
    enable("pmRefresh", state.Refresh);
    enable("pmExtractMetadata", state.ExtractMetadata && bool(g_extractHook));
    enable("pmCreateStmtClip", state.ActionStatement);
    enable("pmCreateStmtEdit", state.ActionStatement);
    enable("pmDropStmtClip", state.DropStatement);
    enable("pmDropStmtEdit", state.DropStatement);
    enable("pmProps", state.Properties);
    enable("pmExpand", state.Expand);
    enable("pmCopy", state.CopyObjectName);
    m_popup->findChild<QMenu*>(QStringLiteral("pmCreateStmt"))->setEnabled(state.ActionStatement);
    m_popup->findChild<QMenu*>(QStringLiteral("pmDropStmt"))->setEnabled(state.DropStatement);
}

void Tfrm_wyn_ObjectExplorer::RefreshTree()
{
    // Dropped first, so that no count keeps a node pointer across the model's refresh.
    cancelRecordCount();
    m_model->setExpandTables(m_mainWindow.stores().Settings.ExpandTables);
    m_model->RefreshTree();
    restoreExpansion(QModelIndex());
    m_mainWindow.setDescriptionHeader(m_model->descriptionHeader());
    m_mainWindow.objectExplorerPanel()->setCaption(m_model->serverCaption());
}

// Opens the rows whose nodes are flagged, from the top down. It does not descend into a closed
// node, so flags below one have no effect.
void Tfrm_wyn_ObjectExplorer::restoreExpansion(const QModelIndex& parent)
{
    for (int row = 0; row < m_model->rowCount(parent); ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        const ExplorerNode* node = m_model->nodeFromIndex(index);
        if (node && node->Expanded && node->hasChildren()) {
            m_tree->expand(index);
            restoreExpansion(index);
        }
    }
}

// Keeps a multiple selection on the level of the current row: with a level 2 row current, a level
// 3 row that a Shift selection takes in is deselected again.
void Tfrm_wyn_ObjectExplorer::limitSelectionToOneLevel()
{
    if (m_limitingSelection)
        return;
    const ExplorerNode* anchor = focusedNode();
    if (!anchor)
        return;
    // Deselecting emits selectionChanged, which calls this method again; the flag ends the inner
    // call at once.
    m_limitingSelection = true;
    for (const QModelIndex& index : m_tree->selectionModel()->selectedRows()) {
        const ExplorerNode* node = m_model->nodeFromIndex(index);
        if (node && node->level() != anchor->level())
            m_tree->selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    m_limitingSelection = false;
}

std::vector<const ExplorerNode*> Tfrm_wyn_ObjectExplorer::selectedNodes() const
{
    std::vector<const ExplorerNode*> nodes;
    for (const QModelIndex& index : m_tree->selectionModel()->selectedRows())
        if (const ExplorerNode* node = m_model->nodeFromIndex(index))
            nodes.push_back(node);
    return nodes;
}

void Tfrm_wyn_ObjectExplorer::cmRefresh()
{
    // Override cursors are stacked, so this one is taken off on both ways out; otherwise the wait
    // cursor would stay after an exception.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        RefreshTree();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void Tfrm_wyn_ObjectExplorer::pmCopyClick()
{
    if (const ExplorerNode* node = focusedNode())
        QApplication::clipboard()->setText(node->Data.Text);
}

void Tfrm_wyn_ObjectExplorer::cmExtractMetadata()
{
    if (g_extractHook)
        g_extractHook(m_model->selectedObjects(selectedNodes()));
}

void Tfrm_wyn_ObjectExplorer::deliver(const QString& text, int tag)
{
    if (tag != 1) {
        QApplication::clipboard()->setText(text);
        return;
    }
    QWidget* editor = m_mainWindow.ShowSQLEditor(-1, true);
    // An editor that implements ISqlTextSink takes the statement itself; otherwise the text goes
    // into the first plain text field found in it. With a null editor both tests fail and nothing
    // is delivered.
    if (auto* sink = dynamic_cast<ISqlTextSink*>(editor))
        sink->addStatement(text);
    else if (auto* memo = editor ? editor->findChild<QPlainTextEdit*>() : nullptr)
        memo->appendPlainText(text);
}

// Works on the current node only, while cmDropStmt takes the whole selection. A node to which no
// statement applies ends quietly; a warning is shown in place of a statement.
void Tfrm_wyn_ObjectExplorer::cmActionStmt(int tag)
{
    const ActionStatementResult result = m_model->actionStatement(focusedNode());
    if (!result.applicable)
        return;
    if (!result.warning.isEmpty()) {
        WarningDlg(result.warning);
        return;
    }
    deliver(result.statement, tag);
}

void Tfrm_wyn_ObjectExplorer::cmDropStmt(int tag)
{
    const DropStatementResult result = m_model->dropStatement(selectedNodes());
    if (!result.warning.isEmpty()) {
        WarningDlg(result.warning);
        return;
    }
    deliver(result.text, tag);
}

// Acts only on levels 2 to 4 while the database is connected. The model's Expand runs before the
// row is opened, so the view opens on what it has produced.
void Tfrm_wyn_ObjectExplorer::cmExpand()
{
    ExplorerNode* node = focusedNode();
    if (!node || !m_dataModule.IBDB->connected() || node->level() < 2 || node->level() > 4)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_model->Expand(node);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    const TObjectType kind = node->Data.ObjectType;
    if (node->level() == 2 && (kind == otTable || kind == otView))
        startRecordCount(node);
    m_tree->expand(m_model->indexOf(node));
}

void Tfrm_wyn_ObjectExplorer::cmProps()
{
    const auto target = m_model->propertiesTarget(focusedNode());
    if (!target)
        return;
    QString name = target->name;
    m_mainWindow.ShowObjectProps(target->kind, name, QString());
}

// cmProps works on the current row, so the clicked one is made current first.
void Tfrm_wyn_ObjectExplorer::buttonClicked(const QModelIndex& index)
{
    m_tree->setCurrentIndex(index);
    cmProps();
}

// Task 0 stands for no count, so the worker's task numbers have to start above it.
bool Tfrm_wyn_ObjectExplorer::recordCountRunning() const
{
    return m_countTask != 0;
}

void Tfrm_wyn_ObjectExplorer::cancelRecordCount()
{
    // Cleared before the worker is told to cancel, so that a finished signal for the old task is
    // ignored by recordCountFinished. The worker itself stays for the next count.
    m_countedNode = nullptr;
    m_countTask = 0;
    if (m_worker)
        m_worker->cancel();
}

void Tfrm_wyn_ObjectExplorer::startRecordCount(ExplorerNode* node)
{
    cancelRecordCount();
    // The worker is made on first use and has its own connection, set up from the active one.
    // Later counts reuse it until disconnecting() destroys it.
    if (!m_worker) {
        m_worker = std::make_unique<db::ConnectionWorker>();
        connect(m_worker.get(), &db::ConnectionWorker::finished, this, &Tfrm_wyn_ObjectExplorer::recordCountFinished);
        const TIBConnection& active = m_dataModule.ActiveConnection;
        m_worker->connect(ConnectionHelpers::connectionTarget(active),
                          ConnectionHelpers::connectParameterLines(active));
    }
    const QString sql = m_model->recordCountStatement(node);
    // Shared by the task and the form, so it stays alive whichever lets go first. Each count has
    // its own, so a cancelled task cannot overwrite the number of a newer one.
    auto count = std::make_shared<std::atomic<qint64>>(0);
    m_countedNode = node;
    m_countTask = m_worker->post([sql, count](db::Database& attachment) {
        // The user asked for the count: it may take long, the watchdog leaves it be.
        const db::CallTimeLimit noLimit(&attachment, 0);
        // Destroyed in reverse order: the statement goes before its transaction, and both before
        // noLimit.
        db::Transaction transaction(&attachment);
        db::Statement statement(&attachment, &transaction);
        statement.prepare(sql);
        statement.execute();
        // Without a row the value stays at its initial 0.
        if (statement.fetch())
            count->store(statement.value(0).toLongLong());
    });
    // recordCountFinished needs this and m_countTask, so the finished signal must not be handled
    // before both are set.
    m_countResult = count;
}

void Tfrm_wyn_ObjectExplorer::recordCountFinished(quint64 task, bool succeeded, const QString& /*error*/)
{
    if (task != m_countTask || !m_countedNode)
        return;
    ExplorerNode* node = m_countedNode;
    m_countedNode = nullptr;
    m_countTask = 0;
    // A count that failed shows no line; the other inner groups are there.
    if (succeeded && m_countResult)
        m_model->addRecordCountLine(node, m_countResult->load());
}

void Tfrm_wyn_ObjectExplorer::disconnecting()
{
    // A count still running is dropped: its attachment is closed from this
    // side, since a server that stopped answering would hold the worker's end.
    if (m_worker && recordCountRunning())
        m_worker->abort();
    // Comes after the test above, since it sets to 0 the task number that recordCountRunning()
    // looks at. With the worker gone, the next count connects afresh.
    cancelRecordCount();
    m_worker.reset();
}

bool Tfrm_wyn_ObjectExplorer::eventFilter(QObject* watched, QEvent* event)
{
    // A click on an object's button opens its properties and leaves the node as it was.
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = m_tree->indexAt(point);
        if (index.isValid() && hasButton(index) && buttonRect(m_tree->visualRect(index)).contains(point)) {
            buttonClicked(index);
            return true;
        }
    }
    if (watched == m_tree && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is not tested, so Enter on the numeric keypad counts as plain.
        const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            cmProps();
            return true;
        }
        // Shift is allowed because many keyboard layouts need it to type a plus.
        if ((key->key() == Qt::Key_Plus) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            cmExpand();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace wyn
