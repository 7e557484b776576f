/*
 * Checks the French wording of whole numbers, decimal numbers and euro amounts against fixed
 * tables. Each test walks its table, calls one static method of AmountInWords and compares the
 * whole text, so blanks, capitals and hyphens count as much as the words. The value is streamed
 * into the failure message to show which row broke.
 */
#include "platform/text/amount_in_words.h"
#include "platform/text/text_error.h"

#include <gtest/gtest.h>

namespace {

using text::AmountInWords;

TEST(AmountInWords, IntToLetter)
{
    struct Case {
        qint64 value;
        const char* words;
    };
    // A non-negative number starts with a blank and a capital, a negative one with "Moins" and no
    // blank. "Vingts" and "cents" keep their s when they end the number (80, 200, 280) and lose it
    // before another numeral or "mille" (81, 201, 80000, 200000). One thousand is a bare "mille",
    // even after a million, while a million takes "un".
    const Case cases[] = {
        {0, " Zéro"},
        {1, " Un"},
        {10, " Dix"},
        {16, " Seize"},
        {17, " Dix sept"},
        {21, " Vingt et un"},
        {22, " Vingt deux"},
        {61, " Soixante et un"},
        {70, " Soixante dix"},
        {71, " Soixante et onze"},
        {77, " Soixante dix sept"},
        {80, " Quatre-vingts"},
        {81, " Quatre-vingt un"},
        {90, " Quatre-vingt dix"},
        {91, " Quatre-vingt onze"},
        {99, " Quatre-vingt dix neuf"},
        {100, " Cent"},
        {101, " Cent un"},
        {200, " Deux cents"},
        {201, " Deux cent un"},
        {280, " Deux cent quatre-vingts"},
        {1000, " Mille"},
        {1001, " Mille un"},
        {1100, " Mille cent"},
        {2000, " Deux mille"},
        {21000, " Vingt et un mille"},
        {80000, " Quatre-vingt mille"},
        {200000, " Deux cent mille"},
        {1000000, " Un million"},
        {2000000, " Deux millions"},
        {1001000, " Un million mille"},
        {3000000000LL, " Trois milliards"},
        {2147483647,
         " Deux milliards cent quarante sept millions quatre cent quatre-vingt trois mille six cent quarante sept"},
        {-21, "Moins vingt et un"},
        {-1000, "Moins mille"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountInWords::IntToLetter(c.value), QString::fromUtf8(c.words)) << c.value;
    EXPECT_THROW(AmountInWords::IntToLetter(1'000'000'000'000LL), text::TextError);
}

TEST(AmountInWords, FloatToLetter)
{
    struct Case {
        double value;
        int digits;
        const char* words;
    };
    // The decimals are rounded to the asked count, then read as a whole number: 1.5 with 2 digits
    // reads 50. Decimals that come to zero drop the "virgule" part. 2.675 is stored slightly below
    // its written value, yet must give 68.
    const Case cases[] = {
        {1.5, 2, " Un virgule cinquante"},
        {3.05, 2, " Trois virgule cinq"},
        {3.0, 2, " Trois"},
        {12.345, 0, " Douze"},
        {0.25, 2, " Zéro virgule vingt cinq"},
        {2.675, 2, " Deux virgule soixante huit"},
        {-4.5, 1, "Moins quatre virgule cinq"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountInWords::FloatToLetter(c.value, c.digits), QString::fromUtf8(c.words)) << c.value;
}

TEST(AmountInWords, CurrencyToLetter)
{
    struct Case {
        double value;
        const char* words;
    };
    // Zero and one take the singular "euro", and 0.01 the singular "centime". Whole amounts have
    // no centimes part, and 1234.567 rounds to 57 centimes.
    const Case cases[] = {
        {1, " Un euro"},
        {0, " Zéro euro"},
        {0.01, " Zéro euro et un centime"},
        {2, " Deux euros"},
        {21.50, " Vingt et un euros et cinquante centimes"},
        {1000000, " Un million d'euros"},
        {2000000, " Deux millions euros"},
        {80.80, " Quatre-vingts euros et quatre-vingts centimes"},
        {-0.5, " Zéro euro et cinquante centimes"},
        {-21.5, "Moins vingt et un euros et cinquante centimes"},
        {1234.567, " Mille deux cent trente quatre euros et cinquante sept centimes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountInWords::CurrencyToLetter(c.value), QString::fromUtf8(c.words)) << c.value;
}

} // namespace
