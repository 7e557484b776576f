/*
 * Turns a print request into a held report, its preparation and its preview. A run passes from
 * CreateReport to CreateReport3, which loads the template, binds variables and connection, and
 * then prepares on the calling thread or queues a job; ShowReport attaches the preview. The shared
 * state is m_reports, with one entry per report. The first job in an entry's queue is the one
 * under way, and its successful end starts the next. The entries hold QPointers, so a report,
 * window or job deleted elsewhere reads as null.
 */
#include "core/framework/UReportRunner.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UReportFunctions.h"
#include "core/framework/UReportPicturePublisher.h"
#include "core/framework/UReportPreviewWindow.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/transaction.h"
#include "platform/report/prepare_job.h"
#include "platform/report/preview_widget.h"
#include "platform/report/thread_prepare_job.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QMdiSubWindow>

#include <memory>
#include <utility>

TReportRunner& TReportRunner::instance()
{
    static TReportRunner runner;
    // Set again at each call, so switching it off on this shared runner does not last; code that
    // needs the pages at once uses a runner of its own.
    runner.setPreparesInBackground(true);
    return runner;
}

TReportRunner::TReportRunner(QObject* parent) : QObject(parent) {}

TReportRunner::~TReportRunner()
{
    // Open previews point at their reports; they go with the reports, and
    // an MDI preview with the sub-window that frames it.
    for (const HeldReport& entry : m_reports) {
        // Deleting a preview emits destroyed, and the handler from ShowReport then cancels the
        // report's jobs. It empties that entry's queue but removes no entry, so this loop stays
        // valid.
        if (!entry.preview)
            continue;
        if (QMdiSubWindow* sub = entry.preview->subWindow())
            delete sub;
        else
            delete entry.preview;
    }
}

void TReportRunner::setDatabase(db::Database* database, db::Transaction* defaultTransaction)
{
    m_database = database;
    m_defaultTransaction = defaultTransaction;
}

QString TReportRunner::missingTemplateMessage(const QString& path)
{
    return QStringLiteral("Fichier \"%1\" inexistant").arg(path);
}

QString TReportRunner::oldFormatMessage()
{
    return QStringLiteral("Il s'agit d'un état de type 'ancienne version de FastReport (2.xx)'\r\n\r\n"
                          "Celui-ci n'est plus pris en charge");
}

db::Database* TReportRunner::reportDatabase() const
{
    // The first connection found wins: the one set, then the services' one, then DBBrelac; null
    // when there is none.
    if (m_database)
        return m_database;
    if (TFormServices* services = TFormEnvironment::current().services)
        if (db::Database* database = services->database())
            return database;
    return GlobalFunction ? GlobalFunction->DBBrelac : nullptr;
}

void TReportRunner::commitDefaultTransaction()
{
    db::Transaction* transaction = m_defaultTransaction;
    // The application's default transaction belongs to DBBrelac, so it is committed only when the
    // report reads that connection. With another connection and no transaction set, nothing is
    // committed.
    if (!transaction && GlobalFunction && reportDatabase() == GlobalFunction->DBBrelac)
        transaction = GlobalFunction->DefaultTransac;
    if (transaction && transaction->active())
        transaction->commit();
}

void TReportRunner::freeClosedReports()
{
    // Goes backwards because removeAt shifts the later entries down: removing 1 of 0, 1, 2 moves
    // the old 2, already checked, into its place.
    for (qsizetype i = m_reports.size() - 1; i >= 0; --i) {
        HeldReport& entry = m_reports[i];
        if (entry.preview)
            continue;
        // Being accumulated for a preview still to come.
        if (!entry.shown && !entry.preparations.isEmpty())
            continue;
        // Also reached by a report that was accumulated, has an empty queue and was never shown,
        // so show such a report before starting another one anew. If the report is already gone,
        // the pointer is null and just the entry is dropped.
        delete entry.report;
        m_reports.removeAt(i);
    }
}

report::Report* TReportRunner::newReport(const QString& mReportId)
{
    // The runner is the parent, so a report not freed earlier goes with it.
    auto* created = new report::Report(this);
    created->setObjectName(mReportId);
    TReportFunctions::LoadReportFunction(*created);
    m_reports.append(HeldReport{created, nullptr, {}});
    return created;
}

// The result points into m_reports and holds until the next append or removal there. A null
// argument would match an entry whose report was deleted, so test for null first.
TReportRunner::HeldReport* TReportRunner::held(const report::Report* mReport)
{
    for (HeldReport& entry : m_reports)
        if (entry.report == mReport)
            return &entry;
    return nullptr;
}

const TReportRunner::HeldReport* TReportRunner::held(const report::Report* mReport) const
{
    for (const HeldReport& entry : m_reports)
        if (entry.report == mReport)
            return &entry;
    return nullptr;
}

TReportPreviewWindow* TReportRunner::previewOf(const report::Report* mReport) const
{
    const HeldReport* entry = held(mReport);
    return entry ? entry->preview.data() : nullptr;
}

int TReportRunner::reportCount() const
{
    int count = 0;
    for (const HeldReport& entry : m_reports)
        count += entry.report ? 1 : 0;
    return count;
}

report::Report* TReportRunner::CreateReport(const QString& mReportId, const QString& mReportName,
                                            const QString& mFormCaption, const QString& mParamName,
                                            const QString& mParamValue, const QString& mFileReport,
                                            const QString& mParamName2, const QString& mParamValue2, bool mPrepare,
                                            report::Report* mPreparedReport, bool duplicata)
{
    Q_UNUSED(mFileReport)
    const QString suffix = QFileInfo(mReportName).suffix().toUpper();
    // The suffix is what follows the last dot, in upper case: "list.fr3" passes, while "list.frf"
    // or a name without a suffix gets the warning and a null result.
    if (suffix != QLatin1String("FR3") && suffix != QLatin1String("FR4")) {
        ui::messages().warning(oldFormatMessage());
        return nullptr;
    }
    return CreateReport3(mReportId, mReportName, mFormCaption, mParamName, mParamValue, mParamName2, mParamValue2,
                         mPrepare, mPreparedReport, duplicata);
}

report::Report* TReportRunner::CreateReport3(const QString& mReportId, const QString& mReportName,
                                             const QString& mFormCaption, const QString& mParamName,
                                             const QString& mParamValue, const QString& mParamName2,
                                             const QString& mParamValue2, bool mPrepare,
                                             report::Report* mPreparedReport, bool duplicata)
{
    // Skipped when accumulating, since the report passed in may itself have no preview and an
    // empty queue, and would be deleted just before its use.
    if (!mPreparedReport)
        freeClosedReports();
    // Comes before the commit and newReport, so a missing template commits nothing and adds no
    // entry.
    if (!QFileInfo(mReportName).isFile()) {
        ui::messages().information(missingTemplateMessage(mReportName));
        return nullptr;
    }
    commitDefaultTransaction();

    report::Report* current = mPreparedReport ? mPreparedReport : newReport(mReportId);
    TReportFunctions::LoadReportFunction(*current);
    this->mParamName = mParamName;
    this->mParamValue = mParamValue;
    this->mParamName2 = mParamName2;
    this->mParamValue2 = mParamValue2;
    // Each report keeps the values it was run with, whatever runs after it.
    const TReportVariables variables =
        TReportVariables::forCurrentUser(mParamName, mParamValue, mParamName2, mParamValue2);
    current->setVariableCallback([variables](const QString& name) { return variables.value(name); });
    current->setConnection(reportDatabase());
    // If this raises for a new report, its entry stays with no preview and an empty queue, and the
    // next run that starts anew frees it.
    current->loadFromFile(mReportName);
    // Each run prints the cube objects from the window active now.
    current->pictures().clear();
    TReportPicturePublisher::publishActive(*current);
    if (duplicata)
        current->addDuplicataOverlay();

    // True from the first accumulated run on: for three rows, the first call passes mPrepare
    // without a report and the next two pass the report it returned. A plain run has neither and
    // gets false.
    const bool append = mPreparedReport != nullptr || mPrepare;
    if (m_background)
        prepareInBackground(*current, append);
    else
        prepareOnThisThread(*current, append);
    // On this thread the pages are ready by now, and a cancel or an error has already left by
    // exception, so no preview opens. In the background the job is started or queued, and the
    // preview follows it.
    if (!mPrepare)
        ShowReport(current, mFormCaption);
    return current;
}

void TReportRunner::prepareOnThisThread(report::Report& current, bool append)
{
    // A long report keeps the user's eyes on the wait cursor until its
    // pages are ready.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on the exceptions below as well as on a normal return.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    report::PrepareJob preparation(current, append);
    // Emitted before exec so that a listener can follow from the start. The job lives on this
    // stack frame, so its pointer must not be kept after the run.
    emit preparationStarted(&preparation);
    preparation.exec();
    if (preparation.status() == job::Job::Status::Cancelled)
        throw db::Abort();
    preparation.rethrowError();
}

// The job takes what it reads now (the template just loaded, this run's
// values), so that the report may load the next run's template meanwhile.
void TReportRunner::prepareInBackground(report::Report& current, bool append)
{
    HeldReport* entry = held(&current);
    if (!entry) {
        // A report made elsewhere is taken over here: freeClosedReports will delete it like the
        // runner's own.
        m_reports.append(HeldReport{&current, nullptr, {}});
        entry = &m_reports.last();
    }
    auto* preparation = new report::ThreadPrepareJob(current, append);
    // The report may be deleted before its job ends; the handler then receives null instead of a
    // dangling pointer.
    QPointer<report::Report> guarded(&current);
    connect(preparation, &job::Job::finished, this,
            [this, guarded, preparation] { preparationEnded(guarded, preparation); });
    entry->preparations.append(preparation);
    // A size of 1 means that nothing is ahead, so the job starts now. If three runs are asked in a
    // row, the second and third find sizes 2 and 3 and wait for preparationEnded to start them.
    if (entry->preparations.size() == 1)
        startNextPreparation(&current);
}

void TReportRunner::startNextPreparation(const report::Report* mReport)
{
    HeldReport* entry = held(mReport);
    if (!entry || entry->preparations.isEmpty() || !entry->preparations.first())
        return;
    report::ThreadPrepareJob* next = entry->preparations.first();
    // Moves an open preview on to the job about to start; if the window comes later, ShowReport
    // makes this link.
    if (entry->preview)
        entry->preview->frxPreview->followPreparation(next);
    emit preparationStarted(next);
    next->start();
}

void TReportRunner::preparationEnded(report::Report* mReport, report::ThreadPrepareJob* preparation)
{
    // This runs inside the job's own finished signal, so the job must not be deleted on the spot.
    preparation->deleteLater();
    HeldReport* entry = mReport ? held(mReport) : nullptr;
    if (!entry)
        return;
    // Must come before startNextPreparation, which takes the first of the queue and would
    // otherwise start the ended job again.
    entry->preparations.removeAll(preparation);
    if (preparation->status() == job::Job::Status::Succeeded) {
        startNextPreparation(mReport);
        return;
    }
    // A cancel or a failure ends the runs asked after it as well.
    cancelPreparations(mReport);
    // A cancel was the user's own choice and shows no message.
    if (preparation->status() == job::Job::Status::Failed)
        ui::messages().error(preparation->errorMessage());
}

void TReportRunner::cancelPreparations(const report::Report* mReport)
{
    HeldReport* entry = held(mReport);
    if (!entry)
        return;
    // Empties the queue first, so isPreparing turns false at once, and a job that still succeeds
    // despite the cancel finds nothing to start.
    const QList<QPointer<report::ThreadPrepareJob>> preparations = std::exchange(entry->preparations, {});
    for (const QPointer<report::ThreadPrepareJob>& preparation : preparations) {
        if (!preparation)
            continue;
        // A job that never started emits no finished signal, so preparationEnded would not free
        // it; it is freed here instead.
        if (preparation->isRunning())
            preparation->requestCancel(); // its end frees it
        else
            preparation->deleteLater();
    }
}

bool TReportRunner::isPreparing(const report::Report* mReport) const
{
    const HeldReport* entry = held(mReport);
    return entry && !entry->preparations.isEmpty();
}

TReportPreviewWindow* TReportRunner::ShowReport(report::Report* mReport, const QString& mFormCaption)
{
    if (!mReport)
        return nullptr;
    HeldReport* entry = held(mReport);
    if (!entry) {
        m_reports.append(HeldReport{mReport, nullptr, {}});
        entry = &m_reports.last();
    }
    // A second call for the same report reuses its open window and just shows it again with the
    // new caption.
    if (!entry->preview) {
        entry->preview = new TReportPreviewWindow;
        entry->preview->frxPreview->setReport(mReport);
        // The job may have started before this window existed, when startNextPreparation had no
        // preview to link.
        if (!entry->preparations.isEmpty() && entry->preparations.first())
            entry->preview->frxPreview->followPreparation(entry->preparations.first());
        // A preview closed while its report prepares stops the preparation.
        QPointer<report::Report> guarded(mReport);
        connect(entry->preview, &QObject::destroyed, this, [this, guarded] {
            if (guarded)
                cancelPreparations(guarded);
        });
    }
    // From now on a null preview means closed rather than not yet opened, and freeClosedReports
    // may delete the report.
    entry->shown = true;
    entry->preview->showAsTab(mFormCaption, TReportPreviewWindow::kTabImage);
    return entry->preview;
}

TReportPreviewWindow* TReportRunner::CreateReportFile(const QString& mReportId, const QString& mReportName,
                                                      const QString& mFormCaption)
{
    if (!QFileInfo(mReportName).isFile()) {
        ui::messages().information(missingTemplateMessage(mReportName));
        return nullptr;
    }
    // Owned here until it is shown, so an error while loading frees the window. It gets no entry
    // in m_reports: previewOf and reportCount do not see it.
    auto loaded = std::make_unique<TReportPreviewWindow>();
    loaded->frxPreview->loadFromFile(mReportName);
    loaded->setProperty("reportId", mReportId);
    // Once shown, the window is owned by the MDI sub-window that frames it, which frees it on close.
    TReportPreviewWindow* preview = loaded.release();
    preview->showAsTab(mFormCaption, TReportPreviewWindow::kTabImage);
    // Counts the files shown, giving FR_1, FR_2 and so on; a missing file uses up no number.
    ++mNewReport;
    preview->setObjectName(QStringLiteral("FR_%1").arg(mNewReport));
    return preview;
}
