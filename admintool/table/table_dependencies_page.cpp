/*
 * Reads dependency rows from the RDB$ system tables, groups them in a TDependencyTree and mirrors
 * that into two tree widgets. fill picks the first query by object type, runs read once per list
 * and passes both results to showLists, which replaces the widgets' items and the counts kept
 * beside them. showNode leaves the kind, level and openable flag on each item, and openFocused
 * relies on these when a double click or the Properties action asks for an object's window. The
 * queries must keep name, column and type code as their first three result columns, because read
 * takes them by position.
 */
#include "admintool/table/table_dependencies_page.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/shell/object_images.h"
#include "admintool/table/count_delegate.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QTreeWidget>

namespace wyn {

namespace {

// Written by showNode on column 0 and read back by openFocused; kind and level are stored as plain
// ints, so both sides must cast the same way.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kLevelRole = Qt::UserRole + 2;
constexpr int kOpensRole = Qt::UserRole + 3;

// The foreign-key rows give a table as their kind: the segment's position
// there would file the second column of a compound key under views, the
// fifth under checks.
const char* const kTableDependingSql =
    "select D1.RDB$DEPENDENT_NAME, D1.RDB$FIELD_NAME, D1.RDB$DEPENDENT_TYPE from RDB$DEPENDENCIES D1 left join "
    "rdb$relations r1 on ((D1.RDB$DEPENDENT_NAME = r1.rdb$relation_name) and (not (r1.Rdb$View_Blr is null))) where "
    "(D1.RDB$DEPENDED_ON_TYPE = 0) and (D1.RDB$DEPENDENT_TYPE <> 3) and (D1.RDB$DEPENDED_ON_NAME = ?) union select "
    "distinct f2.rdb$relation_name, d2.rdb$field_name, d2.rdb$dependent_type from rdb$dependencies d2, "
    "rdb$relation_fields f2 left join rdb$relations r2 on ((f2.rdb$relation_name = r2.rdb$relation_name) and (not "
    "(r2.Rdb$View_Blr is null))) where (d2.rdb$dependent_type = 3) and (d2.rdb$dependent_name = f2.rdb$field_source) "
    "and (d2.rdb$depended_on_name = ?) union select A.RDB$RELATION_NAME, E.RDB$FIELD_NAME, 0 from "
    "RDB$REF_CONSTRAINTS B, RDB$RELATION_CONSTRAINTS A, RDB$RELATION_CONSTRAINTS C, RDB$INDEX_SEGMENTS D, "
    "RDB$INDEX_SEGMENTS E where (A.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY') and (A.RDB$CONSTRAINT_NAME = "
    "B.RDB$CONSTRAINT_NAME) and (B.RDB$CONST_NAME_UQ=C.RDB$CONSTRAINT_NAME) and (C.RDB$INDEX_NAME=D.RDB$INDEX_NAME) "
    "and (A.RDB$INDEX_NAME=E.RDB$INDEX_NAME) and (C.RDB$RELATION_NAME = ?)order by 3,1,2";

// Both placeholders take the view's name. The first half finds what the view itself depends on;
// the second finds what its columns' field sources depend on (dependent type 3), reached through
// rdb$relation_fields.
const char* const kViewDependingSql =
    "SELECT RDB$DEPENDED_ON_NAME as Relation, RDB$FIELD_NAME, RDB$DEPENDED_ON_TYPE from RDB$DEPENDENCIES where "
    "(RDB$DEPENDENT_NAME = ?) and (RDB$DEPENDENT_TYPE = 1) union all SELECT DISTINCT d.rdb$depended_on_name as "
    "Relation, d.rdb$field_name, d.RDB$DEPENDED_ON_TYPE from rdb$dependencies d, rdb$relation_fields f where "
    "(d.rdb$dependent_type = 3) and (d.rdb$dependent_name = f.rdb$field_source) and (f.rdb$relation_name = ?) order "
    "by 1,2";

// Goes from the table's foreign key constraint (A) over the reference (B) to the constraint it
// points at (C); D and E give the index columns of the far and the own side. The constant 0 files
// every row as a table. read uses the first three of the five columns.
const char* const kDependantSql =
    "select C.RDB$RELATION_NAME as Objname,D.RDB$FIELD_NAME as Field, 0 as Typ, E.RDB$FIELD_NAME as OnField, "
    "A.RDB$CONSTRAINT_TYPE as Typ from RDB$REF_CONSTRAINTS B, RDB$RELATION_CONSTRAINTS A, RDB$RELATION_CONSTRAINTS C, "
    "RDB$INDEX_SEGMENTS D, RDB$INDEX_SEGMENTS E, RDB$INDICES I where (A.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY') and "
    "(A.RDB$CONSTRAINT_NAME = B.RDB$CONSTRAINT_NAME) and (B.RDB$CONST_NAME_UQ=C.RDB$CONSTRAINT_NAME) and "
    "(C.RDB$INDEX_NAME=D.RDB$INDEX_NAME) and (A.RDB$INDEX_NAME=E.RDB$INDEX_NAME) and "
    "(A.RDB$INDEX_NAME=I.RDB$INDEX_NAME) and (A.RDB$RELATION_NAME = ?) order by 1,2";

// Builds the item for a node and, by recursion, for everything below it. The returned item has no
// owner until the caller adds it to a parent item or a tree.
QTreeWidgetItem* showNode(const TDependencyNode& node)
{
    auto* item = new QTreeWidgetItem({node.name});
    item->setIcon(0, ObjectImages::instance().icon(GetObjectImageIndex(node.kind)));
    item->setData(0, kKindRole, int(node.kind));
    item->setData(0, kLevelRole, int(node.level));
    item->setData(0, kOpensRole, node.opens);
    if (node.level == TDependencyNode::Level::Category) {
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
    }
    // The delegate gets a number only where there is something to count: a category with 3 objects
    // carries 3, while an empty node and a column carry none.
    if (!node.children.isEmpty() && node.level != TDependencyNode::Level::Column)
        item->setData(0, TCountDelegate::CountRole, int(node.children.size()));
    for (const TDependencyNode& child : node.children)
        item->addChild(showNode(child));
    return item;
}

} // namespace

TTableDependenciesPage::TTableDependenciesPage(TTablePageServices services, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("tsDependencies"));
    m_depending = makeTree("tvDepending", QStringLiteral("Depending Objects"));
    m_dependant = makeTree("tvDependant", QStringLiteral("Dependant Objects"));
    // One menu serves both trees. The handlers set up in makeTree use m_popup only when a click
    // arrives, so creating it after the trees is in order.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmDependencies"));
    QAction* properties = m_popup->addAction(QStringLiteral("Properties"));
    properties->setObjectName(QStringLiteral("mmProperties"));
    // The tree is chosen when the action fires, not here, since focus and visibility change while
    // the page lives.
    connect(properties, &QAction::triggered, this, [this] { openFocused(concernedTree()); });
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(m_depending);
    splitter->addWidget(m_dependant);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

QTreeWidget* TTableDependenciesPage::makeTree(const char* name, const QString& title)
{
    // Created without a parent; the constructor's splitter takes ownership when the tree is added
    // to it.
    auto* tree = new QTreeWidget;
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderLabels({QStringLiteral("Object")});
    tree->setToolTip(title);
    tree->headerItem()->setToolTip(0, title);
    tree->setItemDelegate(new TCountDelegate(tree));
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, tree] { openFocused(tree); });
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
        QTreeWidgetItem* item = tree->currentItem();
        // Properties is enabled for second-level items only: a category has no parent, and a
        // column has a grandparent. The lookup by first() needs Properties to stay the first
        // action of the menu.
        m_popup->actions().first()->setEnabled(item && item->parent() && !item->parent()->parent());
        m_popup->popup(tree->viewport()->mapToGlobal(at));
    });
    return tree;
}

QTreeWidget* TTableDependenciesPage::concernedTree() const
{
    // isHidden reports an explicit hide, as showLists does for a single list; isVisible would also
    // be false while the whole page is out of sight.
    if (m_dependant->isHidden())
        return m_depending;
    // When neither tree has the focus, the dependant tree is the one taken.
    return m_depending->hasFocus() ? m_depending : m_dependant;
}

bool TTableDependenciesPage::openFocused(QTreeWidget* tree)
{
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    // Level and openable flag are checked here again because a double click arrives without
    // passing the menu's enabling.
    if (!item || item->data(0, kLevelRole).toInt() != int(TDependencyNode::Level::Object)
        || !item->data(0, kOpensRole).toBool() || !m_services.showObjectProps)
        return false;
    // The item's text goes out as the object's name, so showNode must keep the bare name as text;
    // anything added for display belongs in a role or the delegate.
    m_services.showObjectProps(TObjectType(item->data(0, kKindRole).toInt()), item->text(0));
    return true;
}

void TTableDependenciesPage::show(QTreeWidget* tree, const TDependencyTree& built)
{
    tree->clear();
    for (const TDependencyNode& category : built.categories())
        tree->addTopLevelItem(showNode(category));
    // Expanding works only on items already in a tree widget, hence the second loop. Categories
    // open to show their objects; the objects themselves stay folded.
    for (int index = 0; index < tree->topLevelItemCount(); ++index)
        tree->topLevelItem(index)->setExpanded(true);
}

TDependencyTree TTableDependenciesPage::read(const QString& sql, const QStringList& values) const
{
    TDependencyTree built;
    db::Statement& statement = m_services.dataModule->ibsqlSystem();
    db::Transaction* transaction = statement.transaction();
    // A transaction that is already active is used as it stands; starting is for an inactive one.
    if (transaction && !transaction->active())
        transaction->start();
    // Runs on every way out, an exception from prepare or fetch included. The statement is closed
    // before the commit, so no open cursor is left when the transaction ends.
    const auto end = qScopeGuard([&] {
        if (statement.isOpen())
            statement.close();
        if (transaction && transaction->active())
            transaction->commit();
    });
    statement.prepare(sql);
    // Parameters count from 0, and the list must have one value per placeholder: three for the
    // table query, two for the view query, one for the foreign keys.
    for (int index = 0; index < values.size(); ++index)
        statement.setParam(index, values.at(index));
    statement.execute();
    while (statement.fetch()) {
        TDependencyRow row;
        row.objectName = statement.isNull(0) ? QString() : statement.value(0).toString();
        row.columnName = statement.isNull(1) ? QString() : statement.value(1).toString();
        // A null type becomes -1, because 0 is the code the queries use for a table and a null
        // must not pass for one.
        row.code = statement.isNull(2) ? -1 : statement.value(2).toInt();
        built.add(row);
    }
    return built;
}

void TTableDependenciesPage::fill(const QString& objectName, TObjectType objectType)
{
    const bool view = objectType == otView;
    // The name is repeated once per placeholder, as each part of the union has its own.
    const TDependencyTree depending = view
        ? read(QString::fromLatin1(kViewDependingSql), {objectName, objectName})
        : read(QString::fromLatin1(kTableDependingSql), {objectName, objectName, objectName});
    const TDependencyTree dependant = read(QString::fromLatin1(kDependantSql), {objectName});
    showLists(depending, &dependant);
}

void TTableDependenciesPage::showLists(const TDependencyTree& depending, const TDependencyTree* dependant)
{
    show(m_depending, depending);
    m_dependingCount = depending.objectCount();
    // A null pointer means "one list": the second tree is hidden, emptied and counted as 0, and
    // the return below leaves the status panel untouched.
    m_dependant->setVisible(dependant != nullptr);
    if (!dependant) {
        m_dependant->clear();
        m_dependantCount = 0;
        return;
    }
    show(m_dependant, *dependant);
    m_dependantCount = dependant->objectCount();
    // With 3 depending and 1 dependant objects the panel shows the lc_Count message for 3,
    // followed by " / 1".
    if (m_services.status)
        m_services.status(
            0, formatMessage(lc("lc_Count"), m_dependingCount) + QStringLiteral(" / %1").arg(m_dependantCount));
}

} // namespace wyn
