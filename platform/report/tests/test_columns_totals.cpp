// Page columns and a band's own columns (positions read from the prepared
// items), and totals printed in group headers and titles from the first
// pass of a double-pass report.

#include "platform/db/memtable.h"
#include "platform/report/fr3_reader.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/report_error.h"
#include "platform/report/report.h"
#include "report_test_support.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

using namespace report;
using namespace report::test;

// Converts millimetres into the units of item positions: a 10 mm margin is 37.7953 units and 190
// mm of printable width is 718.11.
constexpr double unitsPerMillimetre = 3.77953;

// A test calls fill() before prepare(), then reads positions(). The report is handed the address
// of rows, and because rows is declared before report it is destroyed after it.
class ColumnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rows.addField(QStringLiteral("N"), db::FieldType::Integer);
        rows.open();
    }
    // Numbering starts at 1 because positions() takes a text for a row number when it converts to
    // an integer above zero.
    void fill(int count)
    {
        for (int n = 1; n <= count; ++n) {
            rows.append();
            rows.fieldByName(QStringLiteral("N"))->setValue(n);
            rows.post();
        }
    }
    // Each row's number with where it printed.
    QMap<int, QPointF> positions(int page = 0) const
    {
        // Captions such as "Liste des numéros" convert to 0 and are left out. A number printed
        // twice on the page keeps just the later position, and a page index out of range throws
        // from at().
        QMap<int, QPointF> result;
        for (const PreparedItem& item : report.preparedReport().pages().at(size_t(page)).items)
            if (item.kind == PreparedItem::Kind::Text && item.text.toInt() > 0)
                result.insert(item.text.toInt(), item.rect.topLeft());
        return result;
    }
    // Builds a template of this one page and hands over template and data before preparing. A test
    // may call it again on the same fixture, since the new template takes the place of the former
    // one.
    void prepare(ReportPage page)
    {
        ReportTemplate definition;
        definition.pages.push_back(std::move(page));
        report.setTemplate(definition);
        report.publishDataSet(QStringLiteral("Q"), &rows);
        report.prepare();
    }
    static ReportBand data(double height)
    {
        // The memo holds nothing but the field, so the printed text is the bare number that
        // positions() looks up.
        ReportBand band =
            test::band(BandKind::MasterData, QStringLiteral("MasterData1"), 100, height, QStringLiteral("Q"));
        band.objects.push_back(memo(QStringLiteral("Numero"), 0, 0, 50, 18, QStringLiteral("[Q.\"N\"]")));
        return band;
    }

    db::MemTable rows;
    Report report;
};

TEST_F(ColumnsTest, PageColumnsFillOneAfterTheOtherUnderAHeaderSpanningThePage)
{
    // Rows 100 units high are expected ten to a column, so thirty rows fill three columns and stay
    // on one page.
    fill(30);
    ReportPage page = a4Page();
    page.columns = 3;
    ReportBand header = band(BandKind::PageHeader, QStringLiteral("PageHeader1"), 0, 40);
    header.objects.push_back(memo(QStringLiteral("Titre"), 0, 0, 700, 20, QStringLiteral("Liste des numéros")));
    page.bands = {header, data(100)};
    prepare(page);
    ASSERT_EQ(report.preparedReport().pageCount(), 1);
    const QMap<int, QPointF> at = positions();
    const double margin = 10 * unitsPerMillimetre;
    const double columnWidth = 190 * unitsPerMillimetre / 3;
    for (int n = 1; n <= 30; ++n) {
        const int column = (n - 1) / 10;
        const int line = (n - 1) % 10;
        EXPECT_NEAR(at[n].x(), margin + column * columnWidth, 0.01) << n;
        // Compares with the row on the same line of the first column, so the test does not depend
        // on where the header leaves the first row.
        EXPECT_NEAR(at[n].y(), at[1 + line].y(), 0.01) << n << " beside " << 1 + line;
    }
    for (const PreparedItem& item : report.preparedReport().pages()[0].items)
        if (item.text == QStringLiteral("Liste des numéros"))
            EXPECT_NEAR(item.rect.left(), margin, 0.01) << "the page header spans the page";
}

TEST_F(ColumnsTest, ABandsOwnColumnsPrintItsRowsSideBySide)
{
    fill(5);
    struct Case {
        bool downThenAcross;
        std::vector<std::pair<int, int>> columnAndLine; // of rows 1 to 5
    };
    // Five rows in two columns take three lines both ways. Across, row 2 goes beside row 1; down,
    // rows 1 to 3 fill the first column and rows 4 and 5 the second.
    const Case cases[] = {
        {false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}},
        {true, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        ReportPage page = a4Page();
        ReportBand labels = data(30);
        labels.columns = 2;
        labels.columnWidth = 200;
        labels.columnGap = 20;
        labels.columnsDownThenAcross = c.downThenAcross;
        page.bands = {labels};
        prepare(page);
        const QMap<int, QPointF> at = positions();
        // Stops here if a row is missing, because looking up an absent key in the const map would
        // give a point at (0, 0) and confusing differences below.
        ASSERT_EQ(at.size(), 5);
        for (int n = 1; n <= 5; ++n) {
            const auto [column, line] = c.columnAndLine[size_t(n - 1)];
            // One column over is the width plus the gap, 200 + 20 = 220. Row 4 is 220 right of row
            // 1 in both cases, but 30 lower across and level with it down.
            EXPECT_NEAR(at[n].x() - at[1].x(), column * 220.0, 0.01) << n << (c.downThenAcross ? " down" : " across");
            EXPECT_NEAR(at[n].y() - at[1].y(), line * 30.0, 0.01) << n << (c.downThenAcross ? " down" : " across");
        }
    }
}

TEST_F(ColumnsTest, ColumnsSurviveASaveAndALoad)
{
    ReportTemplate definition;
    ReportPage page = a4Page();
    page.columns = 2;
    page.columnWidth = 90;
    // The second column starts at 95 after a first one 90 wide, so the positions carry something
    // the width alone would not give back.
    page.columnPositions = {0, 95};
    ReportBand labels = data(30);
    labels.columns = 3;
    labels.columnWidth = 150;
    labels.columnGap = 7.5;
    labels.columnsDownThenAcross = true;
    page.bands = {labels};
    definition.pages.push_back(page);
    // Compares the whole template, so a page or band column setting lost or altered in writing or
    // reading shows up here.
    EXPECT_EQ(Fr3Reader().readBytes(Fr3Writer().write(definition)), definition);
    // A column count of 5000 makes the reader throw instead of returning a page.
    EXPECT_THROW(Fr3Reader().readBytes("<TfrxReport><TfrxReportPage Name=\"P\" Columns=\"5000\"/></TfrxReport>"),
                 ReportError);
}

class TotalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sales.addField(QStringLiteral("REGION"), db::FieldType::String, 20);
        sales.addField(QStringLiteral("MONTANT"), db::FieldType::Integer);
        sales.open();
        // The totals to expect are 10 + 5 = 15 for Nord, 7 + 100 + 1 = 108 for Sud, and 123 in
        // all. The rows of a region stand together, so the group condition changes once.
        for (const auto& [region, amount] : std::vector<std::pair<const char*, int>>{
                 {"Nord", 10}, {"Nord", 5}, {"Sud", 7}, {"Sud", 100}, {"Sud", 1}}) {
            sales.append();
            sales.fieldByName(QStringLiteral("REGION"))->setValue(QString::fromLatin1(region));
            sales.fieldByName(QStringLiteral("MONTANT"))->setValue(amount);
            sales.post();
        }
    }
    // The title and the group header both sum over MasterData1, whose rows print after them. With
    // doublePass the totals come from the first pass; without it they are not yet known when these
    // bands print.
    void prepare(bool doublePass)
    {
        ReportTemplate definition;
        definition.doublePass = doublePass;
        ReportPage page = a4Page();
        ReportBand title = band(BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 0, 30);
        title.objects.push_back(memo(QStringLiteral("Ensemble"), 0, 0, 300, 20,
                                     QStringLiteral("Total général [SUM(<Q.\"MONTANT\">, MasterData1)]")));
        ReportBand group = band(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 40, 30);
        group.condition = QStringLiteral("Q.\"REGION\"");
        group.objects.push_back(memo(QStringLiteral("Region"), 0, 0, 300, 20,
                                     QStringLiteral("[Q.\"REGION\"] : [SUM(<Q.\"MONTANT\">, MasterData1)]")));
        // The band name has to match the second argument of the SUM calls above, which is how they
        // say whose rows they add up.
        ReportBand rows = band(BandKind::MasterData, QStringLiteral("MasterData1"), 80, 20, QStringLiteral("Q"));
        rows.objects.push_back(
            memo(QStringLiteral("Montant"), 20, 0, 200, 20, QStringLiteral("ligne [Q.\"MONTANT\"]")));
        page.bands = {title, group, rows};
        definition.pages.push_back(page);
        report.setTemplate(definition);
        report.publishDataSet(QStringLiteral("Q"), &sales);
        report.prepare();
    }
    db::MemTable sales;
    Report report;
};

TEST_F(TotalsTest, AGroupHeaderAndTheTitleShowTheTotalsOfWhatFollowsThem)
{
    prepare(true);
    // Reads the text back from the PDF, then trims each line and drops blank ones so that layout
    // spacing does not count.
    const QStringList lines = pdfText(report.preparedReport()).split('\n', Qt::SkipEmptyParts);
    QStringList printed;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            printed << line.trimmed();
    EXPECT_EQ(printed.mid(0, 8),
              (QStringList{"Total général 123", "Nord : 15", "ligne 10", "ligne 5", "Sud : 108", "ligne 7", "ligne 100",
                           "ligne 1"}));
    EXPECT_TRUE(report.warnings().isEmpty()) << report.warnings().join('\n').toStdString();
}

TEST_F(TotalsTest, ASinglePassTemplateWarnsOfEachSuchObject)
{
    prepare(false);
    const QStringList warnings = report.warnings();
    // One warning for each object, title first. The Region memo belongs to a header that prints
    // for both Nord and Sud, yet it is reported once.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains(QLatin1String("Ensemble")));
    EXPECT_TRUE(warnings[1].contains(QLatin1String("Region")));
}

} // namespace
