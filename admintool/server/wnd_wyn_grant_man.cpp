/*
 * Shows who holds which privilege and changes it on the server. fill() loads grantees into one
 * tree and objects into the other; focusing a grantee makes loadPrivileges() read its grants and
 * mark the object rows. Toggling, granting all and pasting send their statements through the data
 * module and then read the grants again, so the display follows the server and not the click. The
 * object rows are also reached through raw pointers in m_objectIndex and m_shownNodes, which are
 * valid only until the trees are cleared.
 */
#include "admintool/server/wnd_wyn_grant_man.h"

#include "admintool/common/image_source.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/grant_paste.h"
#include "admintool/server/user_statements.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace wyn {

namespace {

const char* const kUsersSql = "SELECT SEC$USER_NAME FROM SEC$USERS ORDER BY SEC$USER_NAME";
const char* const kRolesSql = "SELECT RDB$ROLE_NAME FROM RDB$ROLES ORDER BY RDB$ROLE_NAME";
// Tables and views share RDB$RELATIONS; a missing view source marks a table, and the flag keeps
// the system tables out.
const char* const kTablesSql = "SELECT RDB$RELATION_NAME from RDB$RELATIONS where (RDB$VIEW_SOURCE is NULL) and "
                               "RDB$SYSTEM_FLAG = 0 order by RDB$RELATION_NAME";
const char* const kViewsSql =
    "SELECT RDB$RELATION_NAME from RDB$RELATIONS where (RDB$VIEW_SOURCE is not NULL) order by RDB$RELATION_NAME";
const char* const kProceduresSql = "SELECT RDB$PROCEDURE_NAME from RDB$PROCEDURES order by RDB$PROCEDURE_NAME";

// All three sit in column 0. The kind is set on categories and members, the flags on members only,
// and the count on categories that have members.
constexpr int kKindRole = Qt::UserRole;
constexpr int kFlagsRole = Qt::UserRole + 1;
constexpr int kCountRole = Qt::UserRole + 2;

// Column 0 of both trees: a category's member count follows its caption in blue.
class CategoryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QVariant count = index.data(kCountRole);
        // Only a category with members has a count, so other rows are left as the base class
        // painted them.
        if (!count.isValid())
            return;
        QStyleOptionViewItem item = option;
        // The base class filled in its own copy of the option, so text and font have to be fetched
        // again to find where the caption ends.
        initStyleOption(&item, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        const int captionWidth = item.fontMetrics.horizontalAdvance(item.text);
        painter->save();
        painter->setFont(item.font);
        painter->setPen(QColor(Qt::blue));
        // Only the left edge moves, to 4 pixels behind the caption; the count may use the rest of
        // the cell.
        painter->drawText(text.adjusted(captionWidth + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          QStringLiteral("(%1)").arg(count.toInt()));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QVariant count = index.data(kCountRole);
        // The count is not part of the item's text, so its width is added here, or a column sized
        // to its contents would cut it off.
        if (count.isValid())
            size.rwidth() += option.fontMetrics.horizontalAdvance(QStringLiteral(" (%1)").arg(count.toInt())) + 4;
        return size;
    }
};

// Columns 1 to 6 and their privilege words.
const std::pair<int, const char*> kColumns[] = {
    {Twnd_wyn_GrantMan::Select, "SELECT"},   {Twnd_wyn_GrantMan::Update, "UPDATE"},
    {Twnd_wyn_GrantMan::Delete, "DELETE"},   {Twnd_wyn_GrantMan::Insert, "INSERT"},
    {Twnd_wyn_GrantMan::Execute, "EXECUTE"}, {Twnd_wyn_GrantMan::References, "REFERENCES"},
};

// Override cursors form a stack, so the one toggle() sets and the one of the loadPrivileges() it
// calls may nest. Copying is ruled out because a second destructor would take one too many off the
// stack.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

TObjectType kindOf(const QTreeWidgetItem* node)
{
    return TObjectType(node->data(0, kKindRole).toInt());
}

TGranteeKind granteeKindOf(TObjectType kind)
{
    // Tables also end up as User, but granteeCanHold() turns them away before a statement is sent.
    switch (kind) {
    case otRole: return TGranteeKind::Role;
    case otView: return TGranteeKind::View;
    case otProcedure: return TGranteeKind::Procedure;
    default: return TGranteeKind::User;
    }
}

// Gives the words in the order of kColumns, whatever order the grants came in: Insert with Select
// yields "SELECT,INSERT". The grant option is no word, and no flags give an empty string.
QString privilegeList(int flags)
{
    QStringList words;
    for (const auto& [flag, word] : kColumns)
        if (flags & flag)
            words << QString::fromLatin1(word);
    return words.join(u',');
}

// "SIG" gives Select, Insert and GrantOption. Unknown letters add nothing and repeated ones do no
// harm.
int flagsFromLetters(const QString& letters)
{
    int flags = 0;
    for (const QChar letter : letters) {
        switch (letter.unicode()) {
        case 'S': flags |= Twnd_wyn_GrantMan::Select; break;
        case 'U': flags |= Twnd_wyn_GrantMan::Update; break;
        case 'D': flags |= Twnd_wyn_GrantMan::Delete; break;
        case 'I': flags |= Twnd_wyn_GrantMan::Insert; break;
        case 'X': flags |= Twnd_wyn_GrantMan::Execute; break;
        case 'R': flags |= Twnd_wyn_GrantMan::References; break;
        case 'G': flags |= Twnd_wyn_GrantMan::GrantOption; break;
        default: break;
        }
    }
    return flags;
}

// The cell images, read once per filling rather than once per cell.
struct PrivilegeImages {
    QIcon held, heldWithOption, option, noOption;
    static PrivilegeImages load()
    {
        return {ImageSource::icon(Twnd_wyn_GrantMan::kHeldImage),
                ImageSource::icon(Twnd_wyn_GrantMan::kHeldWithOptionImage),
                ImageSource::icon(Twnd_wyn_GrantMan::kOptionImage),
                ImageSource::icon(Twnd_wyn_GrantMan::kNoOptionImage)};
    }
};

void showFlags(QTreeWidgetItem* node, int flags, const PrivilegeImages& images)
{
    // Stored along with the icons, because flagsOf() reads the state from here when a cell is
    // toggled.
    node->setData(0, kFlagsRole, flags);
    // The option applies to the row as a whole: once it is set, each held privilege in the row
    // shows the other image.
    const bool option = flags & Twnd_wyn_GrantMan::GrantOption;
    for (int column = 1; column <= 6; ++column) {
        // Relies on kColumns having the same order as the headers, with column 1 at index 0.
        const bool held = flags & kColumns[column - 1].first;
        node->setText(column, QStringLiteral(" "));
        node->setIcon(column, held ? (option ? images.heldWithOption : images.held) : QIcon());
    }
    node->setText(7, QStringLiteral(" "));
    node->setIcon(7, option ? images.option : images.noOption);
}

QString indexKey(TObjectType kind, const QString& name)
{
    // The separator differs from the one in foldedIndexKey, so both sorts of key can share one
    // index: for AA_LOW, "|AA_LOW" and "~AA_LOW" stay apart.
    return QString::number(int(kind)) + u'|' + name;
}

// Names differing only in case are distinct objects ("aa_low" and AA_LOW);
// a name looked up ignoring case finds the first of them.
QString foldedIndexKey(TObjectType kind, const QString& name)
{
    return QString::number(int(kind)) + u'~' + name.toUpper();
}

} // namespace

Twnd_wyn_GrantMan::Twnd_wyn_GrantMan(Tdm_wyn_Main& dataModule, QWidget* parent)
    : QDialog(parent),
      m_dataModule(dataModule)
{
    setObjectName(QStringLiteral("wnd_wyn_GrantMan"));
    setWindowTitle(QStringLiteral("Grant Manager"));
    build();
}

void Twnd_wyn_GrantMan::build()
{
    auto* splitter = new QSplitter(this);
    tvGrantees = new QTreeWidget(splitter);
    tvGrantees->setObjectName(QStringLiteral("tvGrantees"));
    tvGrantees->setHeaderLabels({QStringLiteral("Objects")});
    tvObjects = new QTreeWidget(splitter);
    tvObjects->setObjectName(QStringLiteral("tvObjects"));
    tvObjects->setHeaderLabels({QStringLiteral("Object"), QStringLiteral("Select"), QStringLiteral("Update"),
                                QStringLiteral("Delete"), QStringLiteral("Insert"), QStringLiteral("Execute"),
                                QStringLiteral("Reference"), QStringLiteral("Grant Option")});
    for (QTreeWidget* tree : {tvGrantees, tvObjects}) {
        // The view does not take ownership of a delegate; the tree as its parent deletes it.
        tree->setItemDelegateForColumn(0, new CategoryDelegate(tree));
        // Thousands of rows of one height: the view need not measure each one.
        tree->setUniformRowHeights(true);
    }
    // A tree's header is not clickable by default unless sorting is enabled, and without clicks
    // sectionClicked would not be emitted.
    tvObjects->header()->setSectionsClickable(true);
    // The built-in sorting would reorder the categories as well; sortObjects() sorts only inside
    // them.
    tvObjects->setSortingEnabled(false);
    connect(tvObjects->header(), &QHeaderView::sectionClicked, this, &Twnd_wyn_GrantMan::sortObjects);
    // Runs for a focus set from code as well as by the user, so focusGrantee() needs no load of
    // its own.
    connect(tvGrantees, &QTreeWidget::currentItemChanged, this, [this] {
        loadPrivileges();
        updateActions();
    });
    connect(tvObjects, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int column) { toggle(item, column); });
    tvObjects->setColumnWidth(0, 180);
    for (int column = 1; column <= 7; ++column)
        tvObjects->setColumnWidth(column, 64);
    splitter->setSizes({220, 540});
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(lbStatus);
    resize(760, 480);
    // Comes last because it connects to tvObjects, and its updateActions() asks tvGrantees for the
    // current row.
    buildPopup();
}

void Twnd_wyn_GrantMan::buildPopup()
{
    popup = new QMenu(this);
    const auto entry = [this](const char* name, const QString& caption) {
        auto* action = popup->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        addAction(action); // its shortcut works anywhere in the window
        return action;
    };
    acClose = entry("acClose", QStringLiteral("Close"));
    acClose->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(acClose, &QAction::triggered, this, &QDialog::reject);
    popup->addSeparator();
    // Offered as the menu lists them, with nothing behind them: shown disabled.
    acGrant = entry("acGrant", QStringLiteral("Grant"));
    acRevoke = entry("acRevoke", QStringLiteral("Revoke"));
    acGrant->setEnabled(false);
    acRevoke->setEnabled(false);
    popup->addSeparator();
    acGrantAll = entry("acGrantAll", QStringLiteral("Grant All"));
    acRevokeAll = entry("acRevokeAll", QStringLiteral("Revoke All"));
    connect(acGrantAll, &QAction::triggered, this, [this] { grantAll(true); });
    connect(acRevokeAll, &QAction::triggered, this, [this] { grantAll(false); });
    popup->addSeparator();
    acCopy = entry("acCopy", QStringLiteral("Copy"));
    acPaste = entry("acPaste", QStringLiteral("Paste"));
    connect(acCopy, &QAction::triggered, this, [this] {
        copyPrivileges();
        // Pasting may just have become possible, and no change of focus will follow to enable it.
        updateActions();
    });
    connect(acPaste, &QAction::triggered, this, &Twnd_wyn_GrantMan::pastePrivileges);
    tvObjects->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates; mapping it from the tree itself would be off
    // by the header's height.
    connect(tvObjects, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup->popup(tvObjects->viewport()->mapToGlobal(at)); });
    updateActions();
}

// Depends on the focused grantee and on the copied entries, so it has to run after a change to
// either.
void Twnd_wyn_GrantMan::updateActions()
{
    const bool grantee = focusedGrantee() != nullptr;
    acCopy->setEnabled(grantee);
    acPaste->setEnabled(canPaste());
    acGrantAll->setEnabled(grantee);
    acRevokeAll->setEnabled(grantee);
}

void Twnd_wyn_GrantMan::sortObjects(int column)
{
    // A second click on the same column reverses the order, and another column starts ascending.
    // Whatever the column, the rows are ordered by object name.
    m_sortDescending = column == m_sortColumn ? !m_sortDescending : false;
    m_sortColumn = column;
    // takeChildren() removes the current row from the tree for a moment, so it is remembered and
    // set again at the end. The items themselves survive, which keeps the pointers in
    // m_objectIndex and m_shownNodes valid.
    QTreeWidgetItem* current = tvObjects->currentItem();
    for (int category = 0; category < tvObjects->topLevelItemCount(); ++category) {
        QTreeWidgetItem* parent = tvObjects->topLevelItem(category);
        QList<QTreeWidgetItem*> children = parent->takeChildren();
        // Stable, so names that differ only in case keep their relative order.
        std::stable_sort(children.begin(), children.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            const int order = a->text(0).compare(b->text(0), Qt::CaseInsensitive);
            return m_sortDescending ? order > 0 : order < 0;
        });
        parent->addChildren(children);
    }
    if (current)
        tvObjects->setCurrentItem(current);
}

int Twnd_wyn_GrantMan::granteeTreeWidth() const
{
    return tvGrantees->width();
}

void Twnd_wyn_GrantMan::setGranteeTreeWidth(int width)
{
    auto* splitter = qobject_cast<QSplitter*>(tvGrantees->parentWidget());
    if (!splitter || width <= 0)
        return;
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The object tree is asked to keep 100 pixels: of 760 in all, a width of 700 would leave it
    // 60, so 100 is requested and the splitter fits the two to its size.
    splitter->setSizes({width, std::max(total - width, 100)});
}

Twnd_wyn_GrantMan::PlacementHook& Twnd_wyn_GrantMan::placementHook()
{
    // One hook for all windows of the program, returned by reference so that it can be assigned.
    // Until then it is empty and has to be tested before a call.
    static PlacementHook hook;
    return hook;
}

QStringList Twnd_wyn_GrantMan::names(const QString& sql)
{
    const QueryRows rows = m_dataModule.systemQuery().select(sql);
    QStringList result;
    for (size_t row = 0; row < rows.rows.size(); ++row)
        result << rows.text(row, 0);
    return result;
}

void Twnd_wyn_GrantMan::addCategory(QTreeWidget* tree, TObjectType kind, const QStringList& members)
{
    auto* category = new QTreeWidgetItem(tree, {GetObjectTypeCaption(kind)});
    const QIcon image = ImageSource::icon(GetObjectImageIndex(kind));
    category->setIcon(0, image);
    // An empty category gets no count at all, so nothing is drawn behind its caption.
    if (!members.isEmpty())
        category->setData(0, kCountRole, int(members.size()));
    QFont bold = category->font(0);
    bold.setBold(true);
    category->setFont(0, bold);
    category->setData(0, kKindRole, int(kind));
    // Loaded once per category, and only for the tree that has privilege columns.
    const PrivilegeImages cells = tree == tvObjects ? PrivilegeImages::load() : PrivilegeImages{};
    for (const QString& name : members) {
        auto* node = new QTreeWidgetItem(category, {name});
        node->setIcon(0, image);
        node->setData(0, kKindRole, int(kind));
        node->setData(0, kFlagsRole, 0);
        if (tree == tvObjects) {
            showFlags(node, 0, cells);
            // The first object of a kind and name is the one a privilege lands on.
            if (!m_objectIndex.contains(indexKey(kind, name)))
                m_objectIndex.insert(indexKey(kind, name), node);
            if (!m_objectIndex.contains(foldedIndexKey(kind, name)))
                m_objectIndex.insert(foldedIndexKey(kind, name), node);
        }
    }
}

void Twnd_wyn_GrantMan::fill()
{
    WaitCursor wait;
    tvGrantees->clear();
    tvObjects->clear();
    // clear() has deleted the items these two point to, so they must be emptied before anything
    // looks a row up.
    m_objectIndex.clear();
    m_shownNodes.clear();
    // Read once and used for both trees, since tables, views and procedures appear as grantees and
    // as objects.
    const QStringList tables = names(QString::fromLatin1(kTablesSql));
    const QStringList views = names(QString::fromLatin1(kViewsSql));
    const QStringList procedures = names(QString::fromLatin1(kProceduresSql));
    QStringList users = names(QString::fromLatin1(kUsersSql));
    // User names come from the security database, so on a connection without a character set their
    // bytes have to be read again as UTF-8.
    for (QString& user : users)
        user = UserStatements::securityText(user, m_dataModule.ActiveConnection.Charset);
    addCategory(tvGrantees, otUser, users);
    addCategory(tvGrantees, otRole, names(QString::fromLatin1(kRolesSql)));
    addCategory(tvGrantees, otTable, tables);
    addCategory(tvGrantees, otView, views);
    addCategory(tvGrantees, otProcedure, procedures);
    addCategory(tvObjects, otTable, tables);
    addCategory(tvObjects, otView, views);
    addCategory(tvObjects, otProcedure, procedures);
    tvObjects->expandAll();
    // Grantees include the tables, views and procedures. With 2 users, 1 role, 4 tables, 1 view
    // and 3 procedures the status line counts 11 grantees and 8 objects.
    int grantees = 0;
    for (int category = 0; category < tvGrantees->topLevelItemCount(); ++category)
        grantees += tvGrantees->topLevelItem(category)->childCount();
    lbStatus->setText(formatMessage(lc("lc_Count"), grantees)
                      + QStringLiteral(" / %1").arg(tables.size() + views.size() + procedures.size()));
    // Has to follow the filling of the object tree: the focus change loads privileges at once and
    // finds its rows through the index.
    if (QTreeWidgetItem* sysdba = granteeNode(otUser, QStringLiteral("SYSDBA")))
        focusGrantee(sysdba);
}

namespace {

QTreeWidgetItem* findNode(QTreeWidget* tree, TObjectType kind, const QString& name)
{
    for (int category = 0; category < tree->topLevelItemCount(); ++category) {
        QTreeWidgetItem* parent = tree->topLevelItem(category);
        if (kindOf(parent) != kind)
            continue;
        // Ignores case and takes the first match, so of two names that differ only in case the
        // earlier row is found.
        for (int row = 0; row < parent->childCount(); ++row)
            if (parent->child(row)->text(0).compare(name, Qt::CaseInsensitive) == 0)
                return parent->child(row);
    }
    return nullptr;
}

} // namespace

QTreeWidgetItem* Twnd_wyn_GrantMan::granteeNode(TObjectType kind, const QString& name) const
{
    return findNode(tvGrantees, kind, name);
}

QTreeWidgetItem* Twnd_wyn_GrantMan::objectNode(TObjectType kind, const QString& name) const
{
    // The exact name wins, so "aa_low" and AA_LOW each reach their own row; ignoring case is the
    // fallback. A name in neither form gives a null pointer.
    if (QTreeWidgetItem* exact = m_objectIndex.value(indexKey(kind, name)))
        return exact;
    return m_objectIndex.value(foldedIndexKey(kind, name));
}

void Twnd_wyn_GrantMan::focusGrantee(QTreeWidgetItem* node)
{
    tvGrantees->setCurrentItem(node);
    tvGrantees->scrollToItem(node);
}

int Twnd_wyn_GrantMan::flagsOf(const QTreeWidgetItem* objectNode)
{
    return objectNode ? objectNode->data(0, kFlagsRole).toInt() : 0;
}

QTreeWidgetItem* Twnd_wyn_GrantMan::focusedGrantee() const
{
    QTreeWidgetItem* node = tvGrantees->currentItem();
    // A category has no parent and counts as no grantee, so callers need to test for null only.
    return node && node->parent() ? node : nullptr;
}

void Twnd_wyn_GrantMan::loadPrivileges()
{
    const PrivilegeImages images = PrivilegeImages::load();
    // Only the rows that show a privilege need clearing.
    for (QTreeWidgetItem* node : std::as_const(m_shownNodes))
        showFlags(node, 0, images);
    // Emptied even when no grantee is focused, so that a category in focus leaves a blank display
    // and an empty list.
    m_shownNodes.clear();
    QTreeWidgetItem* grantee = focusedGrantee();
    if (!grantee)
        return;
    WaitCursor wait;
    QStringList entries;
    m_dataModule.GetGrantsForUser(grantee->text(0), kindOf(grantee), entries);
    tvObjects->setUpdatesEnabled(false);
    for (const QString& entry : entries) {
        // An entry reads code*name=letters. The first star ends the code, as a name may contain
        // stars itself.
        const qsizetype star = entry.indexOf(u'*');
        bool ok = false;
        const int code = star < 0 ? -1 : entry.left(star).toInt(&ok);
        // Only tables (0), views (1) and procedures (5) have rows here. An entry without a star or
        // with a code that is no number leaves ok false and is passed over too.
        if (!ok || (code != 0 && code != 1 && code != 5))
            continue;
        const QString rest = entry.mid(star + 1);
        // The last equals sign is the separator, because a quoted name may contain one: "0*A=B=SG"
        // is object A=B with the letters SG.
        const qsizetype equals = rest.lastIndexOf(u'=');
        QTreeWidgetItem* node = objectNode(GrantPaste::kindOf(code), rest.left(equals));
        // A grant on an object the tree does not list is skipped.
        if (!node)
            continue;
        showFlags(node, flagsFromLetters(rest.mid(equals + 1)), images);
        // Remembered so that the next load clears just these rows.
        m_shownNodes << node;
    }
    tvObjects->setUpdatesEnabled(true);
}

bool Twnd_wyn_GrantMan::granteeCanHold(QTreeWidgetItem* grantee) const
{
    // Firebird grants nothing to a table: nothing is sent, the user is told.
    if (kindOf(grantee) == otTable) {
        ErrorDlg(lc("lc_GrantWarn"));
        return false;
    }
    return true;
}

void Twnd_wyn_GrantMan::toggle(QTreeWidgetItem* object, int column)
{
    QTreeWidgetItem* grantee = focusedGrantee();
    // The name column and category rows are ignored. granteeCanHold() is asked last because it
    // shows a warning, which should appear only for a cell that could be toggled.
    if (!grantee || !object || !object->parent() || column < 1 || column > 7 || !granteeCanHold(grantee))
        return;
    WaitCursor wait;
    const int flags = flagsOf(object);
    const TGranteeKind granteeKind = granteeKindOf(kindOf(grantee));
    try {
        if (column == 7) {
            // The option is set or taken for the privileges the row holds now, so their whole list
            // goes along: Select and Update are sent as "SELECT,UPDATE".
            m_dataModule.SetGrantOptionTo(!(flags & GrantOption), kindOf(object), object->text(0), grantee->text(0),
                                          privilegeList(flags), granteeKind);
        } else {
            const auto& [flag, word] = kColumns[column - 1];
            // Sends the opposite of what is shown: a held privilege is revoked, a missing one
            // granted.
            m_dataModule.SetPrivsTo(!(flags & flag), kindOf(object), object->text(0), grantee->text(0),
                                    QString::fromLatin1(word), granteeKind);
        }
    } catch (const std::exception&) {
        // The server's reason means little here; the display keeps what is held.
        ErrorDlg(lc("lc_GrantWarn"));
        return;
    }
    // Read back from the server and not flipped locally, so the row shows what is really held.
    loadPrivileges();
}

void Twnd_wyn_GrantMan::grantAll(bool grant)
{
    QTreeWidgetItem* grantee = focusedGrantee();
    if (!grantee || !granteeCanHold(grantee))
        return;
    const TGranteeKind granteeKind = granteeKindOf(kindOf(grantee));
    // The rows are reloaded only after the loop, so the flags read inside it are those from before
    // the first statement.
    reloadingAfter([&] {
        for (int category = 0; category < tvObjects->topLevelItemCount(); ++category) {
            QTreeWidgetItem* parent = tvObjects->topLevelItem(category);
            for (int row = 0; row < parent->childCount(); ++row) {
                QTreeWidgetItem* object = parent->child(row);
                // EXECUTE is the one privilege a procedure has here; tables and views take ALL.
                const QString privilege =
                    kindOf(object) == otProcedure ? QStringLiteral("EXECUTE") : QStringLiteral("ALL");
                // The row's present grant option is passed on, so Grant All keeps an option that
                // is held and adds none where it is missing.
                m_dataModule.SetGrantTo(grant, kindOf(object), object->text(0), grantee->text(0), privilege,
                                        flagsOf(object) & GrantOption, granteeKind);
            }
        }
    });
}

void Twnd_wyn_GrantMan::reloadingAfter(const std::function<void()>& statements)
{
    // Each statement commits alone: after a failure part of the list is
    // written, and the display must show it rather than the state before.
    try {
        statements();
    } catch (...) {
        loadPrivileges();
        // Passed on after the reload, so the caller still learns of the failure.
        throw;
    }
    loadPrivileges();
}

void Twnd_wyn_GrantMan::copyPrivileges()
{
    if (QTreeWidgetItem* grantee = focusedGrantee())
        m_dataModule.GetGrantsForUser(grantee->text(0), kindOf(grantee), m_copied);
}

bool Twnd_wyn_GrantMan::canPaste() const
{
    return focusedGrantee() && !m_copied.isEmpty();
}

// Only grants: what the target holds beyond the copied entries is not revoked.
// GrantPaste::grants() drops entries without a usable privilege, so they cause no statement.
void Twnd_wyn_GrantMan::pastePrivileges()
{
    QTreeWidgetItem* grantee = focusedGrantee();
    // Checked again although the menu entry is disabled without a grantee, because a table can
    // have the focus and still hold nothing.
    if (!grantee || !granteeCanHold(grantee))
        return;
    WaitCursor wait;
    const TGranteeKind granteeKind = granteeKindOf(kindOf(grantee));
    reloadingAfter([&] {
        for (const GrantPaste::Grant& grant : GrantPaste::grants(m_copied))
            m_dataModule.SetGrantTo(true, grant.kind, grant.object, grantee->text(0), grant.privileges,
                                    grant.grantOption, granteeKind);
    });
}

void ShowGrantManager(Tdm_wyn_Main& dataModule, QWidget* parent, const QString& granteeName, TObjectType granteeKind,
                      const QString& objectName, TObjectType objectKind)
{
    Twnd_wyn_GrantMan window(dataModule, parent);
    // The hook runs twice, with false before the window is filled and shown and with true after it
    // has closed but still exists.
    if (Twnd_wyn_GrantMan::placementHook())
        Twnd_wyn_GrantMan::placementHook()(window, false);
    window.fill();
    // Comes after fill(), which creates the rows and focuses SYSDBA if present; that focus remains
    // when the wanted grantee is not found.
    if (QTreeWidgetItem* grantee = window.granteeNode(granteeKind, granteeName))
        window.focusGrantee(grantee);
    // Goes through the index, so the exact name is preferred. An unknown object leaves the tree as
    // it is.
    if (QTreeWidgetItem* object = window.objectNode(objectKind, objectName)) {
        window.tvObjects->setCurrentItem(object);
        window.tvObjects->scrollToItem(object);
    }
    window.exec();
    if (Twnd_wyn_GrantMan::placementHook())
        Twnd_wyn_GrantMan::placementHook()(window, true);
}

} // namespace wyn
