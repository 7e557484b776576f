#include "core/framework/UReportRunner.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UReportFunctions.h"
#include "core/framework/UReportPreviewWindow.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/transaction.h"
#include "platform/report/prepare_job.h"
#include "platform/report/preview_widget.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QMdiSubWindow>

#include <memory>

TReportRunner& TReportRunner::instance()
{
    static TReportRunner runner;
    return runner;
}

TReportRunner::TReportRunner(QObject* parent) : QObject(parent) {}

TReportRunner::~TReportRunner()
{
    // Open previews point at their reports; they go with the reports, and
    // an MDI preview with the sub-window that frames it.
    for (const HeldReport& entry : m_reports) {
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
    if (!transaction && GlobalFunction && reportDatabase() == GlobalFunction->DBBrelac)
        transaction = GlobalFunction->DefaultTransac;
    if (transaction && transaction->active())
        transaction->commit();
}

void TReportRunner::freeClosedReports()
{
    for (qsizetype i = m_reports.size() - 1; i >= 0; --i) {
        HeldReport& entry = m_reports[i];
        if (entry.preview)
            continue;
        delete entry.report;
        m_reports.removeAt(i);
    }
}

report::Report* TReportRunner::newReport(const QString& mReportId)
{
    auto* created = new report::Report(this);
    created->setObjectName(mReportId);
    TReportFunctions::LoadReportFunction(*created);
    m_reports.append(HeldReport{created, nullptr});
    return created;
}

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
    if (!mPreparedReport)
        freeClosedReports();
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
    current->loadFromFile(mReportName);
    if (duplicata)
        current->addDuplicataOverlay();

    {
        // A long report keeps the user's eyes on the wait cursor until its
        // pages are ready; its queries read the forms' connection, so the
        // preparation runs on this thread.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        report::PrepareJob preparation(*current, mPreparedReport != nullptr || mPrepare);
        emit preparationStarted(&preparation);
        preparation.exec();
        if (preparation.status() == job::Job::Status::Cancelled)
            throw db::Abort();
        preparation.rethrowError();
    }
    if (!mPrepare)
        ShowReport(current, mFormCaption);
    return current;
}

TReportPreviewWindow* TReportRunner::ShowReport(report::Report* mReport, const QString& mFormCaption)
{
    if (!mReport)
        return nullptr;
    HeldReport* entry = held(mReport);
    if (!entry) {
        m_reports.append(HeldReport{mReport, nullptr});
        entry = &m_reports.last();
    }
    if (!entry->preview) {
        entry->preview = new TReportPreviewWindow;
        entry->preview->frxPreview->setReport(mReport);
    }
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
    auto loaded = std::make_unique<TReportPreviewWindow>();
    loaded->frxPreview->loadFromFile(mReportName);
    loaded->setProperty("reportId", mReportId);
    // Once shown, the window is owned by the MDI sub-window that frames it, which frees it on close.
    TReportPreviewWindow* preview = loaded.release();
    preview->showAsTab(mFormCaption, TReportPreviewWindow::kTabImage);
    ++mNewReport;
    preview->setObjectName(QStringLiteral("FR_%1").arg(mNewReport));
    return preview;
}
