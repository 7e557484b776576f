/*
 * Pins the exact results of the text conversions: Windows-1252 bytes, the formats of
 * StringFormats, the password cipher and CommaText. The checks compare with fixed literals or
 * convert there and back, so a change in what is written or still understood shows up as a
 * failure. StringFormats looks its formats up by id in a registry shared by the tests, so a test
 * that replaces one has to put it back.
 */
#include "admintool/common/comma_text.h"
#include "admintool/common/password_cipher.h"
#include "admintool/common/string_format_error.h"
#include "admintool/common/string_formats.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace wyn;

namespace {

// Lets the expected bytes contain zeros: a QByteArray made from a plain literal ends at the first
// zero byte, so \x00\xAB would come out empty.
QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

} // namespace

TEST(Windows1252, RoundTripsEveryByteAndReplacesMissingCharacters)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    using text::CodePage;
    // All 256 byte values go through, zero and the unassigned ones included, and have to come back
    // as themselves.
    EXPECT_EQ(CodePage::toWindows1252(CodePage::fromWindows1252(all), CodePage::Unrepresentable::Replace), all);
    EXPECT_EQ(CodePage::fromWindows1252("\x80\x9C\xE9"), QString::fromUtf8("€œé"));
    // The last two characters are missing from the code page and give one '?' each. The emoji is a
    // surrogate pair in UTF-16 but still counts once, so the result has four bytes.
    EXPECT_EQ(CodePage::toWindows1252(QString::fromUtf8("a€ж😀"), CodePage::Unrepresentable::Replace),
              QByteArray("a\x80??"));
}

TEST(StringFormatHex, EncodesAndDecodesTheCasesOfItsContract)
{
    struct Case {
        QByteArray text;
        QByteArray bytes;
    };
    // Letters of both cases are read and blanks skipped. A digit without its partner is dropped,
    // at the end (ABC gives AB) as well as before a $ (1$ABCD gives ABCD), while the complete pair
    // 12 in X12$34 stays.
    const Case decoding[] = {
        {"00AB", hex("00AB")},   {"00ab", hex("00AB")}, {"00 AB", hex("00AB")},
        {"1$ABCD", hex("ABCD")}, {"ABC", hex("AB")},    {"X12$34", hex("1234")},
    };
    for (const Case& c : decoding)
        EXPECT_EQ(StringFormats::convertFromFormat(c.text, StringFormats::kHex), c.bytes) << c.text.constData();
    EXPECT_EQ(StringFormats::convertToFormat(hex("00AB"), StringFormats::kHex), QByteArray("00AB"));
    EXPECT_EQ(StringFormats::convertToFormat(hex("00AB"), StringFormats::kHexLower), QByteArray("00ab"));
    // The lower-case format skips upper-case letters.
    EXPECT_EQ(StringFormats::convertFromFormat("00AB", StringFormats::kHexLower), hex("00"));
    EXPECT_TRUE(StringFormats::convertToFormat({}, StringFormats::kHex).isEmpty());
    EXPECT_TRUE(StringFormats::convertFromFormat({}, StringFormats::kHex).isEmpty());
    // Id 0 gives an empty result without an error, unlike the unknown id 7 tested further down.
    EXPECT_TRUE(StringFormats::convertToFormat("ab", 0).isEmpty());
    EXPECT_EQ(StringFormats::convertToFormat("ab", StringFormats::kCopy), QByteArray("ab"));
}

TEST(StringFormats, ConvertTextsThroughTheirCodePageBytes)
{
    EXPECT_EQ(StringFormats::textToFormat(QString::fromUtf8("é€"), StringFormats::kHex), QStringLiteral("E980"));
    EXPECT_EQ(StringFormats::textFromFormat(QStringLiteral("E980"), StringFormats::kHex), QString::fromUtf8("é€"));
    // CC 81 is the UTF-8 form of the combining acute accent U+0301. With the last argument true, e
    // and the accent become é before encoding, hence the single byte E9.
    EXPECT_EQ(StringFormats::textToFormat(QString::fromUtf8("e\xCC\x81"), StringFormats::kHex, true),
              QStringLiteral("E9"));
    EXPECT_EQ(StringFormats::textToFormat(QStringLiteral("any"), StringFormats::kCopy), QStringLiteral("any"));
}

TEST(StringFormatHex, RefusesUnknownIdsAndForeignCharacters)
{
    // Caught by hand because EXPECT_THROW checks the type of an error but not its message.
    try {
        StringFormats::convertToFormat("ab", 7);
        FAIL() << "no error";
    } catch (const StringFormatError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("AnsiString Format Exists: 7"));
    }
    try {
        StringFormats::convertFromFormat("00G1", StringFormats::kHex);
        FAIL() << "no error";
    } catch (const StringFormatError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid AnsiString Format: TStringFormat_HEX"));
    }
}

TEST(StringFormatMime64, FollowsRfc2045)
{
    struct Case {
        QByteArray bytes;
        QByteArray text;
    };
    // One, two and three bytes need two, one and no padding characters. The id -1 has to encode
    // exactly as kMime64 decodes.
    const Case cases[] = {{"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        EXPECT_EQ(StringFormats::convertToFormat(c.bytes, -1), c.text);
        EXPECT_EQ(StringFormats::convertFromFormat(c.text, StringFormats::kMime64), c.bytes);
    }
    EXPECT_EQ(StringFormats::convertFromFormat("Zm9v\r\nYmFy", StringFormats::kMime64), QByteArray("foobar"));
}

TEST(StringFormatUU, CutsLinesOf45BytesWithoutBreaks)
{
    // 46 bytes are one more than a line takes. The first line is M (32 + 45 = 77) with 60
    // characters for its 45 bytes; the second starts at index 61 with ! (32 + 1 = 33) and has four
    // characters for the last byte.
    const QByteArray bytes(46, 'a');
    const QByteArray text = StringFormats::convertToFormat(bytes, StringFormats::kUU);
    ASSERT_EQ(text.size(), 1 + 60 + 1 + 4);
    EXPECT_EQ(text.at(0), 'M');
    EXPECT_EQ(text.at(61), '!');
    EXPECT_EQ(StringFormats::convertFromFormat(text, StringFormats::kUU), bytes);
    const QByteArray xx = StringFormats::convertToFormat("Cat", StringFormats::kXX);
    EXPECT_EQ(StringFormats::convertFromFormat(xx, StringFormats::kXX), QByteArray("Cat"));
    // M announces 45 bytes, but a line break stands where the data should begin.
    EXPECT_THROW(StringFormats::convertFromFormat("M\r\n", StringFormats::kUU), StringFormatError);
}

TEST(StringFormats, ALaterRegistrationReplacesTheFormatOfItsId)
{
    struct Reversed : StringFormat {
        // Has to be the id behind kHex, or the registration below would not replace the hex
        // format.
        int format() const override { return 4118; }
        QByteArray strTo(const QByteArray& bytes) const override
        {
            QByteArray reversed = bytes;
            std::reverse(reversed.begin(), reversed.end());
            return reversed;
        }
    };
    // Kept so that it can be registered again: the registry outlives this test. The checks in
    // between are EXPECT and not ASSERT, so the format is restored even when one of them fails.
    const auto original = StringFormats::find(StringFormats::kHex);
    StringFormats::registerFormats({std::make_shared<Reversed>()});
    EXPECT_EQ(StringFormats::convertToFormat("ab", StringFormats::kHex), QByteArray("ba"));
    StringFormats::registerFormats({original});
    EXPECT_EQ(StringFormats::convertToFormat("ab", StringFormats::kHex), QByteArray("6162"));
}

TEST(PasswordCipher, WritesTwoUpperCaseDigitsPerByteKeyedWithTheUserName)
{
    EXPECT_EQ(PasswordCipher::encipher(QStringLiteral("masterkey"), QStringLiteral("SYSDBA")),
              QStringLiteral("EE2E1AA6159862C7C1"));
    // à is one byte in the code page, so four characters give eight digits.
    EXPECT_EQ(PasswordCipher::encipher(QString::fromUtf8("pàss"), QStringLiteral("SYSDBA")),
              QStringLiteral("F32581B9"));
    EXPECT_EQ(PasswordCipher::decipher(QStringLiteral("EE2E1AA6159862C7C1"), QStringLiteral("SYSDBA")),
              QStringLiteral("masterkey"));
    EXPECT_EQ(PasswordCipher::decipher(QStringLiteral("eee2c2552a4d9ac537"), QStringLiteral("SYSDBA")),
              QStringLiteral("masterkey"));
    EXPECT_TRUE(PasswordCipher::encipher({}, QStringLiteral("SYSDBA")).isEmpty());
    EXPECT_TRUE(PasswordCipher::decipher({}, QStringLiteral("SYSDBA")).isEmpty());
    EXPECT_NE(PasswordCipher::encipher(QStringLiteral("same"), QStringLiteral("A")),
              PasswordCipher::encipher(QStringLiteral("same"), QStringLiteral("B")));
    EXPECT_EQ(PasswordCipher::decipher(PasswordCipher::encipher(QStringLiteral("x"), {}), {}), QStringLiteral("x"));
    // Characters outside the code page come back as its default character.
    EXPECT_EQ(PasswordCipher::decipher(PasswordCipher::encipher(QString::fromUtf8("aж"), QStringLiteral("u")),
                                       QStringLiteral("u")),
              QStringLiteral("a?"));
    EXPECT_THROW(PasswordCipher::decipher(QStringLiteral("not hex"), QStringLiteral("u")), StringFormatError);
}

TEST(CommaText, SplitsAtCommasAndUnquotedBlanks)
{
    struct Case {
        QString text;
        QStringList elements;
    };
    // Blanks around an element are dropped, a doubled quote inside quotes stands for one, and a
    // missing closing quote is tolerated. A comma at the end starts one more empty element, while
    // an empty text has no elements at all.
    const Case cases[] = {
        {QStringLiteral("a,b,c"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("a b"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("\"a b\",c"), {QStringLiteral("a b"), QStringLiteral("c")}},
        {QStringLiteral("\"say \"\"hi\"\"\""), {QStringLiteral("say \"hi\"")}},
        {QStringLiteral("a,,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a,"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("  a  ,  b  "), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("\"unterminated"), {QStringLiteral("unterminated")}},
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommaText::split(c.text), c.elements) << c.text.toStdString();
}

TEST(CommaText, JoinQuotesWhatSplitWouldCut)
{
    const QStringList elements = {QStringLiteral("password=a,b c"), QStringLiteral("x=\"q\""), QString(),
                                  QStringLiteral("plain")};
    // A comma, a blank or a quote makes join quote the element; an empty one among others is
    // written as nothing between its commas.
    EXPECT_EQ(CommaText::join(elements), QStringLiteral("\"password=a,b c\",\"x=\"\"q\"\"\",,plain"));
    EXPECT_EQ(CommaText::split(CommaText::join(elements)), elements);
    // A list of one empty string must not become the empty text, which split reads as no elements.
    EXPECT_EQ(CommaText::split(CommaText::join({QString()})), QStringList{QString()});
}
