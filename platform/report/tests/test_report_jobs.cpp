// Report preparation and export as jobs: the pages are the progress, a
// cancel between two pages stops the preparation, and an export leaves its
// file only when it is complete.

#include "platform/db/memtable.h"
#include "platform/report/export_job.h"
#include "platform/report/prepare_job.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/report/tests/report_test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace report {
namespace {

using namespace report::test;

// One row per band of 40 units: 200 rows make a few pages, counted by the
// footer's [TotalPages#] in a second pass.
class ReportJobsTest : public ::testing::Test {
protected:
    // Bands are finished before they are pushed, because push_back copies them: an object added to
    // data after page.bands.push_back(data) would not reach the page. The 200 rows at 40 units
    // need 8000 units of height, so the report runs over several pages.
    void SetUp() override
    {
        rows.addField(QStringLiteral("NUMERO"), db::FieldType::Integer);
        rows.open();
        for (int number = 1; number <= 200; ++number) {
            rows.append();
            rows.fieldByName(QStringLiteral("NUMERO"))->setValue(number);
            rows.post();
        }
        ReportTemplate reportTemplate;
        ReportPage page = a4Page();
        ReportBand data = band(BandKind::MasterData, QStringLiteral("MasterData1"), 0, 40, QStringLiteral("Lignes"));
        data.objects.push_back(
            memo(QStringLiteral("Numero"), 0, 0, 200, 20, QStringLiteral("Ligne [Lignes.\"NUMERO\"]")));
        page.bands.push_back(data);
        ReportBand footer = band(BandKind::PageFooter, QStringLiteral("PageFooter1"), 200, 30);
        footer.objects.push_back(
            memo(QStringLiteral("Pages"), 500, 5, 218, 20, QStringLiteral("Page [Page#]/[TotalPages#]")));
        page.bands.push_back(footer);
        reportTemplate.pages.push_back(page);
        report.setTemplate(reportTemplate);
        report.publishDataSet(QStringLiteral("Lignes"), &rows);
    }

    // Hidden files count too, so that a partial file left beside the target under a dotted name
    // would show up; the entries . and .. are left out, and an empty folder gives an empty list.
    QStringList entries() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The report is given a pointer to rows, so rows is declared first: members are destroyed in
    // reverse order, and the report goes before the data it points to.
    db::MemTable rows;
    Report report;
    QTemporaryDir folder;
};

TEST_F(ReportJobsTest, PreparationReportsItsPagesThenSucceeds)
{
    PrepareJob job(report);
    std::vector<std::pair<qint64, qint64>> progress;
    QObject::connect(&job, &job::Job::progressChanged, &job,
                     [&progress](qint64 done, qint64 total) { progress.emplace_back(done, total); });
    EXPECT_TRUE(job.exec()) << job.errorMessage().toStdString();
    const int pages = report.preparedReport().pageCount();
    ASSERT_GE(pages, 3);
    // The first pass does not know its total; the second knows the first's count.
    ASSERT_EQ(progress.size(), size_t(2 * pages));
    // With 3 pages the job signals 6 times: the first signal is (1, 0), where 0 stands for the
    // unknown total, and the last is (3, 3).
    EXPECT_EQ(progress.front(), std::make_pair(qint64(1), qint64(0)));
    EXPECT_EQ(progress.back(), std::make_pair(qint64(pages), qint64(pages)));
    EXPECT_EQ(job.text(), QStringLiteral("Préparation de l'état : page %1 sur %1").arg(pages));
}

TEST_F(ReportJobsTest, PreparationCancelledBetweenTwoPagesKeepsThePagesPreparedBefore)
{
    report.prepare();
    const int before = report.preparedReport().pageCount();
    // The count taken before this job is the yardstick: a cancelled run must neither drop those
    // pages nor leave its own behind them.
    PrepareJob job(report, true);
    // The slot takes one of the signal's two arguments, which Qt allows. The request is made while
    // page 2 of the first pass is being reported, so the job has to stop before page 3 and done()
    // stays at 2.
    QObject::connect(&job, &job::Job::progressChanged, &job, [&job](qint64 done) {
        if (done == 2)
            job.requestCancel();
    });
    EXPECT_FALSE(job.exec());
    EXPECT_EQ(job.status(), job::Job::Status::Cancelled);
    EXPECT_EQ(job.done(), 2);
    // A cancelled job also has an error to rethrow, so a caller working with exceptions does not
    // take the cancel for a success.
    EXPECT_THROW(job.rethrowError(), ReportError);
    EXPECT_EQ(report.preparedReport().pageCount(), before);
}

TEST_F(ReportJobsTest, ExportRunsOffTheMainThreadAndLeavesOnlyTheFinishedFile)
{
    report.prepare();
    const QString target = QDir(folder.path()).filePath(QStringLiteral("etat.pdf"));
    ExportJob job(report.preparedReport(), target, QStringLiteral("Etat"));
    std::vector<QThread*> progressThreads;
    // With the job as context object, Qt runs the lambda on the thread the job lives in, the one
    // that calls exec(), whichever thread the progress comes from.
    QObject::connect(&job, &job::Job::progressChanged, &job,
                     [&progressThreads] { progressThreads.push_back(QThread::currentThread()); });
    EXPECT_TRUE(job.exec()) << job.errorMessage().toStdString();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("etat.pdf")});
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A PDF starts with these four bytes, so this looks at the content and not just at the name.
    EXPECT_TRUE(written.read(4) == "%PDF");
    EXPECT_EQ(job.done(), 2);
    EXPECT_EQ(job.text(), QStringLiteral("Export de l'état vers « etat.pdf »"));
    ASSERT_FALSE(progressThreads.empty());
    for (QThread* thread : progressThreads)
        EXPECT_EQ(thread, QThread::currentThread());
}

TEST_F(ReportJobsTest, CancelledOrFailedExportLeavesNoFile)
{
    report.prepare();
    const QString target = QDir(folder.path()).filePath(QStringLiteral("etat.pdf"));
    {
        // The inner scope closes the file, which writes out its buffered bytes before the export
        // meets the target.
        QFile previous(target);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("previous export");
    }
    ExportJob cancelled(report.preparedReport(), target);
    // The request is made before exec(): the job must still honour it, end as Cancelled and leave
    // the earlier file's content as it was.
    cancelled.requestCancel();
    EXPECT_FALSE(cancelled.exec());
    EXPECT_EQ(cancelled.status(), job::Job::Status::Cancelled);
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("previous export"));

    // The format follows from the file's suffix: doc is not known, so this job ends as Failed with
    // a message that names the suffix, and etat.pdf stays the folder's one entry.
    ExportJob failed(report.preparedReport(), QDir(folder.path()).filePath(QStringLiteral("etat.doc")));
    EXPECT_FALSE(failed.exec());
    EXPECT_EQ(failed.status(), job::Job::Status::Failed);
    EXPECT_EQ(failed.errorMessage(), QStringLiteral("Format d'export inconnu : \"doc\""));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("etat.pdf")});
}

TEST_F(ReportJobsTest, ImagesOfEveryPageArriveTogether)
{
    report.prepare();
    PreviewWidget preview;
    preview.setReport(&report);
    // The name serves as a pattern: page.png becomes page-1.png, page-2.png and so on. The entry
    // count equals the page count, so no plain page.png may be left beside them.
    preview.exportToFile(QDir(folder.path()).filePath(QStringLiteral("page.png")));
    const int pages = report.preparedReport().pageCount();
    EXPECT_EQ(entries().size(), pages);
    // isNull() is true for a missing file and for one that cannot be decoded; either way the
    // failure prints the page number.
    for (int page = 1; page <= pages; ++page)
        EXPECT_FALSE(QImage(QDir(folder.path()).filePath(QStringLiteral("page-%1.png").arg(page))).isNull()) << page;
    // The widget throws for an unknown format, where the job in the test above reports it through
    // its status.
    EXPECT_THROW(preview.exportToFile(QDir(folder.path()).filePath(QStringLiteral("etat.doc"))), ReportError);
    EXPECT_EQ(entries().size(), pages);
}

} // namespace
} // namespace report
