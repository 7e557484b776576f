/*
 * Checks Decimal, a whole number paired with a count of decimal places: 1999 with scale 2 is
 * 19.99. Text is parsed, rescaled and printed, and the limits of the 64-bit value are tested at
 * both ends.
 */
#include "platform/db/database_error.h"
#include "platform/db/decimal.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <limits>

using db::Decimal;

TEST(Decimal, ParsesPrintsAndRounds)
{
    struct Case {
        QString text;
        int scale;
        QString expected;
    };
    // Halves round away from zero, so -0.5 becomes -1. A comma works as the decimal sign, a blank
    // may separate thousands, and 12e-2 is 0.12. The last case is the lowest 64-bit value, whose
    // magnitude has no positive counterpart.
    const std::vector<Case> cases{
        {"12.345", 2, "12.35"},
        {"-12.345", 2, "-12.35"},
        {"12,344", 2, "12.34"},
        {"0.5", 0, "1"},
        {"-0.5", 0, "-1"},
        {"1 234,50", 2, "1234.50"},
        {".5", 1, "0.5"},
        {"+7", 3, "7.000"},
        {"1.5e3", 0, "1500"},
        {"12e-2", 2, "0.12"},
        {"-92233720368547758.08", 2, "-92233720368547758.08"},
    };
    for (const Case& item : cases) {
        bool ok = false;
        const Decimal value = Decimal::fromString(item.text, &ok);
        ASSERT_TRUE(ok) << item.text.toStdString();
        EXPECT_EQ(value.rescaled(item.scale).toString(), item.expected) << item.text.toStdString();
    }
    for (const QString& bad : {QString(), QString("abc"), QString("1.2.3"), QString("99999999999999999999")}) {
        // Starts as true, so the parser has to clear it. The last text has twenty digits, more
        // than 64 bits can hold.
        bool ok = true;
        Decimal::fromString(bad, &ok);
        EXPECT_FALSE(ok) << bad.toStdString();
    }
}

TEST(Decimal, ComparesValuesAcrossScalesAndTravelsInAVariant)
{
    // 150 / 100 and 15 / 10 are both 1.5, so they are equal despite different scales.
    EXPECT_EQ(Decimal(150, 2), Decimal(15, 1));
    EXPECT_LT(Decimal(-1, 0), Decimal(1, 3));
    EXPECT_DOUBLE_EQ(Decimal(123456, 3).toDouble(), 123.456);
    EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2, 2).toString(), "0.30");
    const QVariant variant = QVariant::fromValue(Decimal(1999, 2));
    EXPECT_EQ(variant.value<Decimal>().toString(), "19.99");
    EXPECT_THROW(Decimal(1, 0).rescaled(19), db::DatabaseError);
    // Rescaling from 0 to 1 multiplies by ten, which overflows the largest value and must raise
    // instead of wrapping.
    EXPECT_THROW(Decimal(std::numeric_limits<qint64>::max(), 0).rescaled(1), db::DatabaseError);
}

TEST(Decimal, VariantConvertsToTextAndDouble)
{
    const QVariant amount = QVariant::fromValue(Decimal(-123450, 2));
    // The text keeps the zero that the scale demands: -123450 / 100 prints as -1234.50.
    EXPECT_EQ(amount.toString(), "-1234.50");
    EXPECT_DOUBLE_EQ(amount.toDouble(), -1234.5);
}
