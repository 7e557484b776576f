/*
 * Turns a click on a report menu entry into a report run, an opened document or a block of
 * reports. ClickTree chooses by the file's extension; for a template, ClickTreeReport then looks
 * at the entry's menu and the current window to settle the folder, the report identifier and the
 * parameters. These travel in a ReportTarget to run(), the one passage to
 * TReportRunner::CreateReport. Runs over several rows or templates hand the report returned by one
 * call to the next, and only the last call is made without mPrepare, so the order of calls
 * matters.
 */
#include "core/framework/UReportDispatch.h"

#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UReportRunner.h"
#include "core/framework/UReportSource.h"
#include "core/framework/UReportWindow.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/os/shell.h"
#include "platform/report/report.h"
#include "platform/text/code_page.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace {

// The documents window, when the application has it; tools without it use the desktop's viewer.
const QString kDocumentsWindow = QStringLiteral("TFAM015B");

// The metaobject gives the window's real class, whatever the pointer's type; without a window the
// name is empty and matches none of the kinds tested below.
QString className(const QWidget* window)
{
    return window ? QString::fromLatin1(window->metaObject()->className()) : QString();
}

// The menus a window builds are its children; an entry belongs to the
// window when its outermost menu does.
bool belongsTo(const QAction* entry, const QWidget* window)
{
    if (!window)
        return false;
    // Starts at the outermost menu and climbs its parents, so an entry in a nested sub-menu is
    // still traced to the window that owns the whole menu.
    for (const QObject* object = TReportMenu::rootMenuOf(entry); object; object = object->parent())
        if (object == window)
            return true;
    return false;
}

bool isAllRowsEntry(const QAction* entry)
{
    // Two neighbouring tags, kListFileTag and the one after it, both ask for the whole list;
    // entries with another tag print the current row.
    const int tag = TReportMenu::tagOf(entry);
    return tag == TReportMenu::kListFileTag || tag == TReportMenu::kListFileTag + 1;
}

// A template exists as ".fr3" or, for the older saves, as ".fr4".
QString templatePath(const QString& withoutExtension)
{
    const QString fr3 = withoutExtension + QStringLiteral(".fr3");
    // When neither file exists the ".fr4" path is returned all the same, and the missing template
    // comes out when the report is run.
    return QFileInfo::exists(fr3) ? fr3 : withoutExtension + QStringLiteral(".fr4");
}

QString fieldText(db::DataSet* dataSet, const QString& fieldName)
{
    // A missing data set, a closed one and an unknown field all give an empty text, so callers
    // need no checks of their own before building a target.
    if (!dataSet || fieldName.isEmpty() || !dataSet->active())
        return {};
    db::Field* field = dataSet->findField(fieldName);
    return field ? field->asString() : QString();
}

using ReportKind = TReportSource::ReportKind;

TReportSource* sourceOf(QWidget* window)
{
    // A cross-cast: the window's class must inherit TReportSource beside QWidget. A null window or
    // any other class gives null, which kindOf turns into None.
    return dynamic_cast<TReportSource*>(window);
}

ReportKind kindOf(const TReportSource* window)
{
    return window ? window->reportKind() : ReportKind::None;
}

} // namespace

TReportDispatch& TReportDispatch::instance()
{
    static TReportDispatch dispatch(TReportRunner::instance());
    return dispatch;
}

TReportDispatch::TReportDispatch(TReportRunner& runner, QObject* parent) : QObject(parent), m_runner(runner) {}

TReportDispatch::~TReportDispatch() = default;

QString TReportDispatch::allRowsQuestion()
{
    return QStringLiteral("Générer l'état de tous les éléments de la liste affichée ?\r\n\r\n"
                          "(l'opération peut nécessiter un peu de temps suivant la taille de cette liste)");
}

QString TReportDispatch::resourcesFolder() const
{
    // Tests isNull, not isEmpty: a folder set to an empty but non-null string still replaces the
    // session's.
    return m_resourcesFolder.isNull() ? Session::current().resourcesFolder : m_resourcesFolder;
}

TReportMenu TReportDispatch::menuBuilder() const
{
    return TReportMenu(resourcesFolder(), m_accessCheck ? m_accessCheck : TReportMenu::currentUserAccess());
}

void TReportDispatch::LoadTreeReport(QMenu* mMenuItem, const QString& mFolderPath, bool mReportListe, int mPile,
                                     int mImgReport, const TReportMenu::ClickHandler& mClickEvent)
{
    TReportMenu::ClickHandler handler = mClickEvent;
    if (!handler) {
        // The menu entries may outlive this object, so the default handler holds a guarded pointer
        // and a click after its destruction does nothing.
        QPointer<TReportDispatch> self(this);
        handler = [self](QAction* entry) {
            if (self)
                self->ClickTree(entry);
        };
    }
    menuBuilder().LoadTreeReport(mMenuItem, mFolderPath, mReportListe, mPile, mImgReport, handler);
}

QWidget* TReportDispatch::currentWindow() const
{
    // When the activeWindow function is set it decides alone, even if it returns null; the MDI
    // area is not consulted then.
    if (activeWindow)
        return activeWindow();
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    QMdiArea* area = main ? main->mdiArea() : nullptr;
    if (!area)
        return nullptr;
    // activeSubWindow is null while the application's window is not the active one;
    // currentSubWindow still names the sub-window that was in front.
    QMdiSubWindow* sub = area->activeSubWindow() ? area->activeSubWindow() : area->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

void TReportDispatch::ClickTree(QAction* Sender)
{
    // Upper-casing makes "etat.Fr3" and "etat.FR3" alike; an entry with any other extension is
    // ignored without a message.
    const QString suffix = QFileInfo(TReportMenu::hintOf(Sender)).suffix().toUpper();
    if (suffix == QLatin1String("FR3") || suffix == QLatin1String("FR4"))
        ClickTreeReport(Sender);
    else if (suffix == QLatin1String("PDF"))
        ClickTreePDF(Sender);
    else if (suffix == QLatin1String("BLC"))
        ClickTreeBLC(Sender);
}

void TReportDispatch::ClickTreePDF(QAction* Sender)
{
    // The entry's own file: the documentation menu lists a folder below "Aide/"
    // (Aide/Tamro), where the entry's folder part alone would miss it.
    const QString listed = TReportMenu::hintOf(Sender);
    const TReportMenu::EntryPath entry = TReportMenu::entryPath(Sender);
    const QString path = QFileInfo::exists(listed)
        ? listed
        : resourcesFolder() + QStringLiteral("Aide/") + entry.folderPart + entry.name + QStringLiteral(".pdf");
    // The order matters: a set openDocument function comes first, then the documents window if
    // registered, and the desktop's viewer last.
    if (openDocument)
        openDocument(path);
    else if (TClassRegistry::instance().IsRegistered(kDocumentsWindow))
        TFormFactory::instance().CreateUAM015B(path);
    else
        os::Shell::open(path);
}

report::Report* TReportDispatch::run(const ReportTarget& target, bool mPrepare, report::Report* prepared)
{
    return m_runner.CreateReport(target.id, target.path, target.caption, target.paramName, target.paramValue, QString(),
                                 target.paramName2, target.paramValue2, mPrepare, prepared, target.duplicata);
}

// Reads the key from the data set's current row, so the caller must have placed the data set
// before asking for a target. The parameter names and the fields that feed them come from the
// window's reportSettings; duplicata is left for the caller to set.
TReportDispatch::ReportTarget TReportDispatch::recordTarget(const TReportSource& window, const QString& path,
                                                            const QString& caption) const
{
    ReportTarget target;
    target.id = QString::fromLatin1(TReportRunner::kRecordReports);
    target.path = path;
    target.caption = caption;
    db::DataSet* data = window.reportDataSet();
    const TMainWindowInterface::EtatPath settings = window.reportSettings();
    target.paramName = settings.ParamName;
    target.paramValue = fieldText(data, settings.ParamFieldName);
    // The second key (the mail's addressee) goes with it when the window has one.
    if (!settings.ParamName2.isEmpty() && !settings.ParamFieldName2.isEmpty()) {
        target.paramName2 = settings.ParamName2;
        target.paramValue2 = fieldText(data, settings.ParamFieldName2);
    }
    return target;
}

void TReportDispatch::afterPrint(report::Report* printed, QWidget* window)
{
    auto* hooks = dynamic_cast<TReportWindow*>(window);
    if (!printed || !hooks)
        return;
    QPointer<report::Report> guarded(printed);
    // The window is the connection's context, so Qt drops the connection when the window is
    // destroyed and hooks, a bare pointer into it, is not used afterwards.
    connect(printed, &report::Report::printed, window, [hooks, guarded] {
        if (guarded)
            hooks->PrintReport(guarded);
    });
}

// Runs the template once per row into a single report. With three rows the calls are prepare with
// no report, prepare with the first result, then the last row without prepare on the accumulated
// one. Null means that the user declined, the list is empty or a run failed.
report::Report* TReportDispatch::runAllRows(const TReportSource& list, ReportTarget target,
                                            const QString& collectedField, QStringList* collected)
{
    if (ui::messages().show(ui::MessageKind::Confirmation, allRowsQuestion(), ui::MessageButtons::YesNo)
        == ui::MessageAnswer::No)
        return nullptr;
    db::DataSet* data = list.reportDataSet();
    // All rows are fetched before counting, as recordCount sets the number of turns and must cover
    // rows the list has not read yet.
    data->fetchAll();
    data->first();
    const int rows = data->recordCount();
    report::Report* accumulated = nullptr;
    for (int row = 0; row < rows; ++row) {
        // The target is rebuilt on each turn because the key values follow the current row; path
        // and caption stay the same. When numbers are collected, duplicata is also decided row by
        // row: a filled DATE_EDIT_COM makes that row a duplicate.
        const ReportTarget rowTarget = [&] {
            ReportTarget current = recordTarget(list, target.path, target.caption);
            if (collected) {
                *collected << fieldText(data, collectedField);
                current.duplicata = !fieldText(data, QStringLiteral("DATE_EDIT_COM")).isEmpty();
            }
            return current;
        }();
        const bool last = row == rows - 1;
        report::Report* result = run(rowTarget, !last, accumulated);
        // Every row runs the same template: once it is missing, the rest is too.
        if (!result)
            return nullptr;
        accumulated = result;
        // No step after the last row, so the data set stays on it instead of running past the end.
        if (!last)
            data->next();
    }
    return accumulated;
}

void TReportDispatch::runForList(const TReportSource& list, const ReportTarget& target, bool allRows)
{
    if (allRows)
        runAllRows(list, target, QString(), nullptr);
    else
        run(target);
}

// Adds to a list run what invoices need: the duplicate mark, the printed numbers given to the
// window, and its PrintReport called once the report is printed. A window that is no TReportWindow
// still prints, without those calls.
void TReportDispatch::runInvoiceList(const TReportSource& list, ReportTarget target, bool allRows)
{
    auto* hooks = dynamic_cast<TReportWindow*>(list.reportWidget());
    report::Report* printed = nullptr;
    if (!allRows) {
        if (hooks)
            hooks->setNumComPrint(fieldText(list.reportDataSet(), QStringLiteral("NUM_COM")));
        target.duplicata = !fieldText(list.reportDataSet(), QStringLiteral("DATE_EDIT_COM")).isEmpty();
        printed = run(target);
    } else {
        QStringList numbers;
        printed = runAllRows(list, target, QStringLiteral("NUM_COM"), &numbers);
        if (!printed)
            return;
        if (hooks) {
            // For a whole list the numbers go over as a list and the single number is set to "-1",
            // so that a number left from an earlier single print does not remain.
            hooks->setNumComPrintList(numbers);
            hooks->setNumComPrint(QStringLiteral("-1"));
        }
    }
    afterPrint(printed, list.reportWidget());
}

// The tests run from the particular to the general and the first match ends the method. The
// dashboards menu therefore wins over whatever window is current, and the special windows are
// handled before the List and Record kinds. If no case fits, nothing is run.
void TReportDispatch::ClickTreeReport(QAction* Sender)
{
    const TReportMenu::EntryPath entry = TReportMenu::entryPath(Sender);
    const QString relative = entry.folderPart + entry.name;
    const QString res = resourcesFolder();
    QWidget* window = currentWindow();
    const QString kind = className(window);
    const QMenu* root = TReportMenu::rootMenuOf(Sender);

    ReportTarget target;
    target.caption = entry.name;
    if ((root && root->objectName() == QLatin1String(kDashboardsMenu)) || kind == QLatin1String("TFStart")) {
        target.id = QString::fromLatin1(TReportRunner::kDashboards);
        target.path = templatePath(res + QStringLiteral("Tableaux de bord/") + relative);
        run(target);
        return;
    }
    // The entry must come from this window's own menus; one from elsewhere falls through to the
    // later cases, since its path is not relative to the Cube folder.
    if (kind == QLatin1String("TFAM022B") && belongsTo(Sender, window)) {
        target.id = QString::fromLatin1(TReportRunner::kCubeReports);
        target.path = templatePath(res + QStringLiteral("Etats/Cube/") + relative);
        run(target);
        return;
    }
    if (kind == QLatin1String("TFAM030A") && belongsTo(Sender, window)) {
        target.id = QString::fromLatin1(TReportRunner::kPlanningReports);
        target.path = templatePath(res + QStringLiteral("Etats/Planning/") + relative);
        target.paramName = QStringLiteral("V_NUM_PLAN");
        // The plan number comes from the window itself, not from a data set field as in
        // recordTarget; without the TReportWindow interface the value stays empty.
        if (auto* planning = dynamic_cast<TReportWindow*>(window))
            target.paramValue = planning->currentPlanNumber().toString();
        run(target);
        return;
    }
    if (kind == QLatin1String("TFAM022A")) {
        target.id = QString::fromLatin1(TReportRunner::kDashboards);
        target.path =
            templatePath(res + QStringLiteral("Tableaux de bord/Statistiques du suivi d'actions/") + relative);
        run(target);
        return;
    }
    TReportSource* source = sourceOf(window);
    if (kindOf(source) == ReportKind::List) {
        const ReportTarget record =
            recordTarget(*source, templatePath(source->reportSettings().ReportPath + relative), entry.name);
        // TFAM002A goes through the invoice path, TFAM006A runs the current row alone whatever the
        // entry's tag, and the other lists honour the all-rows tags.
        if (kind == QLatin1String("TFAM002A"))
            runInvoiceList(*source, record, isAllRowsEntry(Sender));
        else if (kind == QLatin1String("TFAM006A"))
            run(record);
        else
            runForList(*source, record, isAllRowsEntry(Sender));
        return;
    }
    if (kindOf(source) == ReportKind::Record) {
        // Must come before recordTarget, which reads the key values from the data set: the report
        // is then built after the window has had its chance to save.
        source->saveBeforeReport();
        report::Report* printed =
            run(recordTarget(*source, templatePath(source->reportSettings().ReportPath + relative), entry.name));
        if (kind == QLatin1String("TFAM002B"))
            afterPrint(printed, window);
    }
}

// Gives the template paths a block file lists, in the file's order, with blank lines and refused
// paths dropped. A file that cannot be opened gives an empty list, and ClickTreeBLC then prints
// nothing.
QStringList TReportDispatch::blockReports(const QString& blockFile, const QString& reportFolder) const
{
    QFile file(blockFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString content = text::CodePage::fromWindows1252(file.readAll());
    const QString root = QDir::cleanPath(reportFolder);
    QStringList reports;
    for (QString line : content.split(u'\n')) {
        line.remove(u'\r');
        if (line.trimmed().isEmpty())
            continue;
        // Lines were written on workstations with "\" between the folders;
        // a line may not lead out of the report folder.
        line.replace(u'\\', u'/');
        // cleanPath resolves ".." before the comparison. With the folder "/r/Etats", "Sub\A.fr3"
        // gives "/r/Etats/Sub/A.fr3" and is kept, while "..\B.fr3" gives "/r/B.fr3" and is
        // dropped. The "/" added to root matters too: without it "..\Etats2\C.fr3" would pass, as
        // "/r/Etats2" begins with "/r/Etats".
        const QString path = QDir::cleanPath(reportFolder + u'/' + line);
        if (QDir::isAbsolutePath(line) || !path.startsWith(root + u'/'))
            continue;
        reports << path;
    }
    return reports;
}

void TReportDispatch::ClickTreeBLC(QAction* Sender)
{
    TReportSource* form = sourceOf(currentWindow());
    if (!form || !form->reportDataSet())
        return;
    const TReportMenu::EntryPath entry = TReportMenu::entryPath(Sender);
    const QString folder = form->reportSettings().ReportPath;
    const QString blockFile = folder + entry.folderPart + entry.name + QStringLiteral(".blc");
    if (!QFileInfo(blockFile).isFile())
        return;
    const QStringList reports = blockReports(blockFile, folder);
    report::Report* accumulated = nullptr;
    for (qsizetype line = 0; line < reports.size(); ++line) {
        const bool last = line == reports.size() - 1;
        // Every template of the block gets the same current row's key, and the block's name as its
        // caption.
        const ReportTarget target = recordTarget(*form, reports.at(line), entry.name);
        // A missing template is told and left out; the others still print together.
        if (report::Report* result = run(target, !last, accumulated))
            accumulated = result;
        else if (last && accumulated)
            m_runner.ShowReport(accumulated, entry.name);
    }
}
