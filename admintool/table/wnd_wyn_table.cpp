/*
 * Shows one database object in a tabbed window: fields, constraints, indices, dependencies,
 * triggers, DDL, data, grants and a printable sheet. Refresh reloads the key lists and the edit
 * statements and then calls enterPage, which fills the page in view; later tab changes reach
 * enterPage through pageChanged. The other pages talk back to the window through callbacks set up
 * in buildPages. Filled trees and their node lists are kept, because the sheet and the generated
 * SQL are built from them. Leaving the data page and closing the window both go through
 * CheckTransaction first, so edits that cannot be written hold the user where they are.
 */
#include "admintool/table/wnd_wyn_table.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/extract/ib_utils.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/common/wyn_error.h"
#include "admintool/shell/mdi_header_band.h"
#include "admintool/shell/window_placement.h"
#include "admintool/shell/object_images.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/table/table_catalogue.h"
#include "admintool/table/table_ddl_page.h"
#include "admintool/table/table_dependencies_page.h"
#include "admintool/table/table_documentation_page.h"
#include "admintool/table/table_grants_page.h"
#include "admintool/table/table_html_sheet.h"
#include "admintool/table/table_triggers_page.h"
#include "admintool/table/table_data_set.h"
#include "admintool/table/table_statements.h"
#include "admintool/table/table_tree.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace wyn {

namespace {

// The two icons of a yes/no column, which flagImage chooses between.
constexpr int kSetImage = 41;
constexpr int kClearedImage = 40;

// Column numbers of the field tree. They must stay in the order of the header labels given to
// tvFields in buildPages: fcName is 4, for example, and "Fieldname" is the fifth label.
enum FieldColumn {
    fcPosition,
    fcPK,
    fcFK,
    fcUNQ,
    fcName,
    fcType,
    fcDomain,
    fcLength,
    fcScale,
    fcSubtype,
    fcArray,
    fcNotNull,
    fcCharset,
    fcCollation,
    fcDescription,
    fcComputed,
    fcDefault
};

QIcon image(int index)
{
    return ObjectImages::instance().icon(index);
}

QIcon kindImage(TObjectType type)
{
    return image(GetObjectImageIndex(type));
}

QIcon flagImage(bool set)
{
    return image(set ? kSetImage : kClearedImage);
}

// Zero counts as "not applicable" and leaves the cell empty, so a scale of 0 shows nothing while
// -2 shows as "-2".
QString numberOrBlank(int value)
{
    return value == 0 ? QString() : QString::number(value);
}

// Takes the relation name as its single parameter. The computed source is null for an ordinary
// column, which is how buildEditStatements tells the writable columns apart. The order by gives
// the generated statements their column order.
const char* const kComputedFieldsSql =
    "select rf.rdb$field_name, f.rdb$computed_source from rdb$relation_fields rf join rdb$fields f on "
    "f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = ? order by rf.rdb$field_position";

} // namespace

// Builds the widgets but reads nothing from the database; the object's content arrives with the
// first Refresh. buildPages has to run before the layout is put together, since it creates
// m_pages.
Twnd_wyn_Table::Twnd_wyn_Table(Services services, QWidget* parent) : QWidget(parent), m_services(std::move(services))
{
    setObjectName(QString::fromLatin1(kPlacementName));
    FLF = m_services.layoutFile;
    m_header = new MdiHeaderBand(this);
    m_description = new QLabel;
    m_description->setObjectName(QStringLiteral("pnlDescription"));
    m_description->setToolTip(QStringLiteral("Description"));
    m_description->setWordWrap(true);
    m_description->hide();
    buildPages();
    buildFieldsPopup();

    m_sb = new TStatusBarPro;
    m_sb->setObjectName(QStringLiteral("sb"));
    // Four panels, so setStatusText accepts the indices 0 to 3.
    for (const int width : {200, 200, 200, 50})
        m_sb->Panels().Add()->setWidth(width);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_description);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_sb);
    // The page dispatch does not run for the first pages shown.
    m_pages->setCurrentIndex(pgFields);
    // Both tab widgets are set to their first page before the signals are connected. Connected
    // earlier, these calls could start a fill while the window is still being built.
    m_constraintPages->setCurrentIndex(0);
    connect(m_pages, &QTabWidget::currentChanged, this, &Twnd_wyn_Table::pageChanged);
    connect(m_constraintPages, &QTabWidget::currentChanged, this, &Twnd_wyn_Table::constraintPageChanged);
}

Twnd_wyn_Table::~Twnd_wyn_Table() = default;

// Wraps a tree as a tab page. With a panel, the two share a vertical splitter; without one, the
// tree fills the page alone. The layouts take the widgets over as children of the returned page.
QWidget* Twnd_wyn_Table::treePage(TTableTree* tree, QWidget* panel)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!panel) {
        layout->addWidget(tree);
        return page;
    }
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(tree);
    splitter->addWidget(panel);
    // Only the tree has a stretch factor, so extra height goes to it and the description panel
    // keeps its size.
    splitter->setStretchFactor(0, 1);
    layout->addWidget(splitter);
    return page;
}

// Creates the trees, the description panels and the page objects, and then adds the tabs. The
// callbacks capture this and use members such as m_sb that the constructor sets later, so they
// must not be called until construction is over.
void Twnd_wyn_Table::buildPages()
{
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("pc"));
    const auto tree = [this](const char* name, const QStringList& columns) {
        auto* made = new TTableTree;
        made->setObjectName(QString::fromLatin1(name));
        made->setHeaderLabels(columns);
        return made;
    };
    // The labels must match FieldColumn one for one, because fillFields writes its cells by those
    // numbers.
    m_fields =
        tree("tvFields",
             {QStringLiteral("#"), QStringLiteral("PK"), QStringLiteral("FK"), QStringLiteral("UNQ"),
              QStringLiteral("Fieldname"), QStringLiteral("Fieldtype"), QStringLiteral("Domain"),
              QStringLiteral("Length"), QStringLiteral("Scale"), QStringLiteral("Subtype"), QStringLiteral("Array"),
              QStringLiteral("Not Null"), QStringLiteral("Charset"), QStringLiteral("Collation"),
              QStringLiteral("Description"), QStringLiteral("Computer Source"), QStringLiteral("Default Source")});
    m_fields->setSearchFromLastHit(true);
    for (const int column : {fcPosition, fcPK, fcFK, fcUNQ})
        m_fields->setColumnWidth(column, 36);
    m_primaryKeys = tree("tvPrimaryKeys", {QString(), QStringLiteral("Constraint Name"), QStringLiteral("On Field")});
    m_foreignKeys =
        tree("tvForeignKeys",
             {QString(), QStringLiteral("Constraint Name"), QStringLiteral("On Field"), QStringLiteral("FK Table"),
              QStringLiteral("FK Field"), QStringLiteral("Update Rule"), QStringLiteral("Delete Rule")});
    m_checks = tree("tvChecks", {QString(), QStringLiteral("Constraint Name"), QStringLiteral("Source")});
    m_uniques = tree("tvUniques", {QString(), QStringLiteral("Constraint Name"), QStringLiteral("On Field")});
    m_indices = tree("tvIndices",
                     {QString(), QStringLiteral("Index"), QStringLiteral("On Field"), QStringLiteral("Primary"),
                      QStringLiteral("Foreign"), QStringLiteral("Unique"), QStringLiteral("Descending"),
                      QStringLiteral("Active"), QStringLiteral("Statistics"), QStringLiteral("Description")});

    // Description panels start hidden and appear only when the current row has a text to show.
    const auto describe = [](const char* name, const char* title) {
        auto* panel = new QTextEdit;
        panel->setObjectName(QString::fromLatin1(name));
        panel->setReadOnly(true);
        panel->setToolTip(QString::fromLatin1(title));
        panel->setPlaceholderText(QString::fromLatin1(title));
        panel->hide();
        return panel;
    };
    m_fieldDescription = describe("pnlFieldDescription", "Field Description");
    m_indexDescription = describe("pnlIndexDescription", "Index Description");
    const auto showDescription = [](QTextEdit* panel, const QString& text) {
        panel->setPlainText(text);
        panel->setVisible(!text.isEmpty());
    };
    // The item is null when no row is current, as after the tree is cleared; the empty text then
    // hides the panel.
    connect(m_fields, &QTreeWidget::currentItemChanged, this, [this, showDescription](QTreeWidgetItem* item) {
        showDescription(m_fieldDescription, item ? item->text(fcDescription) : QString());
    });
    connect(m_indices, &QTreeWidget::currentItemChanged, this, [this, showDescription](QTreeWidgetItem* item) {
        // Column 9 is "Description", the last of the ten index columns, written by fillIndices.
        showDescription(m_indexDescription, item ? item->text(9) : QString());
    });

    m_constraintPages = new QTabWidget;
    m_constraintPages->setObjectName(QStringLiteral("pcConstraints"));
    // The order of these tabs must match the tree array in constraintPageChanged, which picks the
    // tree to count by tab index.
    m_constraintPages->addTab(treePage(m_primaryKeys), QStringLiteral(" Primary Keys "));
    m_constraintPages->addTab(treePage(m_foreignKeys), QStringLiteral(" Foreign Keys "));
    m_constraintPages->addTab(treePage(m_checks), QStringLiteral(" Checks "));
    m_constraintPages->addTab(treePage(m_uniques), QStringLiteral(" Uniques "));

    TTableDataPage::Services data;
    // Reports the parameters of the window's connection. Without a connected database it returns
    // false and leaves the three outputs untouched, so a caller must test the result before using
    // them.
    data.connection = [this](QString& database, QStringList& params, QString& charset) {
        Tdm_wyn_Main* module = m_services.dataModule;
        if (!module || !module->IBDB || !module->IBDB->connected())
            return false;
        database = module->IBDB->databaseName();
        params = module->IBDB->params();
        charset = module->ActiveConnection.Charset;
        return true;
    };
    data.connected = m_services.connected;
    data.settings = m_services.settings;
    data.status = [this](int panel, const QString& text) { setStatusText(panel, text); };
    data.modifiedChanged = [this](bool modified) { setModified(modified); };
    data.recordView = [this](TTableData& rows) {
        if (m_services.recordView)
            m_services.recordView(rows, this);
    };
    data.clipboard = [this](const QString& text) { toClipboard(text); };
    data.caption = [this] { return caption(); };
    data.hooks = m_services.hooks;
    m_data = new TTableDataPage(std::move(data));

    TTablePageServices pageServices;
    pageServices.dataModule = m_services.dataModule;
    pageServices.status = [this](int panel, const QString& text) { setStatusText(panel, text); };
    pageServices.showObjectProps = m_services.showObjectProps;
    pageServices.grantManager = m_services.grantManager;
    pageServices.clipboard = [this](const QString& text) { toClipboard(text); };
    // Offers the page both as HTML and as plain text, so the receiving program can take the form
    // it supports. A clipboardPage service, if set, replaces the system clipboard altogether.
    pageServices.clipboardPage = [this](const QString& html, const QString& text) {
        if (m_services.clipboardPage) {
            m_services.clipboardPage(html, text);
            return;
        }
        auto* page = new QMimeData;
        page->setHtml(html);
        page->setText(text);
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QApplication::clipboard()->setMimeData(page);
    };
    m_dependencies = new TTableDependenciesPage(pageServices);
    m_triggers = new TTableTriggersPage(pageServices);
    m_ddl = new TTableDdlPage(pageServices);
    m_grants = new TTableGrantsPage(pageServices);
    m_documentation = new TTableDocumentationPage(pageServices);

    // The tab order must match the page enumerators: enterPage, pageChanged and setTabVisible all
    // use the tab index as a page number. A new page therefore needs its enumerator and its tab at
    // the same position.
    m_pages->addTab(treePage(m_fields, m_fieldDescription), QStringLiteral(" Fields "));
    m_pages->addTab(m_constraintPages, QStringLiteral(" Constraints "));
    m_pages->addTab(treePage(m_indices, m_indexDescription), QStringLiteral(" Indices "));
    m_pages->addTab(m_dependencies, QStringLiteral(" Dependencies "));
    m_pages->addTab(m_triggers, QStringLiteral(" Triggers "));
    m_pages->addTab(m_ddl, QStringLiteral(" DDL "));
    m_pages->addTab(m_data, QStringLiteral(" Data "));
    m_pages->addTab(m_grants, QStringLiteral(" Grants "));
    m_pages->addTab(m_documentation, QStringLiteral(" Documentation "));
}

void Twnd_wyn_Table::buildFieldsPopup()
{
    m_fieldsPopup = new QMenu(this);
    m_fieldsPopup->setObjectName(QStringLiteral("pmFields"));
    // Makes one menu entry and wires it to its handler. The menu owns the action, and the object
    // name is what action() finds it by, so renaming an entry breaks lookups by the old name.
    const auto item = [this](QMenu* menu, const char* name, const char* caption, auto handler) {
        QAction* made = menu->addAction(QString::fromLatin1(caption));
        made->setObjectName(QString::fromLatin1(name));
        connect(made, &QAction::triggered, this, handler);
        return made;
    };
    item(m_fieldsPopup, "mmCopyObjectName", "Copy object name", [this] { toClipboard(ObjectName); });
    item(m_fieldsPopup, "mmCopyFieldName", "Copy field name", [this] {
        // With no current row there is no field name, and the clipboard keeps what it had.
        if (QTreeWidgetItem* node = m_fields->currentItem())
            toClipboard(node->text(fcName));
    });
    QMenu* select = m_fieldsPopup->addMenu(QStringLiteral("Create SELECT stament to"));
    item(select, "mmSelectClipboard", "Clipboard", [this] { toClipboard(selectStatement()); });
    item(select, "mmSelectEditor", "SQL Editor", [this] { toSqlEditor(selectStatement()); });
    QMenu* insert = m_fieldsPopup->addMenu(QStringLiteral("Create INSERT stament to clipboard with"));
    item(insert, "mmInsertAll", "all fields", [this] { toClipboard(insertStatement(false)); });
    item(insert, "mmInsertRequired", "only required fields", [this] { toClipboard(insertStatement(true)); });
    item(m_fieldsPopup, "mmUpdate", "Create UPDATE stamenent to clipboard", [this] { toClipboard(updateStatement()); });
    item(m_fieldsPopup, "mmDelete", "Create DELETE stament to clipboard", [this] { toClipboard(deleteStatement()); });
    QMenu* view = m_fieldsPopup->addMenu(QStringLiteral("Create View DDL to"));
    item(view, "mmViewClipboard", "Clipboard", [this] { toClipboard(viewDefinition()); });
    item(view, "mmViewEditor", "SQLEditor", [this] { toSqlEditor(viewDefinition()); });
    m_fields->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_fields, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The statements in this menu are offered for tables only; for other object types a right
        // click does nothing. The position arrives in viewport coordinates, hence the mapping
        // through the viewport and not the tree.
        if (ObjectType == otTable)
            m_fieldsPopup->popup(m_fields->viewport()->mapToGlobal(at));
    });
}

QAction* Twnd_wyn_Table::action(const char* name) const
{
    // The search covers nested children, so entries in the submenus are found too. An unknown name
    // gives null.
    return findChild<QAction*>(QString::fromLatin1(name));
}

// The object name stands in while the window has no title, so messages that use the caption can
// still name the object.
QString Twnd_wyn_Table::caption() const
{
    return windowTitle().isEmpty() ? ObjectName : windowTitle();
}

void Twnd_wyn_Table::setStatusText(int panel, const QString& text)
{
    // A panel number outside the bar is ignored.
    if (panel >= 0 && panel < m_sb->Panels().Count())
        m_sb->Panels().Items(panel)->setText(text);
}

void Twnd_wyn_Table::setModified(bool modified)
{
    m_modified = modified;
    m_data->SetControls();
}

// Reloads everything that depends on the object and then refills the page in view. ObjectName,
// ObjectType and DescriptionColumn must be set before the call, since the queries and the choice
// of pages rest on them.
void Twnd_wyn_Table::Refresh()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every way out, including the early return below and an
    // exception from a query.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    Tdm_wyn_Main* module = m_services.dataModule;
    if (!module)
        return;
    // Reduces the database path to its bare file name, whichever slash it uses and with or without
    // a server prefix. For the table ORDERS, "srv:C:/data/shop.fdb" becomes "shop.fdb" and then
    // the section name "shop.ORDERS". The second cut matters for names without a slash:
    // "srv:shop.fdb" also gives "shop.fdb".
    QString file = module->IBDB->databaseName();
    file.replace(QLatin1Char('/'), QLatin1Char('\\'));
    file = file.mid(file.lastIndexOf(QLatin1Char('\\')) + 1);
    file = file.mid(file.lastIndexOf(QLatin1Char(':')) + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 is not taken as the start of an extension, so a file named ".fdb" keeps
    // its whole name.
    FLS = (dot > 0 ? file.left(dot) : file) + QLatin1Char('.') + ObjectName;
    m_header->takeFromWindow();
    // Rows without pending edits are closed because they may no longer fit the object. Rows with
    // unsaved edits stay open, so a refresh does not discard them.
    if (m_data->data().active() && !m_data->Modified())
        m_data->data().close();
    db::Statement& system = module->ibsqlSystem();
    // The key lists come before the rest: buildEditStatements and setObject need PrimaryKeys, and
    // fillFields marks its rows from all three.
    PrimaryKeys = IBUtils::GetPKFields(system, ObjectName);
    ForeignFields = IBUtils::GetFKFields(system, ObjectName);
    UniqueFields = IBUtils::GetUniqueFields(system, ObjectName);
    buildEditStatements();
    m_data->setObject(ObjectName, ObjectType == otTable, PrimaryKeys);
    m_data->setEditStatements(m_statements);
    m_data->setLayoutPlace(FLF, FLS);
    const bool table = ObjectType == otTable;
    // Only a table shows the constraint and index pages. The current index is read after this
    // step, because hiding the current tab makes Qt select another one.
    m_pages->setTabVisible(pgConstraints, table);
    m_pages->setTabVisible(pgIndices, table);
    enterPage(m_pages->currentIndex());
}

// Builds the four statements with which the data page writes and rereads rows. They are emptied
// first, so an object that is not a table ends up with none, and nothing is left over from an
// earlier load.
void Twnd_wyn_Table::buildEditStatements()
{
    m_statements = {};
    if (ObjectType != otTable)
        return;
    Tdm_wyn_Main* module = m_services.dataModule;
    db::Statement& system = module->ibsqlSystem();
    // Two lists are kept because computed columns may be read but not written. With ID, QTY, PRICE
    // and a computed TOTAL, all holds four names and writable the first three.
    QStringList all;
    QStringList writable;
    db::Transaction* transaction = system.transaction();
    // An already running transaction is used as it is; starting is needed only when none is
    // active.
    if (transaction && !transaction->active())
        transaction->start();
    {
        // Closes the cursor before committing and also runs when a query throws, so the shared
        // system statement is left closed for its next user.
        const auto end = qScopeGuard([&] {
            if (system.isOpen())
                system.close();
            if (transaction && transaction->active())
                transaction->commit();
        });
        system.prepare(QString::fromLatin1(kComputedFieldsSql));
        system.setParam(0, ObjectName);
        system.execute();
        while (system.fetch()) {
            // The system tables pad their names with blanks; untrimmed, the padding would get into
            // the generated statements.
            const QString name = system.value(0).toString().trimmed();
            all << name;
            // The server computes these: no statement may write them.
            if (system.isNull(1))
                writable << name;
        }
    }
    // Key names enter the WHERE quoted, as every other name.
    QStringList keys;
    // PrimaryKeys is a comma-separated list: "ID,LINE" is split, each name is quoted by itself,
    // and the parts are joined again. Quoting the whole list would turn it into a single name. A
    // table without a primary key gives an empty key text.
    for (const QString& key : PrimaryKeys.split(QLatin1Char(','), Qt::SkipEmptyParts))
        keys << IBUtils::QuoteIdentifier(key.trimmed());
    const QString keyText = keys.join(QLatin1Char(','));
    // Update and insert get only the writable columns, while delete and refresh get the full list.
    m_statements.modify = IBUtils::BuildUpdateSQL(writable, ObjectName, keyText);
    m_statements.insert = IBUtils::BuildInsertSQL(writable, ObjectName);
    m_statements.remove = IBUtils::BuildDeleteSQL(all, ObjectName, keyText);
    m_statements.refresh = IBUtils::BuildRefreshSQL(all, ObjectName, keyText);
}

void Twnd_wyn_Table::showCount(int count)
{
    setStatusText(0, formatMessage(lc("lc_Count"), count));
}

// Loads a page each time it is entered, so its content is read again and not kept from the last
// visit. Pages listed here with showCount also put their row count in the first status panel.
void Twnd_wyn_Table::enterPage(int page)
{
    switch (page) {
    case pgFields:
        fillFields();
        // The indices are loaded along with the fields because documentationLines reads the index
        // tree; the sheet then has them even if the Indices page was never opened.
        if (ObjectType == otTable)
            fillIndices();
        showCount(int(m_fieldNodes.size()));
        break;
    case pgConstraints:
        fillConstraints();
        constraintPageChanged();
        break;
    case pgIndices:
        fillIndices();
        showCount(int(m_indexNodes.size()));
        break;
    case pgDependencies: m_dependencies->fill(ObjectName, ObjectType); break;
    case pgTriggers: m_triggers->fill(ObjectName); break;
    case pgDDL: m_ddl->fill(ObjectName, ObjectType); break;
    case pgData: m_data->openData(); break;
    case pgGrants: m_grants->fill(ObjectName, ObjectType); break;
    case pgDocumentation: m_documentation->fill(documentationLines()); break;
    default: break;
    }
}

// Runs after the tab has already changed, so refusing to leave the data page means switching back
// to it. m_currentPage still holds the page being left until the check has passed.
void Twnd_wyn_Table::pageChanged(int page)
{
    // Switching back raises the same signal again; the flag swallows it, so the data page is
    // neither checked nor reopened.
    if (m_switchingBack)
        return;
    if (m_currentPage == pgData && !CheckTransaction()) {
        // The edits could not be written: they stay, on their page.
        m_switchingBack = true;
        m_pages->setCurrentIndex(pgData);
        m_switchingBack = false;
        return;
    }
    m_currentPage = page;
    enterPage(page);
}

void Twnd_wyn_Table::constraintPageChanged()
{
    // Same order as the tabs of pcConstraints. The range check below covers the index -1 that Qt
    // reports when no tab is current.
    const TTableTree* trees[] = {m_primaryKeys, m_foreignKeys, m_checks, m_uniques};
    const int index = m_constraintPages->currentIndex();
    if (index >= 0 && index < 4)
        showCount(trees[index]->topLevelItemCount());
}

// Reloads the object's description and its field rows. Refresh must have set the three key lists,
// which decide the PK, FK and UNQ marks.
void Twnd_wyn_Table::fillFields()
{
    m_fields->clear();
    m_fieldNodes.clear();
    Tdm_wyn_Main* module = m_services.dataModule;
    // An empty DescriptionColumn means there is no description to ask for, so the query is skipped
    // and the label stays hidden.
    const QString description =
        DescriptionColumn.isEmpty() ? QString() : module->GetDescription(ObjectName, ObjectType);
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
    TTableCatalogue catalogue(module->ibsqlSystem(), module->IBDBInfo(), DescriptionColumn);
    m_fields->setUpdatesEnabled(false);
    // Repainting is switched back on even if reading the catalogue throws; otherwise the tree
    // would stay frozen. Open data rows are closed here too, unless they hold unsaved edits.
    const auto end = qScopeGuard([this] {
        m_fields->setUpdatesEnabled(true);
        if (m_data->data().active() && !m_data->Modified())
            m_data->data().close();
    });
    m_fieldNodes = catalogue.fields(ObjectName, PrimaryKeys, ForeignFields, UniqueFields);
    for (const TFieldNode& node : m_fieldNodes) {
        auto* item = new QTreeWidgetItem(m_fields);
        item->setText(fcPosition, QString::number(node.position));
        if (node.inPrimaryKey)
            item->setIcon(fcPK, kindImage(otPrimary));
        if (node.inForeignKey)
            item->setIcon(fcFK, kindImage(otForeign));
        // A primary key field shows only the key mark, although its values are unique as well.
        if (node.inUnique && !node.inPrimaryKey)
            item->setIcon(fcUNQ, kindImage(otUnique));
        item->setText(fcName, node.name);
        item->setText(fcType, node.typeName);
        item->setText(fcDomain, node.domain);
        item->setText(fcLength, numberOrBlank(node.length));
        item->setText(fcScale, numberOrBlank(node.scale));
        item->setText(fcSubtype, node.subType);
        item->setText(fcArray, node.arrayBounds);
        item->setIcon(fcNotNull, flagImage(node.notNull));
        // The icon cannot be read back as a value, so the flag is also stored as data;
        // insertStatement picks the required fields from it.
        item->setData(fcNotNull, Qt::UserRole, node.notNull);
        item->setText(fcCharset, node.charset);
        item->setText(fcCollation, node.collation);
        item->setText(fcDescription, node.description);
        item->setText(fcComputed, node.computedSource);
        item->setText(fcDefault, node.defaultSource);
    }
    // Sorting reorders the tree but not m_fieldNodes, so a row's position must not be used as an
    // index into that list.
    m_fields->sortNodes();
}

// Fills all four constraint trees at once, so moving between the inner tabs needs no further query
// and only updates the count.
void Twnd_wyn_Table::fillConstraints()
{
    Tdm_wyn_Main* module = m_services.dataModule;
    TTableCatalogue catalogue(module->ibsqlSystem(), module->IBDBInfo(), DescriptionColumn);
    for (TTableTree* tree : {m_primaryKeys, m_foreignKeys, m_checks, m_uniques})
        tree->clear();
    for (const TPrimaryKeyNode& node : catalogue.primaryKey(ObjectName)) {
        auto* item = new QTreeWidgetItem(m_primaryKeys, {QString(), node.name, node.columns});
        item->setIcon(0, kindImage(otPrimary));
    }
    for (const TForeignKeyNode& node : catalogue.foreignKeys(ObjectName)) {
        auto* item = new QTreeWidgetItem(m_foreignKeys,
                                         {QString(), node.name, node.column, node.referencedTable,
                                          node.referencedColumn, node.updateRule, node.deleteRule});
        item->setIcon(0, kindImage(otForeign));
    }
    for (const TCheckNode& node : catalogue.checks(ObjectName)) {
        auto* item = new QTreeWidgetItem(m_checks, {QString(), node.name, node.source});
        item->setIcon(0, kindImage(otCheck));
    }
    for (const TUniqueNode& node : catalogue.uniques(ObjectName)) {
        auto* item = new QTreeWidgetItem(m_uniques, {QString(), node.name, node.column});
        item->setIcon(0, kindImage(otUnique));
    }
    for (TTableTree* tree : {m_primaryKeys, m_foreignKeys, m_checks, m_uniques})
        tree->sortNodes();
}

void Twnd_wyn_Table::fillIndices()
{
    Tdm_wyn_Main* module = m_services.dataModule;
    TTableCatalogue catalogue(module->ibsqlSystem(), module->IBDBInfo(), DescriptionColumn);
    m_indices->clear();
    // As in fillFields, open data rows without unsaved edits are closed on the way out, even after
    // an exception.
    const auto end = qScopeGuard([this] {
        if (m_data->data().active() && !m_data->Modified())
            m_data->data().close();
    });
    const QStringList keys = PrimaryKeys.split(QLatin1Char(','), Qt::SkipEmptyParts);
    m_indexNodes = catalogue.indices(ObjectName, keys.join(QLatin1Char(',')));
    for (const TIndexNode& node : m_indexNodes) {
        auto* item = new QTreeWidgetItem(m_indices);
        // The first match wins: primary, then foreign, then unique. A primary key index is
        // normally unique too but gets only the primary icon here, while the flag columns below
        // show each property separately. An index with none of the three has no icon.
        if (node.primary)
            item->setIcon(0, kindImage(otPrimary));
        else if (!node.foreignKey.isEmpty())
            item->setIcon(0, kindImage(otForeign));
        else if (node.unique)
            item->setIcon(0, kindImage(otUnique));
        item->setText(1, node.name);
        item->setText(2, node.columns);
        item->setIcon(3, flagImage(node.primary));
        item->setIcon(4, flagImage(!node.foreignKey.isEmpty()));
        item->setIcon(5, flagImage(node.unique));
        item->setIcon(6, flagImage(node.descending));
        item->setIcon(7, flagImage(node.active));
        // Selectivity is a small fraction, so fifteen decimals are shown: 0.25 appears as
        // 0.250000000000000.
        item->setText(8, QString::asprintf("%1.15f", node.selectivity));
        item->setText(9, node.description);
    }
    m_indices->sortNodes();
}

// Names in the order the tree shows them, so the SELECT and the view definition follow the user's
// sorting and not the order in the table.
QStringList Twnd_wyn_Table::fieldOrder() const
{
    QStringList names;
    for (QTreeWidgetItem* item : m_fields->nodes())
        names << item->text(fcName);
    return names;
}

// The trees supply the order and the node lists the full data, joined by name because sorting
// breaks any match by position. A row with no node of its name is left out of the sheet.
QStringList Twnd_wyn_Table::documentationLines() const
{
    QList<TFieldNode> fields;
    for (QTreeWidgetItem* item : m_fields->nodes())
        for (const TFieldNode& node : m_fieldNodes)
            if (node.name == item->text(fcName)) {
                fields << node;
                break;
            }
    QList<TIndexNode> indices;
    for (QTreeWidgetItem* item : m_indices->nodes())
        for (const TIndexNode& node : m_indexNodes)
            if (node.name == item->text(1)) {
                indices << node;
                break;
            }
    return TTableHtmlSheet::lines(ObjectName, m_description->text(), fields, indices);
}

void Twnd_wyn_Table::PreviewHTML()
{
    m_documentation->PreviewHTML();
}

QString Twnd_wyn_Table::selectStatement() const
{
    return TTableStatements::Select(fieldOrder(), ObjectName);
}

QString Twnd_wyn_Table::viewDefinition() const
{
    return TTableStatements::ViewDefinition(fieldOrder(), ObjectName);
}

// The full form is the prepared statement, which leaves out computed columns. The required form is
// built on each call from the rows marked not null, in the tree's current order.
QString Twnd_wyn_Table::insertStatement(bool requiredOnly) const
{
    if (!requiredOnly)
        return m_statements.insert;
    QStringList required;
    for (QTreeWidgetItem* item : m_fields->nodes())
        if (item->data(fcNotNull, Qt::UserRole).toBool())
            required << item->text(fcName);
    return TTableStatements::InsertRequired(required, ObjectName);
}

// A clipboard service, if set, replaces the system clipboard.
void Twnd_wyn_Table::toClipboard(const QString& text)
{
    if (m_services.clipboard)
        m_services.clipboard(text);
    else
        QApplication::clipboard()->setText(text);
}

// Does nothing when there is no editor service or the service returns no editor.
void Twnd_wyn_Table::toSqlEditor(const QString& text)
{
    if (!m_services.sqlEditor)
        return;
    if (ISqlTextSink* editor = m_services.sqlEditor())
        editor->addStatement(text);
}

void Twnd_wyn_Table::SetControls()
{
    m_header->takeFromWindow();
    m_data->SetControls();
}

// False means that pending edits could not be written; pageChanged and closeEvent then stay where
// they are.
bool Twnd_wyn_Table::CheckTransaction()
{
    return m_data->CheckTransaction(caption());
}

// The answer is the same whether or not the data page holds unsaved edits.
IConnectionBound::Answer Twnd_wyn_Table::disconnecting()
{
    return Close;
}

void Twnd_wyn_Table::connectionLost()
{
    m_data->connectionLost();
}

// The order matters: edits are applied first, then the data is closed, and only then are the
// transactions ended. Nothing is torn down before the edits are settled, so an ignored close
// leaves the window usable.
void Twnd_wyn_Table::closeEvent(QCloseEvent* event)
{
    // A failed apply keeps the window, and its edits, open.
    if (!CheckTransaction()) {
        event->ignore();
        return;
    }
    m_data->closeData();
    // The placement belongs to the surrounding MDI frame. A window shown without such a frame, or
    // without a placement file, saves nothing.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && !m_services.placementFile.isEmpty()) {
        try {
            WindowPlacement(m_services.placementFile, QString::fromLatin1(kPlacementName)).save(frame);
        } catch (const WynError&) {
            // A placement that cannot be written costs only the next opening's place.
        }
    }
    Tdm_wyn_Main* module = m_services.dataModule;
    // The connected service has the say when it is set; otherwise the module's own database is
    // asked.
    const bool alive = m_services.connected ? m_services.connected() : (module && module->IBDB->connected());
    // With the connection gone the transactions are left alone, since ending them needs the
    // server.
    if (module && alive) {
        // The system transaction is rolled back, while transDB is committed. Each is ended only if
        // active.
        if (module->transSystem->active())
            module->transSystem->rollback();
        if (module->transDB->active())
            module->transDB->commit();
    }
    QWidget::closeEvent(event);
}

} // namespace wyn
