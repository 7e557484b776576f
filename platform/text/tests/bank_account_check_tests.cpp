/*
 * Checks the key of a French bank account number and the validity of an IBAN, both of which rest
 * on a remainder by 97. Known accounts are compared first, then the key is proved by arithmetic
 * done in the test itself. The last test covers the two steps beneath the IBAN check: turning
 * letters into numbers and taking the remainder.
 */
#include "platform/text/bank_account_check.h"
#include "platform/text/text_error.h"

#include <gtest/gtest.h>

namespace {

using text::BankAccountCheck;

TEST(BankAccountCheck, ValeurRIB)
{
    struct Case {
        const char* bank;
        const char* branch;
        const char* account;
        int key;
    };
    // Letters of the account count as digits, Z as 9 and M as 4. The length is checked before the
    // blank is dropped: "1234 567890" has 11 characters and becomes 01234567890, whose remainder
    // 36 gives the key 97 - 36 = 61. Wrong lengths give 0, which cannot be mistaken for a key.
    const Case cases[] = {
        {"30002", "00550", "0000157841Z", 25},
        {"30002", "00550", "0000157841z", 25}, // case does not matter
        {"20041", "01005", "0500013M026", 6},
        {"12345", "67890", "1234 567890", 61}, // the blank is dropped, then padded
        {"1234", "67890", "12345678901", 0}, // wrong lengths
        {"12345", "6789", "12345678901", 0},
        {"12345", "67890", "1234567890", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BankAccountCheck::ValeurRIB(c.bank, c.branch, c.account), c.key) << c.account;
    EXPECT_THROW(BankAccountCheck::ValeurRIB("3000A", "00550", "0000157841Z"), text::TextError);
    // "-0550" has the right length and would pass as a signed integer, so the digits themselves
    // must be checked.
    EXPECT_THROW(BankAccountCheck::ValeurRIB("30002", "-0550", "0000157841Z"), text::TextError);
}

TEST(BankAccountCheck, KeyMakesNumberDivisible)
{
    // Bank + branch + account digits + key is a multiple of 97.
    const int key = BankAccountCheck::ValeurRIB("11111", "22222", "33333333333");
    EXPECT_GE(key, 1);
    EXPECT_LE(key, 97);
    // A key below 10 needs its leading zero, or the digits before it would be shifted by one place
    // too few.
    const QString all = QStringLiteral("111112222233333333333") + QString::number(key).rightJustified(2, '0');
    int remainder = 0;
    // The 23 digits do not fit a 64-bit integer, so the remainder is carried from digit to digit.
    for (QChar digit : all)
        remainder = (remainder * 10 + digit.digitValue()) % 97;
    EXPECT_EQ(remainder, 0);
}

TEST(BankAccountCheck, CheckIBAN)
{
    struct Case {
        const char* iban;
        bool valid;
    };
    const Case cases[] = {
        {"FR1420041010050500013M02606", true},
        {"FR14 2004 1010 0505 0001 3M02 606", true},
        {"fr14 2004 1010 0505 0001 3m02 606", true},
        {"IBAN FR14 2004 1010 0505 0001 3M02 606", true},
        {"GB82WEST12345698765432", true},
        {"DE89370400440532013000", true},
        {"FR1520041010050500013M02606", false},
        {"FR14-2004-1010-0505-0001-3M02-606", false},
        {"", false},
        {"FR14 2004 1010 0505 0001 3M02 60É", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BankAccountCheck::CheckIBAN(QString::fromUtf8(c.iban)), c.valid) << c.iban;
}

TEST(BankAccountCheck, ChangeAlphaAndDigits)
{
    EXPECT_EQ(BankAccountCheck::ChangeAlpha("AZ09-"), QStringLiteral("3509-").prepend("10"));
    // A valid IBAN leaves the remainder 1, so 0 is free to mean a text that cannot be computed.
    EXPECT_EQ(BankAccountCheck::CalculateDigits("FR1420041010050500013M02606"), 1);
    EXPECT_EQ(BankAccountCheck::CalculateDigits("FR14 2004"), 0); // a blank is not removed here
}

} // namespace
