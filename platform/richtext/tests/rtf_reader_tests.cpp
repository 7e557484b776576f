// What the reader makes of RTF written by rich-edit controls and word
// processors, and of RTF that is broken.

#include "document_signature.h"

#include "platform/richtext/conversions.h"
#include "platform/richtext/rtf_reader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>

#include <gtest/gtest.h>

namespace richtext {
namespace {

// Every call fills a fresh document, so no state passes from one case to the next. Only the text
// is compared: toPlainText() joins blocks with \n, turns line separators into \n and non-breaking
// spaces into plain spaces, and drops all formatting.
QString plainTextOf(const QByteArray& rtf)
{
    QTextDocument document;
    RtfReader::read(rtf, document);
    return document.toPlainText();
}

// The rtf member is a byte array because some cases hold raw bytes above 0x7F. The name becomes
// the suffix of the test's name, so it must be made of letters and digits and be unique within its
// suite.
struct TextCase {
    const char* name;
    QByteArray rtf;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Without it a failure would dump the raw bytes of the struct.
void PrintTo(const TextCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

// The fixture is empty because the suites below differ only in their data and share the one test
// body.
class ReaderTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReaderTextTest, ReadsTheText)
{
    // Both sides are turned into UTF-8 std::string, which GoogleTest prints readably when they
    // differ.
    EXPECT_EQ(GetParam().expected.toStdString(), plainTextOf(GetParam().rtf).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    CodePagesAndEscapes, ReaderTextTest,
    ::testing::Values(
        TextCase{"Windows1252", R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80 \'9c\'92})",
                 QStringLiteral("caf\u00E9 \u20AC \u0153\u2019")},
        TextCase{"RawEightBitBytes", QByteArray("{\\rtf1\\ansi caf\xe9 \x80}"), QStringLiteral("caf\u00E9 \u20AC")},
        TextCase{"Cyrillic", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", QStringLiteral("\u041F\u0440\u0438")},
        TextCase{"FontCharset", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset161 Greek;}}\f1 \'e1\f0 \'e1})",
                 QStringLiteral("\u03B1\u00E1")},
        TextCase{"DoubleByte", R"({\rtf1\ansi\ansicpg932 \'82\'a0})", QStringLiteral("\u3042")},
        TextCase{"UnicodeSkipsOneFallback", R"({\rtf1 \u233\'e9t\u233?})", QStringLiteral("\u00E9t\u00E9")},
        TextCase{"UnicodeSkipsTwoFallbacks", R"({\rtf1\uc2 \u26085 ab c})", QStringLiteral("\u65E5 c")},
        TextCase{"UnicodeWithoutFallback", R"({\rtf1\uc0 \u233 t})", QStringLiteral("\u00E9t")},
        TextCase{"ControlWordStopsSkipping", R"({\rtf1 \u233\par x})", QStringLiteral("\u00E9\nx")},
        TextCase{"GroupEndStopsSkipping", R"({\rtf1 {\uc3\u233}x})", QStringLiteral("\u00E9x")},
        TextCase{"NegativeUnicode", R"({\rtf1 \u-4064?})", QStringLiteral("\uF020")},
        TextCase{"SpecialCharacters",
                 R"({\rtf1 \lquote a\rquote  \ldblquote b\rdblquote  \endash \emdash \bullet \~x\_y})",
                 QStringLiteral(
                     "\u2018a\u2019 \u201Cb\u201D \u2013\u2014\u2022 x\u2011y")}, // plain text shows a space for \~
        TextCase{"LineEndsAreNotText", "{\\rtf1 one\r\ntwo\\par\r\nthree}", QStringLiteral("onetwo\nthree")},
        TextCase{"BackslashNewlineIsAParagraph", "{\\rtf1 one\\\ntwo}", QStringLiteral("one\ntwo")}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Groups that hold data, page furniture or list markers must add nothing to the body, while the
// visible result of a field must. Exactly one space after a control word belongs to that word, so
// "b\zz  c" keeps its second space and gives "b c". A final \par ends the last paragraph and does
// not open an empty one after it.
INSTANTIATE_TEST_SUITE_P(
    Destinations, ReaderTextTest,
    ::testing::Values(
        TextCase{"IgnorableUnknown", R"({\rtf1 a{\*\unknowndest secret {\nested}}b})", QStringLiteral("ab")},
        TextCase{"UnknownWordsSkipped", R"({\rtf1 a\madeupword12 b\zz  c})", QStringLiteral("ab c")},
        TextCase{"InfoAndStylesheet", R"({\rtf1{\info{\title Titre}{\author Moi}}{\stylesheet{\s0 Normal;}}body})",
                 QStringLiteral("body")},
        TextCase{"HeaderFooterFootnote", R"({\rtf1{\header en-t\^ete}text{\footnote note}{\footer pied}})",
                 QStringLiteral("text")},
        TextCase{"FieldResult", R"({\rtf1 see {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt {\ul link}}}.})",
                 QStringLiteral("see link.")},
        TextCase{"BulletTextIsNotText",
                 R"({\rtf1{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt{\pntxtb\'B7}}item{\listtext 1.\tab}})",
                 QStringLiteral("item")},
        TextCase{"HiddenText", R"({\rtf1 shown {\v hidden}again})", QStringLiteral("shown again")},
        TextCase{"PictureFallbackSkipped", R"({\rtf1 a{\nonshppict{\pict\wmetafile8 0102}}b})", QStringLiteral("ab")},
        TextCase{"TextAfterTheDocument", R"({\rtf1 inside}outside)", QStringLiteral("inside")},
        TextCase{"FinalParagraphMark", R"({\rtf1 one\par two\par})", QStringLiteral("one\ntwo")}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Broken input gives the text read so far.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ReaderTextTest,
    ::testing::Values(
        TextCase{"Truncated", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Bonjour \b tout le mon)",
                 QStringLiteral("Bonjour tout le mon")},
        TextCase{"TruncatedInsideAWord", R"({\rtf1 abc\pa)", QStringLiteral("abc")},
        TextCase{"TruncatedEscape", R"({\rtf1 abc\'e)", QStringLiteral("abc")},
        TextCase{"TruncatedUnicode", R"({\rtf1 abc\u83)", QStringLiteral("abc")}, // "\u8364" cut short
        TextCase{"TruncatedUnicodeWithoutNumber", R"({\rtf1 abc\u)", QStringLiteral("abc")},
        TextCase{"UnicodeWithoutNumber", R"({\rtf1 a\u b})", QStringLiteral("ab")},
        TextCase{"UnicodeControlCharacter", R"({\rtf1 a\u1?b\u0?c})", QStringLiteral("abc")},
        TextCase{"TrailingBackslash", "{\\rtf1 abc\\", QStringLiteral("abc")},
        TextCase{"BadHexEscape", R"({\rtf1 a\'zzb})", QStringLiteral("azzb")},
        TextCase{"ExtraClosingBraces", R"({\rtf1 a}}}} b)", QStringLiteral("a")},
        TextCase{"UnclosedGroups", R"({\rtf1 a{{{{b)", QStringLiteral("ab")},
        TextCase{"HugeNumbers",
                 R"({\rtf1\fs99999999999999999999\li-99999999999999 big\u99999999999999? x\uc999999999 y})",
                 QStringLiteral("big\uFFFD xy")},
        TextCase{"HugeBinaryLength", R"({\rtf1 a{\pict\bin999999999 xyz})", QStringLiteral("a")},
        // Qt keeps an empty paragraph before and after a table.
        TextCase{"TableWithoutRowEnd", R"({\rtf1\trowd\cellx1000\intbl A\cell B)", QStringLiteral("\nA\nB\n")},
        TextCase{"RowWithoutCells", R"({\rtf1 a\row\cell\par b})", QStringLiteral("\na\n\n\nb")},
        TextCase{"OverlongControlWord", "{\\rtf1 a\\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz b}",
                 QStringLiteral("ab")}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// A reader that called itself once per open brace would need 200000 stack frames here and could
// crash, so nesting depth must not cost call stack.
TEST(Reader, SurvivesDeepNesting)
{
    QByteArray rtf = "{\\rtf1 start";
    rtf += QByteArray(200000, '{');
    rtf += "deep";
    // The counts must match: one brace too many would close the document group early, and " end"
    // would then be dropped as text after the document.
    rtf += QByteArray(200000, '}');
    rtf += " end}";
    EXPECT_EQ("startdeep end", plainTextOf(rtf).toStdString());
}

// The row has far more columns than an ordinary table, and a limit on columns must not lose the
// text of the last cells.
TEST(Reader, ManyTableColumnsKeepTheirText)
{
    QByteArray rtf = "{\\rtf1\\trowd";
    // Each \cellx gives the right edge of a cell measured from the left of the row, so the values
    // must rise: 100 for column 0 up to 30000 for column 299.
    for (int column = 0; column < 300; ++column)
        rtf += "\\cellx" + QByteArray::number(100 * column + 100);
    for (int column = 0; column < 300; ++column)
        rtf += "\\intbl c" + QByteArray::number(column) + "\\cell";
    rtf += "\\row}";
    const QString text = plainTextOf(rtf);
    EXPECT_TRUE(text.contains(QStringLiteral("c0")));
    EXPECT_TRUE(text.contains(QStringLiteral("c299")));
}

// Input that does not begin with the RTF signature is taken literally, and its encoding has to be
// worked out from the bytes alone.
TEST(Reader, NonRtfBytesArePlainText)
{
    // The byte E9 followed by a space is not valid UTF-8, so that case reads as Windows-1252,
    // where 80 is the euro sign. C3 A9 is valid UTF-8 and gives one character, not two. A byte
    // order mark is dropped. A single space before the brace is enough to make the whole input
    // plain text. Both \r\n and a lone \r become one line break.
    const struct {
        const char* name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"windows-1252", QByteArray("caf\xe9 \x80"), QStringLiteral("caf\u00E9 \u20AC")},
        {"utf-8", QByteArray("caf\xc3\xa9"), QStringLiteral("caf\u00E9")},
        {"utf-8 with mark", QByteArray("\xef\xbb\xbf\xc3\xa9t\xc3\xa9"), QStringLiteral("\u00E9t\u00E9")},
        {"rtf-looking but not at the start", QByteArray(" {\\rtf1 x}"), QStringLiteral(" {\\rtf1 x}")},
        {"line ends", QByteArray("a\r\nb\rc"), QStringLiteral("a\nb\nc")},
    };
    for (const auto& testCase : cases) {
        QTextDocument document;
        RtfReader::read(testCase.bytes, document);
        // The cases share one test, so the name is streamed to tell which of them failed.
        EXPECT_EQ(testCase.expected.toStdString(), document.toPlainText().toStdString()) << testCase.name;
    }
}

// The QString overload must keep characters above 0x7F as they are and still decode \'e9 through
// the ANSI code page, even when both stand side by side as at the end of this text.
TEST(Reader, UnicodeStringKeepsItsLiteralCharacters)
{
    // RTF that went through a Unicode file: literal characters are text.
    const QString rtf = QStringLiteral("{\\rtf1\\ansi \u00E9t\u00E9 \u65E5\\'e9}");
    QTextDocument document;
    RtfReader::read(rtf, document);
    EXPECT_EQ(QStringLiteral("\u00E9t\u00E9 \u65E5\u00E9").toStdString(), document.toPlainText().toStdString());
}

// A paragraph reaches its level in steps: \ls1 names the override whose \listid7 points to the
// first list, and \ilvl1 picks the second level in it. The signature shows the QTextListFormat
// style, then the nesting depth, so -5/2 is lower-case letters at depth 2.
TEST(Reader, ListTableLevelsGiveStylesAndNesting)
{
    // The first escape in \leveltext is the length of the text, and an escape such as \'00 or \'01
    // inside it stands for the number of that level. So \'03(\'00. is three characters long and
    // gives "(1." for the first item.
    const QByteArray rtf =
        R"({\rtf1{\*\listtable{\list\listtemplateid1{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}\fi-360\li720})"
        R"({\listlevel\levelnfc4{\leveltext\'02\'01);}\fi-360\li1440}\listid7}{\list{\listlevel\levelnfc0{\leveltext\'03(\'00.;}}\listid8}})"
        R"({\*\listoverridetable{\listoverride\listid7\listoverridecount0\ls1}{\listoverride\listid8\ls2}})"
        R"(\pard\ls1\ilvl0\fi-360\li720 bullet\par\pard\ls1\ilvl1\fi-360\li1440 letter\par\pard\ls2 number\par\pard plain\par})";
    QTextDocument document;
    RtfReader::read(rtf, document);
    const QString signature = testing::documentSignature(document);
    SCOPED_TRACE(signature.toStdString());
    EXPECT_TRUE(signature.contains(QStringLiteral("list=-1/1 item= | [")));
    EXPECT_TRUE(signature.contains(QStringLiteral("list=-5/2 item=a) | [")));
    EXPECT_TRUE(signature.contains(QStringLiteral("list=-4/1 item=(1. | [")));
    // \pard clears the list number, so the last paragraph belongs to no list and textList() is
    // null.
    EXPECT_FALSE(document.lastBlock().textList());
}

// The \pn group is a paragraph property: b has none of its own but inherits it from a, and \pard
// removes it for c. Although d repeats the same group, the plain paragraph between starts a new
// list, so d is 1. and not 3.
TEST(Reader, OldStyleNumberingRestartsAfterAPlainParagraph)
{
    const QByteArray item = R"({\*\pn\pnlvlbody\pndec{\pntxta.}})";
    const QByteArray rtf = "{\\rtf1\\pard" + item + " a\\par b\\par\\pard c\\par\\pard" + item + " d\\par}";
    QTextDocument document;
    RtfReader::read(rtf, document);
    const QTextBlock d = document.lastBlock();
    // This has to be an ASSERT because the next line dereferences the list.
    ASSERT_TRUE(d.textList());
    EXPECT_EQ("1.", d.textList()->itemText(d).toStdString());
    EXPECT_EQ("2.", document.findBlockByNumber(1).textList()->itemText(document.findBlockByNumber(1)).toStdString());
}

// Neither paragraph has formatting of its own, so what is expected comes from the style sheet.
// Style 1 sets no font and shows the Arial of style 0, on which it is based. \fs counts half
// points: 32 gives 16 and 24 gives 12.
TEST(Reader, StyleSheetStylesApply)
{
    const QByteArray rtf =
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}}{\stylesheet{\s0\f0\fs24 Normal;}{\s1\sbasedon0\qc\b\fs32 Titre;}})"
        R"(\pard\plain\s1 Title\par\pard\plain\s0 Body\par})";
    QTextDocument document;
    RtfReader::read(rtf, document);
    const QString signature = testing::documentSignature(document);
    EXPECT_TRUE(signature.contains(QStringLiteral("P center li=0 fi=0 ri=0 sb=0 sa=0 | [Arial 16 bold] Title")));
    EXPECT_TRUE(signature.contains(QStringLiteral("P left li=0 fi=0 ri=0 sb=0 sa=0 | [Arial 12] Body")));
}

// Goal sizes are in twips, 15 to a pixel at 96 dpi. The width is 1500 / 15 = 100, halved by
// \picscalex50 to 50; the height is 750 / 15 = 50 with no scaling.
TEST(Reader, PicturesBecomeImagesOfTheirGoalSize)
{
    const QByteArray png = "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d763f8c"
                           "fc000000301010018dd8db00000000049454e44ae426082";
    const QByteArray rtf =
        "{\\rtf1 {\\*\\shppict{\\pict\\pngblip\\picw1\\pich1\\picwgoal1500\\pichgoal750\\picscalex50 " + png
        + "}}{\\pict\\jpegblip 00ff}{\\pict\\pngblip\\bin3 abc}}";
    QTextDocument document;
    RtfReader::read(rtf, document);
    int images = 0;
    // An inline image is a fragment whose character format is an image format. There is no \par in
    // the input, so looking through the first block is enough.
    for (QTextBlock::iterator it = document.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.isImageFormat())
            continue;
        ++images;
        const QTextImageFormat image = format.toImageFormat();
        EXPECT_DOUBLE_EQ(50, image.width());
        EXPECT_DOUBLE_EQ(50, image.height());
        EXPECT_TRUE(image.name().startsWith(QStringLiteral("data:image/png;base64,")));
        // The name alone draws nothing: the document must also be able to supply the image for it.
        EXPECT_FALSE(document.resource(QTextDocument::ImageResource, QUrl(image.name())).isNull());
    }
    EXPECT_EQ(1, images); // the broken pictures leave nothing behind
}

// Reading is a load and not an edit: it replaces the old text, cannot be undone and does not mark
// the document as changed.
TEST(Reader, ReplacesTheDocumentAndLeavesNoUndoStep)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("old"));
    RtfReader::read(QByteArray("{\\rtf1 new}"), document);
    EXPECT_EQ("new", document.toPlainText().toStdString());
    EXPECT_FALSE(document.isUndoAvailable());
    // Recording must be on again after the read, with an empty history, so that the user's first
    // edit can be undone.
    EXPECT_TRUE(document.isUndoRedoEnabled());
    EXPECT_FALSE(document.isModified());
}

} // namespace
} // namespace richtext
