// The preview widget, printing and the exports, on a two-page report of an
// in-memory dataset.

#include "platform/db/memtable.h"
#include "platform/report/preview_widget.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/report/report_export.h"
#include "platform/report/rtf_exporter.h"
#include "platform/report/html_exporter.h"
#include "platform/richtext/conversions.h"
#include "platform/report/tests/report_test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace report {
namespace {

using namespace report::test;

// Gives each test a freshly prepared report: forty rows under a title, with a page footer, laid
// out on two pages. Tests read its prepared pages through twoPages, and the folder takes the files
// they write.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rows.addField(QStringLiteral("NUMERO"), db::FieldType::Integer);
        rows.addField(QStringLiteral("MONTANT"), db::FieldType::Float);
        rows.open();
        for (int number = 1; number <= 40; ++number) {
            rows.append();
            rows.fieldByName(QStringLiteral("NUMERO"))->setValue(number);
            // The amounts run from 1000.5 to 40020 for row 40, the value the print test looks for
            // in its formatted form.
            rows.fieldByName(QStringLiteral("MONTANT"))->setValue(number * 1000.5);
            rows.post();
        }
        ReportTemplate reportTemplate;
        ReportPage page = a4Page();
        ReportBand title = band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 0, 50);
        ReportObject heading = memo(QStringLiteral("Titre"), 0, 0, 718, 40, QStringLiteral("Relevé des montants"));
        heading.font.size = 16;
        heading.font.bold = true;
        heading.horizontalAlign = HorizontalAlign::Center;
        heading.fill = QColor(220, 230, 245);
        heading.frame.sides = ReportFrame::All;
        title.objects.push_back(heading);
        page.bands.push_back(title);
        // The name Lignes ties this band and the bracketed expressions in its memos to the data
        // set published below; the three spellings must agree.
        ReportBand data = band(BandKind::MasterData, QStringLiteral("MasterData1"), 60, 40, QStringLiteral("Lignes"));
        data.objects.push_back(
            memo(QStringLiteral("Numero"), 0, 0, 200, 20, QStringLiteral("Ligne [Lignes.\"NUMERO\"]")));
        ReportObject amount = memo(QStringLiteral("Montant"), 400, 0, 200, 20, QStringLiteral("[Lignes.\"MONTANT\"]"));
        amount.horizontalAlign = HorizontalAlign::Right;
        amount.formatKind = DisplayFormatKind::Numeric;
        amount.formatString = QStringLiteral("%2.2n");
        data.objects.push_back(amount);
        ReportObject rule;
        rule.kind = ObjectKind::Line;
        // The memos of the row end at 20 and the band is 40 high, so the line falls in the gap
        // beneath them.
        rule.top = 30;
        rule.width = 718;
        rule.frame.color = QColor(160, 160, 160);
        data.objects.push_back(rule);
        page.bands.push_back(data);
        ReportBand footer = band(BandKind::PageFooter, QStringLiteral("PageFooter1"), 200, 30);
        footer.objects.push_back(
            memo(QStringLiteral("Pages"), 500, 5, 218, 20, QStringLiteral("Page [Page#]/[TotalPages#]")));
        page.bands.push_back(footer);
        reportTemplate.pages.push_back(page);
        twoPages.setTemplate(reportTemplate);
        // The report is given the address of the fixture's table, not a table of its own. Template
        // and data set must both be in place before prepare, which fills the pages from them.
        twoPages.publishDataSet(QStringLiteral("Lignes"), &rows);
        twoPages.prepare();
    }

    // Declared before the report on purpose of lifetime: members are destroyed in reverse order,
    // so the report that was given this table's address goes first.
    db::MemTable rows;
    Report twoPages;
    QTemporaryDir folder;
};

TEST_F(PreviewTest, ShowsNavigatesZoomsAndFinds)
{
    // The page numbers expected further down rest on this count, so the test stops here if the
    // layout gives another one.
    ASSERT_EQ(twoPages.preparedReport().pageCount(), 2);
    PreviewWidget preview;
    preview.resize(900, 1100);
    preview.setReport(&twoPages);
    preview.show();
    EXPECT_EQ(preview.currentPage(), 1);
    EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("lbPageCount"))->text(), QStringLiteral(" / 2 "));

    // Created once the first page is showing, so it counts just the changes made from here on.
    QSignalSpy pages(&preview, &PreviewWidget::currentPageChanged);
    preview.findChild<QAction*>(QStringLiteral("actNext"))->trigger();
    EXPECT_EQ(preview.currentPage(), 2);
    preview.findChild<QAction*>(QStringLiteral("actNext"))->trigger(); // stays on the last page
    EXPECT_EQ(preview.currentPage(), 2);
    preview.findChild<QAction*>(QStringLiteral("actFirst"))->trigger();
    EXPECT_EQ(preview.currentPage(), 1);
    // Two signals for three triggers: 1 to 2, then none because the last page is already showing,
    // then 2 to 1.
    EXPECT_EQ(pages.count(), 2);

    preview.zoomIn();
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.25);
    preview.zoomOut();
    preview.zoomOut();
    // Two steps out from 1.25 end at 0.75, a drop of 0.5 in all.
    EXPECT_DOUBLE_EQ(preview.zoom(), 0.75);

    // The rows print "Ligne" with a capital, so the search must ignore case. It also has to move
    // the preview to the page of the hit.
    EXPECT_TRUE(preview.findNext(QStringLiteral("ligne 30")));
    EXPECT_EQ(preview.currentPage(), 2);
    // The search goes on after the previous hit and does not start over, otherwise it would find
    // the same row again.
    EXPECT_FALSE(preview.findNext(QStringLiteral("ligne 30"))); // no second one
    EXPECT_FALSE(preview.findNext(QStringLiteral("introuvable")));

    // A screenshot of the first page, for a look at it.
    preview.setZoom(1);
    preview.setCurrentPage(1);
    const QImage shot = preview.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture goes to the folder named by the environment variable, or to the temporary folder
    // when it is not set.
    const QString shotPath =
        QDir(qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath())).filePath(QStringLiteral("report-preview.png"));
    EXPECT_TRUE(shot.save(shotPath));
    std::cout << "preview screenshot: " << shotPath.toStdString() << std::endl;
    // The page is drawn: white paper with dark text somewhere below the toolbar.
    int darkPixels = 0;
    for (int y = 60; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            if (qGray(shot.pixel(x, y)) < 60)
                ++darkPixels;
    // One pixel in four is sampled, so 200 dark samples stand for roughly 800 dark pixels. A blank
    // page would stay far below that.
    EXPECT_GT(darkPixels, 200);
}

TEST_F(PreviewTest, FollowsItsReportWhenItPreparesAgainOrGoesAway)
{
    // A report of its own, because the test destroys it while the preview is still open, which
    // cannot be done with the fixture's member.
    auto report = std::make_unique<Report>();
    report->setTemplate(twoPages.reportTemplate());
    report->publishDataSet(QStringLiteral("Lignes"), &rows);
    report->prepare();
    PreviewWidget preview;
    preview.resize(600, 600);
    preview.setReport(report.get());
    preview.show();
    preview.setCurrentPage(2);
    for (int run = 0; run < 5; ++run)
        report->prepare(true); // the pages move in memory as they grow
    // The first run made 2 pages and five appended runs add 2 each: 2 + 5 x 2 = 12. The outline
    // has one entry for each run, hence 6.
    EXPECT_EQ(preview.pageCount(), 12);
    QListWidget* outline = preview.outline();
    ASSERT_EQ(outline->count(), 6);
    // Index 3 is the fourth run. Three runs of 2 pages come before it, so it starts on page 3 x 2
    // + 1 = 7.
    EXPECT_EQ(outline->item(3)->text(), QStringLiteral("Etat 4 (page 7)"));
    // Emitting the signal stands in for a mouse click on the entry.
    outline->itemClicked(outline->item(3));
    EXPECT_EQ(preview.currentPage(), 7);
    // grab paints the widget at once, so a preview still holding on to the old place of the pages
    // in memory would show it here.
    EXPECT_FALSE(preview.grab().isNull());
    // The preview outlives its report. It must let go of it and fall back to no pages, with 0 as
    // the current page, and still be able to paint itself.
    report.reset();
    EXPECT_EQ(preview.pageCount(), 0);
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_FALSE(preview.grab().isNull());
}

TEST_F(PreviewTest, PrintsThroughQPrinterAndSignalsThePrint)
{
    PreviewWidget preview;
    preview.setReport(&twoPages);
    QSignalSpy printed(&twoPages, &Report::printed);
    QPrinter printer(QPrinter::HighResolution);
    // Printing into a PDF file needs no real printer and leaves a text that can be read back.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = QDir(folder.path()).filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(path);
    preview.print(printer);
    EXPECT_EQ(printed.count(), 1);
    QProcess process;
    // The dash makes pdftotext write to its standard output instead of a file.
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Page 2/2")));
    // The amount of row 40, 40 x 1000.5 = 40020, with two decimals from the numeric format and a
    // blank between the thousands. It shows that the last row was printed.
    EXPECT_TRUE(text.contains(QStringLiteral("40 020,00")));
}

TEST_F(PreviewTest, ExportsEveryFormatAndKeepsPreparedReports)
{
    const QDir out(folder.path());
    ReportExport::toFile(twoPages.preparedReport(), out.filePath(QStringLiteral("etat.xlsx")));
    QFile workbook(out.filePath(QStringLiteral("etat.xlsx")));
    ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));
    // An xlsx workbook is a zip archive, and those begin with the letters PK.
    EXPECT_TRUE(workbook.read(2) == "PK");

    const QByteArray rtf = RtfExporter().toRtf(twoPages.preparedReport());
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("Relev\\u233?"));
    const QStringList rtfParagraphs = richtext::toPlainText(rtf).split(QLatin1Char('\n'));
    // The list is searched for a whole paragraph, so "Ligne 10" cannot pass for "Ligne 1" as it
    // would in a search of the full text.
    EXPECT_TRUE(rtfParagraphs.contains(QStringLiteral("Ligne 1")));
    EXPECT_TRUE(rtfParagraphs.contains(QStringLiteral("Ligne 40")));
    EXPECT_EQ(rtf.count("\\sbkpage"), 1); // the second page starts a section

    const QString html = HtmlExporter().toHtml(twoPages.preparedReport(), QStringLiteral("Relevé"));
    EXPECT_EQ(html.count(QLatin1String("class=\"page\"")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("Ligne 40")));

    ReportExport::toFile(twoPages.preparedReport(), out.filePath(QStringLiteral("page.png")));
    // An image holds one page, so the exporter puts the page number before the suffix: page.png
    // becomes page-1.png and page-2.png.
    for (const char* name : {"page-1.png", "page-2.png"}) {
        QImage image(out.filePath(QString::fromLatin1(name)));
        EXPECT_FALSE(image.isNull()) << name;
    }
    // The suffix of the file name selects the format, and one without an exporter must throw
    // instead of writing something else.
    EXPECT_THROW(ReportExport::toFile(twoPages.preparedReport(), out.filePath(QStringLiteral("etat.doc"))),
                 ReportError);

    PreviewWidget preview;
    preview.setReport(&twoPages);
    const QString saved = out.filePath(QStringLiteral("etat.tpr"));
    preview.saveToFile(saved);
    PreviewWidget other;
    other.loadFromFile(saved);
    EXPECT_EQ(other.pageCount(), 2);
    // Stronger than the page count: the pages read from the file must equal the prepared ones in
    // content.
    EXPECT_EQ(other.preparedReport(), twoPages.preparedReport());
}

} // namespace
} // namespace report
