/*
 * Checks how CubeData turns a dataset into sorted members, a code per row, derived date parts and
 * display texts. The fixture fills a memory table of four rows, one of them all null, but leaves
 * the cube unloaded, so a test can set captions, currency fields or a binding before it calls
 * load(). Two tests work without the fixture: one tries member counts around the limits of the
 * code widths, the other checks the text made from integer units.
 */
#include "platform/cube/cube_data.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <limits>

using namespace cube;

namespace {

// The towns are entered out of order on purpose: rows 0 to 3 get the codes 3, 2, 0 and 1, so no
// code equals its row number and mixing up the two shows.
class CubeDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.addField("VILLE", db::FieldType::String, 40)->setDisplayLabel("Ville");
        table.addField("JOUR", db::FieldType::Date);
        table.addField("MOMENT", db::FieldType::DateTime);
        table.addField("HEURES", db::FieldType::Decimal)->setPrecision(15, 2);
        table.addField("ACTIF", db::FieldType::Boolean);
        table.open();
        add("Évian", QDate(2025, 12, 31), QDateTime(QDate(2025, 3, 1), QTime(23, 59)), "1.50", true);
        add("brest", QDate(2025, 1, 2), QDateTime(QDate(2025, 3, 2), QTime(0, 0)), "2.25", false);
        add(nullptr, QDate(), QDateTime(), nullptr, QVariant());
        add("Angers", QDate(2025, 1, 2), QDateTime(QDate(2025, 3, 2), QTime(8, 0)), "0.10", true);
    }
    // A null pointer or an invalid date is stored as an empty variant, which gives the null values
    // the tests look for.
    void add(const char* town, QDate day, QDateTime moment, const char* hours, QVariant active)
    {
        table.append();
        table.fieldByName("VILLE")->setValue(town ? QVariant(QString::fromUtf8(town)) : QVariant());
        table.fieldByName("JOUR")->setValue(day.isValid() ? QVariant(day) : QVariant());
        table.fieldByName("MOMENT")->setValue(moment.isValid() ? QVariant(moment) : QVariant());
        table.fieldByName("HEURES")->setValue(hours ? QVariant::fromValue(db::Decimal::fromString(hours)) : QVariant());
        table.fieldByName("ACTIF")->setValue(active);
        table.post();
    }
    // Lists the texts by ascending code, so comparing the list checks the sort order as well as
    // the members.
    QStringList members(const QString& key) const
    {
        const int field = cube.fieldIndex(key);
        QStringList texts;
        for (int code = 0; code < cube.memberCount(field); ++code)
            texts << cube.memberText(field, code);
        return texts;
    }
    QString text(const QString& key, int row) const { return cube.displayText(cube.fieldIndex(key), row); }

    db::MemTable table;
    CubeData cube;
};

TEST_F(CubeDataTest, MembersAreSortedInTheirTypesOrderWithTheNullFirst)
{
    cube.load(table);
    EXPECT_EQ(cube.rowCount(), 4);
    EXPECT_EQ(members("VILLE"), (QStringList{"(vide)", "Angers", "brest", "Évian"}));
    // Two rows share 2 January, so four rows give three members: the null and two dates, in date
    // order.
    EXPECT_EQ(members("JOUR"), (QStringList{"(vide)", "02/01/2025", "31/12/2025"}));
    const int town = cube.fieldIndex("VILLE");
    // A code is the position in the sorted members: Évian comes last of four and gets 3, the null
    // gets 0.
    EXPECT_EQ(cube.code(town, 0), 3);
    EXPECT_EQ(cube.code(town, 2), 0);
    EXPECT_GT(cube.memoryBytes(), 0);
}

TEST_F(CubeDataTest, DerivedDatePartsAsATable)
{
    cube.load(table);
    struct Case {
        const char* key;
        int row;
        const char* expected;
    };
    // 31 December falls in quarter 4, and 1 March at 23:59 still counts as day 1. Month texts
    // start with a two-digit number while days have no leading zero, and a null date gives the
    // null text in its parts too.
    const Case cases[] = {
        {"JOUR:year", 0, "2025"},       {"JOUR:quarter", 0, "4"},        {"JOUR:month", 0, "12 décembre"},
        {"JOUR:day", 0, "31"},          {"JOUR:month", 1, "01 janvier"}, {"MOMENT:day", 0, "1"},
        {"MOMENT:month", 0, "03 mars"}, {"JOUR:year", 2, "(vide)"},      {"JOUR:month", 2, "(vide)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.key, c.row), QString::fromUtf8(c.expected)) << c.key << " row " << c.row;
    // JOUR has no display label, so its field name is the base that the part's name is added to.
    EXPECT_EQ(cube.field(cube.fieldIndex("JOUR:quarter")).caption, "JOUR (Trimestre)");
    EXPECT_EQ(cube.field(cube.fieldIndex("JOUR:year")).caption, QString::fromUtf8("JOUR (Année)"));
}

TEST_F(CubeDataTest, MonthsSortByNumberNotByName)
{
    cube.load(table);
    // The moments of 1 and 2 March share one month member. For JOUR, January comes before December
    // although the first row holds December and "décembre" precedes "janvier" in the alphabet.
    EXPECT_EQ(members("MOMENT:month"), (QStringList{"(vide)", "03 mars"}));
    EXPECT_EQ(members("JOUR:month"), (QStringList{"(vide)", "01 janvier", "12 décembre"}));
}

TEST_F(CubeDataTest, CaptionsComeFromTheDisplayLabelOrTheCallersMap)
{
    cube.setCaptions({{"HEURES", QString::fromUtf8("Durée")}});
    cube.load(table);
    EXPECT_EQ(cube.field(cube.fieldIndex("VILLE")).caption, "Ville");
    EXPECT_EQ(cube.field(cube.fieldIndex("HEURES")).caption, QString::fromUtf8("Durée"));
    // The list holds field numbers, not captions. ACTIF has no label, sorts under its field name
    // and comes first.
    const std::vector<int> order = cube.fieldsByCaption();
    EXPECT_EQ(cube.field(order.front()).caption, "ACTIF");
}

TEST_F(CubeDataTest, FormatsAsATable)
{
    cube.setCurrencyFields({"HEURES"});
    cube.load(table);
    // Fields built by hand let formatValue() be checked for each format without a column behind
    // them; the three differ only in their format.
    CubeField number;
    number.kind = ValueKind::Float;
    number.format = DisplayFormat::Number;
    CubeField money = number;
    money.format = DisplayFormat::Currency;
    CubeField integer = number;
    integer.format = DisplayFormat::Integer;
    EXPECT_EQ(cube.formatValue(number, 1234.5), "1 234.50");
    EXPECT_EQ(cube.formatValue(money, 1234.5), QString::fromUtf8("1 234.50 €"));
    // The integer format does not group thousands: 1234 stays whole where the number format writes
    // a space after the 1.
    EXPECT_EQ(cube.formatValue(integer, 1234), "1234");
    EXPECT_EQ(text("ACTIF", 0), "1");
    EXPECT_EQ(text("ACTIF", 1), "0");
    EXPECT_EQ(text("MOMENT", 0), "23:59 01/03/2025");
    // HEURES is a plain decimal column; its euro sign comes from the call to setCurrencyFields()
    // above.
    EXPECT_EQ(text("HEURES", 0), QString::fromUtf8("1.50 €"));
    // The separator is changed after the load and still applies to the next text, so it must be
    // read at formatting time.
    cube.setDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(cube.formatValue(number, 1234.5), "1 234,50");
}

TEST_F(CubeDataTest, NumericColumnsAreKeptAsUnitsOfTheirScale)
{
    cube.load(table);
    const int hours = cube.fieldIndex("HEURES");
    // With a scale of 2, 2.25 is kept as 225 and 0.10 as 10. The null in row 2 is told apart by
    // isNull().
    EXPECT_EQ(cube.units(hours, 1), 225);
    EXPECT_EQ(cube.units(hours, 3), 10);
    EXPECT_TRUE(cube.isNull(hours, 2));
    EXPECT_DOUBLE_EQ(cube.number(hours, 0), 1.5);
}

TEST_F(CubeDataTest, ABoundCubeReloadsWhenTheDatasetOpensAgain)
{
    cube.bind(&table);
    int reloads = 0;
    // The cube outlives the test body: the receiver ends the connection before the counter goes.
    QObject receiver;
    // The counter is connected after bind(), so it counts only what the close and the open cause.
    QObject::connect(&cube, &CubeData::reloaded, &receiver, [&] { ++reloads; });
    table.close();
    table.open();
    // This row is added after the open has already triggered the reload, so the cube stays at zero
    // rows until load() is called.
    add("Caen", QDate(2024, 5, 5), QDateTime(), "1.00", true);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(cube.rowCount(), 0); // the memory table opens empty
    cube.load(table);
    EXPECT_EQ(members("VILLE"), (QStringList{"Caen"}));
}

// Codes are held in one, two or four bytes by the member count: each width
// must still give every row its own member, up to the last one.
TEST(CubeDataCodes, EveryRowKeepsItsMemberWhateverTheCodeWidth)
{
    // The sizes sit on both sides of each limit: 256 codes run from 0 to 255 and fit one byte, 257
    // need two; 65,536 fit two bytes, 65,537 do not.
    for (int distinct : {256, 257, 65536, 65537}) {
        db::MemTable table;
        table.addField("N", db::FieldType::Integer);
        table.addField("T", db::FieldType::String, 20);
        table.open();
        // The ten extra rows start the values over, so some members occur twice and must get the
        // same code both times.
        const int rows = distinct + 10;
        for (int row = 0; row < rows; ++row) {
            table.append();
            const int value = (distinct - 1) - row % distinct; // descending, so codes are not row numbers
            table.fieldByName("N")->setValue(value);
            // Padding to three digits makes the text order equal the numeric order, "007" before
            // "010". The remainder limits this field to 300 members, so the two fields can need
            // different code widths in one cube.
            table.fieldByName("T")->setValue(QString::number(value % 300).rightJustified(3, '0'));
            table.post();
        }
        CubeData cube;
        cube.load(table);
        const int number = cube.fieldIndex("N");
        const int text = cube.fieldIndex("T");
        ASSERT_EQ(cube.memberCount(number), distinct);
        EXPECT_EQ(cube.memberCount(text), std::min(distinct, 300));
        for (int row = 0; row < rows; ++row) {
            const int value = (distinct - 1) - row % distinct;
            // The values run from 0 to distinct - 1 without a gap or a null, so the code of each
            // number is the number itself.
            ASSERT_EQ(cube.code(number, row), value) << distinct << " row " << row;
            ASSERT_EQ(cube.value(number, row).toInt(), value);
            ASSERT_EQ(cube.units(number, row), value);
            ASSERT_EQ(cube.displayText(text, row), QString::number(value % 300).rightJustified(3, '0'));
        }
        // The largest value has the last code. One more is no member, and codeOf() answers -1.
        EXPECT_EQ(cube.codeOf(number, distinct - 1), distinct - 1);
        EXPECT_EQ(cube.codeOf(number, distinct), -1);
    }
}

// Exact values of a slice's cells are written from their units: the same text
// as through a double wherever a double holds the value, and exact beyond.
TEST(CubeDataFormats, UnitsGiveTheTextOfTheNumberExactly)
{
    CubeData cube;
    cube.setDecimalSeparator(QLatin1Char(','));
    // The scale is the number of decimals held in the units: 123450 with scale 2 stands for
    // 1234.50.
    const auto field = [](DisplayFormat format, int scale) {
        CubeField result;
        result.kind = scale > 0 ? ValueKind::Decimal : ValueKind::Integer;
        result.format = format;
        result.scale = scale;
        return result;
    };
    // Scale 4 has to be rounded to two decimals: 12345 is 1.2345 and gives 1,23; 12350 is 1.2350
    // and gives 1,24, with halves going away from zero on the negative side too. -49 is -0.0049
    // and loses its sign with its digits. The lowest qint64 has no positive counterpart in 64
    // bits, so its sign cannot be removed by simply negating it.
    const struct {
        DisplayFormat format;
        int scale;
        qint64 units;
        const char* expected;
    } cases[] = {
        {DisplayFormat::Number, 2, 123450, "1 234,50"},
        {DisplayFormat::Number, 2, -5, "-0,05"},
        {DisplayFormat::Number, 2, 0, "0,00"},
        {DisplayFormat::Number, 4, 12345, "1,23"},
        {DisplayFormat::Number, 4, 12350, "1,24"},
        {DisplayFormat::Number, 4, -12350, "-1,24"},
        {DisplayFormat::Number, 4, -49, "0,00"},
        {DisplayFormat::Number, 0, 1234567, "1 234 567,00"},
        {DisplayFormat::Currency, 2, 99999, "999,99 €"},
        {DisplayFormat::Integer, 0, -1234567, "-1234567"},
        {DisplayFormat::Number, 2, std::numeric_limits<qint64>::max(), "92 233 720 368 547 758,07"},
        {DisplayFormat::Number, 0, std::numeric_limits<qint64>::min(), "-9 223 372 036 854 775 808,00"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.expected);
        EXPECT_EQ(cube.formatUnits(field(test.format, test.scale), test.units), QString::fromUtf8(test.expected));
    }
    // Compares the two formatting paths on values far below 2^53, where a double holds the units
    // exactly. Scale 3 makes both round: 999 is 0.999 and becomes 1.00, -7 is -0.007 and becomes
    // -0.01.
    for (int scale : {0, 2, 3}) {
        for (qint64 units :
             {qint64(1), qint64(-7), qint64(999), qint64(1000), qint64(-123456789), qint64(9007199254)}) {
            double value = double(units);
            for (int place = 0; place < scale; ++place)
                value /= 10;
            const CubeField number = field(DisplayFormat::Number, scale);
            EXPECT_EQ(cube.formatUnits(number, units), cube.formatNumber(number, value)) << units << " / " << scale;
        }
    }
}

} // namespace
