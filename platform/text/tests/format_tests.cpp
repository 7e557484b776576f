/*
 * Checks the text conversions that depend on French habits: rounding to fixed decimals, number
 * patterns, dates and single-byte code pages. Most tests compare a table or a short list of inputs
 * with exact texts or bytes. The date and code page tests also read values back, so writing and
 * parsing must agree.
 */
#include "platform/text/code_page.h"
#include "platform/text/decimal_text.h"
#include "platform/text/french_date.h"
#include "platform/text/number_format.h"
#include "platform/text/text_error.h"

#include <gtest/gtest.h>

namespace {

TEST(DecimalText, FifteenDigitsThenHalfAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // 2.675 is stored as 2.67499999999999982, which would round down to 2.67. Taking 15
    // significant digits first restores 2.67500000000000, and the half then goes away from zero to
    // 2.68. A negative value that rounds to zero loses its sign, and 999.995 carries into a new
    // leading digit.
    const Case cases[] = {
        {2.675, 2, "2.68"},
        {-2.675, 2, "-2.68"},
        {1.005, 2, "1.01"},
        {0.5, 0, "1"},
        {0.4, 0, "0"},
        {-0.001, 2, "0.00"},
        {999.995, 2, "1000.00"},
        {0.000123, 5, "0.00012"},
        {1234567.5, 0, "1234568"},
        {3.05, 2, "3.05"},
        {0.0, 3, "0.000"},
        {1e-20, 2, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::DecimalText::fixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
}

TEST(NumberFormat, FrenchWorkstationPatterns)
{
    const text::NumberFormat french = text::NumberFormat::frenchWorkstation();
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    };
    // In the pattern the point marks the decimals and the comma the grouping, whatever the
    // workstation writes: "#,##0.00" gives "1 234,50". One grouping mark is enough for larger
    // numbers too, as -1234567.891 shows. A negative section receives the value without its sign,
    // so (0.00) turns -3.5 into (3,50).
    const Case cases[] = {
        {"# ##0.00", 1234.5, "1 234,50"},
        {"# ##0.00", 12.5, "12,50"},
        {"# ##0.00", 0, "0,00"},
        {"# ##0.00", -1234567.891, "-1 234 567,89"},
        {"# ### ##0.00 €", 1234567.5, "1 234 567,50 €"},
        {"#,##0.00", 1234.5, "1 234,50"},
        {"0.000", 3.14159, "3,142"},
        {"#0.00", 0.5, "0,50"},
        {"# ##0.00H", 7.25, "7,25H"},
        {"#.##", 0.5, ",5"},
        {"0", 2.5, "3"},
        {"000", 7, "007"},
        {"0.00;(0.00)", -3.5, "(3,50)"},
        {"0.00;-0.00;'zéro'", 0, "zéro"},
        {"#", 0, ""},
        {"#.##", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(french.formatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.text)) << c.pattern;
}

TEST(NumberFormat, FixedAndGroupedNumbers)
{
    const text::NumberFormat french = text::NumberFormat::frenchWorkstation();
    EXPECT_EQ(french.formatFixed(3.14159, 2), QStringLiteral("3,14"));
    EXPECT_EQ(french.formatNumber(1234567.4, 0), QStringLiteral("1 234 567"));
    EXPECT_EQ(text::NumberFormat::pointDecimal().formatFixed(-0.5, 1), QStringLiteral("-0.5"));
}

TEST(FrenchDate, FormatsAndParses)
{
    const QDate date(2026, 3, 5);
    EXPECT_EQ(text::FrenchDate::shortDate(date), QStringLiteral("05/03/2026"));
    EXPECT_EQ(text::FrenchDate::parameterDate(date), QStringLiteral("05.03.2026"));
    EXPECT_EQ(text::FrenchDate::shortDateTime(QDateTime(date, QTime(14, 7, 9))), QStringLiteral("05/03/2026 14:07:09"));
    EXPECT_EQ(text::FrenchDate::parseParameterDate("05.03.2026"), date);
    EXPECT_EQ(text::FrenchDate::parseShortDate("5/3/2026"), date);
    // A two-digit year is placed in the current century, so the expected date is built from
    // today's year: 2026 / 100 * 100 = 2000, plus 26. A fixed 2026 would fail in another century.
    const int century = QDate::currentDate().year() / 100 * 100;
    EXPECT_EQ(text::FrenchDate::parseShortDate("05/03/26"), QDate(century + 26, 3, 5));
    // The short form wants slashes and a real calendar day. Dots belong to the parameter form,
    // which has its own parser.
    for (const char* bad : {"31/02/2026", "05.03.2026", "2026-03-05", "", "05/03/20261", "a/b/c"})
        EXPECT_FALSE(text::FrenchDate::parseShortDate(bad).isValid()) << bad;
    EXPECT_TRUE(text::FrenchDate::shortDate(QDate()).isEmpty());
}

TEST(CodePage, Windows1252AndLatin1)
{
    const QString french = QString::fromUtf8("l'été coûte 5 € – œuvre");
    const QByteArray bytes = text::CodePage::toWindows1252(french);
    EXPECT_EQ(bytes,
              QByteArray("l'\xE9t\xE9 co\xFBte 5 \x80 \x96 \x9C"
                         "uvre"));
    EXPECT_EQ(text::CodePage::fromWindows1252(bytes), french);
    // The euro, the dash and the œ lie in bytes 80 to 9F of Windows-1252, where Latin-1 has
    // control characters, so Latin-1 must refuse the text.
    EXPECT_THROW(text::CodePage::encode(french, text::CodePage::Page::Latin1), text::TextError);
    EXPECT_EQ(text::CodePage::encode(QString::fromUtf8("été"), text::CodePage::Page::Latin1), QByteArray("\xE9t\xE9"));
    EXPECT_EQ(text::CodePage::decode("\x80", text::CodePage::Page::Latin1), QString(QChar(0x80)));
    EXPECT_THROW(text::CodePage::toWindows1252(QString::fromUtf8("Ω")), text::TextError);
    // The emoji takes two QChars in a QString but gives one question mark, so a surrogate pair
    // must be replaced as a unit.
    EXPECT_EQ(text::CodePage::toWindows1252(QString::fromUtf8("aΩ😀b"), text::CodePage::Unrepresentable::Replace),
              QByteArray("a??b"));
    EXPECT_FALSE(text::CodePage::canEncode(QString::fromUtf8("Ω"), text::CodePage::Page::Windows1252));
    // Every byte reads back to itself.
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(static_cast<char>(byte));
    // This holds for the bytes Windows-1252 leaves unassigned because they are read as the control
    // characters of the same number.
    EXPECT_EQ(text::CodePage::toWindows1252(text::CodePage::fromWindows1252(all)), all);
}

TEST(CodePage, UnassignedWindows1252BytesAreControlsOrMissingAsAsked)
{
    using text::CodePage;
    // These are the five unassigned bytes of Windows-1252. By default each one stands for the
    // control of the same number; with Missing, encoding gives -1. Latin-1 assigns all 256 bytes,
    // so the choice changes nothing there.
    for (const char16_t control : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(CodePage::decodeByte(control, CodePage::Page::Windows1252), QChar(control));
        EXPECT_EQ(CodePage::encodeCharacter(control, CodePage::Page::Windows1252), control);
        EXPECT_EQ(CodePage::encodeCharacter(control, CodePage::Page::Windows1252, CodePage::UnassignedBytes::Missing),
                  -1);
        EXPECT_EQ(CodePage::encodeCharacter(control, CodePage::Page::Latin1, CodePage::UnassignedBytes::Missing),
                  control);
    }
    // The assigned part of the page is the same either way.
    EXPECT_EQ(CodePage::encodeCharacter(0x20AC, CodePage::Page::Windows1252, CodePage::UnassignedBytes::Missing), 0x80);
    EXPECT_EQ(CodePage::encodeCharacter(0x00E9, CodePage::Page::Windows1252, CodePage::UnassignedBytes::Missing), 0xE9);
    // Byte 80 belongs to the euro, so the control U+0080 has no byte on this page.
    EXPECT_EQ(CodePage::encodeCharacter(0x0080, CodePage::Page::Windows1252), -1);
    EXPECT_EQ(CodePage::decodeByte(0x9C, CodePage::Page::Windows1252), QChar(0x0153));
    EXPECT_EQ(CodePage::decodeByte(0x9C, CodePage::Page::Latin1), QChar(0x009C));
}

} // namespace
