/*
 * Shows one domain, trigger, generator or exception on tabs, choosing queries and visible pages by
 * ObjectType. Name and type must be set before Refresh, which loads the properties first, then the
 * related objects and the DDL, and ends with the status text. The property step also fills
 * m_domain, which the documentation sheet is later built from. The dependency statements share a
 * column order of name, field and type code, so one page can display all of them.
 */
#include "admintool/table/wnd_wyn_domain.h"

#include "admintool/editors/edit_status.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/shell/mdi_header_band.h"
#include "admintool/shell/object_images.h"
#include "admintool/table/object_html_sheet.h"
#include "admintool/table/table_ddl_page.h"
#include "admintool/table/table_dependencies_page.h"
#include "admintool/table/table_documentation_page.h"
#include "admintool/table/table_tree.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidgetItemIterator>

namespace wyn {

namespace {

// The tables, views and routines whose columns, parameters or arguments use
// the domain. A packaged routine is filed under its package, so that it is
// neither lost nor taken for a standalone routine of the same name.
const char* const kDomainSql =
    "SELECT F.RDB$RELATION_NAME as Relation, F.RDB$FIELD_NAME, 0 FROM RDB$RELATION_FIELDS F, RDB$RELATIONS R WHERE "
    "(F.RDB$RELATION_NAME = R.RDB$RELATION_NAME) AND (RDB$FIELD_SOURCE = ?) and R.RDB$VIEW_BLR is null union SELECT "
    "F.RDB$RELATION_NAME as Relation, F.RDB$FIELD_NAME, 1 FROM RDB$RELATION_FIELDS F, RDB$RELATIONS R WHERE "
    "(F.RDB$RELATION_NAME = R.RDB$RELATION_NAME) AND (RDB$FIELD_SOURCE = ?) and R.RDB$VIEW_BLR is not null union "
    "SELECT coalesce(RDB$PACKAGE_NAME, RDB$PROCEDURE_NAME) As Relation, RDB$PARAMETER_NAME as RDB$FIELD_NAME, "
    "iif(RDB$PACKAGE_NAME is null, 5, 18) FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$FIELD_SOURCE = ? union SELECT "
    "coalesce(RDB$PACKAGE_NAME, RDB$FUNCTION_NAME) As Relation, RDB$ARGUMENT_NAME as RDB$FIELD_NAME, "
    "iif(RDB$PACKAGE_NAME is null, 15, 18) FROM RDB$FUNCTION_ARGUMENTS WHERE RDB$FIELD_SOURCE = ?";

// Lists what the trigger uses. The first half takes its own dependency rows; the second takes rows
// of type 3, which are filed under a field source, and reaches them through the columns of a
// relation with the given name. Both halves are given the same name.
const char* const kTriggerSql =
    "select RDB$DEPENDED_ON_NAME as Relation, RDB$FIELD_NAME, RDB$DEPENDED_ON_TYPE from RDB$DEPENDENCIES where "
    "(RDB$DEPENDENT_NAME = ?) and (RDB$DEPENDENT_TYPE = 2) union all select distinct d.rdb$depended_on_name as "
    "Relation, d.rdb$field_name, d.RDB$DEPENDED_ON_TYPE from rdb$dependencies d, rdb$relation_fields f where "
    "(d.rdb$dependent_type = 3) and (d.rdb$dependent_name = f.rdb$field_source) and (f.rdb$relation_name = ?) order "
    "by 1,2";

// Lists what uses the generator, type 14. Rows of type 3 name only a field source, so the first
// half leaves them out and the second replaces them with the relations whose columns have that
// source. The fourth column is filled only when the relation is a view, which tells views from
// tables.
const char* const kGeneratorSql =
    "select D1.RDB$DEPENDENT_NAME, D1.RDB$FIELD_NAME, D1.RDB$DEPENDENT_TYPE, R1.rdb$relation_name from "
    "RDB$DEPENDENCIES D1 left join rdb$relations r1 on ((D1.RDB$DEPENDENT_NAME = r1.rdb$relation_name) and (not "
    "(r1.Rdb$View_Blr is null))) where (D1.RDB$DEPENDED_ON_TYPE = 14) and (D1.RDB$DEPENDENT_TYPE <> 3) and "
    "(D1.RDB$DEPENDED_ON_NAME = ?) union select distinct f2.rdb$relation_name, d2.rdb$field_name, "
    "d2.rdb$dependent_type, r2.rdb$relation_name from rdb$dependencies d2, rdb$relation_fields f2 left join "
    "rdb$relations r2 on ((f2.rdb$relation_name = r2.rdb$relation_name) and (not (r2.Rdb$View_Blr is null))) where "
    "(d2.rdb$dependent_type = 3) and (d2.rdb$dependent_name = f2.rdb$field_source) and (d2.rdb$depended_on_name = ?) "
    "order by 1, 2 ";

// Built like the generator statement, but for dependencies on type 7. Here too union removes equal
// rows, so a relation that both halves return with the same field and type appears once.
const char* const kExceptionSql =
    "select D.RDB$DEPENDENT_NAME as Relation, D.RDB$FIELD_NAME, D.RDB$DEPENDENT_TYPE, R.rdb$relation_name from "
    "RDB$DEPENDENCIES D left join rdb$relations r on ((D.RDB$DEPENDENT_NAME = r.rdb$relation_name) and (not "
    "(r.Rdb$View_Blr is null))) where (D.RDB$DEPENDED_ON_TYPE = 7) and (D.RDB$DEPENDENT_TYPE <> 3) and "
    "(D.RDB$DEPENDED_ON_NAME = ?) union select distinct f.rdb$relation_name as Relation, d.rdb$field_name, "
    "d.rdb$dependent_type, r.rdb$relation_name from rdb$dependencies d, rdb$relation_fields f left join "
    "rdb$relations r on ((f.rdb$relation_name = r.rdb$relation_name) and (not (r.Rdb$View_Blr is null))) where "
    "(d.rdb$dependent_type = 3) and (d.rdb$dependent_name = f.rdb$field_source) and (d.rdb$depended_on_name = ?) "
    "order by 1, 2";

} // namespace

// The pages are created without a parent and become owned by the tab widget when added. They must
// be added in the order of the Page enum, because its values serve as tab indexes in Refresh and
// showStatus.
Twnd_wyn_Domain::Twnd_wyn_Domain(Services services, QWidget* parent)
    : TObjectWindow(std::move(services), kPlacementName, parent),
      m_propertyTree(new TTableTree)
{
    m_propertyTree->setObjectName(QStringLiteral("tvGeneral"));
    m_propertyTree->setHeaderLabels({QString(), QStringLiteral("Property"), QStringLiteral("Value")});
    m_propertyTree->setColumnWidth(0, 36);
    m_propertyTree->setColumnWidth(1, 150);
    const TTablePageServices shared = pageServices();
    m_dependencies = new TTableDependenciesPage(shared);
    m_ddl = new TTableDdlPage(shared);
    m_documentation = new TTableDocumentationPage(shared);
    pages()->addTab(m_propertyTree, QStringLiteral(" General  "));
    pages()->addTab(m_dependencies, QStringLiteral(" Dependencies "));
    pages()->addTab(m_ddl, QStringLiteral(" DDL "));
    pages()->addTab(m_documentation, QStringLiteral(" Documentation "));
}

Twnd_wyn_Domain::~Twnd_wyn_Domain() = default;

// Reloads everything for the current ObjectName and ObjectType. Without a data module it returns
// early and leaves the pages as they were.
void Twnd_wyn_Domain::Refresh()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every way out, including the early return and an exception.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    if (!dataModule())
        return;
    header()->takeFromWindow();
    fillGeneral();
    fillDependencies();
    m_ddl->fill(ObjectName, ObjectType);
    const bool domain = ObjectType == otDomain;
    // The sheet is built from m_domain, which describes a domain only. For the other types it is
    // not filled and its tab is hidden below.
    if (domain)
        m_documentation->fill(documentationLines());
    pages()->setTabVisible(pgDocumentation, domain);
    // Comes last because the status text is taken from the lists and the editor that were just
    // filled.
    showStatus(pages()->currentIndex());
}

void Twnd_wyn_Domain::fillGeneral()
{
    readDescription();
    m_propertyTree->clear();
    // Returns the rows to show and is also handed m_domain, so this step has to run before
    // documentationLines.
    m_properties = TObjectProperties::read(*dataModule(), ObjectName, ObjectType, m_domain);
    const ObjectImages& images = ObjectImages::instance();
    for (const TPropertyRow& row : m_properties) {
        // A yes/no row leaves its text empty and shows an icon instead: "1" gives the set image,
        // and every other value the cleared one.
        auto* item = new QTreeWidgetItem(m_propertyTree, {QString(), row.name, row.check ? QString() : row.value});
        item->setIcon(0, images.icon(kRowImage));
        if (row.check)
            item->setIcon(2, images.icon(row.value == QLatin1String("1") ? kSetImage : kClearedImage));
        // Keeps the raw value with the node, since the visible text of a yes/no row no longer
        // holds it.
        item->setData(2, Qt::UserRole, row.value);
    }
    m_propertyTree->sortNodes();
}

// Picks the statement for the object type and shows its result as a single list; the null second
// argument means there is no opposite list. A type without a statement gets an empty tree, so
// nothing remains from an earlier object.
void Twnd_wyn_Domain::fillDependencies()
{
    const auto sqlOf = [this]() -> const char* {
        switch (ObjectType) {
        case otDomain: return kDomainSql;
        case otTrigger: return kTriggerSql;
        case otGenerator: return kGeneratorSql;
        case otException: return kExceptionSql;
        default: return nullptr;
        }
    };
    const char* sql = sqlOf();
    if (!sql) {
        m_dependencies->showLists(TDependencyTree(), nullptr);
        return;
    }
    // Each placeholder takes the object's name, so counting them gives the number of values: four
    // for a domain, two for a trigger, generator or exception. This holds as long as no statement
    // contains a question mark inside a literal.
    const qsizetype parameters = QString::fromLatin1(sql).count(QLatin1Char('?'));
    QStringList values;
    for (qsizetype index = 0; index < parameters; ++index)
        values << ObjectName;
    m_dependencies->showLists(m_dependencies->read(QString::fromLatin1(sql), values), nullptr);
}

int Twnd_wyn_Domain::dependencyNodeCount() const
{
    int count = 0;
    // The iterator visits nodes at every depth, so one category with two objects below it counts
    // as 3.
    for (QTreeWidgetItemIterator it(m_dependencies->dependingTree()); *it; ++it)
        ++count;
    return count;
}

// Reads the description from the header and the rest from m_domain, so it reflects the last
// Refresh and does not query the database again.
QStringList Twnd_wyn_Domain::documentationLines() const
{
    return TObjectHtmlSheet::domainLines(ObjectName, descriptionHeader()->text(), m_domain);
}

void Twnd_wyn_Domain::PreviewHTML()
{
    m_documentation->PreviewHTML();
}

// Counts belong to the list pages, and the DDL page reports the state of its editor. The
// documentation page has no text of its own and leaves the panel unchanged.
void Twnd_wyn_Domain::showStatus(int page)
{
    switch (page) {
    case pgGeneral: showCount(int(m_properties.size())); break;
    case pgDependencies: showCount(dependencyNodeCount()); break;
    case pgDDL: setStatusText(0, EditStatus::text(*m_ddl->editor())); break;
    default: break;
    }
}

} // namespace wyn
