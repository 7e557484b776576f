// Cross-tabs prepared from a dataset and from a template script: their grid
// of headers, cells and totals read back row by row from the prepared
// items, the pieces they make over pages, and the same texts in the PDF.

#include "platform/db/memtable.h"
#include "platform/report/report.h"
#include "report_test_support.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

using namespace report;
using namespace report::test;

// The texts of a page's items row by row (same top), left to right, "|" between them.
QStringList rowsOf(const PreparedPage& page)
{
    // Both maps sort by key, so rows come out from top to bottom and texts from left to right
    // whatever the order of the items. Rounding lets tiny differences in position fall on one row.
    // Two texts at the same rounded place would leave just the later one.
    QMap<int, QMap<int, QString>> rows;
    for (const PreparedItem& item : page.items)
        if (item.kind == PreparedItem::Kind::Text)
            rows[qRound(item.rect.top())].insert(qRound(item.rect.left()), item.text);
    QStringList lines;
    // Empty texts stay as empty parts, so an empty cell shows as two bars side by side or as a bar
    // at the end of the line.
    for (const auto& row : rows)
        lines << QStringList(row.values()).join(QLatin1Char('|'));
    return lines;
}

// Tests start from the six sales of SetUp(), may add() more, change the object that crossTab()
// gives, then call prepare() and compare rows of text. Sales have to be added before prepare(),
// which reads them.
class CrossTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sales.addField(QStringLiteral("REGION"), db::FieldType::String, 20);
        sales.addField(QStringLiteral("VILLE"), db::FieldType::String, 20);
        sales.addField(QStringLiteral("ANNEE"), db::FieldType::Integer);
        sales.addField(QStringLiteral("MONTANT"), db::FieldType::Float);
        sales.open();
        // Arras has no sale in 2025 and Pau none in 2024, which gives empty cells; Pau also has a
        // null region. The whole sums to 28.
        add("Nord", "Lille", 2024, 10);
        add("Nord", "Lille", 2025, 5);
        add("Nord", "Arras", 2024, 3);
        add("Sud", "Nice", 2024, 2);
        add("Sud", "Nice", 2025, 7);
        add(QVariant(), "Pau", 2025, 1);
    }
    // The region is a QVariant so that a null one can be passed. The town is read as UTF-8 during
    // the call, so a temporary buffer will do.
    void add(const QVariant& region, const char* town, int year, double amount)
    {
        sales.append();
        sales.fieldByName(QStringLiteral("REGION"))->setValue(region);
        sales.fieldByName(QStringLiteral("VILLE"))->setValue(QString::fromUtf8(town));
        sales.fieldByName(QStringLiteral("ANNEE"))->setValue(year);
        sales.fieldByName(QStringLiteral("MONTANT"))->setValue(amount);
        sales.post();
    }
    // The base that test cases alter: regions divided into towns down the side, years across,
    // amounts in the cells. No cell function is set, and the cells then show sums.
    static ReportObject crossTab()
    {
        ReportObject object;
        object.kind = ObjectKind::CrossTab;
        object.name = QStringLiteral("Cross1");
        object.width = 400;
        object.height = 100;
        object.dataSetName = QStringLiteral("Q");
        object.crossTab.rowFields = {QStringLiteral("REGION"), QStringLiteral("VILLE")};
        object.crossTab.columnFields = {QStringLiteral("ANNEE")};
        object.crossTab.cellFields = {QStringLiteral("MONTANT")};
        return object;
    }
    // Places the cross-tab in a report title, so it prints once. The script is given as lines and
    // is empty unless a test needs one.
    Report& prepare(const ReportObject& object, const QStringList& script = {})
    {
        ReportTemplate definition;
        ReportPage page = a4Page();
        ReportBand title = band(BandKind::ReportTitle, QStringLiteral("Title"), 0, 120);
        title.objects.push_back(object);
        page.bands.push_back(title);
        definition.pages.push_back(page);
        definition.script = script;
        report.setTemplate(definition);
        report.publishDataSet(QStringLiteral("Q"), &sales);
        report.prepare();
        return report;
    }
    QStringList firstPageRows() const { return rowsOf(report.preparedReport().pages().at(0)); }

    db::MemTable sales;
    Report report;
};

TEST_F(CrossTabTest, GridsAsATableOfCases)
{
    struct Case {
        const char* name;
        std::function<void(ReportObject&)> change;
        QStringList expected;
    };
    // In the first case Nord lists Arras 3 and Lille 10 + 5 = 15, then its subtotal 13|5|18. The
    // last line adds up the regions: 10 + 3 + 2 = 15 for 2024, 5 + 7 + 1 = 13 for 2025, 28
    // together. The null region sorts before the named ones.
    const Case cases[] = {
        {"sum with totals, a null region first",
         [](ReportObject&) {},
         // A member's header stands once, on its first row.
         {"REGION|VILLE|2024|2025|Total", "|Pau||1|1", "Total||1|1", "Nord|Arras|3||3", "Lille|10|5|15",
          "Total|13|5|18", "Sud|Nice|2|7|9", "Total|2|7|9", "Total|15|13|28"}},
        {"totals off",
         [](ReportObject& o) {
             // showRowTotal governs the total lines, and showColumnTotal the total column on the
             // right.
             o.crossTab.showRowTotal = false;
             o.crossTab.showColumnTotal = false;
         },
         {"REGION|VILLE|2024|2025", "|Pau||1", "Nord|Arras|3|", "Lille|10|5", "Sud|Nice|2|7"}},
        {"sum and count",
         [](ReportObject& o) {
             o.crossTab.rowFields = {QStringLiteral("REGION")};
             // The same field stands twice and the functions pair with the fields by index, so
             // each year gets a sum and then a count. Nord in 2024 is 10 + 3 = 13 from 2 sales.
             // With two cell fields the captions need a header line of their own below the years.
             o.crossTab.cellFields = {QStringLiteral("MONTANT"), QStringLiteral("MONTANT")};
             o.crossTab.cellFunctions = {CrossTabFunction::Sum, CrossTabFunction::Count};
             o.crossTab.showColumnTotal = false;
             o.crossTab.rowTotalCaption = QStringLiteral("Ensemble");
         },
         {"2024|2025", "REGION|MONTANT|MONTANT|MONTANT|MONTANT", "|||1|1", "Nord|13|2|5|1", "Sud|2|1|7|1",
          "Ensemble|15|3|13|3"}},
        {"descending",
         [](ReportObject& o) {
             o.crossTab.rowFields = {QStringLiteral("VILLE")};
             // One flag for each row field, in the same order as rowFields.
             o.crossTab.rowSortDescending = {true};
             o.crossTab.showRowTotal = false;
             o.crossTab.showColumnTotal = false;
         },
         {"VILLE|2024|2025", "Pau||1", "Nice|2|7", "Lille|10|5", "Arras|3|"}},
    };
    for (const Case& c : cases) {
        ReportObject object = crossTab();
        c.change(object);
        prepare(object);
        // Joined into one string so that a failure prints both grids whole.
        EXPECT_EQ(firstPageRows().join('\n').toStdString(), c.expected.join('\n').toStdString()) << c.name;
        EXPECT_TRUE(report.warnings().isEmpty()) << c.name;
    }
}

TEST_F(CrossTabTest, AScriptCrossTabTakesTheValuesItsScriptAdds)
{
    ReportObject object = crossTab();
    // The values come from AddValue calls and no dataset is named. One call is in the handler run
    // before the object prints, the others in the script's main block, and the grid has to hold
    // both.
    object.crossTab.fromScript = true;
    object.dataSetName.clear();
    object.crossTab.rowFields = {QStringLiteral("Produit")};
    object.crossTab.columnFields = {QStringLiteral("Mois")};
    object.crossTab.cellFields = {QStringLiteral("Qte")};
    object.onBeforePrint = QStringLiteral("Cross1OnBeforePrint");
    prepare(object,
            {"procedure Cross1OnBeforePrint(Sender: TfrxComponent);", "begin",
             "  Cross1.AddValue(['Blé'], ['Mars'], [4]);", "end;", "begin",
             "  Cross1.AddValue(['Orge'], ['Mars'], [2]);", "  Cross1.AddValue(['Blé'], ['Avril'], [1]);", "end."});
    // Avril stands before Mars although Mars was added first: the column headers are sorted. Blé
    // has 1 from the main block and 4 from the handler, 5 in total.
    EXPECT_EQ(firstPageRows(), (QStringList{"Produit|Avril|Mars|Total", "Blé|1|4|5", "Orge||2|2", "Total|1|6|7"}));
}

TEST_F(CrossTabTest, AWideCrossTabGoesOnOverThePagesWithItsRowHeadersRepeated)
{
    // Makes forty year columns, 2000 to 2039; the years 2024 and 2025 of SetUp() fall among them
    // and add none.
    for (int year = 2000; year < 2040; ++year)
        add("Est", "Metz", year, year - 1999);
    ReportObject object = crossTab();
    object.crossTab.rowFields = {QStringLiteral("VILLE")};
    // Without the total column, what follows the first text of a header line is years alone, which
    // the collection below relies on.
    object.crossTab.showColumnTotal = false;
    prepare(object);
    const auto& pages = report.preparedReport().pages();
    ASSERT_GE(pages.size(), 2u);
    QStringList years;
    for (const PreparedPage& page : pages) {
        const QStringList rows = rowsOf(page);
        ASSERT_EQ(rows.size(), 7) << "the headers, five towns and the total on every page";
        EXPECT_EQ(rows[0].section('|', 0, 0), QStringLiteral("VILLE"));
        EXPECT_EQ(rows[1].section('|', 0, 0), QStringLiteral("Arras"));
        EXPECT_EQ(rows[3].section('|', 0, 0), QStringLiteral("Metz"));
        EXPECT_EQ(rows[6].section('|', 0, 0), QStringLiteral("Total"));
        // Skips the VILLE header, which is repeated on each page, and keeps that page's years.
        years << rows[0].split('|').mid(1);
    }
    // The pages share the years out in order: none twice, none left out.
    QStringList expected;
    for (int year = 2000; year < 2040; ++year)
        expected << QString::number(year);
    EXPECT_EQ(years, expected);
    const QString text = pdfText(report.preparedReport());
    EXPECT_TRUE(text.contains(QLatin1String("Metz")) && text.contains(QLatin1String("2039")));
}

TEST_F(CrossTabTest, ATallCrossTabRepeatsItsColumnHeadersOnTheNextPage)
{
    // Two-digit names, Ville 00 to Ville 79, keep the towns in order as text. The temporary byte
    // array lives until add() returns.
    for (int town = 0; town < 80; ++town)
        add("Ouest", QStringLiteral("Ville %1").arg(town, 2, 10, QLatin1Char('0')).toUtf8().constData(), 2024, 1);
    ReportObject object = crossTab();
    object.crossTab.rowFields = {QStringLiteral("VILLE")};
    prepare(object);
    const auto& pages = report.preparedReport().pages();
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(rowsOf(pages[1]).at(0), QStringLiteral("VILLE|2024|2025|Total"));
    // Eighty sales of 1 in 2024 bring that column to 15 + 80 = 95. 2025 stays at 13, and the sum
    // is 108, so the total covers the rows of all pages.
    EXPECT_EQ(rowsOf(pages.back()).last(), QStringLiteral("Total|95|13|108"));
}

} // namespace
