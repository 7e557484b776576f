/*
 * Fills the report trees of a window's menus and runs a template picked from disk. install
 * connects the menus, and each opening then reloads their trees through the dispatch from the
 * folders in the window's settings. A record window has its tree under the first entry of each
 * menu; other windows have named submenus, some for the current row and some for the whole list. A
 * picked template goes from the file dialog through runChosenTemplate to the runner.
 */
#include "core/framework/UReportWindowMenus.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportRunner.h"
#include "core/framework/UReportSource.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace {

// Looks at the menu's direct entries, not deeper. An unknown name, or an entry without a submenu,
// gives null, which loadTree ignores; windows therefore need not have all the names.
QMenu* submenuNamed(QMenu* menu, const char* name)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String(name))
            return action->menu();
    return nullptr;
}

// The entries the window's menus carry by name ("btEtat", "variablesdtats1").
QAction* entryNamed(const TReportSource* window, const QString& name)
{
    // findChild searches nested submenus too, but by ownership: an action that was merely added to
    // the menu and belongs to another object is not found.
    for (QMenu* menu : window->reportMenus())
        if (QAction* action = menu->findChild<QAction*>(name))
            return action;
    return nullptr;
}

void loadTree(QMenu* menu, const QString& folder, bool listReports, TReportDispatch& dispatch)
{
    if (!menu)
        return;
    // Cleared before each load, so that opening a menu again does not double its entries; with no
    // folder the tree stays empty.
    TReportMenu::clearEntries(menu);
    if (!folder.isEmpty())
        dispatch.LoadTreeReport(menu, folder, listReports, 0, TReportWindowMenus::kReportImage);
}

// The list reports come from the report folder of the window's class, which
// the window's own ReportPath starts as: a module that empties ReportPath (it
// has no single-record reports) still offers its list reports.
QString listReportFolder(const TReportSource* list)
{
    const QString own = list->reportSettings().ReportPath;
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main)
        return own;
    const QString classFolder =
        main->getEtatPath(QString::fromLatin1(list->reportWidget()->metaObject()->className())).ReportPath;
    // The class folder wins when there is one. The window's own path serves when the class has
    // none or, above, when there is no main window.
    return classFolder.isEmpty() ? own : classFolder;
}

} // namespace

// Call it once per window: connections to lambdas are not merged, so a second call would run each
// handler twice. The widget is their context and ends them when it is destroyed, but the dispatch
// is captured by reference and must outlive the window.
void TReportWindowMenus::install(TReportSource* window, TReportDispatch& dispatch)
{
    QWidget* widget = window->reportWidget();
    if (window->reportKind() == TReportSource::ReportKind::Record) {
        // Connected after the window's own handler, which puts a fresh "Etats" entry first.
        for (QMenu* menu : window->reportMenus())
            QObject::connect(menu, &QMenu::aboutToShow, widget,
                             [window, &dispatch] { LoadReportTree(window, dispatch); });
        // Record windows stop here; the file picker and the variables entry below are connected
        // for the other kinds.
        return;
    }
    for (QMenu* menu : window->reportMenus())
        QObject::connect(menu, &QMenu::aboutToShow, widget, [window, &dispatch] { LoadReportTrees(window, dispatch); });
    for (const char* more : {"btEtat", "popEtat"})
        if (QAction* entry = entryNamed(window, QLatin1String(more)))
            QObject::connect(entry, &QAction::triggered, widget,
                             [window, &dispatch] { btEtatClick(window, dispatch); });
    if (QAction* variables = entryNamed(window, QStringLiteral("variablesdtats1")))
        QObject::connect(variables, &QAction::triggered, widget, [window] { variablesdtats1Click(window); });
}

void TReportWindowMenus::LoadReportTrees(TReportSource* list, TReportDispatch& dispatch)
{
    // Read at each opening, so a change of the window's settings shows the next time a menu opens.
    const QString folder = list->reportSettings().ReportPath;
    const QList<QMenu*> menus = list->reportMenus();
    for (QMenu* menu : menus) {
        loadTree(submenuNamed(menu, "menPopEtats"), folder, false, dispatch);
        loadTree(submenuNamed(menu, "PopListeEtat"), folder, false, dispatch);
    }
    // The all-rows trees are loaded even without a folder, which leaves them empty.
    const QString listFolder = listReportFolder(list);
    for (QMenu* menu : menus) {
        loadTree(submenuNamed(menu, "menPopEtatsListe"), listFolder, true, dispatch);
        loadTree(submenuNamed(menu, "popListeEtatsAll"), listFolder, true, dispatch);
    }
}

void TReportWindowMenus::LoadReportTree(TReportSource* detail, TReportDispatch& dispatch)
{
    for (QMenu* menu : detail->reportMenus()) {
        // Fetched anew at each opening, because the window's own handler has just replaced the
        // first entry. An empty menu is skipped.
        const QList<QAction*> entries = menu->actions();
        if (!entries.isEmpty())
            loadTree(entries.first()->menu(), detail->reportSettings().ReportPath, false, dispatch);
    }
}

QString TReportWindowMenus::templateFilter()
{
    // The .frf files can be picked, but CreateReport answers them with its old-format warning and
    // runs nothing.
    return QStringLiteral("Modèle FastReport 3 (*.fr3);;Modèle FastReport 2 (*.frf)");
}

void TReportWindowMenus::btEtatClick(TReportSource* list, TReportDispatch& dispatch)
{
    const QString chosen = QFileDialog::getOpenFileName(list->reportWidget(), QString(),
                                                        list->reportSettings().ReportPath, templateFilter());
    // Cancelling the dialog returns an empty name, and nothing runs.
    if (!chosen.isEmpty())
        runChosenTemplate(list, chosen, dispatch);
}

// The window must have a dataset, whose current row gives the key.
void TReportWindowMenus::runChosenTemplate(TReportSource* list, const QString& mFileName, TReportDispatch& dispatch)
{
    const TMainWindowInterface::EtatPath settings = list->reportSettings();
    // A missing key column is the dataset's own field-not-found error.
    const QString value = list->reportDataSet()->fieldByName(settings.ParamFieldName)->asString();
    // The report's id joins the window's object name and the key: "Clients" and "42" give
    // "Clients42". The caption is the file name without its folder. The second variable stays
    // empty, and the last three arguments ask for a new report, shown at once, without the
    // duplicate stamp.
    dispatch.runner().CreateReport(list->reportWidget()->objectName() + value, mFileName,
                                   QFileInfo(mFileName).fileName(), settings.ParamName, value, QString(), QString(),
                                   QString(), false, nullptr, false);
}

QString TReportWindowMenus::reportVariablesText(const TReportSource* form)
{
    const TMainWindowInterface::EtatPath settings = form->reportSettings();
    // Joined with + rather than filled in by arg(), so a folder name containing "%1" appears
    // unchanged. Settings that are empty leave their label with nothing after it.
    return QStringLiteral("Informations concernant la création des états sur ce module : \r\n\r\n- Chemin : ")
        + settings.ReportPath + QStringLiteral("\r\n\r\n") + QStringLiteral("- 1ere variable d'état : ")
        + settings.ParamName + QStringLiteral("\r\n") + QStringLiteral("- 1er champs : ") + settings.ParamFieldName
        + QStringLiteral("\r\n\r\n") + QStringLiteral("- 2eme variable d'état : ") + settings.ParamName2
        + QStringLiteral("\r\n") + QStringLiteral("- 2eme champs : ") + settings.ParamFieldName2;
}

void TReportWindowMenus::variablesdtats1Click(const TReportSource* form)
{
    ui::messages().information(reportVariablesText(form));
}
