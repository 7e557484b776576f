// Preparation on a thread of its own: the GUI thread's event loop runs
// meanwhile, the application's datasets are read from copies made before the
// start, the template's queries on an attachment of the job's own, charts
// are drawn by the GUI thread, and a cancel keeps the pages finished so far.

#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/memtable.h"
#include "platform/report/drawing_picture.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/report/thread_prepare_job.h"
#include "platform/report/tests/report_test_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QToolBar>
#include <QEventLoop>
#include <QSet>
#include <QThread>
#include <QTimer>

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <atomic>
#include <gtest/gtest.h>

#include <memory>

namespace report {
namespace {

using namespace report::test;

// Notes the thread of every notification its dataset sends.
class ThreadRecordingLink : public db::DataLink {
public:
    // A set, so a single foreign thread among many notifications is enough to make it differ from
    // the expected set of one.
    QSet<QThread*> threads;
    int notifications = 0;

protected:
    // The five handlers do the same, because what matters is the thread a notification arrives on
    // and not what has changed.
    void activeChanged() override { note(); }
    void dataSetChanged() override { note(); }
    void dataSetScrolled(int) override { note(); }
    void layoutChanged() override { note(); }
    void recordChanged(db::Field*) override { note(); }

private:
    void note()
    {
        threads.insert(QThread::currentThread());
        ++notifications;
    }
};

// Row n holds the number n, counted from 1, so a printed text such as "Ligne 42" tells which row
// it came from. A count of 0 leaves the dataset open and empty.
void fill(db::MemTable& rows, int count)
{
    rows.addField(QStringLiteral("NUMERO"), db::FieldType::Integer);
    rows.open();
    for (int number = 1; number <= count; ++number) {
        rows.append();
        rows.fieldByName(QStringLiteral("NUMERO"))->setValue(number);
        rows.post();
    }
}

// A row per band; rowsPerPage bands fill a page.
ReportTemplate rowsTemplate(int rowsPerPage)
{
    ReportTemplate reportTemplate;
    ReportPage page = a4Page();
    // 1000.0 keeps the division in floating point. Ten rows per page give bands of 100 units; one
    // row gives a band of 1000, which leaves no room for a second on an A4 page of about 1123
    // units.
    const double height = 1000.0 / rowsPerPage;
    ReportBand data = band(BandKind::MasterData, QStringLiteral("MasterData1"), 0, height, QStringLiteral("Lignes"));
    data.objects.push_back(memo(QStringLiteral("Numero"), 0, 0, 200, 20, QStringLiteral("Ligne [Lignes.\"NUMERO\"]")));
    page.bands.push_back(data);
    reportTemplate.pages.push_back(page);
    return reportTemplate;
}

// Items without text, such as pictures, are skipped; a page with no text at all gives an empty
// string.
QString firstText(const PreparedPage& page)
{
    for (const PreparedItem& item : page.items)
        if (!item.text.isEmpty())
            return item.text;
    return {};
}

// Searches from the end of the items; in a template without a footer this finds the last row
// printed on the page.
QString lastText(const PreparedPage& page)
{
    for (auto item = page.items.rbegin(); item != page.items.rend(); ++item)
        if (!item->text.isEmpty())
            return item->text;
    return {};
}

// Events must be handled during this wait, since the tests' timer and pagesArrived handlers run on
// the thread that waits. A short job may already have ended, and then there is nothing to wait
// for.
void waitFor(job::Job& job)
{
    if (!job.isFinished())
        job.waitForFinished();
}

// The number of rows and, with one row per page, also the page count of a full run; a cancelled
// run has to stay below it.
constexpr int kLongRun = 50000;

TEST(ThreadPrepareTest, LongPreparationLeavesTheEventLoopRunningAndACancelStopsItWithinAPage)
{
    db::MemTable rows;
    // Long enough that the cancel, sent from the event loop, always arrives before the end.
    fill(rows, kLongRun);
    Report report;
    report.setTemplate(rowsTemplate(1));
    report.publishDataSet(QStringLiteral("Lignes"), &rows);

    auto* job = new ThreadPrepareJob(report);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // An interval of 0 fires whenever the event loop has handled its pending events, so ticks
    // grows as long as the GUI thread is not blocked.
    timer.start(0);
    // -1 means that no cancel was sent yet. It keeps the handler from sending a second one, and
    // the ASSERT after the run fails if it is still there.
    int finishedAtCancel = -1;
    int ticksAtCancel = 0;
    QObject::connect(job, &ThreadPrepareJob::pagesArrived, job, [&, job](int pages) {
        if (finishedAtCancel < 0 && pages >= 20 && ticks > 0) {
            job->requestCancel();
            // Read after the request, not before: a page finished between the two calls is then
            // already counted, and at most the page under way can come on top. Read earlier, the
            // upper bound of one extra page would not hold.
            finishedAtCancel = job->pageCountSoFar();
            ticksAtCancel = ticks;
        }
    });
    job->start();
    waitFor(*job);
    timer.stop();

    EXPECT_EQ(job->status(), job::Job::Status::Cancelled);
    EXPECT_TRUE(job->interrupted());
    ASSERT_GE(finishedAtCancel, 20);
    EXPECT_GT(ticksAtCancel, 0);
    // The page under way at the cancel may end; no page after it begins.
    const int kept = report.preparedReport().pageCount();
    // If 25 pages were finished at the cancel, 25 or 26 may be kept.
    EXPECT_GE(kept, finishedAtCancel);
    EXPECT_LE(kept, finishedAtCancel + 1);
    EXPECT_LT(kept, kLongRun);
    // Page n prints row n, so the last page kept must show its own number; a lost page or one
    // without its text would be noticed here.
    EXPECT_EQ(firstText(report.preparedReport().pages().at(kept - 1)), QStringLiteral("Ligne %1").arg(kept));
    // The interrupted run still counts as one report, with the pages it kept.
    EXPECT_EQ(report.reportPageCounts(), std::vector<int>{kept});
}

TEST(ThreadPrepareTest, PublishedDataSetIsCopiedOnTheGuiThreadWithItsCurrentRecord)
{
    db::MemTable rows;
    fill(rows, 300);
    // Record numbers start at 1, so record 42 is the row that holds 42, and the title can be
    // checked against it.
    rows.setRecNo(42);
    db::DataSource source(&rows);
    ThreadRecordingLink link;
    link.setDataSource(&source);

    ReportTemplate reportTemplate = rowsTemplate(10);
    // A title reading the current record, as a window's own header does.
    ReportBand title = band(BandKind::ReportTitle, QStringLiteral("Title"), 0, 30);
    title.objects.push_back(
        memo(QStringLiteral("Courant"), 0, 0, 200, 20, QStringLiteral("Titre [Lignes.\"NUMERO\"]")));
    reportTemplate.pages.front().bands.insert(reportTemplate.pages.front().bands.begin(), title);
    Report report;
    report.setTemplate(reportTemplate);
    report.publishDataSet(QStringLiteral("Lignes"), &rows);

    // Forgets the threads noted during the setup, so that the check after the run covers what was
    // sent from here on.
    link.threads.clear();
    ThreadPrepareJob job(report);
    // The GUI thread moves the row while the job reads its copy.
    QObject::connect(&job, &ThreadPrepareJob::pagesArrived, &job, [&rows] { rows.next(); });
    job.start();
    waitFor(job);
    ASSERT_TRUE(job.succeeded()) << job.errorMessage().toStdString();

    EXPECT_GT(link.notifications, 0);
    // The set must hold the GUI thread and no other: had the job moved through the published
    // dataset itself, its own thread would appear here.
    EXPECT_EQ(link.threads, QSet<QThread*>{QThread::currentThread()});
    const auto& pages = report.preparedReport().pages();
    // 300 rows at 10 per page fill 30 pages, and the title may push rows onto one more. Reading
    // from record 42 would leave 259 rows and 26 pages, so the bound also shows that the rows
    // start at the first.
    ASSERT_GE(pages.size(), 30u);
    // The title keeps the record that was current when the copy was made, although the handler has
    // moved rows on since.
    EXPECT_EQ(firstText(pages.front()), QStringLiteral("Titre 42"));
    EXPECT_EQ(lastText(pages.back()), QStringLiteral("Ligne 300"));
}

TEST(ThreadPrepareTest, QueriesReadAnAttachmentOfTheJobsOwnAndChartsAreDrawnByTheGuiThread)
{
    TestDatabase data;
    data.execute({QStringLiteral("CREATE TABLE CULTURE (NOM VARCHAR(20), HECTARES DOUBLE PRECISION)"),
                  QStringLiteral("INSERT INTO CULTURE VALUES ('Blé', 12.5)"),
                  QStringLiteral("INSERT INTO CULTURE VALUES ('Orge', 4)")});
    ReportTemplate reportTemplate;
    reportTemplate.queries.push_back(query(QStringLiteral("Q"), {QStringLiteral("SELECT NOM, HECTARES FROM CULTURE")}));
    ReportPage page = a4Page();
    ReportObject chart;
    chart.kind = ObjectKind::Chart;
    chart.name = QStringLiteral("Chart1");
    chart.width = 350;
    chart.height = 250;
    ChartSeries series;
    series.name = QStringLiteral("Series1");
    series.dataSetName = QStringLiteral("Q");
    series.categorySource = QStringLiteral("Q.\"NOM\"");
    series.valueSource = QStringLiteral("<Q.\"HECTARES\">");
    chart.chart.series.push_back(series);
    ReportBand title = band(BandKind::ReportTitle, QStringLiteral("Title"), 0, 260);
    title.objects.push_back(chart);
    page.bands.push_back(title);
    // The band uses the same query as the chart in the title; both rows must be printed although
    // the chart reads them too.
    ReportBand rowsBand = band(BandKind::MasterData, QStringLiteral("MasterData1"), 300, 30, QStringLiteral("Q"));
    rowsBand.objects.push_back(memo(QStringLiteral("Nom"), 0, 0, 200, 20, QStringLiteral("[Q.\"NOM\"]")));
    page.bands.push_back(rowsBand);
    reportTemplate.pages.push_back(page);

    Report report;
    report.setTemplate(reportTemplate);
    report.setConnection(&data.database());
    ThreadPrepareJob job(report);
    job.start();
    waitFor(job);
    ASSERT_TRUE(job.succeeded()) << job.errorMessage().toStdString();
    EXPECT_TRUE(report.warnings().isEmpty()) << report.warnings().join('\n').toStdString();
    const auto& items = report.preparedReport().pages().at(0).items;
    // One chart from the title and one memo for each of the two rows, in the order of the bands.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, PreparedItem::Kind::Picture);
    EXPECT_TRUE(DrawingPicture::isDrawing(items[0].picture));
    EXPECT_EQ(items[1].text, QStringLiteral("Blé"));
    EXPECT_EQ(items[2].text, QStringLiteral("Orge"));
}

TEST(ThreadPrepareTest, TheAttachmentHookRunsOnTheJobsOwnAttachmentBeforeItsQueries)
{
    TestDatabase data;
    ReportTemplate reportTemplate;
    // In Firebird a USER_SESSION variable belongs to one attachment. The query therefore reads 7
    // only if the hook ran on the very attachment the query uses, and ran before it; otherwise the
    // value is null.
    reportTemplate.queries.push_back(
        query(QStringLiteral("Q"),
              {QStringLiteral("SELECT RDB$GET_CONTEXT('USER_SESSION', 'NUM_CONS') AS WHO FROM RDB$DATABASE")}));
    ReportPage page = a4Page();
    ReportBand rowsBand = band(BandKind::MasterData, QStringLiteral("MasterData1"), 0, 30, QStringLiteral("Q"));
    rowsBand.objects.push_back(memo(QStringLiteral("Who"), 0, 0, 200, 20, QStringLiteral("[Q.\"WHO\"]")));
    page.bands.push_back(rowsBand);
    reportTemplate.pages.push_back(page);

    Report report;
    report.setTemplate(reportTemplate);
    report.setConnection(&data.database());
    // Written on the job's thread and read on the GUI thread, hence atomic.
    std::atomic<bool> ranOffTheGuiThread = false;
    QThread* gui = QThread::currentThread();
    ThreadPrepareJob::setAttachmentHook([&](db::Database& attachment) {
        // Two conditions in one flag: the hook runs on another thread than the GUI's, and it
        // receives another database object than the one given to the report.
        ranOffTheGuiThread = QThread::currentThread() != gui && &attachment != &data.database();
        db::Transaction transaction(&attachment);
        transaction.start();
        {
            // The inner scope destroys the statement before the transaction it works in is
            // committed.
            db::Statement set(&attachment, &transaction);
            set.prepare(QStringLiteral("select rdb$set_context('USER_SESSION', 'NUM_CONS', ?) from rdb$database"));
            set.setParam(0, QStringLiteral("7"));
            set.execute();
            // The function runs when the row is produced, so the row is fetched although its value
            // is not used.
            set.fetch();
        }
        // A USER_SESSION variable outlives the transaction that set it, so the report's query
        // still finds it after this commit.
        transaction.commit();
    });
    ThreadPrepareJob job(report);
    job.start();
    waitFor(job);
    // The hook is shared by the whole class and refers to locals of this test. It is removed
    // before the ASSERT below, which may return early; left in place, it would reach later jobs
    // with dangling references.
    ThreadPrepareJob::setAttachmentHook({});
    ASSERT_TRUE(job.succeeded()) << job.errorMessage().toStdString();
    EXPECT_TRUE(ranOffTheGuiThread);
    const auto& items = report.preparedReport().pages().at(0).items;
    // RDB$DATABASE has exactly one row, so the band prints once.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, QStringLiteral("7"));
}

TEST(ThreadPrepareTest, AReportFreedWhileItPreparesCancelsAndWaitsForItsJob)
{
    // Dataset and report are held by pointers, so that the test can destroy them in a chosen order
    // while the job is still at work.
    auto rows = std::make_unique<db::MemTable>();
    fill(*rows, 2000);
    auto report = std::make_unique<Report>();
    report->setTemplate(rowsTemplate(1));
    report->publishDataSet(QStringLiteral("Lignes"), rows.get());
    // QPointer turns null when its object is deleted, which lets the test look for the job after
    // the report is gone without touching freed memory.
    QPointer<ThreadPrepareJob> job = new ThreadPrepareJob(*report);
    job->start();
    QEventLoop loop;
    QObject::connect(job, &ThreadPrepareJob::pagesArrived, &loop, &QEventLoop::quit);
    // A run that never ends fails the test instead of hanging it.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // Returns at the first pages, so the job has really begun when its dataset and then its report
    // are destroyed.
    loop.exec();
    // The copy is the job's: the window's dataset may go first.
    rows.reset();
    // No event loop of the test runs between this line and the check, so the job has to be deleted
    // by the time the report's destructor returns.
    report.reset();
    EXPECT_TRUE(job.isNull());
}

TEST(ThreadPrepareTest, AppendedPreparationsFollowOneAnother)
{
    db::MemTable rows;
    fill(rows, 5);
    Report report;
    report.setTemplate(rowsTemplate(10));
    report.publishDataSet(QStringLiteral("Lignes"), &rows);
    report.prepare();
    // With true as second argument the new pages follow those of prepare() instead of replacing
    // them. Five rows fit on one page of ten, so each run adds one page and the counts are 1 and
    // 1.
    ThreadPrepareJob job(report, true);
    job.start();
    waitFor(job);
    ASSERT_TRUE(job.succeeded()) << job.errorMessage().toStdString();
    EXPECT_EQ(report.reportPageCounts(), (std::vector<int>{1, 1}));
    // The template sets no name, so the reports are numbered in the order they were prepared.
    EXPECT_EQ(report.reportNames(), (QStringList{QStringLiteral("Etat 1"), QStringLiteral("Etat 2")}));
}

TEST(ThreadPrepareTest, PreviewShowsThePagesAsTheyComeAndMarksACancelledPreparation)
{
    // Far more pages than a loaded machine prepares before the first ones reach
    // the window, so that the cancel always comes in time.
    constexpr int pages = 50000;
    db::MemTable rows;
    fill(rows, pages);
    Report report;
    report.setTemplate(rowsTemplate(1));
    report.publishDataSet(QStringLiteral("Lignes"), &rows);
    PreviewWidget preview;
    preview.setReport(&report);
    // The two controls are found by object name; renaming them in the widget makes the ASSERTs
    // fail before a null pointer is used.
    QAction* print = preview.toolBar()->findChild<QAction*>(QStringLiteral("actPrint"));
    ASSERT_NE(print, nullptr);
    auto* cancel = preview.findChild<QPushButton*>(QStringLiteral("btCancelPreparation"));
    ASSERT_NE(cancel, nullptr);

    auto* job = new ThreadPrepareJob(report);
    // Followed before the start and before the test's own handler is connected. Qt calls slots in
    // the order of connection, so whatever the preview connects here runs ahead of the lambda
    // below.
    preview.followPreparation(job);
    // Both start at the value that fails the checks, so a handler that never sees ten pages cannot
    // pass unnoticed.
    bool printableMeanwhile = true;
    int shownMeanwhile = 0;
    QObject::connect(job, &ThreadPrepareJob::pagesArrived, &preview, [&] {
        if (preview.pageCount() < 10)
            return;
        // The state is read before the click, while the preparation is still running and printing
        // has to be disabled.
        shownMeanwhile = preview.pageCount();
        printableMeanwhile = print->isEnabled();
        cancel->click();
    });
    job->start();
    waitFor(*job);

    EXPECT_GE(shownMeanwhile, 10);
    EXPECT_FALSE(printableMeanwhile);
    EXPECT_FALSE(preview.preparing());
    // The pages kept after a cancel can be printed, so the action comes back once the run has
    // ended, complete or not.
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(preview.statusText(), QStringLiteral("Préparation interrompue"));
    // Pages finished around the click may still reach the window, hence at least as many and not
    // exactly as many.
    EXPECT_GE(preview.pageCount(), shownMeanwhile);
    EXPECT_LT(preview.pageCount(), pages);
    EXPECT_EQ(preview.pageCount(), report.preparedReport().pageCount());
}

TEST(ThreadPrepareTest, PreviewOfACompletePreparationHasNoStatusLine)
{
    db::MemTable rows;
    fill(rows, 50);
    Report report;
    report.setTemplate(rowsTemplate(10));
    report.publishDataSet(QStringLiteral("Lignes"), &rows);
    PreviewWidget preview;
    preview.setReport(&report);
    // Declared after the preview and the report, so the job is destroyed before either of them.
    ThreadPrepareJob job(report);
    preview.followPreparation(&job);
    job.start();
    waitFor(job);
    EXPECT_TRUE(job.succeeded());
    // 50 rows at 10 per page make 5 pages, and the preview stays on the first while the others
    // arrive.
    EXPECT_EQ(preview.pageCount(), 5);
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_TRUE(preview.statusText().isEmpty());
}

} // namespace
} // namespace report
