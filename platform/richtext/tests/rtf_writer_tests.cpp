// The RTF the writer stores: 7-bit ASCII, readable by rich-edit controls.

#include "platform/richtext/conversions.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

namespace richtext {
namespace {

// The 10 is the length of \viewkind4 and the 3 that of the closing brace with its line end. What
// is left starts at the first \pard and still ends with the \r\n after the last \par. The RTF must
// contain \viewkind4, since the position is not checked.
QByteArray bodyOf(const QByteArray& rtf)
{
    const qsizetype start = rtf.indexOf("\\viewkind4");
    return rtf.mid(start + 10, rtf.size() - start - 10 - 3); // without the closing "}\r\n"
}

// The font is set on the text and not on the document, so the document's default font takes \f0
// and Arial becomes \f1. Size 10 is written as \fs20, in half points.
QByteArray writeText(const QString& text)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    format.setFontPointSize(10);
    cursor.insertText(text, format);
    return RtfWriter::write(document);
}

TEST(Writer, EscapesCharactersForAnEightBitColumn)
{
    const struct {
        QString text;
        const char* expected;
    } cases[] = {
        {QStringLiteral("plain"), "\\f1\\fs20 plain\\par"},
        {QStringLiteral("caf\u00E9"), "\\f1\\fs20 caf\\'e9\\par"},
        {QStringLiteral("\u20AC \u0153 \u2019"), "\\f1\\fs20\\'80 \\'9c \\'92\\par"},
        {QStringLiteral("\u03A9\u65E5"), "\\f1\\fs20\\u937?\\u26085?\\par"},
        {QStringLiteral("\u00E9\uFB01"), "\\f1\\fs20\\'e9\\u-1279?\\par"},
        {QStringLiteral("\U0001F600"), "\\f1\\fs20\\u-10179?\\u-8704?\\par"},
        {QStringLiteral("{a\\b}"), "\\f1\\fs20\\{a\\\\b\\}\\par"},
        {QStringLiteral("a\tb\u2028c"), "\\f1\\fs20 a\\tab b\\line c\\par"},
        {QStringLiteral("1 -2"), "\\f1\\fs20 1 -2\\par"},
        {QStringLiteral(" lead"), "\\f1\\fs20  lead\\par"},
        {QStringLiteral("a\u00A0b"), "\\f1\\fs20 a\\~b\\par"},
        // The bytes Windows-1252 leaves unassigned are no characters of the page.
        {QStringLiteral("\u0081\u009D"), "\\f1\\fs20\\u129?\\u157?\\par"},
    };
    for (const auto& testCase : cases) {
        const QByteArray rtf = writeText(testCase.text);
        // Where char is signed, a byte above 0x7F is negative and would pass the comparison
        // without the cast.
        EXPECT_TRUE(std::all_of(rtf.cbegin(), rtf.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        EXPECT_EQ(std::string("\\pard") + testCase.expected + "\r\n", bodyOf(rtf).toStdString())
            << testCase.text.toStdString();
    }
}

TEST(Writer, HeaderHasTheCodePageAndBothTables)
{
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    document.setHtml(QStringLiteral("<p><span style=\"font-family:'Times New Roman'; color:#ff0000\">x</span></p>"));
    const QByteArray rtf = RtfWriter::write(document);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"))
        << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("{\\f1\\fnil\\fcharset0 Times New Roman;}"));
    // The empty first entry is the automatic colour, so red has index 1 and the text uses \cf1.
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red255\\green0\\blue0;}"));
    EXPECT_TRUE(rtf.contains("\\cf1 x"));
    EXPECT_TRUE(rtf.endsWith("}\r\n"));
}

TEST(Writer, BulletsInTheRichEditForm)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("un"));
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    // createList() puts the current paragraph into the list, and insertBlock() carries the list on
    // to the next one.
    cursor.createList(bullets);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("deux"));
    const QByteArray rtf = RtfWriter::write(document);
    EXPECT_TRUE(rtf.contains("{\\f1\\fnil\\fcharset2 Symbol;}")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(
        "\\pard{\\pntext\\f1 \\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb \\'b7}}\\ilvl0\\fi-360\\li600"));
    // Each item repeats the whole \pn group, even when the paragraph before it has the same one.
    EXPECT_EQ(2, rtf.count("\\pnlvlblt"));
}

TEST(Writer, NumberedListsCarryTheirNumbers)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListUpperRoman);
    numbers.setNumberSuffix(QStringLiteral(")"));
    cursor.createList(numbers);
    cursor.insertText(QStringLiteral("un"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("deux"));
    const QByteArray rtf = RtfWriter::write(document);
    // This is the second item: \pntext holds its finished number, II), while \pnstart1 still gives
    // the start of the list and not the item's own number.
    EXPECT_TRUE(
        rtf.contains("{\\pntext\\f0 II)\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pnucrm{\\pntxta )}}"))
        << rtf.toStdString();
}

// Only the text is checked, not the layout: each of the four pieces must still be found after
// reading the RTF back.
TEST(Writer, TableNestedInACellKeepsItsText)
{
    QTextDocument document;
    document.setHtml(QStringLiteral(
        "<table><tr><td>outer<table><tr><td>inner1</td><td>inner2</td></tr></table></td><td>B</td></tr></table>"));
    const QString text = toPlainText(RtfWriter::write(document));
    for (const char* part : {"outer", "inner1", "inner2", "B"}) {
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << " in " << text.toStdString();
    }
}

// The \par that ends the only paragraph must not come back as a second, empty one.
TEST(Writer, EmptyDocumentIsOneEmptyParagraph)
{
    QTextDocument document;
    const QByteArray rtf = RtfWriter::write(document);
    QTextDocument read;
    RtfReader::read(rtf, read);
    EXPECT_EQ(1, read.blockCount());
    EXPECT_TRUE(read.isEmpty());
}

TEST(Writer, ImagesFromResourcesAreWrittenAsPng)
{
    QTextDocument document;
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The picture exists only as a resource of the document, so the writer must fetch it by name
    // from there.
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("logo.png")), image);
    QTextCursor cursor(&document);
    QTextImageFormat format;
    format.setName(QStringLiteral("logo.png"));
    format.setWidth(8);
    cursor.insertImage(format);
    const QByteArray rtf = RtfWriter::write(document);
    // \picw and \pich keep the image's own 4 by 2 pixels. The goal size is the shown size in
    // twips: 8 * 15 = 120 wide. No height was set, so it follows the proportions, 8 * 2 / 4 = 4
    // pixels, or 60 twips.
    EXPECT_TRUE(rtf.contains("{\\pict\\pngblip\\picw4\\pich2\\picwgoal120\\pichgoal60\r\n89504e47"))
        << rtf.left(400).toStdString();

    QTextDocument read;
    RtfReader::read(rtf, read);
    const QTextCharFormat readFormat = read.begin().begin().fragment().charFormat();
    ASSERT_TRUE(readFormat.isImageFormat());
    EXPECT_DOUBLE_EQ(8, readFormat.toImageFormat().width());
    EXPECT_DOUBLE_EQ(4, readFormat.toImageFormat().height());
}

} // namespace
} // namespace richtext
