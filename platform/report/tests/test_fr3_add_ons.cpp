// The cross-tab, chart and barcode objects in the template format: what is
// read from a stored template, an equal model after a save and a load, and
// bounds that make a broken template's error name its line and column.

#include "platform/report/fr3_reader.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/report_error.h"
#include "report_test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace report;
using namespace report::test;

// The search covers the first band of the first page and no further. The result refers into the
// model passed in, so that model must outlive it; the tests keep it in a local variable.
const ReportObject& objectNamed(const ReportTemplate& model, const QString& name)
{
    for (const ReportObject& object : model.pages.at(0).bands.at(0).objects)
        if (object.name == name)
            return object;
    // A missing name ends the test here, since GoogleTest reports an uncaught exception as a
    // failure. Callers can therefore use the reference without a null check.
    throw std::runtime_error("no such object");
}

TEST(Fr3AddOns, StoredObjectsAreReadAndSurviveASaveAndALoad)
{
    Fr3Reader reader;
    const ReportTemplate loaded = reader.readFile(dataPath(QStringLiteral("add_on_objects.fr3")));
    // The only warning: the stored chart's 3D setting, drawn with our defaults.
    ASSERT_EQ(reader.warnings().size(), 1) << reader.warnings().join('\n').toStdString();
    EXPECT_TRUE(reader.warnings()[0].contains(QLatin1String("Chart1")));

    const ReportObject& cross = objectNamed(loaded, QStringLiteral("DBCross1"));
    EXPECT_EQ(cross.kind, ObjectKind::CrossTab);
    EXPECT_FALSE(cross.crossTab.fromScript);
    EXPECT_EQ(cross.crossTab.rowFields, (QStringList{"REGION", "VILLE"}));
    // Vectors compare element by element, so the order counts too: Sum first, then Count. The same
    // goes for the row fields and their sort directions.
    EXPECT_EQ(cross.crossTab.cellFunctions, (std::vector{CrossTabFunction::Sum, CrossTabFunction::Count}));
    EXPECT_EQ(cross.crossTab.rowSortDescending, (std::vector{true, false}));
    EXPECT_FALSE(cross.crossTab.showColumnTotal);
    EXPECT_EQ(cross.crossTab.rowTotalCaption, QStringLiteral("Ensemble"));
    EXPECT_EQ(cross.crossTab.columnTotalCaption, QStringLiteral("Total"));
    EXPECT_TRUE(objectNamed(loaded, QStringLiteral("Cross1")).crossTab.fromScript);

    const ReportObject& chart = objectNamed(loaded, QStringLiteral("Chart1"));
    EXPECT_EQ(chart.chart.title, QStringLiteral("Surfaces"));
    EXPECT_FALSE(chart.chart.legendVisible);
    EXPECT_EQ(chart.chart.categoryAxisTitle, QStringLiteral("Cultures"));
    // An ASSERT and not an EXPECT, because series[0] is read just below and must exist.
    ASSERT_EQ(chart.chart.series.size(), 1u);
    EXPECT_EQ(chart.chart.series[0].kind, ChartSeriesKind::Bar);
    EXPECT_EQ(chart.chart.series[0].title, QStringLiteral("Hectares"));
    EXPECT_EQ(chart.chart.series[0].color, QColor(255, 0, 0));
    EXPECT_EQ(chart.chart.series[0].valueSource, QStringLiteral("Q.\"HECTARES\""));
    EXPECT_EQ(chart.chart.series[0].topN, 5);

    const ReportObject& ean = objectNamed(loaded, QStringLiteral("BarCode1"));
    EXPECT_EQ(ean.barcode.barType, QStringLiteral("bcCodeEAN13"));
    // The angle brackets belong to the stored expression and are kept, while the chart's value
    // source above is held without any.
    EXPECT_EQ(ean.barcode.expression, QStringLiteral("<Q.\"CODE\">"));
    EXPECT_TRUE(ean.barcode.calcCheckSum);
    EXPECT_FALSE(ean.barcode.showText);
    EXPECT_EQ(ean.barcode.zoom, 2);
    EXPECT_EQ(ean.rotation, 90);
    EXPECT_EQ(objectNamed(loaded, QStringLiteral("BarCode2")).barcode.barType, QStringLiteral("bcCodeQR"));

    const QByteArray saved = Fr3Writer().write(loaded);
    EXPECT_TRUE(saved.contains("TfrxCrossView") && saved.contains("TfrxBarcode2DView"));
    Fr3Reader again;
    // The comparison takes in the whole model, so it also guards values that are not checked one
    // by one above.
    EXPECT_EQ(again.readBytes(saved), loaded);
}

TEST(Fr3AddOns, OutOfBoundsValuesGiveTheirLineAndColumn)
{
    // Each entry breaks a single rule. With MinWidth 300 and MaxWidth 100 either number could
    // stand alone; it is the pair that contradicts itself.
    const char* broken[] = {
        R"(<TfrxBarCodeView Name="B" Zoom="1000"/>)",
        R"(<TfrxBarCodeView Name="B" Zoom="-1"/>)",
        R"(<TfrxBarCodeView Name="B" Rotation="45"/>)",
        R"(<TfrxDBCrossView Name="C" CellWidth="1e12"/>)",
        R"(<TfrxDBCrossView Name="C" MinWidth="300" MaxWidth="100"/>)",
        R"(<TfrxDBCrossView Name="C" CellFunctions="cfMedian"/>)",
        R"(<TfrxDBCrossView Name="C" RowSort="soRandom"/>)",
        R"(<TfrxChartView Name="G"><TfrxSeriesItem TopN="-3"/></TfrxChartView>)",
        R"(<TfrxChartView Name="G"><TfrxSeriesItem SeriesKind="TRadarSeries"/></TfrxChartView>)",
    };
    for (const char* object : broken) {
        const QByteArray text = QByteArray("<TfrxReport><TfrxReportPage Name=\"P\">\n<TfrxReportTitle Name=\"T\">\n")
            + object + "</TfrxReportTitle></TfrxReportPage></TfrxReport>";
        try {
            Fr3Reader().readBytes(text, QStringLiteral("cassé.fr3"));
            // Reached only when readBytes did not throw. The failure is not fatal, so the
            // remaining entries are still tried.
            ADD_FAILURE() << object << " was read";
        } catch (const ReportError& error) {
            EXPECT_TRUE(error.message().contains(QLatin1String("ligne 3"))) << error.message().toStdString();
        }
    }
}

TEST(Fr3AddOns, ABrokenStoredChartIsDrawnWithDefaults)
{
    // The three values with text in them must each give one warning. The empty one counts as no
    // stored chart and gives none.
    for (const char* chart : {"5450463006", "ZZ", "545046300654436861727405436861727412", ""}) {
        const QByteArray text = QByteArray("<TfrxReport><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"T\">"
                                           "<TfrxChartView Name=\"G\" Chart=\"")
            + chart
            + "\"><TfrxSeriesItem ChartSeries=\"S\"/></TfrxChartView></TfrxReportTitle></TfrxReportPage></TfrxReport>";
        Fr3Reader reader;
        const ReportTemplate loaded = reader.readBytes(text);
        const ReportObject& object = loaded.pages.at(0).bands.at(0).objects.at(0);
        // The series comes from the TfrxSeriesItem child and not from the Chart attribute, so it
        // must be there whatever that attribute holds.
        EXPECT_EQ(object.chart.series.size(), 1u) << chart;
        EXPECT_EQ(reader.warnings().size(), QByteArray(chart).isEmpty() ? 0 : 1) << chart;
    }
}

TEST(Fr3AddOns, TheFuzzSeedsAreReadWithoutACrash)
{
    const QDir seeds(QStringLiteral(REPORT_TEST_DATA_DIR "/../../fuzz/seeds/fuzz_report_template"));
    const QStringList files = seeds.entryList(QDir::Files);
    // Without this check a missing or empty folder would give an empty list, and the test would
    // pass without having read a seed.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        try {
            // A ReportError is an accepted answer to a malformed seed. Another kind of exception
            // is not caught here and fails the test.
            Fr3Reader().readBytes(file.readAll(), name);
        } catch (const ReportError&) {}
    }
}

} // namespace
