/*
 * Checks the results of Slice: aggregates, subtotals, filters, collapsed members, sorting,
 * drill-through, reloads and the refusal of layouts that are too large. The fixture loads six rows
 * and lays out region and town against year with five measures; helpers find lines by names such
 * as "Nord*", so most checks do not depend on line positions. Expected values can be worked out by
 * hand from fill(). Tests on large sums and many keys build their own tables, and one test
 * compares each cell with the source rows that drill-through returns for it.
 */
#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"

#include "platform/cube/layout_error.h"

#include <QObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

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
        // The setters between beginUpdate() and endUpdate() form one change, so the slice goes
        // straight to the complete layout.
        slice.beginUpdate();
        slice.setFields(Axis::Rows, {"REGION", "VILLE"});
        slice.setFields(Axis::Columns, {"ANNEE"});
        // The enum after the fixture names these measures by position, so both must be changed
        // together.
        slice.setMeasures({{"MONTANT", Aggregate::Sum},
                           {"MONTANT", Aggregate::Count},
                           {"QTE", Aggregate::Min},
                           {"QTE", Aggregate::Max},
                           {"QTE", Aggregate::Average}});
        slice.endUpdate();
    }
    // The order of the calls fixes the source row numbers 0 to 5 that the drill-through test
    // expects. The reload test calls this again, so a row added here changes totals in several
    // tests.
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
        // A collapsed region is not a subtotal line: it reads "Nord", while the subtotal below its
        // open towns reads "Nord*".
        return line.texts.join('/') + (line.kind == HeaderLine::Kind::Subtotal ? "*" : "");
    }
    static QStringList names(const std::vector<HeaderLine>& lines)
    {
        QStringList list;
        for (const HeaderLine& line : lines)
            list << nameOf(line);
        return list;
    }
    // Gives the position in the current result only; a change of sort, filter or collapsed member
    // can move the line, so positions are looked up afresh each time.
    static int find(const std::vector<HeaderLine>& lines, const QString& name)
    {
        for (size_t line = 0; line < lines.size(); ++line) {
            if (nameOf(lines[line]) == name)
                return int(line);
        }
        return -1;
    }
    // A line that does not exist gives "missing", which keeps it apart from a cell that exists and
    // is empty.
    QString cell(const char* row, const char* column, int measure) const
    {
        const SliceResult& result = slice.result();
        const int r = find(result.rows, row);
        const int c = find(result.columns, column);
        if (r < 0 || c < 0)
            return "missing";
        return result.cell(r, c, measure).text;
    }
    // Passes the positions straight on, so both names must be lines of the current result.
    std::vector<int> drill(const char* row, const char* column) const
    {
        return slice.drillThrough(find(slice.result().rows, row), find(slice.result().columns, column));
    }

    db::MemTable table;
    CubeData cube;
    Slice slice{cube};
};

// Sum and Count stand for the measures on MONTANT; Min, Max and Average for those on QTE.
enum { Sum, Count, Min, Max, Average };

TEST_F(SliceTest, AggregationAsATableOfCases)
{
    // Members are sorted by name, so Arras precedes Lille although Lille was added first. A
    // subtotal follows its members and the total comes last.
    EXPECT_EQ(names(slice.result().rows),
              (QStringList{"Nord/Arras", "Nord/Lille", "Nord*", "Sud/Nice", "Sud/Pau", "Sud*", "Total"}));
    EXPECT_EQ(names(slice.result().columns), (QStringList{"2024", "2025", "Total"}));
    struct Case {
        const char* row;
        const char* column;
        int measure;
        const char* expected;
    };
    // Nulls count for nothing: the overall average is (1 + 3 + 4 + 2 + 5) / 5 = 3.00, where
    // dividing by all six rows would give 2.50. Sud averages (4 + 2 + 5) / 3 = 3.67. Where all the
    // values are null, the sum, the count and the average are blank and not zero.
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
    // Subtotals and the grand total are separate settings: the region lines go and "Total" stays
    // until setTotals() removes it.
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
    // Leaving out Nice takes 2.25 and 7.75 away: the total drops from 26.50 to 16.50, the count
    // from 5 to 3, and Sud keeps only the 1.00 of Pau.
    slice.setFilter("VILLE", {QString("Nice")});
    EXPECT_EQ(find(slice.result().rows, "Sud/Nice"), -1);
    EXPECT_EQ(cell("Sud*", "Total", Sum), "1.00");
    EXPECT_EQ(cell("Total", "2024", Sum), "10.00");
    EXPECT_EQ(cell("Total", "Total", Sum), "16.50");
    EXPECT_EQ(cell("Total", "Total", Count), "3");
}

TEST_F(SliceTest, CollapsedMembersShowTheirWholeAndSortCanFollowAMeasure)
{
    // The path names the member from the outer field inwards. One line takes the place of Nord's
    // towns and subtotal and shows the same 15.50.
    slice.setCollapsed(Axis::Rows, {QString("Nord")}, true);
    EXPECT_EQ(names(slice.result().rows), (QStringList{"Nord", "Sud/Nice", "Sud/Pau", "Sud*", "Total"}));
    EXPECT_EQ(cell("Nord", "Total", Sum), "15.50");
    // Descending by sum, Nord with 15.50 precedes Sud with 11.00, and Nice with 10.00 precedes Pau
    // with 1.00, which happens to be the alphabetical order as well. The ascending sort below is
    // what shows that the measure is followed.
    slice.setSort(Axis::Rows, {true, Sum, true});
    EXPECT_EQ(names(slice.result().rows), (QStringList{"Nord", "Sud/Nice", "Sud/Pau", "Sud*", "Total"}));
    slice.setSort(Axis::Rows, {true, Sum, false});
    // Each level is sorted within its parent: Sud with 11.00 moves before Nord, Pau before Nice,
    // while the subtotal and the total keep their places after the members.
    EXPECT_EQ(names(slice.result().rows), (QStringList{"Sud/Pau", "Sud/Nice", "Sud*", "Nord", "Total"}));
    // With the first value false the members themselves are sorted, here from the latest year to
    // the earliest; the total column stays last.
    slice.setSort(Axis::Columns, {false, 0, true});
    EXPECT_EQ(names(slice.result().columns), (QStringList{"2025", "2024", "Total"}));
}

TEST_F(SliceTest, DrillThroughReturnsTheSourceRowsOfACellAndOfATotal)
{
    // Row 2 is included although its amount is null: drill-through returns the rows behind the
    // cell, whatever the measures make of them.
    EXPECT_EQ(drill("Nord*", "2024"), (std::vector<int>{0, 2}));
    EXPECT_EQ(drill("Sud/Nice", "2025"), (std::vector<int>{4}));
    EXPECT_EQ(drill("Total", "Total"), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Filtered rows are left out of the total's drill-through as well, so rows 0, 2 and 3 of 2024
    // disappear.
    slice.setFilter("ANNEE", {2024});
    EXPECT_EQ(drill("Total", "Total"), (std::vector<int>{1, 4, 5}));
}

TEST_F(SliceTest, AReloadKeepsTheLayoutTheCollapsedMembersAndTheFilters)
{
    slice.setCollapsed(Axis::Rows, {QString("Nord")}, true);
    slice.setFilter("VILLE", {QString("Pau")});
    int changes = 0;
    QObject::connect(&slice, &Slice::changed, [&] { ++changes; });
    // This cube was loaded and not bound, so changes to the table reach it only through load().
    table.emptyTable();
    add("Sud", "Nice", 2026, "3.00", 1);
    cube.load(table); // Pau is gone, its filter stays
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(names(slice.result().rows), (QStringList{"Sud/Nice", "Sud*", "Total"}));
    // Adds the six rows to the one already there. Nord comes back collapsed and Pau stays
    // filtered, although neither was in the data in between. The total is 26.50 - 1.00 for Pau +
    // 3.00 for the new row = 28.50.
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
        // Ten units with scale 2 are 0.10, which a binary double cannot hold exactly; a running
        // sum of doubles could drift over 100,000 additions. The exact result is 1,000,000 units,
        // or 10000.00.
        table.fieldByName("HEURES")->setValue(QVariant::fromValue(db::Decimal(10, 2)));
        table.post();
    }
    CubeData cube;
    cube.load(table);
    Slice slice(cube);
    slice.setMeasures({{"HEURES", Aggregate::Sum}});
    // With no fields on either axis the only cell is the grand total.
    const QVariant sum = slice.result().cell(0, 0, 0).value;
    EXPECT_EQ(sum.value<db::Decimal>(), db::Decimal::fromString("10000.00"));
    EXPECT_EQ(sum.value<db::Decimal>().units(), 1000000);
}

// Every kept cell against the rows behind it, for layouts with subtotals,
// collapsed members and both axes: a cell no row reaches is not kept and
// reads empty, every other one counts exactly its rows.
TEST_F(SliceTest, OnlyTheCellsRowsReachAreKeptAndEachCountsItsRows)
{
    struct Layout {
        QStringList rows;
        QStringList columns;
        QList<QVariantList> collapsed;
    };
    // The cases cover one, two and three levels, a collapsed region and an empty axis on either
    // side.
    const Layout layouts[] = {
        {{"REGION", "VILLE"}, {"ANNEE"}, {}},        {{"VILLE"}, {"REGION", "ANNEE"}, {}},
        {{"REGION", "VILLE"}, {"ANNEE"}, {{"Sud"}}}, {{}, {"VILLE", "ANNEE"}, {}},
        {{"ANNEE", "REGION", "VILLE"}, {}, {}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE((layout.rows.join(',') + " / " + layout.columns.join(',')).toStdString());
        slice.beginUpdate();
        slice.setFields(Axis::Rows, layout.rows);
        slice.setFields(Axis::Columns, layout.columns);
        slice.setCollapsedMembers(Axis::Rows, layout.collapsed);
        // Every row has a region, so counting REGION counts the rows of a cell. QTE is null in one
        // row, which lets a cell with rows have no sum.
        slice.setMeasures({{"REGION", Aggregate::Count}, {"QTE", Aggregate::Sum}});
        slice.endUpdate();
        const SliceResult& result = slice.result();
        // Counts the cells that have at least one source row, to be compared with the number of
        // keys the result keeps.
        size_t reached = 0;
        for (size_t r = 0; r < result.rows.size(); ++r) {
            for (size_t c = 0; c < result.columns.size(); ++c) {
                // Drill-through supplies the rows from which the expected count and sum are worked
                // out again by hand.
                const std::vector<int> rows = slice.drillThrough(int(r), int(c));
                qint64 quantity = 0;
                bool anyQuantity = false;
                for (int row : rows) {
                    // A null adds nothing and does not mark the sum as present: Nord/Lille in 2025
                    // has one row with a null quantity, so its count is 1 and its sum is null.
                    if (!cube.isNull(cube.fieldIndex("QTE"), row)) {
                        quantity += cube.units(cube.fieldIndex("QTE"), row);
                        anyQuantity = true;
                    }
                }
                const SliceCell& count = result.cell(int(r), int(c), 0);
                const SliceCell& sum = result.cell(int(r), int(c), 1);
                reached += rows.empty() ? 0 : 1;
                // A cell that is not kept can still be asked for, and reads as a null value with
                // an empty text.
                if (rows.empty()) {
                    EXPECT_TRUE(count.value.isNull() && count.text.isEmpty()) << r << "," << c;
                    EXPECT_TRUE(sum.value.isNull());
                } else {
                    EXPECT_EQ(count.value.toLongLong(), qint64(rows.size())) << r << "," << c;
                    EXPECT_EQ(sum.value.isNull(), !anyQuantity);
                    if (anyQuantity) {
                        EXPECT_EQ(sum.value.toLongLong(), quantity);
                    }
                }
            }
        }
        // There is one key for each reached cell and one entry in cells per key and measure, hence
        // twice as many with two measures. The keys must be in ascending order.
        EXPECT_EQ(result.cellKeys.size(), reached);
        EXPECT_EQ(result.cells.size(), reached * 2);
        EXPECT_TRUE(std::is_sorted(result.cellKeys.begin(), result.cellKeys.end()));
    }
}

// A key field on each axis: the cells kept follow the rows, not rows x
// columns; past the limit of cells shown the layout is refused in French
// and the one before stays, inside an update or not.
TEST(SliceLimits, AKeyOnEachAxisKeepsTheReachedCellsAndTooManyCellsAreRefused)
{
    db::MemTable table;
    table.addField("A", db::FieldType::Integer);
    table.addField("B", db::FieldType::Integer);
    table.addField("N", db::FieldType::Integer);
    table.open();
    // With both axes filled the layout would show 4601 x 4601 = 21,169,201 cells, though only
    // 4,600 rows exist.
    const int keys = 4600; // 4601 lines each way, totals included: past the limit
    for (int row = 0; row < keys; ++row) {
        table.append();
        table.fieldByName("A")->setValue(row);
        // 7 and 4600 have no common factor, so B takes each value from 0 to 4599 exactly once, in
        // another order than A: row 1 gives 7 and row 658 gives 6.
        table.fieldByName("B")->setValue((row * 7) % keys);
        table.fieldByName("N")->setValue(1);
        table.post();
    }
    CubeData cube;
    cube.load(table);
    Slice slice(cube);
    slice.setMeasures({{"N", Aggregate::Sum}});
    slice.setFields(Axis::Rows, {"A"});
    ASSERT_EQ(slice.result().rows.size(), size_t(keys + 1));
    // A copy is needed, because the slice's own result is what the refused changes might alter.
    const SliceResult before = slice.result();
    int changes = 0;
    QObject receiver;
    QObject::connect(&slice, &Slice::changed, &receiver, [&] { ++changes; });

    // The first change is refused in a single setter. The second alters rows, columns and measures
    // in one update, so all three have to return to what they were.
    const std::function<void()> refused[] = {
        [&] { slice.setFields(Axis::Columns, {"B"}); },
        [&] {
            slice.beginUpdate();
            slice.setFields(Axis::Rows, {"B"});
            slice.setFields(Axis::Columns, {"A"});
            slice.setMeasures({{"N", Aggregate::Count}});
            slice.endUpdate();
        },
    };
    for (const auto& change : refused) {
        try {
            change();
            // Records the failure without leaving the loop, so the checks on the kept layout still
            // run.
            ADD_FAILURE() << "a layout of 21 million cells was accepted";
        } catch (const LayoutError& error) {
            const QString message = QString::fromUtf8(error.what());
            EXPECT_TRUE(message.contains(QStringLiteral("La disposition précédente est gardée"))) << error.what();
            // The message must give the number of lines, 4,600 keys and the total.
            EXPECT_TRUE(message.contains(QStringLiteral("4601"))) << error.what();
        }
        // These checks run after each refusal, and the second change starts from the state they
        // confirm.
        EXPECT_EQ(slice.fields(Axis::Rows), QStringList{"A"});
        EXPECT_TRUE(slice.fields(Axis::Columns).isEmpty());
        EXPECT_EQ(slice.measures(), (std::vector<Measure>{{"N", Aggregate::Sum}}));
        EXPECT_EQ(slice.result().cellKeys, before.cellKeys);
        EXPECT_EQ(slice.result().rows.size(), before.rows.size());
    }

    // Within the limit, 3,001 x 3,001 cells shown keep only the few reached.
    slice.beginUpdate();
    // Leaves out the 1,600 keys from 3000 to 4599. Each remaining row has its own B, so the filter
    // on A brings the columns down to 3,000 as well, plus a total on each axis.
    slice.setFilter("A", [&] {
        QVariantList out;
        for (int key = 3000; key < keys; ++key)
            out << key;
        return out;
    }());
    // The columns refused earlier are accepted here because the filter belongs to the same update
    // and the size is that of the final layout.
    slice.setFields(Axis::Columns, {"B"});
    slice.endUpdate();
    const SliceResult& result = slice.result();
    ASSERT_EQ(result.rows.size(), 3001u);
    ASSERT_EQ(result.columns.size(), 3001u);
    // One cell per row, its row's and its column's totals, and the grand total.
    EXPECT_EQ(result.cellKeys.size(), 3000u * 3 + 1);
    EXPECT_EQ(result.cell(3000, 3000, 0).value.toLongLong(), 3000);
    EXPECT_EQ(result.cell(10, int(result.columns.size()) - 1, 0).value.toLongLong(), 1);
    // The row with A = 10 has B = 70, while column 11 stands for B = 17: the filter also removes
    // some B values, leaving 0, 3, 4, 5, 6, 7, 10 and so on. No source row joins the two.
    EXPECT_TRUE(result.cell(10, 11, 0).value.isNull());
}

// Integer sums are exact past 64 bits on their way; a sum that cannot be
// shown is refused by name, and the average of large values stays right.
TEST(SliceSums, LargeIntegersSumExactlyOrAreRefusedByName)
{
    // One value fits in 64 bits, whose upper limit is about 9.22 x 10^18; two of them make 12 x
    // 10^18 and do not.
    const qint64 big = 6'000'000'000'000'000'000;
    struct Case {
        const char* what;
        std::vector<qint64> values;
        Aggregate aggregate;
        std::optional<qint64> expected; // none: refused
    };
    // Only the final value decides. Two large values and a negative one pass the limit on the way
    // and end at 6 x 10^18, which is accepted. The average passes it too before the division by
    // two, and the lowest qint64 is itself still a valid sum.
    const Case cases[] = {
        {"a sum past 64 bits", {big, big}, Aggregate::Sum, std::nullopt},
        {"a sum passing 64 bits on its way", {big, big, -big}, Aggregate::Sum, big},
        {"the lowest sum that holds",
         {std::numeric_limits<qint64>::min() + 1, -1},
         Aggregate::Sum,
         std::numeric_limits<qint64>::min()},
        {"the average of two large values", {big, big}, Aggregate::Average, big},
        {"the maximum", {big, -big, big - 1}, Aggregate::Max, big},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        db::MemTable table;
        table.addField("NB", db::FieldType::BigInt)->setDisplayLabel("Nombre");
        table.open();
        for (qint64 value : test.values) {
            table.append();
            table.fieldByName("NB")->setValue(value);
            table.post();
        }
        CubeData cube;
        cube.load(table);
        Slice slice(cube);
        // The count is a layout that holds for every case, so a refusal has a known state to
        // return to.
        slice.setMeasures({{"NB", Aggregate::Count}});
        try {
            slice.setMeasures({{"NB", test.aggregate}});
            // Reached only when the measure was accepted, so it fails the cases that expect a
            // refusal.
            ASSERT_TRUE(test.expected.has_value()) << "accepted";
            const QVariant value = slice.result().cell(0, 0, 0).value;
            // An average is compared as a double; sums and maxima must match to the last unit.
            if (test.aggregate == Aggregate::Average)
                EXPECT_DOUBLE_EQ(value.toDouble(), double(*test.expected));
            else
                EXPECT_EQ(value.toLongLong(), *test.expected);
        } catch (const LayoutError& error) {
            ASSERT_FALSE(test.expected.has_value()) << error.what();
            // The message uses the display label, not the field name NB.
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("« Nombre »"))) << error.what();
            EXPECT_EQ(slice.measures(), (std::vector<Measure>{{"NB", Aggregate::Count}}));
            // The earlier result must still be there along with its measure: two values give a
            // count of 2.
            EXPECT_EQ(slice.result().cell(0, 0, 0).value.toLongLong(), qint64(test.values.size()));
        }
    }
}

} // namespace
