#pragma once
// Runs report templates for the application: checks the template, commits
// the connection's default transaction so the report reads current data,
// gives the report the window's record key and the current user as
// variables and the application's functions, adds the "DUPLICATA" stamp,
// and either prepares the pages into a report being accumulated (one preview
// for the rows of a list or the reports of a block) or shows them in a
// preview window with its own tab. Reports whose preview was closed are
// freed by the next run that starts anew. The application's runner prepares
// on a thread of its own: CreateReport returns at once, the preview shows
// the pages as they come, and the runs accumulated into one report prepare
// one after the other, in the order they were asked.

#include "core/framework/UReportVariables.h"
#include "platform/report/report.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace job {
class Job;
}

namespace report {
class ThreadPrepareJob;
}

class TReportPreviewWindow;

class TReportRunner : public QObject {
    Q_OBJECT
public:
    // The application's runner.
    static TReportRunner& instance();

    explicit TReportRunner(QObject* parent = nullptr);
    ~TReportRunner() override;

    // The connection the templates' queries read; by default the forms'
    // database, or DBBrelac with its default transaction.
    void setDatabase(db::Database* database, db::Transaction* defaultTransaction = nullptr);

    // On, each preparation is a job on a thread of its own and CreateReport
    // returns before the pages are ready (failures are told to the user, a
    // cancel ends the report's queued runs). Off (a runner made by a program
    // or a test that reads the pages at once), it prepares on this thread.
    void setPreparesInBackground(bool background) { m_background = background; }
    bool preparesInBackground() const { return m_background; }
    // Whether a preparation of the report runs or waits for the one before it.
    bool isPreparing(const report::Report* mReport) const;

    // Refuses the old ".frf" templates with the user's warning; otherwise CreateReport3.
    report::Report* CreateReport(const QString& mReportId, const QString& mReportName, const QString& mFormCaption,
                                 const QString& mParamName, const QString& mParamValue, const QString& mFileReport,
                                 const QString& mParamName2, const QString& mParamValue2, bool mPrepare,
                                 report::Report* mPreparedReport, bool duplicata);
    // None when the template is missing (the user is told). Template and data
    // errors are raised (report::ReportError, db::DatabaseError); a
    // preparation the user cancelled ends silently (db::Abort).
    report::Report* CreateReport3(const QString& mReportId, const QString& mReportName, const QString& mFormCaption,
                                  const QString& mParamName, const QString& mParamValue, const QString& mParamName2,
                                  const QString& mParamValue2, bool mPrepare, report::Report* mPreparedReport,
                                  bool duplicata);
    // Shows a prepared-report file in a preview named "FR_<n>"; none when missing.
    TReportPreviewWindow* CreateReportFile(const QString& mReportId, const QString& mReportName,
                                           const QString& mFormCaption);
    // Shows the pages a report already prepared.
    TReportPreviewWindow* ShowReport(report::Report* mReport, const QString& mFormCaption);

    // The connection the templates' queries read (see setDatabase).
    db::Database* reportDatabase() const;

    // The preview showing the report, if it is open.
    TReportPreviewWindow* previewOf(const report::Report* mReport) const;
    // Reports the runner still holds.
    int reportCount() const;

    // The values of the last report run.
    QString mParamName;
    QString mParamValue;
    QString mParamName2;
    QString mParamValue2;
    int mNewReport = 0;

    static QString missingTemplateMessage(const QString& path);
    static QString oldFormatMessage();

    static constexpr const char* kRecordReports = "DOSS";
    static constexpr const char* kDashboards = "TB_BORD";
    static constexpr const char* kCubeReports = "CUBE";
    static constexpr const char* kPlanningReports = "PLANNING";

signals:
    // The pages of a report are being prepared, as a job a window may follow
    // (ui::JobProgressDialog, whose cancel ends the run) until it ends.
    void preparationStarted(job::Job* preparation);

private:
    struct HeldReport {
        QPointer<report::Report> report;
        QPointer<TReportPreviewWindow> preview;
        // The preparation under way, then those queued behind it.
        QList<QPointer<report::ThreadPrepareJob>> preparations;
        // Once its preview has been shown, a report without one was closed.
        bool shown = false;
    };

    void prepareOnThisThread(report::Report& current, bool append);
    void prepareInBackground(report::Report& current, bool append);
    void startNextPreparation(const report::Report* mReport);
    void preparationEnded(report::Report* mReport, report::ThreadPrepareJob* preparation);
    void cancelPreparations(const report::Report* mReport);

    void freeClosedReports();
    void commitDefaultTransaction();
    report::Report* newReport(const QString& mReportId);
    HeldReport* held(const report::Report* mReport);
    const HeldReport* held(const report::Report* mReport) const;

    db::Database* m_database = nullptr;
    db::Transaction* m_defaultTransaction = nullptr;
    bool m_background = false;
    QList<HeldReport> m_reports;
};
