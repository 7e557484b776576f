/*
 * Pins down how values become text and how typed text becomes values, in French style with a
 * decimal comma, spaces between thousands and the day first. The first tests call ValueFormatter
 * directly with tables of value, pattern and expected text. The last one goes through the fields
 * of an open MemTable, where the display pattern and the text offered for editing differ. Texts
 * with accents or the euro sign are decoded as UTF-8 on both sides of a comparison.
 */
#include "platform/db/database_error.h"
#include "platform/db/dataset_format.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

struct NumberCase {
    QVariant value;
    const char* format;
    const char* expected;
};

TEST(DatasetFormat, NumbersUseFrenchSeparators)
{
    // Decimal takes units and a scale: (-5, 2) is -0.05. A pattern made of # alone shows zero as
    // an empty text, -0.001 rounds to zero and loses its sign, and semicolons separate the
    // patterns for positive, negative and zero values.
    const NumberCase cases[] = {
        {1234567.5, "# ##0.00", "1 234 567,50"},
        {QVariant::fromValue(Decimal(123456750, 2)), "# ##0.00", "1 234 567,50"},
        {QVariant::fromValue(Decimal(-5, 2)), "# ##0.00", "-0,05"},
        {0.0, "# ##0.00", "0,00"},
        {12, "# ##0.00", "12,00"},
        {-1234.567, "# ##0.00", "-1 234,57"},
        {1234, "### ###", "1 234"},
        {1234567, "### ###", "1 234 567"},
        {0, "### ###", ""},
        {3.14159, "0.000", "3,142"},
        {QVariant::fromValue(Decimal(25, 1)), "0.000", "2,500"},
        {0.5, "#.##", ",5"},
        {1234.5, "#,##0.0", "1 234,5"},
        {1500, "# ##0 €", "1 500 €"},
        {-3, "0;(0)", "(3)"},
        {0, "0.00;-0.00;\"zéro\"", "zéro"},
        {-0.001, "0.00", "0,00"},
        {QVariant::fromValue(qlonglong(9000000000LL)), "# ##0", "9 000 000 000"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(ValueFormatter::formatNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.format << " with " << c.value.toString().toStdString();
}

TEST(DatasetFormat, DatesFollowDayMonthYearLetters)
{
    // Day, month, hour, minute and second are all different single digits, so a swapped part or a
    // lost leading zero shows up.
    const QDateTime moment(QDate(2024, 3, 5), QTime(8, 7, 9));
    // The letters mm mean the month, except after hh, where they mean minutes: "hh:mm:ss" gives
    // 08:07:09. Quoted text is copied as it stands.
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"dd.mm.yyyy", "05.03.2024"},   {"dd/mm/yy", "05/03/24"},
        {"d mmmm yyyy", "5 mars 2024"}, {"dd/mm/yyyy hh:nn", "05/03/2024 08:07"},
        {"hh:mm:ss", "08:07:09"},       {"'le' dd", "le 05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueFormatter::formatDateTime(moment, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.format;
    EXPECT_EQ(ValueFormatter::plainDate(moment.date()), "05/03/2024");
}

TEST(DatasetFormat, TypedTextsParse)
{
    double real = 0;
    EXPECT_TRUE(ValueFormatter::parseDouble("1 234,5", &real));
    EXPECT_DOUBLE_EQ(real, 1234.5);
    qint64 whole = 0;
    EXPECT_TRUE(ValueFormatter::parseInteger(" 12 000 ", &whole));
    EXPECT_EQ(whole, 12000);
    // One stray letter refuses the whole text; the digits before it are not taken as 12.
    EXPECT_FALSE(ValueFormatter::parseInteger("12a", &whole));
    QDateTime moment;
    ASSERT_TRUE(ValueFormatter::parseDateTime("12/05/10", &moment));
    // The day comes first, and the two-digit year 10 is read as 2010.
    EXPECT_EQ(moment.date(), QDate(2010, 5, 12));
    ASSERT_TRUE(ValueFormatter::parseDateTime("12.05.2010 14:30", &moment));
    EXPECT_EQ(moment, QDateTime(QDate(2010, 5, 12), QTime(14, 30)));
    // A day that does not exist is refused, not carried over into March.
    EXPECT_FALSE(ValueFormatter::parseDateTime("31/02/2010", &moment));
    Decimal amount;
    ASSERT_TRUE(ValueFormatter::parseDecimal("1 234,567", 2, &amount));
    // The third decimal is rounded into the scale asked for: 1234.567 becomes 123457 hundredths.
    EXPECT_EQ(amount, Decimal(123457, 2));
}

TEST(DatasetFormat, FieldDisplayAndEditTexts)
{
    MemTable table;
    Field* amount = table.addField("MONTANT", FieldType::Decimal);
    amount->setPrecision(15, 2);
    amount->setDisplayFormat("# ##0.00");
    Field* day = table.addField("JOUR", FieldType::Date);
    day->setDisplayFormat("dd.mm.yyyy");
    Field* count = table.addField("NB", FieldType::Integer);
    table.open();
    table.append();
    amount->setEditText("1234,5");
    day->setEditText("05/03/2024");
    count->setValue(QStringLiteral("42"));
    EXPECT_EQ(amount->displayText(), "1 234,50");
    // The editing text keeps both decimals of the scale but drops the thousands space, and it
    // ignores the display pattern, as the date below does with its slashes.
    EXPECT_EQ(amount->editText(), "1234,50");
    EXPECT_EQ(amount->asDecimal(), Decimal(123450, 2));
    EXPECT_EQ(day->displayText(), "05.03.2024");
    EXPECT_EQ(day->editText(), "05/03/2024");
    EXPECT_EQ(count->asInteger(), 42);
    EXPECT_EQ(count->alignment(), Qt::AlignRight);
    EXPECT_TRUE(count->isValidChar('7'));
    EXPECT_FALSE(count->isValidChar('x'));
    EXPECT_THROW(count->setEditText("douze"), DatabaseError);
    // Emptying the text gives null, not zero.
    count->setEditText("");
    EXPECT_TRUE(count->isNull());
}

} // namespace
