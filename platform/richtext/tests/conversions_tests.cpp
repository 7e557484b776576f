/*
 * Checks the conversion helpers from outside: recognising RTF, extracting plain text, making HTML,
 * and wrapping plain text as RTF. The inputs are small literals, and results are compared as UTF-8
 * strings so that a failure prints readably.
 */
#include "platform/richtext/conversions.h"

#include <gtest/gtest.h>

namespace richtext {
namespace {

// Each value is tried as bytes and as a QString, since both overloads must agree. The near misses
// show that a leading space, capitals or a missing brace rule RTF out.
TEST(Conversions, RecognisesRtf)
{
    const struct {
        QByteArray value;
        bool rtf;
    } cases[] = {
        {"{\\rtf1\\ansi x}", true}, {"{\\rtf", true},    {"", false},         {"rtf", false},
        {" {\\rtf1}", false},       {"{\\RTF1}", false}, {"{\\ansi}", false}, {"Bonjour", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.rtf, isRtf(testCase.value)) << testCase.value.toStdString();
        EXPECT_EQ(testCase.rtf, isRtf(QString::fromLatin1(testCase.value))) << testCase.value.toStdString();
    }
}

TEST(Conversions, PlainTextOfRtfAndOfPlainValues)
{
    // The last \par adds no newline to the result, while the plain value below keeps its CR LF
    // untouched.
    EXPECT_EQ("Objet\nCorps \u00E9t\u00E9",
              toPlainText(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b Objet\\b0\\par Corps \\'e9t\\'e9\\par}"))
                  .toStdString());
    EXPECT_EQ("d\u00E9j\u00E0 plain\r\n", toPlainText(QStringLiteral("d\u00E9j\u00E0 plain\r\n")).toStdString());
    EXPECT_EQ("", toPlainText(QByteArray()).toStdString());
}

TEST(Conversions, HtmlShowsStylesAndEmbedsPictures)
{
    const QByteArray png = "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d763f8c"
                           "fc000000301010018dd8db00000000049454e44ae426082";
    // Of the two spaces after \b0, the first ends the control word and the second is text.
    const QString html =
        toHtml(QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\qc\\b gras\\b0  \\cf1 rouge {\\pict\\pngblip ")
               + png + "}\\par}");
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:700;\">gras</span>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("color:#ff0000;\">rouge")));
    EXPECT_TRUE(html.contains(QStringLiteral("align=\"center\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"data:image/png;base64,iVBORw0KGgo")));
}

TEST(Conversions, FromPlainTextGivesRtfOfTheSameText)
{
    // The braces are the point here: they have to be escaped in the RTF to come back as text.
    const QByteArray rtf = fromPlainText(QStringLiteral("ligne \u00E9\nautre {ligne}"));
    EXPECT_TRUE(isRtf(rtf));
    EXPECT_EQ("ligne \u00E9\nautre {ligne}", toPlainText(rtf).toStdString());
}

} // namespace
} // namespace richtext
