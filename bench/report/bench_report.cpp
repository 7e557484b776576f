// Prepares a master-detail report of 2,500 customers with 3 lines each
// (10,000 band rows, about 300 pages, two passes for "Page n/m") on an
// embedded database, exports it to PDF, and prints pages per second; then
// prepares it again as the application does, on a thread of its own shown by
// a preview, and prints its rate beside the calling thread's and how soon
// the preview had its first page.
// Targets on the reference machine: above 100 pages/s preparing, 50 exporting;
// the job at least 0.9 times the calling thread's rate, its first page within 200 ms.

#include "bench/common/quick_mode.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/report/thread_prepare_job.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void createData(db::Database& database)
{
    // The block loops from 1 to 2500 and gives a client three lines. Client 98 is in 'Ville 1', as
    // 98 mod 97 is 1, and its 'Conseil' line amounts to 98 * 1.5 = 147. The index on ID_CLIENT
    // serves the detail query, which selects by that column.
    const QStringList statements{
        QStringLiteral("CREATE TABLE CLIENT (ID INTEGER NOT NULL PRIMARY KEY, NOM VARCHAR(40), VILLE VARCHAR(40))"),
        QStringLiteral("CREATE TABLE LIGNE (ID_CLIENT INTEGER, LIBELLE VARCHAR(40), MONTANT NUMERIC(15,2))"),
        QStringLiteral("CREATE INDEX LIGNE_CLIENT ON LIGNE (ID_CLIENT)"),
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2500) DO BEGIN "
                       "INSERT INTO CLIENT VALUES (:I, 'Client ' || :I, 'Ville ' || MOD(:I, 97)); "
                       "INSERT INTO LIGNE VALUES (:I, 'Conseil', :I * 1.5); "
                       "INSERT INTO LIGNE VALUES (:I, 'Analyse de sol', 120.25); "
                       "INSERT INTO LIGNE VALUES (:I, 'Déplacement', 35); "
                       "I = I + 1; END END"),
    };
    db::Transaction transaction(&database);
    transaction.start();
    for (const QString& sql : statements) {
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
        // The next statement needs the tables of the previous ones, and Firebird makes a new table
        // usable once its creation is committed. Retaining keeps the transaction open, so the loop
        // can go on without a new start.
        transaction.commitRetaining();
    }
    transaction.commit();
}

// The top is left at its default; the height of 18 fits the lowest bands of the report, which are
// 25 high.
report::ReportObject memo(double left, double width, const QString& text)
{
    report::ReportObject object;
    object.left = left;
    object.width = width;
    object.height = 18;
    object.text = text;
    return object;
}

report::ReportTemplate masterDetail()
{
    using namespace report;
    ReportTemplate result;
    ReportQueryDefinition clients;
    clients.name = QStringLiteral("QClient");
    clients.sql = {QStringLiteral("SELECT ID, NOM, VILLE FROM CLIENT ORDER BY ID")};
    ReportQueryDefinition lines;
    lines.name = QStringLiteral("QLigne");
    // The detail side of the report: pClient takes its value from the expression given below, the
    // ID of the current QClient row, which ties the lines to their master.
    lines.sql = {QStringLiteral("SELECT LIBELLE, MONTANT FROM LIGNE WHERE ID_CLIENT = :pClient")};
    lines.parameters.push_back(
        {QStringLiteral("pClient"), QStringLiteral("ftInteger"), QStringLiteral("<QClient.\"ID\">")});
    result.queries = {clients, lines};
    ReportPage page;
    page.name = QStringLiteral("Page1");
    ReportBand header;
    header.kind = BandKind::PageHeader;
    header.height = 30;
    header.objects.push_back(memo(0, 400, QStringLiteral("Relevé des prestations au [DATE]")));
    ReportBand master;
    master.kind = BandKind::MasterData;
    master.name = QStringLiteral("MasterData1");
    // The tops place the bands one under the other without overlap: master 40 to 70, detail 80 to
    // 105, footer from 200.
    master.top = 40;
    master.height = 30;
    master.dataSetName = QStringLiteral("QClient");
    master.objects.push_back(memo(0, 300, QStringLiteral("[QClient.\"NOM\"] ([Line#])")));
    master.objects.push_back(memo(320, 300, QStringLiteral("[UpperCase(<QClient.\"VILLE\">)]")));
    ReportBand detail;
    detail.kind = BandKind::DetailData;
    detail.name = QStringLiteral("DetailData1");
    detail.top = 80;
    detail.height = 25;
    detail.dataSetName = QStringLiteral("QLigne");
    detail.objects.push_back(memo(40, 300, QStringLiteral("[QLigne.\"LIBELLE\"]")));
    ReportObject amount = memo(400, 200, QStringLiteral("[QLigne.\"MONTANT\"]"));
    amount.horizontalAlign = HorizontalAlign::Right;
    amount.formatKind = DisplayFormatKind::Numeric;
    amount.formatString = QStringLiteral("%2.2n");
    detail.objects.push_back(amount);
    ReportBand footer;
    footer.kind = BandKind::PageFooter;
    footer.top = 200;
    footer.height = 25;
    // The total is unknown until the last page has been laid out, which is why preparing this
    // report takes two passes.
    footer.objects.push_back(memo(500, 200, QStringLiteral("Page [Page#]/[TotalPages#]")));
    // The bands are copied into the page here, so they must be complete by now; a later change to
    // master or detail would not reach the template.
    page.bands = {header, master, detail, footer};
    result.pages.push_back(page);
    return result;
}

// Rounds of the comparison at the end of main. The calling thread has one measure more, its first
// preparation, hence the kRounds + 1 printed there.
const int kRounds = bench::sized(5, 1);

// The defaults are markers as well: 0 pages means no round measured yet, which main tests, and -1
// that the preview had no page when the signal arrived, or that no signal came.
struct JobTiming {
    int pages = 0;
    double seconds = 0;
    double firstPageMilliseconds = -1;
};

// From the start to the pages delivered to the report, the event loop
// running meanwhile as the application's does.
JobTiming prepareAsJob(report::Report& report)
{
    // Built before the timer starts, so that creating the widget is not counted. It also outlives
    // the job, which is deleted before this function returns.
    report::PreviewWidget preview;
    preview.setReport(&report);
    auto* job = new report::ThreadPrepareJob(report);
    JobTiming timing;
    QElapsedTimer timer;
    // Connected before the start so that the first pages are not missed. With the preview as
    // context the lambda runs in the preview's thread, so timing needs no lock although the work
    // is done on another one. The test on the preview's own page count dates the first page it
    // holds, not the first signal.
    QObject::connect(job, &report::ThreadPrepareJob::pagesArrived, &preview, [&] {
        if (timing.firstPageMilliseconds < 0 && preview.pageCount() > 0)
            timing.firstPageMilliseconds = timer.nsecsElapsed() / 1e6;
    });
    // Started ahead of followPreparation, so the cost of attaching the preview is part of the
    // job's time.
    timer.start();
    preview.followPreparation(job);
    job->start();
    job->waitForFinished();
    timing.seconds = timer.nsecsElapsed() / 1e9;
    timing.pages = report.preparedReport().pageCount();
    if (!job->succeeded())
        std::fprintf(stderr, "job failed: %s\n", qPrintable(job->errorMessage()));
    // Deleted by hand, after its error message has been read and while the preview and the
    // variables captured above still exist.
    delete job;
    return timing;
}

} // namespace

int main(int argc, char** argv)
{
    // Lets the bench run without a display, yet respects a platform already chosen. It has to come
    // before the application object, which reads the variable when it is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Declared before the database, so it is destroyed after it and the folder is removed once the
    // database object is gone.
    QTemporaryDir folder;
    db::Database database;
    database.setDatabaseName(QDir(folder.path()).filePath(QStringLiteral("bench.fdb")));
    // Set before create, because page size and character set are fixed when the file is made. UTF8
    // on both the connection and the database carries the accent of 'Déplacement'.
    database.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8"),
                        QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=UTF8")});
    database.create();
    createData(database);

    report::Report report;
    report.setTemplate(masterDetail());
    report.setConnection(&database);
    QElapsedTimer timer;
    timer.start();
    report.prepare();
    const double prepareSeconds = timer.nsecsElapsed() / 1e9;
    const int pages = report.preparedReport().pageCount();

    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("bench.pdf"));
    timer.restart();
    report::PdfExporter().exportToFile(report.preparedReport(), pdf);
    const double exportSeconds = timer.nsecsElapsed() / 1e9;

    // The row counts are written out here and follow from the 2500 in createData; change both
    // together.
    std::printf("master-detail report: 2500 masters + 7500 details = 10000 rows, %d pages (two passes)\n", pages);
    std::printf("prepare: %.3f s, %.1f pages/s (target > 100)\n", prepareSeconds, pages / prepareSeconds);
    std::printf("PDF export: %.3f s, %.1f pages/s (target > 50), %.1f MB\n", exportSeconds, pages / exportSeconds,
                QFileInfo(pdf).size() / 1e6);

    // Both paths in turn, the best of a few rounds each, so that a busy
    // machine's pauses fall on neither path alone.
    double bestCalling = prepareSeconds;
    JobTiming bestJob;
    for (int round = 0; round < kRounds; ++round) {
        const JobTiming job = prepareAsJob(report);
        // The first round is taken whatever its time, as bestJob.pages is still 0; later ones must
        // be faster.
        if (bestJob.pages == 0 || job.seconds < bestJob.seconds)
            bestJob = job;
        timer.restart();
        report.prepare();
        bestCalling = std::min(bestCalling, timer.nsecsElapsed() / 1e9);
    }
    // The page count of the first preparation serves for the later ones too, since template and
    // data do not change between them.
    const double callingRate = pages / bestCalling;
    // With 300 pages in 2.0 s as a job and 1.8 s on the calling thread, the rates are 150 and
    // 166.7 pages/s and the ratio printed below is 0.90.
    const double jobRate = bestJob.pages / bestJob.seconds;
    std::printf("prepare on the calling thread, best of %d: %.3f s, %.1f pages/s\n", kRounds + 1, bestCalling,
                callingRate);
    std::printf("prepare as a job, best of %d: %.3f s, %.1f pages/s, %.2f times the calling thread's rate "
                "(target >= 0.9)\n",
                kRounds, bestJob.seconds, jobRate, jobRate / callingRate);
    // Taken from the round with the best total time, which need not be the one whose first page
    // came soonest.
    std::printf("first page in the preview after %.1f ms (target <= 200)\n", bestJob.firstPageMilliseconds);
    return 0;
}
