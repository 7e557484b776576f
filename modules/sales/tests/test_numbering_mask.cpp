// The numbering mask language, the amount rounding and the discounts grid's
// provisional values, as pure functions.

#include "modules/sales/USalesDiscounts.h"
#include "modules/sales/USalesNumbering.h"
#include "modules/sales/USalesRounding.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

namespace {

// Feeds tables of inputs and expected results to the numbering, rounding and discount functions,
// with no database behind them. The mask cases go through three functions at once, so that
// formatting, counter detection and validation cannot disagree on a mask. Rounding is checked on
// its own, then again through the discount entries, whose amounts are rounded to two decimals.
// Each table is walked by a single loop that names the failing row.
struct MaskCase {
    const char* mask;
    qint64 counter;
    QDate date;
    const char* expected;
    bool hasCounter;
};

TEST(NumberMask, FormatsTokensAndRejectsMalformedMasks)
{
    const QDate march5(2010, 3, 5);
    // A Sunday in a month with an accent, so both the long and the short French names are
    // exercised.
    const QDate sundayFeb7(2010, 2, 7);
    // The number of # signs is a minimum width: under [####], 7 becomes 0007 while 12345 is
    // written whole. Letters count by case, so [AA] gives 10 and [aa] is an error. A closing
    // bracket that nothing opened is plain text, whereas an opening one left unclosed spoils the
    // whole mask.
    const MaskCase cases[] = {
        {"FA[AA][MM]-[###]", 42, march5, "FA1003-042", true},
        {"[AAAA]/[####]", 12345, march5, "2010/12345", true},
        {"[####]", 7, march5, "0007", true},
        {"[JJJJ] [JJ] [MMMM]", 1, sundayFeb7, "dimanche 07 février", false},
        {"[JJJ] [MMM]", 1, sundayFeb7, "dim. févr.", false},
        {"[MMM]/[MMMM]", 1, QDate(2010, 8, 1), "aout/aout", false},
        {"[MMM]", 1, QDate(2010, 12, 1), "déc.", false},
        {"[JJJ]", 1, QDate(2010, 3, 1), "lun.", false},
        {"[#]-[###]", 5, march5, "5-005", true},
        {"A]B", 1, march5, "A]B", false},
        {"SANS", 1, march5, "SANS", false},
        {"N[#", 1, march5, "[ERROR]", false},
        {"X[aaaa]", 1, march5, "[ERROR]", false},
        {"[]", 1, march5, "[ERROR]", false},
        {"[###][XX]", 1, march5, "[ERROR]", false},
        {"[aa]", 1, march5, "[ERROR]", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mask);
        // The expected texts hold accents, so the narrow strings are read as UTF-8.
        const QString mask = QString::fromUtf8(test.mask);
        EXPECT_EQ(sales::FormatNumberMask(mask, test.counter, test.date), QString::fromUtf8(test.expected));
        // A malformed mask has no counter even when a good counter token precedes the fault, as in
        // [###][XX].
        EXPECT_EQ(sales::NumberMaskHasCounter(mask), test.hasCounter);
        // Validity is derived from the expected text: a mask is valid exactly when formatting it
        // does not give [ERROR].
        EXPECT_EQ(sales::NumberMaskIsValid(mask), QString::fromUtf8(test.expected) != QLatin1String("[ERROR]"));
    }
}

TEST(NumberMask, PreviewShowsItsOwnErrorAndNothingForAnEmptyMask)
{
    const QDate date(2010, 3, 5);
    EXPECT_EQ(sales::PreviewNumberMask(QString(), 3, date), QString());
    // The preview replaces the formatter's [ERROR] with a sentence meant for the user.
    EXPECT_EQ(sales::PreviewNumberMask(QStringLiteral("N[#"), 3, date), QStringLiteral("Erreur dans le masque"));
    EXPECT_EQ(sales::PreviewNumberMask(QStringLiteral("[]"), 3, date), QStringLiteral("Erreur dans le masque"));
    EXPECT_EQ(sales::PreviewNumberMask(QStringLiteral("FA[AA][MM]-[###]"), 42, date), QStringLiteral("FA1003-042"));
}

TEST(NumberMask, ADocumentDrawsOnlyWithoutNumberUnlockedAndWithTheRight)
{
    // A number made only of spaces counts as none, so that document still draws. Being locked or
    // lacking the right is each enough to prevent it.
    struct Case {
        const char* number;
        bool locked;
        bool canModify;
        bool draws;
    } cases[] = {
        {"", false, true, true}, {"  ", false, true, true}, {"FA1", false, true, false},
        {"", true, true, false}, {"", false, false, false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(sales::DocumentMayDrawNumber(QString::fromUtf8(test.number), test.locked, test.canModify), test.draws)
            << test.number << test.locked << test.canModify;
}

TEST(SalesRounding, HalvesGoToEvenOnTheStoredValue)
{
    // 0.125 and 0.375 are exact in binary, so they are true halves and go to the even digit: 0.12
    // and 0.38. 2.675 and 1.005 are stored slightly below what is written, so they are no halves
    // at all and go down to 2.67 and 1.00. Adding a small correction before rounding would break
    // these rows.
    struct Case {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {0.125, 2, 0.12},          {0.375, 2, 0.38},       {2.675, 2, 2.67}, {1.005, 2, 1.00},
        {3 * 1.23456, 4, 3.7037},  {2.5, 0, 2.0},          {3.5, 0, 4.0},    {-0.125, 2, -0.12},
        {59.97 + 40.03, 2, 100.0}, {123.456, 20, 123.456}, {0.0, 2, 0.0},
    };
    for (const auto& test : cases)
        EXPECT_DOUBLE_EQ(sales::SalesRound(test.value, test.decimals), test.expected)
            << test.value << " at " << test.decimals;
}

TEST(SalesRounding, RefusesDecimalsOutsideZeroToTwenty)
{
    // The two values just outside the range. Both ends are accepted, as the rows at 0 and 20
    // decimals of the previous test show.
    EXPECT_THROW(sales::SalesRound(1.0, -1), db::DatabaseError);
    EXPECT_THROW(sales::SalesRound(1.0, 21), db::DatabaseError);
}

TEST(SalesRounding, DisplayPatternGrowsWithTheDecimals)
{
    // Two decimals are the least displayed, even when the setting is 0; those beyond two are
    // optional digits, so 4 adds ## after the 00.
    EXPECT_EQ(sales::AmountDisplayFormat(2), QStringLiteral("# ### ##0.00 €"));
    EXPECT_EQ(sales::AmountDisplayFormat(4), QStringLiteral("# ### ##0.00## €"));
    EXPECT_EQ(sales::AmountDisplayFormat(0), QStringLiteral("# ### ##0.00 €"));
}

TEST(SalesRounding, WholeNumberParametersNameTheParameterWhenInvalid)
{
    // Spaces around the number are ignored; an empty text, a word or a fraction is refused below.
    EXPECT_EQ(sales::WholeNumberParam(QStringLiteral("FAC_DECIM_TOTAL"), QStringLiteral(" 2 ")), 2);
    for (const char* text : {"", "deux", "2.5"}) {
        try {
            sales::WholeNumberParam(QStringLiteral("FAC_DECIM_TOTAL"), QString::fromUtf8(text));
            // Reached only when the call did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "accepted " << text;
        } catch (const db::DatabaseError& error) {
            // The message has to name the parameter, so that the user knows which setting to
            // correct.
            EXPECT_TRUE(error.message().contains(QStringLiteral("FAC_DECIM_TOTAL"))) << error.what();
        }
    }
}

} // namespace

namespace {

TEST(DiscountEntry, ProvisionalValuesWhileTyping)
{
    // The typed value is measured against net as given, and net after is net less the discount the
    // row already had stored, not less the new one. For 12.5 % of 85 with 5 stored, the amount is
    // 10.625, a half that goes to the even 10.62, and the net becomes 85 - 5 = 80.
    struct Case {
        const char* name;
        bool percentTyped;
        double typed;
        double net;
        double stored;
        QVariant percent;
        QVariant amount;
        double netAfter;
    } cases[] = {
        {"10 % of 100", true, 10, 100, 0, 10.0, 10.0, 100},
        {"12.5 % of 85, row stored at 5", true, 12.5, 85, 5, 12.5, 10.62, 80},
        {"15.00 of 120", false, 15, 120, 0, 12.5, 15.0, 120},
        {"7.00 of 30, row stored at 7", false, 7, 30, 7, 23.33, 7.0, 23},
        {"an amount on a net of 0", false, 5, 0, 0, QVariant(), 5.0, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto entry = test.percentTyped ? sales::DiscountPercentEntered(test.typed, test.net, test.stored, 2)
                                             : sales::DiscountAmountEntered(test.typed, test.net, test.stored, 2);
        // On a net of 0 an amount has no percentage: it must be null, not 0 or the result of a
        // division by zero.
        EXPECT_EQ(entry.percent.isNull(), test.percent.isNull());
        if (!test.percent.isNull()) {
            EXPECT_DOUBLE_EQ(entry.percent.toDouble(), test.percent.toDouble());
        }
        // Whichever side was typed comes back unchanged and the other is computed: 7.00 of 30
        // gives 23.33 %.
        EXPECT_DOUBLE_EQ(entry.amount.toDouble(), test.amount.toDouble());
        EXPECT_DOUBLE_EQ(entry.net, test.netAfter);
    }
}

} // namespace
