// Charts: the points a series takes from its dataset or its fixed values, its
// sort and top N, and charts drawn into the PDF as drawings (looked at as
// PNG pages: CHART_PNG_FOLDER keeps them).

#include "platform/db/memtable.h"
#include "platform/report/chart_renderer.h"
#include "platform/report/drawing_picture.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/report.h"
#include "platform/report/report_datasets.h"
#include "platform/report/report_run.h"
#include "platform/report/user_functions.h"
#include "report_test_support.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace report;
using namespace report::test;

// Gives each test three crops in a memory table, in an order that is sorted neither by name nor by
// area, so a sort that does nothing is noticed.
class ChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        crops.addField(QStringLiteral("CULTURE"), db::FieldType::String, 20);
        crops.addField(QStringLiteral("HECTARES"), db::FieldType::Float);
        crops.open();
        add("Blé", 12.5);
        add("Orge", 4);
        add("Colza", 7.25);
        // Leaves the table on its second row, which a later check compares with recNo().
        crops.first();
        crops.next(); // a current row the chart must leave alone
    }
    void add(const char* crop, double area)
    {
        // The append, the field values and the post belong together: the row is stored only by
        // post.
        crops.append();
        crops.fieldByName(QStringLiteral("CULTURE"))->setValue(QString::fromUtf8(crop));
        crops.fieldByName(QStringLiteral("HECTARES"))->setValue(area);
        crops.post();
    }
    // The common starting point of the tests: one point per row of "Q", with its name from one
    // field and its size from the other. The dataset must be published under that same name.
    static ChartSeries overCrops()
    {
        ChartSeries series;
        series.name = QStringLiteral("Series1");
        series.dataSetName = QStringLiteral("Q");
        series.categorySource = QStringLiteral("Q.\"CULTURE\"");
        series.valueSource = QStringLiteral("<Q.\"HECTARES\">");
        return series;
    }
    db::MemTable crops;
};

TEST_F(ChartTest, SeriesPointsAsATableOfCases)
{
    ReportDataSets dataSets;
    dataSets.publish(QStringLiteral("Q"), &crops);
    UserFunctions functions;
    // An empty template will do, since chartPoints is called directly with a series and nothing is
    // prepared.
    ReportRun run(ReportTemplate(), dataSets, functions, {}, {});
    using Points = std::vector<ChartPoint>;
    // A case is a change made to the common series plus the points expected after it.
    struct Case {
        const char* name;
        std::function<void(ChartSeries&)> change;
        Points expected;
    };
    const Case cases[] = {
        {"from the dataset", [](ChartSeries&) {}, {{"Blé", 12.5}, {"Orge", 4}, {"Colza", 7.25}}},
        {"sorted descending",
         [](ChartSeries& s) { s.sortOrder = ChartSortOrder::Descending; },
         {{"Blé", 12.5}, {"Colza", 7.25}, {"Orge", 4}}},
        {"top two",
         [](ChartSeries& s) {
             // Of the three points the two largest stay, and what remains is gathered under the
             // caption. Here that is Orge alone, so "Divers" has the value 4.
             s.sortOrder = ChartSortOrder::Descending;
             s.topN = 2;
             s.topNCaption = QStringLiteral("Divers");
         },
         {{"Blé", 12.5}, {"Colza", 7.25}, {"Divers", 4}}},
        {"fixed values",
         [](ChartSeries& s) {
             // The dataset settings are still there, but the Fixed kind makes the two lists count
             // instead. Items are separated by semicolons, and the comma in "3,5" is a decimal
             // comma.
             s.dataKind = ChartDataKind::Fixed;
             s.fixedCategories = QStringLiteral("Prairie;Maïs");
             s.fixedValues = QStringLiteral("3,5;8");
         },
         {{"Prairie", 3.5}, {"Maïs", 8}}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so the change made by one does not reach the next.
        ChartSeries series = overCrops();
        c.change(series);
        Points points = run.chartPoints(series);
        // chartPoints only collects; sorting and the top N happen here, in place, on the same
        // vector.
        ChartRenderer::order(series, points);
        EXPECT_EQ(points, c.expected) << c.name;
    }
    // chartPoints has walked the whole dataset by now, so it must have put the row back where
    // SetUp left it.
    EXPECT_EQ(crops.recNo(), 2) << "the dataset's current row stays";
}

TEST_F(ChartTest, ChartsAreDrawnIntoThePdfAsDrawings)
{
    // The first chart is 350 wide and the second starts at 360, so they stand side by side, and
    // the 260-high title band holds their 250.
    ReportObject bars;
    bars.kind = ObjectKind::Chart;
    bars.name = QStringLiteral("Chart1");
    bars.width = 350;
    bars.height = 250;
    bars.chart.title = QStringLiteral("Assolement");
    bars.chart.series.push_back(overCrops());
    // Copied after the first chart is complete, then changed into a pie with fixed values. One
    // chart thus reads the dataset and the other does not.
    ReportObject pie = bars;
    pie.name = QStringLiteral("Chart2");
    pie.left = 360;
    pie.chart.title = QStringLiteral("Répartition");
    pie.chart.series.front().kind = ChartSeriesKind::Pie;
    pie.chart.series.front().dataKind = ChartDataKind::Fixed;
    pie.chart.series.front().fixedCategories = QStringLiteral("Herbe;Cultures;Bois");
    pie.chart.series.front().fixedValues = QStringLiteral("50;30;20");

    ReportTemplate definition;
    ReportPage page = a4Page();
    ReportBand title = band(BandKind::ReportTitle, QStringLiteral("Title"), 0, 260);
    title.objects = {bars, pie};
    page.bands.push_back(title);
    definition.pages.push_back(page);
    Report report;
    report.setTemplate(definition);
    report.publishDataSet(QStringLiteral("Q"), &crops);
    report.prepare();
    EXPECT_TRUE(report.warnings().isEmpty()) << report.warnings().join('\n').toStdString();
    const auto& items = report.preparedReport().pages().at(0).items;
    // Must hold before items[0] is read below.
    ASSERT_EQ(items.size(), 2u);
    for (const PreparedItem& item : items) {
        EXPECT_EQ(item.kind, PreparedItem::Kind::Picture);
        EXPECT_TRUE(DrawingPicture::isDrawing(item.picture));
    }
    // Outputs that need pixels get the drawing as an image.
    const QImage image = QImage::fromData(DrawingPicture::toEncodedImage(items[0].picture, items[0].rect.size()));
    // A null image would mean the drawing could not be turned into pixels.
    EXPECT_FALSE(image.isNull());

    QTemporaryDir folder;
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("charts.pdf"));
    // This export serves the PNG pages at the end; pdfText makes one of its own. The folder and
    // the file vanish with the test.
    PdfExporter().exportToFile(report.preparedReport(), pdf);
    const QString text = pdfText(report.preparedReport());
    // Both titles, a category from the dataset and one from the fixed list. They are found only if
    // the labels were written as text and not as pixels.
    for (const char* label : {"Assolement", "Répartition", "Colza", "Herbe"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label << " is text in the PDF";
    // Renders the pages at 60 dots per inch, only when the variable is set, so an ordinary run
    // does not need pdftoppm.
    const QString keep = qEnvironmentVariable("CHART_PNG_FOLDER");
    if (!keep.isEmpty())
        QProcess::execute(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf, QDir(keep).filePath("charts")});
}

} // namespace
