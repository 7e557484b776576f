#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"

#include <gtest/gtest.h>

using namespace cube;

namespace {

// Sales by region and town over two years; an amount and a quantity each null once.
class SliceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.addField("REGION", db::FieldType::String, 20);
        table.addField("VILLE", db::FieldType::String, 20);
        table.addField("ANNEE", db::FieldType::Integer);
        table.addField("MONTANT", db::FieldType::Decimal)->setPrecision(15, 2);
        table.addField("QTE", db::FieldType::Integer);
        table.open();
        fill();
        cube.load(table);
        slice.beginUpdate();
        slice.setFields(Axis::Rows, {"REGION", "VILLE"});
        slice.setFields(Axis::Columns, {"ANNEE"});
        slice.setMeasures({{"MONTANT", Aggregate::Sum},
                           {"MONTANT", Aggregate::Count},
                           {"QTE", Aggregate::Min},
                           {"QTE", Aggregate::Max},
                           {"QTE", Aggregate::Average}});
        slice.endUpdate();
    }
    void fill()
    {
        add("Nord", "Lille", 2024, "10.00", 1);
        add("Nord", "Lille", 2025, "5.50", QVariant());
        add("Nord", "Arras", 2024, nullptr, 3);
        add("Sud", "Nice", 2024, "2.25", 4);
        add("Sud", "Nice", 2025, "7.75", 2);
        add("Sud", "Pau", 2025, "1.00", 5);
    }
    void add(const char* region, const char* town, int year, const char* amount, QVariant quantity)
    {
        table.append();
        table.fieldByName("REGION")->setValue(QString::fromUtf8(region));
        table.fieldByName("VILLE")->setValue(QString::fromUtf8(town));
        table.fieldByName("ANNEE")->setValue(year);
        table.fieldByName("MONTANT")->setValue(amount ? QVariant::fromValue(db::Decimal::fromString(amount))
                                                      : QVariant());
        table.fieldByName("QTE")->setValue(quantity);
        table.post();
    }
    // "Nord/Lille" a member, "Nord*" a subtotal, "Total" the total.
    static QString nameOf(const HeaderLine& line)
    {
        if (line.kind == HeaderLine::Kind::Total)
            return "Total";
        return line.texts.join('/') + (line.kind == HeaderLine::Kind::Subtotal ? "*" : "");
    }
    static QStringList names(const std::vector<HeaderLine>& lines)
    {
        QStringList list;
        for (const HeaderLine& line : lines)
            list << nameOf(line);
        return list;
    }
    static int find(const std::vector<HeaderLine>& lines, const QString& name)
    {
        for (size_t line = 0; line < lines.size(); ++line) {
            if (nameOf(lines[line]) == name)
                return int(line);
        }
        return -1;
    }
    QString cell(const char* row, const char* column, int measure) const
    {
        const SliceResult& result = slice.result();
        const int r = find(result.rows, row);
        const int c = find(result.columns, column);
        if (r < 0 || c < 0)
            return "missing";
        return result.cell(r, c, measure).text;
    }
    std::vector<int> drill(const char* row, const char* column) const
    {
        return slice.drillThrough(find(slice.result().rows, row), find(slice.result().columns, column));
    }

    db::MemTable table;
    CubeData cube;
    Slice slice{cube};
};

enum { Sum, Count, Min, Max, Average };

TEST_F(SliceTest, AggregationAsATableOfCases)
{
    EXPECT_EQ(names(slice.result().rows),
              (QStringList{"Nord/Arras", "Nord/Lille", "Nord*", "Sud/Nice", "Sud/Pau", "Sud*", "Total"}));
    EXPECT_EQ(names(slice.result().columns), (QStringList{"2024", "2025", "Total"}));
    struct Case {
        const char* row;
        const char* column;
        int measure;
        const char* expected;
    };
    const Case cases[] = {
        {"Nord/Lille", "2024", Sum, "10.00"},  {"Nord/Lille", "2025", Sum, "5.50"},
        {"Nord/Lille", "Total", Sum, "15.50"}, {"Nord/Arras", "2024", Sum, ""}, // only a null amount
        {"Nord/Arras", "2025", Sum, ""},       {"Nord*", "Total", Sum, "15.50"},
        {"Sud/Nice", "Total", Sum, "10.00"},   {"Sud*", "2025", Sum, "8.75"},
        {"Total", "2024", Sum, "12.25"},       {"Total", "Total", Sum, "26.50"},
        {"Total", "Total", Count, "5"},        {"Nord*", "Total", Count, "2"},
        {"Nord/Arras", "Total", Count, ""},    {"Nord*", "Total", Min, "1"},
        {"Sud*", "Total", Min, "2"},           {"Total", "Total", Max, "5"},
        {"Nord/Lille", "Total", Max, "1"},     {"Nord/Lille", "Total", Average, "1.00"},
        {"Nord/Lille", "2025", Average, ""}, // an average of nothing
        {"Sud*", "Total", Average, "3.67"},    {"Total", "Total", Average, "3.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell(c.row, c.column, c.measure), c.expected) << c.row << " x " << c.column << " #" << c.measure;
}

TEST_F(SliceTest, SubtotalsAndTotalsCanBeLeftOut)
{
    slice.setSubtotals(Axis::Rows, false);
    EXPECT_EQ(names(slice.result().rows), (QStringList{"Nord/Arras", "Nord/Lille", "Sud/Nice", "Sud/Pau", "Total"}));
    slice.setTotals(Axis::Rows, false);
    slice.setTotals(Axis::Columns, false);
    EXPECT_EQ(names(slice.result().rows), (QStringList{"Nord/Arras", "Nord/Lille", "Sud/Nice", "Sud/Pau"}));
    EXPECT_EQ(names(slice.result().columns), (QStringList{"2024", "2025"}));
    EXPECT_EQ(cell("Sud/Nice", "2025", Sum), "7.75");
}

TEST_F(SliceTest, AFilteredMemberIsRemovedFromEveryCellAndTotal)
{
    slice.setFilter("VILLE", {QString("Nice")});
    EXPECT_EQ(find(slice.result().rows, "Sud/Nice"), -1);
    EXPECT_EQ(cell("Sud*", "Total", Sum), "1.00");
    EXPECT_EQ(cell("Total", "2024", Sum), "10.00");
    EXPECT_EQ(cell("Total", "Total", Sum), "16.50");
    EXPECT_EQ(cell("Total", "Total", Count), "3");
}

TEST_F(SliceTest, CollapsedMembersShowTheirWholeAndSortCanFollowAMeasure)
{
    slice.setCollapsed(Axis::Rows, {QString("Nord")}, true);
    EXPECT_EQ(names(slice.result().rows), (QStringList{"Nord", "Sud/Nice", "Sud/Pau", "Sud*", "Total"}));
    EXPECT_EQ(cell("Nord", "Total", Sum), "15.50");
    slice.setSort(Axis::Rows, {true, Sum, true});
    EXPECT_EQ(names(slice.result().rows), (QStringList{"Nord", "Sud/Nice", "Sud/Pau", "Sud*", "Total"}));
    slice.setSort(Axis::Rows, {true, Sum, false});
    EXPECT_EQ(names(slice.result().rows), (QStringList{"Sud/Pau", "Sud/Nice", "Sud*", "Nord", "Total"}));
    slice.setSort(Axis::Columns, {false, 0, true});
    EXPECT_EQ(names(slice.result().columns), (QStringList{"2025", "2024", "Total"}));
}

TEST_F(SliceTest, DrillThroughReturnsTheSourceRowsOfACellAndOfATotal)
{
    EXPECT_EQ(drill("Nord*", "2024"), (std::vector<int>{0, 2}));
    EXPECT_EQ(drill("Sud/Nice", "2025"), (std::vector<int>{4}));
    EXPECT_EQ(drill("Total", "Total"), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    slice.setFilter("ANNEE", {2024});
    EXPECT_EQ(drill("Total", "Total"), (std::vector<int>{1, 4, 5}));
}

TEST_F(SliceTest, AReloadKeepsTheLayoutTheCollapsedMembersAndTheFilters)
{
    slice.setCollapsed(Axis::Rows, {QString("Nord")}, true);
    slice.setFilter("VILLE", {QString("Pau")});
    int changes = 0;
    QObject::connect(&slice, &Slice::changed, [&] { ++changes; });
    table.emptyTable();
    add("Sud", "Nice", 2026, "3.00", 1);
    cube.load(table); // Pau is gone, its filter stays
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(names(slice.result().rows), (QStringList{"Sud/Nice", "Sud*", "Total"}));
    fill();
    cube.load(table);
    EXPECT_EQ(names(slice.result().rows), (QStringList{"Nord", "Sud/Nice", "Sud*", "Total"}));
    EXPECT_EQ(cell("Total", "Total", Sum), "28.50");
}

TEST(SliceSums, ASumOfNumericValuesStaysExact)
{
    db::MemTable table;
    table.addField("HEURES", db::FieldType::Decimal)->setPrecision(15, 2);
    table.open();
    for (int row = 0; row < 100000; ++row) {
        table.append();
        table.fieldByName("HEURES")->setValue(QVariant::fromValue(db::Decimal(10, 2)));
        table.post();
    }
    CubeData cube;
    cube.load(table);
    Slice slice(cube);
    slice.setMeasures({{"HEURES", Aggregate::Sum}});
    const QVariant sum = slice.result().cell(0, 0, 0).value;
    EXPECT_EQ(sum.value<db::Decimal>(), db::Decimal::fromString("10000.00"));
    EXPECT_EQ(sum.value<db::Decimal>().units(), 1000000);
}

} // namespace
