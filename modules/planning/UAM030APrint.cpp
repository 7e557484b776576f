// The planning window's printing and agenda export: the view shown printed
// in the printer's orientation, the recapitulations of the elements last
// loaded, and the user's agenda of a period written to an iCalendar file on
// a connection of its own, with progress and cancel.

#include "modules/planning/UAM030A.h"
#include "modules/planning/UAM030I.h"
#include "modules/planning/UAgendaExport.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportRunner.h"
#include "platform/db/connection_job.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"
#include "platform/ui/planner_month.h"
#include "platform/ui/planner_printer.h"
#include "platform/ui/planner_view.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTabWidget>

// Builds the window's printing and export entries and carries out what they ask. Printing sends
// the widget on screen to a printer, while the two recapitulations pass the text of m_QPlanner's
// statement to the report runner. The export gathers its choices into one request, then leaves the
// writing to a ConnectionJob with its own attachment, so the window's transaction is not used for
// it. The callbacks setUpPrinter and chooseExportFile, when set, take the place of the printer and
// file dialogs.
const QString TFAM030A::ExportFailedText = QStringLiteral("L'exportation de l'agenda n'a pas abouti :\n");

void TFAM030A::buildPrinting()
{
    popPlanning->addSeparator();
    acPrintPlanner = TFormKit::menuEntry(popPlanning, QStringLiteral("acPrintPlanner"), QStringLiteral("Imprimer"));
    QMenu* text = popPlanning->addMenu(QStringLiteral("Impression mode texte..."));
    text->setObjectName(QStringLiteral("mnPrintText"));
    acPrintNote = TFormKit::menuEntry(text, QStringLiteral("acPrintNote"), QStringLiteral("Planning avec notes"));
    acPrintSansNote =
        TFormKit::menuEntry(text, QStringLiteral("acPrintSansNote"), QStringLiteral("Planning sans notes"));
    acExportPlanner =
        TFormKit::menuEntry(popPlanning, QStringLiteral("acExportPlanner"), QStringLiteral("Exporter mon planning"));
    connect(acPrintPlanner, &QAction::triggered, this, [this] { acPrintPlannerExecute(); });
    connect(acPrintNote, &QAction::triggered, this, [this] { acPrintNoteExecute(); });
    connect(acPrintSansNote, &QAction::triggered, this, [this] { acPrintSansNoteExecute(); });
    connect(acExportPlanner, &QAction::triggered, this, [this] { ExportAgenda(); });
}

// The agenda of the TSRDV page is drawn by PlannerMonthView and tested apart from ActivePlanner(),
// which may then be null. When neither is there, the method leaves before any printer is set up.
// The agenda is tested first below, so *planner is dereferenced only when it is not null.
void TFAM030A::acPrintPlannerExecute()
{
    ui::PlannerView* planner = ActivePlanner();
    const bool agenda = m_pgPlan->currentWidget() == TSRDV && currentView() == planning::PlanView::Agenda;
    if (!planner && !agenda)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // A callback that answers false cancels the printing, exactly as refusing the dialog does.
    if (setUpPrinter) {
        if (!setUpPrinter(printer))
            return;
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    if (agenda)
        ui::PlannerPrinter::print(*PlannerMonthView, printer);
    else
        ui::PlannerPrinter::print(*planner, printer);
}

// Both recapitulations differ only by their template. The statement goes as text, its lines joined
// by line feeds, so the runner gets the query itself and not the rows held by the window.
report::Report* TFAM030A::printRecap(bool withNotes)
{
    // The templates list the rows of the elements' statement as last loaded.
    const QString name =
        withNotes ? QStringLiteral("sys_003_recap_plan_notes.fr3") : QStringLiteral("sys_004_recap_plan.fr3");
    TReportDispatch& dispatch = TReportDispatch::instance();
    return dispatch.runner().CreateReport3(
        QStringLiteral("RecapPlan"), QDir(dispatch.resourcesFolder()).filePath(QStringLiteral("System/") + name),
        QStringLiteral("Recap. Planning"), QStringLiteral("V_CORPS"), m_QPlanner->sql().join(QLatin1Char('\n')),
        QString(), QString(), false, nullptr, false);
}

void TFAM030A::acPrintNoteExecute()
{
    printRecap(true);
}

void TFAM030A::acPrintSansNoteExecute()
{
    printRecap(false);
}

job::Job* TFAM030A::ExportAgenda()
{
    // Filled step by step below; nothing is started until the period, the options and the path are
    // all known.
    planning::AgendaExport request;
    bool confirmed = false;
    {
        TFAM030I dialog(this);
        runModal(dialog);
        confirmed = dialog.OKClick;
        request.from = dialog.DEBUT;
        request.to = dialog.FIN;
        request.leaveWorksOut = dialog.TRAV;
        request.sunbird = dialog.rbSunBird->isChecked();
    }
    // The plan is reloaded once the dialog has closed, even if the user cancelled, so the
    // confirmation is tested only afterwards.
    RefreshPlan();
    if (!confirmed)
        return nullptr;
    if (chooseExportFile) {
        request.path = chooseExportFile();
    } else {
        QFileDialog save(this, QStringLiteral("Exporter le planning"));
        save.setAcceptMode(QFileDialog::AcceptSave);
        save.setDefaultSuffix(QStringLiteral("ics"));
        save.setNameFilter(QStringLiteral("iCalendar (*.ics)"));
        save.selectFile(QStringLiteral("*.ics"));
        // Qt's own dialog asks before overwriting an existing file.
        if (save.exec() == QDialog::Accepted && !save.selectedFiles().isEmpty())
            request.path = save.selectedFiles().constFirst();
    }
    // A cancelled file choice, or a callback that returns nothing, leaves the path empty and ends
    // the export here.
    if (request.path.isEmpty())
        return nullptr;
    request.adviser = Session::current().userNumber;
    db::Database* database = trPlan->database();
    request.databaseIdentity = database->databaseName();
    // The request is captured by value because the job may still be working after this method has
    // returned and its locals are gone. The work touches only the attachment it is handed, not
    // trPlan.
    const auto work = [request](db::Database& attachment, job::Progress& progress) {
        planning::writeAgendaFile(attachment, request, progress);
    };
    auto* exporting = new db::ConnectionJob(database->databaseName(), database->params(), work, this);
    // Only a failure is reported; a job that ends in another way, such as by cancelling, closes
    // without a message. The job is freed by deleteLater and not at once, since it is still
    // emitting this signal.
    connect(exporting, &job::Job::finished, this, [exporting](job::Job::Status status, const QString& message) {
        if (status == job::Job::Status::Failed)
            ui::messages().warning(ExportFailedText + message);
        exporting->deleteLater();
    });
    // The dialog is attached before the start, so that it cannot miss the first progress or an
    // early end.
    ui::JobProgressDialog::follow(exporting, QStringLiteral("Exportation de mon agenda"), this);
    exporting->start();
    // The job deletes itself after finishing, so a caller must not keep this pointer beyond the
    // finished signal. Null means that nothing was started.
    return exporting;
}
