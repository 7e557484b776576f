/*
 * Pins down the text helpers that parse, compare, search and format values, and the list
 * comparison that deals with the same kinds of value. The larger tests are tables: each row holds
 * the input and the expected result, and a loop prints the input when a row fails. Routines that
 * depend on separators or date order get the format from frenchFormat(), so the expected values do
 * not follow the settings of the machine.
 */
#include "admintool/common/list_item_comparer.h"
#include "admintool/common/string_helpers.h"

#include <gtest/gtest.h>

using namespace wyn;

namespace {

// Comma and point have swapped roles compared with English, and the day comes before the month.
// Code that ignored the format it is given would thus produce visibly different results.
LocaleFormat frenchFormat()
{
    LocaleFormat format;
    format.decimalSeparator = u',';
    format.thousandSeparator = u'.';
    format.dateSeparator = u'/';
    format.timeSeparator = u':';
    format.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    format.longTimeFormat = QStringLiteral("HH:mm:ss");
    return format;
}

// Reads the table text as UTF-8, which lets the rows stay plain C strings.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(StringHelpers, SmallTextRoutines)
{
    // The second argument selects words or digits: true gives True, while false gives 0.
    EXPECT_EQ(StringHelpers::BoolToText(true, true), QStringLiteral("True"));
    EXPECT_EQ(StringHelpers::BoolToText(false, false), QStringLiteral("0"));
    // Padding only lengthens; text longer than the width is returned whole, not cut.
    EXPECT_EQ(StringHelpers::PadRight(QStringLiteral("abcdef"), 3, u'.'), QStringLiteral("abcdef"));
    EXPECT_EQ(StringHelpers::PadRight(QStringLiteral("ab"), 4, u'.'), QStringLiteral("ab.."));
    EXPECT_EQ(StringHelpers::PadLeft(QStringLiteral("ab"), 4, u'0'), QStringLiteral("00ab"));
    EXPECT_EQ(StringHelpers::DequoteText(QStringLiteral("\"X\""), u'"'), QStringLiteral("X"));
    // A single quote character is both first and last, but it is no pair and must stay. Quotes go
    // only when both ends have one.
    EXPECT_EQ(StringHelpers::DequoteText(QStringLiteral("\""), u'"'), QStringLiteral("\""));
    EXPECT_EQ(StringHelpers::DequoteText(QStringLiteral("\"X"), u'"'), QStringLiteral("\"X"));
    EXPECT_EQ(StringHelpers::ExtractNamePart(QStringLiteral(" name = value")), QStringLiteral("name"));
    // Without an equals sign the text comes back as it is, blanks included, while a name that is
    // found is trimmed.
    EXPECT_EQ(StringHelpers::ExtractNamePart(QStringLiteral(" none ")), QStringLiteral(" none "));
    // Splits at the first equals sign, so later ones belong to the value. Values are cut at 1024
    // characters, as the 2000 character case shows.
    EXPECT_EQ(StringHelpers::ExtractValuePart(QStringLiteral("a=b=c")), QStringLiteral("b=c"));
    EXPECT_EQ(StringHelpers::ExtractValuePart(QStringLiteral("none")), QString());
    EXPECT_EQ(StringHelpers::ExtractValuePart(QStringLiteral("a=") + QString(2000, u'x')).size(), 1024);
    EXPECT_TRUE(StringHelpers::IsEmptyStr(QStringLiteral(" \t\r\n")));
    EXPECT_FALSE(StringHelpers::IsEmptyStr(QStringLiteral(" a ")));
    EXPECT_EQ(StringHelpers::CollapseBlanks(QStringLiteral("a   b  c ")), QStringLiteral("a b c "));
    // Empty parts are kept, including the one after a trailing separator, so a;;b; gives four
    // parts.
    EXPECT_EQ(StringHelpers::SplitStrings(QStringLiteral("a;;b;"), QStringLiteral(";")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}));
    EXPECT_EQ(StringHelpers::JoinStrings({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral(", ")),
              QStringLiteral("a, b"));
    EXPECT_EQ(StringHelpers::JoinStrings({}, QStringLiteral(", ")), QString());
}

TEST(StringHelpers, TryParseFloatTable)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Parsing reads a leading number and ignores what follows: 1 234,5 stops at the blank and
    // gives 1, and 12.5 kg gives 12.5. The point is a thousand separator in 1.234,5 but is
    // accepted as the decimal sign in 12.5.
    const Case cases[] = {
        {"1 234,5", true, 1},    {"1.234,5", true, 1234.5}, {"12.5", true, 12.5}, {"-3", true, -3},
        {"1e3", true, 1000},     {"12,5", true, 12.5},      {"abc", false, 0},    {"", false, 0},
        {"12.5 kg", true, 12.5},
    };
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(StringHelpers::TryParseFloat(q(c.text), value, frenchFormat()), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

TEST(StringHelpers, TryParseDateTimeTable)
{
    struct Case {
        const char* text;
        bool ok;
        QDateTime value;
    };
    // A date alone means midnight, and a time alone falls on 30 December 1899. A date without a
    // year, a day that does not exist and hour 25 are refused.
    const Case cases[] = {
        {"21/12/2026", true, QDateTime(QDate(2026, 12, 21), QTime(0, 0))},
        {"21/12/2026 14:05:09", true, QDateTime(QDate(2026, 12, 21), QTime(14, 5, 9))},
        {"14:05", true, QDateTime(QDate(1899, 12, 30), QTime(14, 5))},
        {"21/12", false, {}},
        {"31/02/2026", false, {}},
        {"plain", false, {}},
        {"25:00", false, {}},
    };
    for (const Case& c : cases) {
        QDateTime value;
        EXPECT_EQ(StringHelpers::TryParseDateTime(q(c.text), value, frenchFormat()), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(StringHelpers, SmartCompareTable)
{
    struct Case {
        const char* first;
        const char* second;
        int minimumLength;
        int sign;
    };
    // 10 against 9 is compared as numbers with a limit of 25 but as text with a limit of 1, where
    // 1 sorts before 9. The dates compare by calendar, so 1 February follows 15 January although
    // its text sorts first.
    const Case cases[] = {
        {"10", "9", 25, 1},     {"10", "9", 1, -1},    {"01/02/2026", "15/01/2026", 25, 1},
        {"abc", "ABD", 25, -1}, {"abc", "ABC", 25, 0}, {"2,5", "10", 25, -1},
    };
    for (const Case& c : cases) {
        const int result = StringHelpers::SmartCompare(q(c.first), q(c.second), c.minimumLength, frenchFormat());
        // Reduces the result to -1, 0 or 1, since only its sign matters.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.first << " " << c.second;
    }
}

TEST(StringHelpers, SearchTextTable)
{
    struct Case {
        const char* find;
        const char* text;
        bool matchCase;
        bool wholeWord;
        int position;
    };
    // Positions count from 1, and 0 means not found, also for an empty search text. In xaby ab the
    // whole word search skips the match at 2 and returns 6.
    const Case cases[] = {
        {"from", "select FROM_DATE from T", false, false,
         8}, // The underscore delimits words here, unlike in SQL identifiers.
        {"from", "select FROM_DATE from T", false, true, 8},
        {"from", "select FROMDATE from T", false, true, 17},
        {"FROM", "select from T", true, false, 0},
        {"t", "a t", false, true, 3},
        {"", "abc", false, false, 0},
        {"b", "a_b_c", false, true, 3},
        {"ab", "xaby ab", false, true, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHelpers::SearchText(q(c.find), q(c.text), c.matchCase, c.wholeWord), c.position)
            << c.find << " in " << c.text;
}

TEST(StringHelpers, FormatDurationTable)
{
    struct Case {
        bool whole;
        bool years;
        bool clock;
        double seconds;
        const char* text;
    };
    // 90061 s is one day, one hour, one minute and one second; the plain clock leaves the day out.
    // With 604800 s, or seven days, added, the years form shows day 08. In the worded form, units
    // above the largest one needed are left out unless years are asked for, and then even zeros
    // are printed.
    const Case cases[] = {
        {true, false, true, 90061, "01:01:01"},
        {false, false, true, 65.25, "00:01:05,25"},
        {false, false, true, 3725.5, "01:02:05,50"},
        {true, true, true, 90061 + 604800, "00.00.08 01:01:01"},
        {false, true, true, 61.5, "00.00.00 00:01:01,50"},
        {true, false, false, 3661, "1 h, 1 min, 1 s"},
        {false, false, false, 5.5, "5,50 s"},
        {true, true, false, 61, "0 c, 0 yr, 0 m, 0 wk, 0 d, 0 h, 1 min, 1 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHelpers::FormatDuration(c.whole, c.years, c.clock, c.seconds, frenchFormat()), q(c.text))
            << c.seconds;
}

TEST(StringHelpers, WideToAnsiStrictComposesAndDropsMarks)
{
    // e followed by a combining acute accent composes to é; a lone combining mark after x is dropped.
    EXPECT_EQ(StringHelpers::WideToAnsiStrict(QString::fromUtf8("e\xCC\x81")), QByteArray("\xE9"));
    EXPECT_EQ(StringHelpers::WideToAnsiStrict(QString::fromUtf8("x\xCC\xA3")), QByteArray("x"));
    // A letter that the code page lacks becomes a question mark, so the loss stays visible, unlike
    // a mark that is dropped.
    EXPECT_EQ(StringHelpers::WideToAnsiStrict(QString::fromUtf8("ж")), QByteArray("?"));
    EXPECT_TRUE(StringHelpers::WideToAnsiStrict({}).isEmpty());
}

TEST(ListItemComparer, ComparesDatesNumbersThenText)
{
    const QStringList a = {QStringLiteral("b"), QStringLiteral("10"), QStringLiteral("02/01/2026")};
    const QStringList b = {QStringLiteral("B"), QStringLiteral("9"), QStringLiteral("01/02/2026")};
    // The third argument picks the column. Column 1 compares as numbers, since 10 would sort
    // before 9 as text, and column 2 as dates, since 2 January comes before 1 February.
    EXPECT_EQ(ListItemComparer::CompareListItems(&a, &b, 1, frenchFormat()), 1);
    EXPECT_EQ(ListItemComparer::CompareListItems(&a, &b, 2, frenchFormat()), -1);
    // In the C locale b and B differ, so case counts in the text comparison.
    EXPECT_NE(ListItemComparer::CompareListItems(&a, &b, 0, frenchFormat(), QLocale::c()), 0);
    // A missing item or a column past the end compares as equal, so a sort can meet short rows
    // without reading beyond them.
    EXPECT_EQ(ListItemComparer::CompareListItems(&a, nullptr, 0, frenchFormat()), 0);
    EXPECT_EQ(ListItemComparer::CompareListItems(&a, &a, 7, frenchFormat()), 0);
}
