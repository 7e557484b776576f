#pragma once
// A report: a template loaded from a ".fr3" file (or built in code), the
// datasets and connection it reads, the application's variables and
// functions, and the pages it prepared. Preparing again with append adds the
// new pages after those already prepared, so that one preview can hold
// several reports (a report per row of a list, the reports of a block).

#include "platform/report/preparation_progress.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_datasets.h"
#include "platform/report/report_pictures.h"
#include "platform/report/report_template.h"
#include "platform/report/user_functions.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace db {
class DataSet;
class Database;
class Transaction;
} // namespace db

namespace job {
class Progress;
}

namespace report {

class ReportRun;

class Report : public QObject {
    Q_OBJECT
public:
    // Answers a variable the application knows (a record key, the current
    // user...); empty when it does not know the name.
    using VariableCallback = std::function<std::optional<QVariant>(const QString& name)>;

    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // Raises ReportError (missing file, old format, unreadable template).
    void loadFromFile(const QString& path);
    void setTemplate(const ReportTemplate& reportTemplate, const QString& fileName = {});
    const ReportTemplate& reportTemplate() const { return m_template; }
    ReportTemplate& reportTemplate() { return m_template; }
    QString fileName() const { return m_fileName; }
    // What the reader skipped, then what the preparations could not print as
    // asked (a barcode value its kind cannot encode, a chart without widgets).
    QStringList warnings() const { return m_warnings; }

    // The connection the template's queries run on; without a transaction the
    // report reads in its own read-only one.
    void setConnection(db::Database* database, db::Transaction* transaction = nullptr);
    void publishDataSet(const QString& name, db::DataSet* dataSet);
    // The picture a cube object of the template prints under this name (see
    // ReportPictures); an object without one prints an empty frame and a warning.
    void publishPicture(const QString& name, ReportPictures::Painter painter);
    const ReportPictures& pictures() const { return m_pictures; }
    ReportPictures& pictures() { return m_pictures; }

    void setVariableCallback(VariableCallback callback) { m_variableCallback = std::move(callback); }
    const VariableCallback& variableCallback() const { return m_variableCallback; }
    // A value set by the program or by the template's script (set('Name', value)).
    void setVariable(const QString& name, const QVariant& value);
    QVariant variable(const QString& name) const;
    // Every value set so far, by upper-case name.
    const QHash<QString, QVariant>& variables() const { return m_setVariables; }
    const ReportDataSets& dataSets() const { return m_dataSets; }
    UserFunctions& functions() { return m_functions; }
    const UserFunctions& functions() const { return m_functions; }

    // Adds the grey "DUPLICATA" across every page of the template, behind the rest.
    void addDuplicataOverlay();
    static void addDuplicataOverlay(ReportTemplate& reportTemplate);

    // Runs the script, then one pass or two ([TotalPages#] or the template's
    // double pass); append keeps the pages already prepared. Raises
    // ReportError or db::DatabaseError; the pages prepared before stay. Run
    // by a job (PrepareJob), the pages are the job's progress and its cancel
    // stops the preparation between two pages, as a refusing handler does.
    void prepare(bool append = false, job::Progress* progress = nullptr);
    PreparedReport& preparedReport() { return m_prepared; }
    const PreparedReport& preparedReport() const { return m_prepared; }
    // Pages each prepare added, in order, and the name of the template each
    // came from (for the preview's outline).
    const std::vector<int>& reportPageCounts() const { return m_reportPageCounts; }
    const QStringList& reportNames() const { return m_reportNames; }
    // Adds the pages another preparation of this template made (one on a
    // thread of its own), as prepare does with its own.
    // fileName names the report in the outline (the report's own by default).
    void appendPrepared(const PreparedReport& pages, const QStringList& runWarnings = {},
                        const std::optional<QString>& fileName = std::nullopt);
    // The pages a cancelled preparation had finished, taken once; they are
    // not among the prepared pages.
    PreparedReport takeInterruptedPages();
    // Forgets every prepared page, as a preparation without append does first.
    void clearPrepared();

    // Told of each page a pass makes, between rows; answering false cancels
    // the preparation with a ReportError. A job's progress comes beside it.
    using ProgressHandler = PreparationProgress;
    void setProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }
    // Told of each page as a pass finishes it (the first pass's pages of a
    // report that counts its pages are then made again by the second).
    void setFinishedPageHandler(FinishedPageHandler handler) { m_finishedPage = std::move(handler); }

    // Called by the preview or the printing code once the pages went to a printer.
    void notifyPrinted() { emit printed(); }

signals:
    void prepared();
    void printed();

private:
    bool needsTwoPasses() const;
    PreparationProgress progressFor(job::Progress* progress) const;
    std::optional<QVariant> externalVariable(const QString& name) const;
    PreparedReport runKeepingInterruptedPages(ReportRun& run);

    ReportTemplate m_template;
    QString m_fileName;
    QStringList m_warnings;
    ReportDataSets m_dataSets;
    ReportPictures m_pictures;
    UserFunctions m_functions;
    VariableCallback m_variableCallback;
    ProgressHandler m_progress;
    FinishedPageHandler m_finishedPage;
    QHash<QString, QVariant> m_setVariables; // by upper-case name
    PreparedReport m_prepared;
    PreparedReport m_interruptedPages;
    std::vector<int> m_reportPageCounts;
    QStringList m_reportNames;
};

} // namespace report
