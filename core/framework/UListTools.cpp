/*
 * Connects a list window's menu entries to three tools that may or may not exist in the run.
 * install does the wiring once per window, and updateEntries sets which entries are enabled, at
 * once and again at each menu opening. The exporter is one function shared by the whole run, while
 * the two dialogs are created by class name through showDialog, which prepares them through their
 * role before showing them.
 */
#include "core/framework/UListTools.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UExportXlsRole.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UListExport.h"
#include "core/framework/UMainLstData.h"
#include "core/framework/UReportBlockRole.h"
#include "grid/BMDBGrid.h"
#include "platform/db/query.h"
#include "platform/os/soft_assert.h"

#include <QAction>
#include <QDebug>
#include <QDialog>
#include <QMenu>

#include <memory>

namespace {

// The dialog of a class, owned for the time it is shown; a class registered
// without its role is a programming error, logged.
template <class Role>
void showDialog(TFMainLstData* list, const QString& className, const std::function<void(Role&)>& prepare)
{
    std::unique_ptr<QObject> made(TClassRegistry::instance().Create(className, list));
    auto* role = dynamic_cast<Role*>(made.get());
    // Two views of one object: the role to prepare it and the dialog to show it. Both casts give
    // null when nothing was created, and the check below leaves before either is used.
    auto* dialog = qobject_cast<QDialog*>(made.get());
    TAMRO_ASSERT(role && dialog, qCritical() << className << "is not a dialog with its role"; return );
    prepare(*role);
    dialog->exec();
}

db::DataSet* gridRows(TFMainLstData* list)
{
    // The grid's own dataset comes first, so a tool works on the rows the grid is bound to; QData
    // serves when the grid has none.
    db::DataSet* rows = list->gridData->DataSet();
    return rows ? rows : list->QData;
}

} // namespace

TListTools::ListExporter& TListTools::listExporter()
{
    // Built on the first call, so the start-up can assign it without depending on the order of
    // static initialisation.
    static ListExporter exporter;
    return exporter;
}

void TListTools::install(TFMainLstData* list)
{
    // A started run (its data module made) exports through the system's
    // dialog unless the start-up gave another exporter.
    if (!listExporter() && GlobalData)
        TFListExport::offerInLists();
    const QPair<const char*, void (*)(TFMainLstData*)> entries[] = {
        {"Exporterlaliste1", &Exporterlaliste1Click},
        {"ExportationExcel1", &ExportationExcel1Click},
        {"Crerunblocdtats1", &Crerunblocdtats1Click},
    };
    // The handler is copied into the lambda because the table of entries ends with this method.
    // With the list as context, the connection ends with the list.
    for (const auto& entry : entries)
        if (QAction* action = list->menuAction(QString::fromLatin1(entry.first)))
            QObject::connect(action, &QAction::triggered, list, [list, click = entry.second] { click(list); });
    for (QMenu* menu : {list->popTool, list->popEtats})
        QObject::connect(menu, &QMenu::aboutToShow, list, [list] { updateEntries(list); });
    updateEntries(list);
}

void TListTools::updateEntries(TFMainLstData* list)
{
    const TClassRegistry& registry = TClassRegistry::instance();
    list->menuAction(QStringLiteral("Exporterlaliste1"))->setEnabled(bool(listExporter()));
    list->menuAction(QStringLiteral("ExportationExcel1"))->setEnabled(registry.IsRegistered(exportXlsClassName()));
    list->menuAction(QStringLiteral("Crerunblocdtats1"))->setEnabled(registry.IsRegistered(reportBlockClassName()));
}

void TListTools::Exporterlaliste1Click(TFMainLstData* list)
{
    if (listExporter())
        listExporter()(*gridRows(list), list->windowTitle(), list);
}

void TListTools::ExportationExcel1Click(TFMainLstData* list)
{
    // The rows are handed over before the dialog runs, so it already has its data when it appears.
    showDialog<TExportXlsRole>(list, exportXlsClassName(), [list](TExportXlsRole& dialog) {
        dialog.SetDataSet(gridRows(list), list->windowTitle());
    });
}

void TListTools::Crerunblocdtats1Click(TFMainLstData* list)
{
    const QString folder = list->reportSettings().ReportPath;
    showDialog<TReportBlockRole>(list, reportBlockClassName(),
                                 [folder](TReportBlockRole& dialog) { dialog.SetReportPath(folder); });
}
