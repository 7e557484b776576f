// RTF in the form a word processor writes it (samples written by hand after
// that form): drawing shapes holding pictures, hyperlink fields, right-to-left
// paragraphs, and lists that the word processor reads from the list table.

#include "document_signature.h"

#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

namespace richtext {
namespace {

using testing::documentSignature;

constexpr const char* kHeader =
    R"({\rtf1\adeflang1025\ansi\ansicpg1252\uc1\adeff0\deff0\stshfdbch0\stshfloch0\stshfhich0\stshfbi0\deflang1036)"
    R"({\fonttbl{\f0\fbidi \fswiss\fcharset0\fprq2{\*\panose 020f0502020204030204}Calibri;}})"
    "\r\n"
    R"({\colortbl;\red0\green0\blue0;\red5\green99\blue193;})"
    "\r\n"
    R"({\stylesheet{\ql \li0\ri0\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 \rtlch\fcs1 )"
    R"(\af0\afs22\alang1025 \ltrch\fcs0 \f0\fs22\lang1036\langfe1033\cgrid\langnp1036\langfenp1033 \snext0 \sqformat )"
    R"(\spriority0 Normal;}{\*\cs15 \additive \rtlch\fcs1 \af0 \ltrch\fcs0 \ul\cf2 \sbasedon10 \sunhideused Hyperlink;}})"
    "\r\n"
    R"(\paperw11906\paperh16838\margl1417\margr1417\margt1417\margb1417\gutter0\ltrsect)"
    "\r\n"
    R"(\pard\plain \ltrpar\ql \li0\ri0\widctlpar\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap0 )"
    R"(\rtlch\fcs1 \af0\afs22\alang1025 \ltrch\fcs0 \f0\fs22\lang1036\langfe1033\cgrid\langnp1036\langfenp1033 )";

// A 1x1 PNG, as the word processor keeps the inserted file.
constexpr const char* kPng = "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c494441540"
                             "8d763f8cfc000000301010018dd8db00000000049454e44ae426082";

// Writes the shape property "pib", which holds the picture the shape shows. The goal text lands
// straight after \pich26, so it must be empty or start with a backslash. A goal of 15 x 15 twips
// is a single pixel, which makes a reader that trusts the picture instead of the shape's rectangle
// fail the 100 x 50 expectation.
QByteArray shapePicture(const char* goal)
{
    // The three closing braces at the end match \pict, \sv and \sp, so the caller stays inside its
    // own \shpinst group.
    return QByteArray(R"({\sp{\sn pib}{\sv {\pict\picscalex100\picscaley100\piccropl0\piccropr0\piccropt0\piccropb0)")
        + R"(\picw26\pich26)" + goal + R"(\pngblip\bliptag-1934467893{\*\blipuid 8ce7f1cbd1a5b8a4e0a2f5c2b3d4e5f6})"
        + "\r\n" + kPng + "}}}";
}

// A fallback drawn for readers without shapes: a metafile that must not show twice.
constexpr const char* kShapeResult =
    R"({\shprslt{\*\do\dobxcolumn\dobypara\dodhgt8193\dpx0\dpy0\dpxsize1500\dpysize750\dpfillfgcr255\dplinehollow}})";
// This fallback carries its own \par, \pard and metafile. Read as content, it would split the
// paragraph and add a second picture, and the exact signature would no longer match.
constexpr const char* kParagraphShapeResult =
    R"({\shprslt\par\pard\ql \li0\ri0\widctlpar\wrapdefault{\pict\wmetafile8\picw26\pich26\picwgoal1500\pichgoal750 )"
    R"(0100090000033e00000000001d00000000000400000003010800050000000b0200000000}\par})";

// Closes the root group that kHeader leaves open. The tests expect no empty paragraph after the
// final \par.
QByteArray documentWith(const QByteArray& body)
{
    return QByteArray(kHeader) + body + "\\par }";
}

// The name also becomes the suffix of the generated test name, so it may hold only letters, digits
// and underscores. The shape is a complete group with balanced braces, because it is pasted into
// the middle of a sentence.
struct ShapeCase {
    const char* name;
    QByteArray shape;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShapeCase. Without it, a failure would dump the raw bytes of the struct.
void PrintTo(const ShapeCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class ShapePictureTest : public ::testing::TestWithParam<ShapeCase> {};

// 1500 x 750 twips: 100 x 50 pixels, the shape's rectangle.
const QString kShapeLine =
    QStringLiteral("[Calibri 11] Avant  [Calibri 11 image 100x50] \uFFFC [Calibri 11]  apr\u00E8s");

// Compares the whole signature instead of searching in it, so a second picture from the fallback,
// an extra paragraph or a lost space beside the anchor fails too.
TEST_P(ShapePictureTest, PictureIsAnImageAtItsAnchor)
{
    // The shape sits in a character group of its own between two spaces; both spaces must survive
    // as text around the image. The escape \'e8 is the e with grave accent in code page 1252.
    QTextDocument document;
    RtfReader::read(
        documentWith("Avant {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid1 " + GetParam().shape + "} apr\\'e8s"),
        document);
    const QString signature = documentSignature(document);
    EXPECT_EQ(("P left li=0 fi=0 ri=0 sb=0 sa=0 | " + kShapeLine).toStdString(), signature.toStdString());
}

// The writer turns the shape into an inline \pict, so the second read takes another path through
// the reader than the first and must still reach the same signature.
TEST_P(ShapePictureTest, SurvivesReadWriteRead)
{
    QTextDocument first;
    RtfReader::read(documentWith("Avant " + GetParam().shape + " apr\\'e8s"), first);
    const QByteArray written = RtfWriter::write(first);
    // \picw1 and \pich1 are the pixels of the stored PNG, while the goal is the displayed size:
    // 100 x 15 = 1500 and 50 x 15 = 750 twips. The hex digits are the start of the PNG signature.
    EXPECT_TRUE(written.contains("{\\pict\\pngblip\\picw1\\pich1\\picwgoal1500\\pichgoal750\r\n89504e47"))
        << written.toStdString();
    QTextDocument second;
    RtfReader::read(written, second);
    EXPECT_EQ(documentSignature(first).toStdString(), documentSignature(second).toStdString());
    // Equal signatures alone would also pass if both reads had lost the picture, so the image is
    // looked for by itself.
    EXPECT_TRUE(documentSignature(second).contains(kShapeLine));
}

// The rectangles differ in position but agree in size: 3500 - 2000 and 1000 - (-500) are both
// 1500, and 3750 - 3000 and 850 - 100 are both 750. The shape in the group has no rectangle of its
// own, so its size comes from the picture's goal; the group's 3000 x 1500 would give 200 x 100
// pixels. In the field case the instruction is no link, yet its result must be kept.
INSTANTIATE_TEST_SUITE_P(
    AnchorKinds, ShapePictureTest,
    ::testing::Values(
        ShapeCase{"ToParagraphWrappedSquare",
                  R"({\shp{\*\shpinst\shpleft0\shptop0\shpright1500\shpbottom750\shpfhdr0\shpbxcolumn\shpbxignore)"
                  R"(\shpbypara\shpbyignore\shpwr2\shpwrk0\shpfblwtxt0\shpz0\shplid1026{\sp{\sn shapeType}{\sv 75}})"
                  R"({\sp{\sn fFlipH}{\sv 0}}{\sp{\sn fFlipV}{\sv 0}})"
                      + shapePicture("\\picwgoal15\\pichgoal15")
                      + R"({\sp{\sn pibName}{\sv image1.png}}{\sp{\sn fLine}{\sv 0}}{\sp{\sn fLayoutInCell}{\sv 1}}})"
                      + kShapeResult + "}"},
        ShapeCase{"ToPageBehindText",
                  R"({\shp{\*\shpinst\shpleft2000\shptop3000\shpright3500\shpbottom3750\shpfhdr0\shpbxpage)"
                  R"(\shpbxignore\shpbypage\shpbyignore\shpwr3\shpwrk0\shpfblwtxt1\shpz1\shplid1027)"
                  R"({\sp{\sn shapeType}{\sv 75}})"
                      + shapePicture("\\picwgoal15\\pichgoal15") + "}" + kParagraphShapeResult + "}"},
        ShapeCase{"ToMarginTopAndBottom",
                  R"({\shp{\*\shpinst\shpleft-500\shptop100\shpright1000\shpbottom850\shpbxmargin\shpbxignore)"
                  R"(\shpbymargin\shpbyignore\shpwr1\shpwrk0\shpfblwtxt0\shplid1028{\sp{\sn posh}{\sv 2}})"
                      + shapePicture("") + "}" + kShapeResult + "}"},
        ShapeCase{"ToCharacterInFrontOfText",
                  R"({\shp{\*\shpinst\shpleft0\shptop0\shpright1500\shpbottom750\shpbxignore\shpbyignore\shpwr3)"
                  R"(\shpfblwtxt0\shplid1029{\sp{\sn posrelh}{\sv 3}}{\sp{\sn posrelv}{\sv 3}})"
                      + shapePicture("\\picwgoal15\\pichgoal15") + "}" + kShapeResult + "}"},
        ShapeCase{"InlineInAShapeField",
                  R"({\field\fldpriv{\*\fldinst {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  SHAPE  \\* MERGEFORMAT }})"
                  R"({\fldrslt {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 {\shp{\*\shpinst\shpleft0\shptop0\shpright1500)"
                  R"(\shpbottom750\shpfhdr0\shpbxcolumn\shpbxignore\shpbypara\shpbyignore\shpwr3\shpwrk0\shpfblwtxt0)"
                  R"(\shplid1030{\sp{\sn fPseudoInline}{\sv 1}})"
                      + shapePicture("\\picwgoal15\\pichgoal15") + "}" + kShapeResult + "}}}}"},
        ShapeCase{
            "InAGroup",
            R"({\shpgrp{\*\shpinst\shpleft0\shptop0\shpright3000\shpbottom1500\shpbxcolumn\shpbypara\shpwr3)"
            R"({\sp{\sn groupLeft}{\sv 0}}{\sp{\sn groupRight}{\sv 3000}}{\shp{\*\shpinst{\sp{\sn relLeft}{\sv 0}})"
                + shapePicture("\\picwgoal1500\\pichgoal750") + "}" + kShapeResult + "}}" + kShapeResult + "}"}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(ShapePicture, OtherPicturesOfAShapeAreNotContent)
{
    // A fill texture is a picture of the shape too, but not the one it shows.
    QTextDocument document;
    RtfReader::read(
        documentWith(
            R"(Avant {\shp{\*\shpinst\shpleft0\shptop0\shpright1500\shpbottom750{\sp{\sn fillBlip}{\sv {\pict\pngblip )"
            + QByteArray(kPng) + "}}}{\\sp{\\sn fillType}{\\sv 2}}}" + kShapeResult + "} apr\\'e8s"),
        document);
    // An image would appear in the plain text as U+FFFC between the two spaces.
    EXPECT_EQ(QStringLiteral("Avant  apr\u00E8s").toStdString(), document.toPlainText().toStdString());
}

// The instructions are RTF inside raw strings, so two backslashes stand for one in the field's
// text. A backslash within a quoted address is escaped once more by the field itself, which is why
// the path case needs four for each one in its target.
struct LinkCase {
    const char* name;
    QByteArray instruction; // the field instruction's group content, as RTF
    QString target; // empty: not a link
};

void PrintTo(const LinkCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class HyperlinkTest : public ::testing::TestWithParam<LinkCase> {};

QByteArray linkDocument(const QByteArray& instruction)
{
    return documentWith(
        R"(Voir {\field{\*\fldinst {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 )" + instruction
        + R"(}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 {\*\datafield 00d0c9ea79f9bace118c8200aa004ba90b02000000}}})"
          R"({\fldrslt {\rtlch\fcs1 \af0 \ltrch\fcs0 \cs15\ul\cf2\insrsid1 le site}}} fin)");
}

TEST_P(HyperlinkTest, LinkTextCarriesTheTarget)
{
    QTextDocument document;
    RtfReader::read(linkDocument(GetParam().instruction), document);
    // The cursor positions below count on exactly this text, so the test stops here when it
    // differs.
    ASSERT_EQ("Voir le site fin", document.toPlainText().toStdString());
    QTextCursor cursor(&document);
    // charFormat() describes the character before the cursor: position 7 reads index 6, the "e" of
    // "le". The link covers indexes 5 to 11, so positions 3 and 15 read characters before and
    // after it.
    cursor.setPosition(7); // inside "le site"
    const QTextCharFormat link = cursor.charFormat();
    EXPECT_EQ(GetParam().target.toStdString(), link.anchorHref().toStdString());
    EXPECT_EQ(!GetParam().target.isEmpty(), link.isAnchor());
    // Holds for the field that is no link as well, since the underline is plain formatting of the
    // result.
    EXPECT_EQ(QTextCharFormat::SingleUnderline, link.underlineStyle());
    cursor.setPosition(3);
    EXPECT_FALSE(cursor.charFormat().isAnchor());
    cursor.setPosition(15);
    EXPECT_FALSE(cursor.charFormat().isAnchor()) << "the link ends with its field";
}

// Only a real link may be written back as a field; the PAGE case must come out as ordinary text.
TEST_P(HyperlinkTest, SurvivesReadWriteRead)
{
    QTextDocument first;
    RtfReader::read(linkDocument(GetParam().instruction), first);
    const QByteArray written = RtfWriter::write(first);
    EXPECT_EQ(!GetParam().target.isEmpty(), written.contains("{\\field{\\*\\fldinst{HYPERLINK "))
        << written.toStdString();
    QTextDocument second;
    RtfReader::read(written, second);
    EXPECT_EQ(documentSignature(first).toStdString(), documentSignature(second).toStdString()) << written.toStdString();
    // Writing the second document must give the same bytes, so repeated load and save cycles do
    // not keep changing the file.
    EXPECT_EQ(written.toStdString(), RtfWriter::write(second).toStdString());
}

// The \l switch becomes the fragment after "#", and the \o tip leaves no trace in the target. In
// the Unicode case, 1575 is U+0627 and the "?" after it is the one fallback character to skip. The
// split case puts the field's name in two groups, so the text must be joined before the name is
// recognised.
INSTANTIATE_TEST_SUITE_P(
    Fields, HyperlinkTest,
    ::testing::Values(LinkCase{"Address", R"( HYPERLINK "https://www.example.org/page?a=1&b=2" )",
                               QStringLiteral("https://www.example.org/page?a=1&b=2")},
                      LinkCase{"LocationAndTip",
                               R"( HYPERLINK "https://www.example.org/doc" \\l "section2" \\o "Info-bulle" )",
                               QStringLiteral("https://www.example.org/doc#section2")},
                      LinkCase{"LocationOnly", R"( HYPERLINK \\l "_Toc123456" )", QStringLiteral("#_Toc123456")},
                      LinkCase{"SplitAcrossGroups", R"({ HYPER}{LINK "mailto:contact@exemple.fr" })",
                               QStringLiteral("mailto:contact@exemple.fr")},
                      LinkCase{"PathWithBackslashes", R"( HYPERLINK "C:\\\\Courrier\\\\lettre \'e9t\'e9.doc" )",
                               QStringLiteral("C:\\Courrier\\lettre \u00E9t\u00E9.doc")},
                      LinkCase{"UnicodeAddress", R"( HYPERLINK "https://exemple.fr/\u1575?\u1604?" )",
                               QStringLiteral("https://exemple.fr/\u0627\u0644")},
                      LinkCase{"LowerCaseWordWithoutQuotes", R"( hyperlink https://www.example.org/ )",
                               QStringLiteral("https://www.example.org/")},
                      LinkCase{"OtherField", R"( PAGE  \\* MERGEFORMAT )", QString()}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(Hyperlink, ShapePictureAndLinkInOneLetterSurvive)
{
    // \plain drops the character formatting, so the second paragraph has to name \f0\fs22 again to
    // stay Calibri 11.
    const QByteArray letter = documentWith(
        R"(Logo {\shp{\*\shpinst\shpleft0\shptop0\shpright1500\shpbottom750\shpbxpage\shpbypage\shpwr3)"
        + shapePicture("") + "}" + kShapeResult
        + R"(}\par\pard\plain\ltrpar\ql\f0\fs22 Site : {\field{\*\fldinst { HYPERLINK "https://tamro.example/" }})"
          R"({\fldrslt {\cs15\ul\cf2 tamro.example}}} et le {\b gras})");
    QTextDocument first;
    RtfReader::read(letter, first);
    QTextDocument second;
    RtfReader::read(RtfWriter::write(first), second);
    // Taken from the second read, so each check below covers reading and writing together.
    const QString signature = documentSignature(second);
    EXPECT_TRUE(signature.contains(QStringLiteral("[Calibri 11 image 100x50] \uFFFC"))) << signature.toStdString();
    EXPECT_TRUE(signature.contains(QStringLiteral("link=https://tamro.example/] tamro.example")))
        << signature.toStdString();
    // Expects bold and nothing more: underline, colour and target of the link must have ended with
    // the field.
    EXPECT_TRUE(signature.contains(QStringLiteral("[Calibri 11 bold] gras"))) << signature.toStdString();
    EXPECT_EQ(documentSignature(first).toStdString(), signature.toStdString());
}

TEST(RightToLeft, ParagraphDirectionIsKeptBothWays)
{
    // Three right-to-left paragraphs differ only in \qr, \qj and \ql, and the last one turns back
    // to left-to-right. Their signatures name the same side of the page as the RTF does.
    const QByteArray rtf =
        documentWith(R"(\pard\plain\rtlpar\qr\f0\fs22 \u1588?\u1603?\u1585?\u1575?\par)"
                     R"(\pard\plain\rtlpar\qj\f0\fs22 \u1605?\u1585?\u1581?\u1576?\u1575?\par)"
                     R"(\pard\plain\rtlpar\ql\f0\fs22 \u1604?\u1575?\par\pard\plain\ltrpar\ql\f0\fs22 gauche)");
    QTextDocument first;
    RtfReader::read(rtf, first);
    const QString signature = documentSignature(first);
    EXPECT_EQ(Qt::RightToLeft, first.findBlockByNumber(0).blockFormat().layoutDirection());
    EXPECT_TRUE(signature.contains(QStringLiteral("P right li=0 fi=0 ri=0 sb=0 sa=0 rtl | [Calibri 11] \u0634")))
        << signature.toStdString();
    EXPECT_TRUE(signature.contains(QStringLiteral("P justify li=0 fi=0 ri=0 sb=0 sa=0 rtl |")));
    EXPECT_TRUE(signature.contains(QStringLiteral("P left li=0 fi=0 ri=0 sb=0 sa=0 rtl |")));
    EXPECT_TRUE(signature.contains(QStringLiteral("P left li=0 fi=0 ri=0 sb=0 sa=0 | [Calibri 11] gauche")));
    // Not equal, instead of equal to left-to-right, because a block whose direction was left unset
    // is acceptable too.
    EXPECT_NE(Qt::RightToLeft, first.lastBlock().blockFormat().layoutDirection());

    const QByteArray written = RtfWriter::write(first);
    EXPECT_TRUE(written.contains("\\pard\\rtlpar\\qr")) << written.toStdString();
    QTextDocument second;
    RtfReader::read(written, second);
    EXPECT_EQ(signature.toStdString(), documentSignature(second).toStdString());
}

TEST(RightToLeft, DirectionSetInTheEditorIsWritten)
{
    // Qt's left in a right-to-left block is its start: the page's right.
    const struct {
        // AlignAbsolute switches Qt's mirroring off: plain AlignLeft is written as \qr, but with
        // that flag it is \ql. Centring has no side to swap.
        Qt::Alignment alignment;
        const char* expected;
    } cases[] = {
        {Qt::AlignLeft, "\\pard\\rtlpar\\qr"},
        {Qt::AlignRight, "\\pard\\rtlpar\\ql"},
        {Qt::AlignLeft | Qt::AlignAbsolute, "\\pard\\rtlpar\\ql"},
        {Qt::AlignHCenter, "\\pard\\rtlpar\\qc"},
    };
    for (const auto& testCase : cases) {
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextBlockFormat format;
        format.setLayoutDirection(Qt::RightToLeft);
        format.setAlignment(testCase.alignment);
        // A new document already has one empty block; the format is set on it before the text goes
        // in.
        cursor.setBlockFormat(format);
        cursor.insertText(QStringLiteral("\u0645\u0631\u062D\u0628\u0627"));
        const QByteArray written = RtfWriter::write(document);
        EXPECT_TRUE(written.contains(testCase.expected)) << testCase.expected << " in " << written.toStdString();
        QTextDocument read;
        RtfReader::read(written, read);
        EXPECT_EQ(documentSignature(document).toStdString(), documentSignature(read).toStdString());
    }
}

// The list-table level a written paragraph refers to, as a word processor finds it.
QByteArray listLevelOf(const QByteArray& rtf, const QString& paragraphText)
{
    // The space before the text keeps "puce" from matching inside "sous-puce", where a hyphen
    // comes before it.
    const qsizetype paragraph = rtf.indexOf(" " + paragraphText.toLatin1() + "\\par");
    const qsizetype start = rtf.lastIndexOf("\\pard", paragraph);
    const QString properties = QString::fromLatin1(rtf.mid(start, paragraph - start));
    const auto ls = QRegularExpression(QStringLiteral("\\\\ls(\\d+)")).match(properties);
    const auto level = QRegularExpression(QStringLiteral("\\\\ilvl(\\d+)")).match(properties);
    if (!ls.hasMatch() || !level.hasMatch())
        return {};
    // A paragraph's \ls number is not a list id; it names an entry of the override table, which
    // leads to the list. The closing brace in the pattern keeps \ls1 from matching \ls10.
    const auto override =
        QRegularExpression(QStringLiteral("\\{\\\\listoverride\\\\listid(\\d+)\\\\listoverridecount0\\\\ls")
                           + ls.captured(1) + QStringLiteral("\\}"))
            .match(QString::fromLatin1(rtf));
    if (!override.hasMatch())
        return {};
    // \listid stands after the levels inside its list, so the search finds the end first and then
    // goes back to the opening. The backslash after "{\list" keeps that backward search from
    // stopping at a "{\listlevel".
    const QByteArray listId = "\\listid" + override.captured(1).toLatin1() + "}";
    const qsizetype listEnd = rtf.indexOf(listId, rtf.indexOf("{\\*\\listtable"));
    const qsizetype listStart = rtf.lastIndexOf("{\\list\\", listEnd);
    const QStringList levels =
        QString::fromLatin1(rtf.mid(listStart, listEnd - listStart)).split(QStringLiteral("{\\listlevel"));
    const int wanted = level.captured(1).toInt() + 1; // the list's own words come first
    // A level beyond those written gives an empty result, which fails the caller's contains()
    // check.
    return wanted < levels.size() ? levels[wanted].toLatin1() : QByteArray();
}

TEST(ListLevels, EachLevelKeepsItsKindInTheListTable)
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<ul><li>puce<ul style=\"list-style-type:circle\"><li>sous-puce<ul "
                                    "style=\"list-style-type:square\"><li>carre</li>"
                                    "</ul></li></ul></li></ul><ol><li>un<ol type=\"a\"><li>alpha</li></ol></li></ol>"));
    const QByteArray written = RtfWriter::write(document);
    // Adds the complete RTF to the message of each failure below.
    SCOPED_TRACE(written.toStdString());
    // In RTF, number format 23 is a bullet, 0 is decimal and 4 is lower-case letters. The three
    // bullet kinds share 23, so only their level text, checked further down, tells them apart.
    const struct {
        const char* text;
        const char* kind;
    } cases[] = {
        {"puce", "\\levelnfc23\\levelnfcn23"},  {"sous-puce", "\\levelnfc23\\levelnfcn23"},
        {"carre", "\\levelnfc23\\levelnfcn23"}, {"un", "\\levelnfc0\\levelnfcn0"},
        {"alpha", "\\levelnfc4\\levelnfcn4"},
    };
    for (const auto& testCase : cases) {
        const QByteArray level = listLevelOf(written, QString::fromLatin1(testCase.text));
        EXPECT_TRUE(level.contains(testCase.kind)) << testCase.text << ": " << level.toStdString();
    }
    // \'01 is the length of the text. The square is written as a signed 16-bit number: 65536 -
    // 3929 = 61607, or U+F0A7.
    EXPECT_TRUE(listLevelOf(written, QStringLiteral("sous-puce")).contains("{\\leveltext\\'01o;}"));
    EXPECT_TRUE(listLevelOf(written, QStringLiteral("carre")).contains("{\\leveltext\\'01\\u-3929 ?;}"));
    // The text is two characters long: the placeholder \'01, which stands for the number of level
    // index 1, and a full stop. \levelnumbers then says that the placeholder is at position 1.
    EXPECT_TRUE(
        listLevelOf(written, QStringLiteral("alpha")).contains("{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}"));

    QTextDocument read;
    RtfReader::read(written, read);
    EXPECT_EQ(documentSignature(document).toStdString(), documentSignature(read).toStdString());
}

} // namespace
} // namespace richtext
