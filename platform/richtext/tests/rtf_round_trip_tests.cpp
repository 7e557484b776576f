// RTF -> document -> RTF -> document keeps what the user sees, and writing the
// second document again gives the same bytes.

#include "document_signature.h"

#include "platform/richtext/conversions.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QFont>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace richtext {
namespace {

using testing::documentSignature;

constexpr const char* kHeader =
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fcharset0 Times New Roman;}{\f2\fnil\fcharset2 Symbol;}})"
    "\r\n"
    R"({\colortbl ;\red255\green0\blue0;\red0\green128\blue0;\red255\green255\blue0;})"
    "\r\n"
    R"(\viewkind4\uc1)";

// The body is inserted as it stands between kHeader and the closing brace. Expected strings are
// searched for separately, so their order does not matter and they need not be whole lines.
struct RoundTripCase {
    const char* name;
    const char* body;
    std::vector<const char*> expectedLines; // substrings of the first document's summary
};

void PrintTo(const RoundTripCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Comparing two readings alone would not notice something the reader loses both times. The
// expected strings therefore pin down the first reading, and the comparisons after it show that
// writing loses nothing more.
TEST_P(RoundTripTest, KeepsWhatTheDocumentShows)
{
    const RoundTripCase& testCase = GetParam();
    const QByteArray original = QByteArray(kHeader) + testCase.body + "}";

    QTextDocument first;
    RtfReader::read(original, first);
    const QString firstSignature = documentSignature(first);
    for (const char* expected : testCase.expectedLines) {
        // The strings hold UTF-8, and fromUtf8 turns them into the QString that contains() needs.
        // A miss does not stop the loop, so one run reports every missing string.
        EXPECT_TRUE(firstSignature.contains(QString::fromUtf8(expected))) << "missing: " << expected << "\nin:\n"
                                                                          << firstSignature.toStdString();
    }

    const QByteArray written = RtfWriter::write(first);
    QTextDocument second;
    RtfReader::read(written, second);
    EXPECT_EQ(firstSignature.toStdString(), documentSignature(second).toStdString()) << written.toStdString();
    // The comparison is with the first written form, not with the original, because the writer
    // lays out its header and control words in its own way. From the first writing on, the bytes
    // must not change.
    EXPECT_EQ(written.toStdString(), RtfWriter::write(second).toStdString());
}

// Lengths are in twips, 15 to a pixel: \fi-300\li600 gives fi=-20 li=40, and \picwgoal300 gives a
// width of 20. \fs17 is 8.5 points. With \slmult1 the line spacing is in 240ths, so 360 is 150
// percent; otherwise a positive 300 is at least 20 pixels and a negative one exactly 20. The
// number after the slash is Qt's line height type. The inner bullet has no level of its own and
// gets depth 2 from its larger \li. The pair -10179 and -8704 is D83D and DE00 after adding 65536,
// the two halves of U+1F600.
INSTANTIATE_TEST_SUITE_P(
    Rtf, RoundTripTest,
    ::testing::Values(
        RoundTripCase{"FontsAndSizes",
                      R"(\pard\f0\fs20 Arial ten \f1\fs28 Times fourteen\f0\fs17  half\par)",
                      {"[Arial 10] Arial ten ", "[Times New Roman 14] Times fourteen", "[Arial 8.5]  half"}},
        RoundTripCase{
            "CharacterStyles",
            R"(\pard\f0\fs20 plain \b bold\b0  \i italic\i0  \ul under\ulnone  \strike struck\strike0  \super up\nosupersub\par)",
            {"[Arial 10 bold] bold", "[Arial 10 italic] italic", "[Arial 10 underline1] under",
             "[Arial 10 strike] struck", "[Arial 10 valign1] up"}},
        RoundTripCase{"Colours",
                      R"(\pard\f0\fs20\cf1 red\cf2  green\cf0  auto \highlight3 marked\highlight0\par)",
                      {"fg#ff0000] red", "fg#008000]  green", "[Arial 10]  auto ", "bg#ffff00] marked"}},
        RoundTripCase{"Alignments",
                      R"(\pard\qc\f0\fs20 centre\par\pard\qr right\par\pard\qj justified\par\pard left\par)",
                      {"P center", "P right", "P justify", "P left"}},
        RoundTripCase{"Indents",
                      R"(\pard\fi-300\li600\ri150\sb120\sa240\f0\fs20 indented\par)",
                      {"P left li=40 fi=-20 ri=10 sb=8 sa=16 | [Arial 10] indented"}},
        RoundTripCase{
            "LineSpacing",
            R"(\pard\sl360\slmult1\f0\fs20 one and a half\par\pard\sl300\slmult0 at least\par\pard\sl-300 exactly\par)",
            {"line=150/1 | [Arial 10] one and a half", "line=20/3 | [Arial 10] at least",
             "line=20/2 | [Arial 10] exactly"}},
        RoundTripCase{
            "RichEditBullets",
            R"(\pard{\pntext\f2\'B7\tab}{\*\pn\pnlvlblt\pnf2\pnindent0{\pntxtb\'B7}}\fi-200\li200\f0\fs20 first\par)"
            R"({\pntext\f2\'B7\tab}second\par\pard after\par)",
            {"list=-1/1 item= | [Arial 10] first", "list=-1/1 item= | [Arial 10] second",
             "P left li=0 fi=0 ri=0 sb=0 sa=0 | [Arial 10] after"}},
        RoundTripCase{"NestedBullets",
                      R"(\pard{\*\pn\pnlvlblt\pnf2{\pntxtb\'B7}}\fi-360\li600\f0\fs20 outer\par)"
                      R"(\pard{\*\pn\pnlvlblt\pnf2{\pntxtb\'B7}}\fi-360\li1200 inner\par)",
                      {"list=-1/1 item= | [Arial 10] outer", "list=-1/2 item= | [Arial 10] inner"}},
        RoundTripCase{
            "Numbering",
            R"(\pard{\pntext\f0 1.\tab}{\*\pn\pnlvlbody\pnf0\pnindent0\pnstart1\pndec{\pntxta.}}\fi-360\li720\f0\fs20 one\par)"
            R"({\pntext\f0 2.\tab}two\par)",
            {"list=-4/1 item=1. | [Arial 10] one", "list=-4/1 item=2. | [Arial 10] two"}},
        RoundTripCase{"AccentsAndUnicode",
                      R"(\pard\f0\fs20 \'e9t\'e9 \'80 \u937?mega \u26085?\u26412? \u-10179?\u-8704? fin\par)",
                      {"[Arial 10] \u00E9t\u00E9 \u20AC \u03A9mega \u65E5\u672C \U0001F600 fin"}},
        RoundTripCase{"TabsLinesAndEscapes",
                      R"(\pard\f0\fs20 a\tab b\line c \{braces\} back\\slash\par)",
                      {"[Arial 10] a\tb\u2028c {braces} back\\slash"}},
        RoundTripCase{"EmptyParagraphs",
                      R"(\pard\f0\fs20 top\par\par\fs32\par bottom\par)",
                      {"| [Arial 10] top", "P left li=0 fi=0 ri=0 sb=0 sa=0 |\nP left", "| [Arial 16] bottom"}},
        RoundTripCase{
            "Table",
            R"(\pard\f0\fs20 before\par\trowd\cellx2000\cellx5000\pard\intbl A1\cell\pard\intbl\qc\b B1\b0\cell\row)"
            R"(\trowd\cellx2000\cellx5000\pard\intbl A2\cell\pard\intbl B2\cell\row\pard after\par)",
            {"table 2x2", "cell0,0 left", "[Arial 10] A1", "cell0,1 center", "[Arial 10 bold] B1", "[Arial 10] B2",
             "[Arial 10] after"}},
        RoundTripCase{"Picture",
                      R"(\pard\f0\fs20 see {\pict\pngblip\picw1\pich1\picwgoal300\pichgoal150 )"
                      "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d763f8cfc000"
                      "000301010018dd8db00000000049454e44ae426082"
                      R"(} here\par)",
                      {"[Arial 10] see ", "image 20x10", "[Arial 10]  here"}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// Braces and backslashes inside ordinary text must neither make it count as RTF nor get lost when
// it is written as RTF, where they need escaping.
TEST(RoundTrip, PlainTextStaysPlain)
{
    const QString text = QStringLiteral("Premi\u00E8re ligne\r\nDeuxi\u00E8me ligne\r\n\r\n{pas du RTF} \\ fin");
    EXPECT_FALSE(isRtf(text));
    QTextDocument document;
    RtfReader::read(text, document);
    // A document knows only blocks, so \r\n comes back as \n, and the empty line stays as an empty
    // block.
    const QString expected = QStringLiteral("Premi\u00E8re ligne\nDeuxi\u00E8me ligne\n\n{pas du RTF} \\ fin");
    EXPECT_EQ(expected.toStdString(), document.toPlainText().toStdString());
    // Text that is not RTF passes through toPlainText() unchanged, \r\n included. The check on the
    // written RTF below expects \n instead, because that text has been through a document.
    EXPECT_EQ(text.toStdString(), toPlainText(text).toStdString());

    const QByteArray written = RtfWriter::write(document);
    EXPECT_EQ(expected.toStdString(), toPlainText(written).toStdString());
}

// The sample mixes characters of Windows-1252, such as the euro sign, with others outside it and
// one beyond U+FFFF, so the writer has to use its different kinds of escape.
TEST(RoundTrip, StoredTextSurvivesAnEightBitColumn)
{
    // The BLOB is read back through an ISO 8859-1 connection as a QString.
    QTextDocument document;
    document.setHtml(QStringLiteral("<p>\u00C9t\u00E9 \u20AC \u0153uvre \u03A9 \u65E5 \U0001F33E</p>"));
    const QString stored = RtfWriter::writeText(document);
    // ASCII is the same in ISO 8859-1 and in the other usual 8-bit encodings, so text below 0x80
    // comes back unchanged whatever the connection assumes. If this fails, the reading below would
    // prove nothing, hence the ASSERT.
    ASSERT_TRUE(std::all_of(stored.cbegin(), stored.cend(), [](QChar c) { return c.unicode() < 0x80; }));
    QTextDocument read;
    RtfReader::read(stored, read);
    EXPECT_EQ(document.toPlainText().toStdString(), read.toPlainText().toStdString());
}

} // namespace
} // namespace richtext

namespace richtext {
namespace {

// A document edited in Qt (here made from HTML) survives being stored as RTF.
TEST(RoundTrip, DocumentMadeInQtReadsBackTheSame)
{
    // Text with no font in the HTML takes the document's default font. Setting it here keeps the
    // result from depending on the machine, and the writer has to put that font into the RTF,
    // because the second document is not given it.
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    // The pixel lengths are whole numbers of twips, for example 20px is 300 and -10px is -150, so
    // converting them there and back loses nothing to rounding.
    document.setHtml(QStringLiteral(
        "<p align=center style=\"margin-top:6px\"><b>Titre</b> <i>italique</i> <u>soulign\u00E9</u></p>"
        "<p align=justify style=\"margin-left:20px; text-indent:-10px\"><span style=\"font-family:'Times New Roman'; "
        "font-size:14pt; color:#0000ff; background-color:#ffff00\">bleu sur jaune</span></p>"
        "<ul><li>puce</li><li>puce<ul><li>sous-puce</li></ul></li></ul><ol><li>un</li><li>deux</li></ol>"
        "<table><tr><td>A</td><td>B</td></tr><tr><td>C</td><td>D</td></tr></table>"
        "<p align=right>fin \u20AC \u03A9</p>"));
    QTextDocument read;
    RtfReader::read(RtfWriter::write(document), read);
    // Signatures are compared instead of HTML, so only what the signature records has to match.
    EXPECT_EQ(documentSignature(document).toStdString(), documentSignature(read).toStdString());
}

} // namespace
} // namespace richtext
