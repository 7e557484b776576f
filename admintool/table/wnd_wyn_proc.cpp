/*
 * Shows one stored procedure or function: its parameters, what it uses and what uses it, its DDL,
 * the grants of a procedure and a printable sheet. Refresh reads the parameters into m_parameters
 * and fills the tree from them; each row keeps its index in that list, so the sheet can follow the
 * tree's order. Callers of a procedure come from the dependency table, while callers of a function
 * are found by searching source texts. Closing the window commits the system transaction.
 */
#include "admintool/table/wnd_wyn_proc.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/editors/edit_status.h"
#include "admintool/extract/ib_utils.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/shell/mdi_header_band.h"
#include "admintool/shell/object_images.h"
#include "admintool/table/object_html_sheet.h"
#include "admintool/table/table_ddl_page.h"
#include "admintool/table/table_dependencies_page.h"
#include "admintool/table/table_documentation_page.h"
#include "admintool/table/table_grants_page.h"
#include "admintool/table/table_tree.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace wyn {

namespace {

// Holds a row's index into m_parameters, which stays valid after the rows have been sorted.
constexpr int kParameterRole = Qt::UserRole + 1;

// What the routine uses; the second part reaches through the domains of the
// columns of a relation of the same name, as the catalogue files them.
const char* const kDependantSql =
    "SELECT RDB$DEPENDED_ON_NAME as Relation, RDB$FIELD_NAME, RDB$DEPENDED_ON_TYPE from RDB$DEPENDENCIES where "
    "(RDB$DEPENDENT_NAME = ?) and (RDB$DEPENDENT_TYPE = %1) union all SELECT DISTINCT d.rdb$depended_on_name as "
    "Relation, d.rdb$field_name, d.RDB$DEPENDED_ON_TYPE from rdb$dependencies d, rdb$relation_fields f where "
    "(d.rdb$dependent_type = 3) and (d.rdb$dependent_name = f.rdb$field_source) and (f.rdb$relation_name = ?) order "
    "by 1,2";

// What calls the procedure, as the server records it.
const char* const kProcedureDependingSql =
    "select RDB$DEPENDENT_NAME, RDB$FIELD_NAME, RDB$DEPENDENT_TYPE from RDB$DEPENDENCIES where "
    "(RDB$DEPENDED_ON_NAME = ?) and (RDB$DEPENDED_ON_TYPE = 5) order by 1,2";

// What calls the function: the sources, and computed columns, that hold its name and "(".
const char* const kFunctionDependingSql =
    "select rdb$procedure_name as Relation, null as RDB$FIELD_NAME, 5 from rdb$procedures where rdb$procedure_source "
    "containing ? union all select  rdb$trigger_name as Relation, null as RDB$FIELD_NAME, 2 from rdb$triggers where "
    "rdb$trigger_source containing ? union all select rdb$relation_name as Relation, null as RDB$FIELD_NAME, 1 from "
    "rdb$relations where rdb$view_source containing ? union all select rf.rdb$relation_name as Relation, null as "
    "RDB$FIELD_NAME, 0 from rdb$relation_fields rf, rdb$fields f where (f.rdb$field_name = rf.rdb$field_source) and "
    "(f.rdb$computed_source containing  ?)";

// The server's dependent type of a standalone procedure and of a function.
constexpr int kProcedureCode = 5;
// Either code takes the place of %1 in kDependantSql, so that a procedure and a function of the
// same name do not get each other's dependencies.
constexpr int kFunctionCode = 15;

} // namespace

// The window starts as a procedure window; an opener that shows a function has to change
// ObjectType before Refresh. Tabs are added in the order of the page constants, since those are
// used as tab indexes.
Twnd_wyn_Proc::Twnd_wyn_Proc(Services services, QWidget* parent)
    : TObjectWindow(std::move(services), kPlacementName, parent),
      m_parameterTree(new TTableTree),
      m_parameterDescription(new QTextEdit)
{
    ObjectType = otProcedure;
    m_parameterTree->setObjectName(QStringLiteral("tvParameters"));
    m_parameterTree->setHeaderLabels(
        {QString(), QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Description")});
    m_parameterTree->setColumnWidth(0, 36);
    m_parameterDescription->setObjectName(QStringLiteral("pnlParameterDescription"));
    m_parameterDescription->setReadOnly(true);
    m_parameterDescription->setToolTip(QStringLiteral("Parameter Description"));
    m_parameterDescription->setPlaceholderText(QStringLiteral("Parameter Description"));
    m_parameterDescription->hide();
    // The item is null when no row is current, which is treated like an empty description: the box
    // is cleared and hidden, leaving the tree the full height.
    connect(m_parameterTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        const QString text = item ? item->text(3) : QString();
        m_parameterDescription->setPlainText(text);
        m_parameterDescription->setVisible(!text.isEmpty());
    });
    auto* parameterPage = new QWidget;
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(m_parameterTree);
    splitter->addWidget(m_parameterDescription);
    // Only the tree has a stretch factor, so it takes the extra height when the window grows and
    // the description keeps its size.
    splitter->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(parameterPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    const TTablePageServices shared = pageServices();
    m_dependencies = new TTableDependenciesPage(shared);
    m_ddl = new TTableDdlPage(shared);
    m_grants = new TTableGrantsPage(shared);
    m_documentation = new TTableDocumentationPage(shared);
    pages()->addTab(parameterPage, QStringLiteral(" Parameters "));
    pages()->addTab(m_dependencies, QStringLiteral(" Dependencies "));
    pages()->addTab(m_ddl, QStringLiteral(" DDL "));
    pages()->addTab(m_grants, QStringLiteral(" Grants "));
    pages()->addTab(m_documentation, QStringLiteral(" Documentation "));
}

Twnd_wyn_Proc::~Twnd_wyn_Proc() = default;

// Reloads every page for the current name and type, or does nothing without a data module.
// Parameters come first because the documentation sheet is built from their tree, and the status
// comes last because it counts the new contents.
void Twnd_wyn_Proc::Refresh()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on each way out, also when a query throws.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    if (!dataModule())
        return;
    header()->takeFromWindow();
    fillParameters();
    fillDependencies();
    m_ddl->fill(ObjectName, ObjectType);
    m_documentation->fill(documentationLines());
    // Grants are read for a procedure only. For a function the tab is hidden, so entries from an
    // earlier procedure stay out of sight.
    const bool procedure = ObjectType == otProcedure;
    if (procedure)
        m_grants->fill(ObjectName, otProcedure);
    pages()->setTabVisible(pgGrants, procedure);
    showStatus(pages()->currentIndex());
}

// Replaces both the list and the tree, which must change together: an index kept in an old row
// would point into the wrong list.
void Twnd_wyn_Proc::fillParameters()
{
    readDescription();
    m_parameterTree->clear();
    m_parameters = TRoutineParameters::read(*dataModule(), ObjectName, ObjectType);
    const ObjectImages& images = ObjectImages::instance();
    for (int index = 0; index < m_parameters.size(); ++index) {
        const TRoutineParameter& parameter = m_parameters.at(index);
        auto* item =
            new QTreeWidgetItem(m_parameterTree, {QString(), parameter.name, parameter.type, parameter.description});
        item->setIcon(0, images.icon(parameter.output ? kOutputImage : kInputImage));
        // Stored while the row still stands at its place in the list; after the sort below, the
        // row number no longer tells which parameter it shows.
        item->setData(0, kParameterRole, index);
    }
    m_parameterTree->sortNodes();
}

// Builds two trees in opposite directions: what the routine uses and what uses it. The first
// statement takes the name twice, once for the routine and once for a relation of that name.
void Twnd_wyn_Proc::fillDependencies()
{
    const bool function = ObjectType == otFunction;
    const TDependencyTree dependant = m_dependencies->read(
        QString::fromLatin1(kDependantSql).arg(function ? kFunctionCode : kProcedureCode), {ObjectName, ObjectName});
    // The bracket narrows the text search to calls: for a function F_SUM it looks for "F_SUM(", so
    // a mere mention of the name is not a hit. CONTAINING ignores case, so f_sum( is found as
    // well.
    const QString called = ObjectName + QLatin1Char('(');
    // The function statement needs the text four times, for procedures, triggers, views and
    // computed columns. The procedure statement needs the bare name once.
    const TDependencyTree depending = function
        ? m_dependencies->read(QString::fromLatin1(kFunctionDependingSql), {called, called, called, called})
        : m_dependencies->read(QString::fromLatin1(kProcedureDependingSql), {ObjectName});
    m_dependencies->showLists(depending, &dependant);
}

// Goes through the tree rather than the list, so the sheet shows the parameters as they are sorted
// on screen. If the top row holds index 2, m_parameters.at(2) is printed first.
QStringList Twnd_wyn_Proc::documentationLines() const
{
    QList<TRoutineParameter> shown;
    for (QTreeWidgetItem* item : m_parameterTree->nodes())
        shown << m_parameters.at(item->data(0, kParameterRole).toInt());
    return TObjectHtmlSheet::routineLines(ObjectName, descriptionHeader()->text(), shown);
}

void Twnd_wyn_Proc::PreviewHTML()
{
    m_documentation->PreviewHTML();
}

// Gives the first status panel a text that suits the page; the documentation page leaves it as it
// was.
void Twnd_wyn_Proc::showStatus(int page)
{
    switch (page) {
    case pgParameters: showCount(int(m_parameters.size())); break;
    case pgDependencies:
        // Both directions share one panel: with 3 users and 2 used objects, the count text for 3
        // is followed by " / 2".
        setStatusText(0,
                      formatMessage(lc("lc_Count"), m_dependencies->dependingCount())
                          + QStringLiteral(" / %1").arg(m_dependencies->dependantCount()));
        break;
    case pgDDL: setStatusText(0, EditStatus::text(*m_ddl->editor())); break;
    case pgGrants: showCount(int(m_grants->nodes().size())); break;
    default: break;
    }
}

// The commit needs a data module, an open connection and a system transaction. If one is missing
// the step is skipped, so the window can still close after the connection has gone.
void Twnd_wyn_Proc::closeEvent(QCloseEvent* event)
{
    // The system transaction ends committed, even one that was active before.
    if (Tdm_wyn_Main* module = dataModule(); module && module->IBDB->connected() && module->transSystem)
        IBUtils::EndTransaction(*module->transSystem, true);
    // Runs after the commit and in every case, so the base class still does its own closing work
    // and decides about the event.
    TObjectWindow::closeEvent(event);
}

} // namespace wyn
