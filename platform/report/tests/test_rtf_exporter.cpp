// The RTF export of prepared pages, read back by the project's own RTF reader.

#include "platform/report/rtf_exporter.h"
#include "platform/richtext/rtf_reader.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace report {
namespace {

// Members not set here, such as alignment, fill and frame, keep their defaults; letter() changes
// them afterwards where it needs to.
PreparedItem text(const QRectF& rect, const QString& content, const ReportFont& font)
{
    PreparedItem item;
    item.kind = PreparedItem::Kind::Text;
    item.rect = rect;
    item.text = content;
    item.font = font;
    return item;
}

ReportFont font(const char* name, double size, bool bold, bool italic, const QColor& color = QColor(0, 0, 0))
{
    ReportFont result;
    result.name = QString::fromLatin1(name);
    result.size = size;
    result.bold = bold;
    result.italic = italic;
    result.color = color;
    return result;
}

// A two-page letter: heading, address, body, a rule, a box, a logo and a check box.
PreparedReport letter()
{
    PreparedReport report;
    // The order of the items matters: the tests match blocks and frames to it by position, so an
    // item inserted here shifts their indexes.
    PreparedPage first;
    PreparedItem heading = text(QRectF(38, 38, 718, 40), QStringLiteral("Facture n° 12"),
                                font("Times New Roman", 16, true, false, QColor(0, 0, 128)));
    heading.horizontalAlign = HorizontalAlign::Center;
    heading.fill = QColor(220, 230, 245);
    heading.frame = {ReportFrame::All, 1, QColor(0, 0, 0)};
    first.items.push_back(heading);
    first.items.push_back(
        text(QRectF(450, 100, 300, 60), QStringLiteral("M. Dupont\n12 rue des Lilas"), font("Arial", 10, false, true)));
    ReportFont bodyFont = font("Courier New", 12, false, false, QColor(200, 0, 0));
    bodyFont.underline = true;
    // Braces and the backslash are syntax in RTF and é lies outside ASCII, so this text comes back
    // intact only if the exporter escapes them. The two backslashes of the C++ literal stand for
    // one.
    first.items.push_back(text(QRectF(38, 200, 700, 80), QStringLiteral("Réf. {A\\B} payée"), bodyFont));
    PreparedItem rule;
    rule.kind = PreparedItem::Kind::Line;
    // A line has no height of its own; the frame test expects it as a frame 1 unit high, which is
    // 15 twips.
    rule.rect = QRectF(38, 300, 700, 0);
    rule.frame.color = QColor(160, 160, 160);
    first.items.push_back(rule);
    PreparedItem box;
    box.kind = PreparedItem::Kind::Shape;
    box.rect = QRectF(38, 320, 200, 100);
    box.fill = QColor(255, 255, 225);
    first.items.push_back(box);
    QImage logo(20, 10, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before it is saved.
    logo.fill(Qt::darkGreen);
    PreparedItem picture;
    picture.kind = PreparedItem::Kind::Picture;
    picture.rect = QRectF(600, 320, 100, 50);
    // The buffer writes straight into picture.picture, so the PNG has to be saved before push_back
    // copies the item.
    QBuffer buffer(&picture.picture);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    first.items.push_back(picture);
    PreparedItem check;
    check.kind = PreparedItem::Kind::CheckBox;
    check.rect = QRectF(38, 440, 20, 20);
    check.checked = true;
    first.items.push_back(check);
    report.pages().push_back(first);

    PreparedPage second;
    // Wider than high, which makes the second section landscape; the first page keeps the default
    // size, which the section check expects to be portrait A4.
    second.widthMillimetres = 297;
    second.heightMillimetres = 210;
    second.items.push_back(text(QRectF(38, 38, 400, 20), QStringLiteral("Suite page 2"), font("Arial", 9, true, true)));
    report.pages().push_back(second);
    return report;
}

struct ReadBlock {
    QString text;
    QTextCharFormat format; // of the block's first run
    bool hasImage = false;
};

// Turns the RTF back into the non-blank paragraphs of a QTextDocument, in document order. The
// letter has 8 items, but its rule and its box carry no text, so 6 blocks are expected.
std::vector<ReadBlock> readBack(const QByteArray& rtf)
{
    QTextDocument document;
    richtext::RtfReader::read(rtf, document);
    std::vector<ReadBlock> blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        ReadBlock read;
        // Qt marks a line break inside a paragraph with U+2028; turned into a newline, it compares
        // directly with the two-line address.
        read.text = block.text().replace(QChar::LineSeparator, QLatin1Char('\n'));
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment == block.begin())
                read.format = fragment.fragment().charFormat();
            read.hasImage = read.hasImage || fragment.fragment().charFormat().isImageFormat();
        }
        // A picture passes this filter because Qt holds it in the text as an object replacement
        // character, which is not white space.
        if (!read.text.trimmed().isEmpty())
            blocks.push_back(read);
    }
    return blocks;
}

TEST(RtfExporter, TextsKeepTheirOrderFontsAndColoursThroughTheReader)
{
    const std::vector<ReadBlock> blocks = readBack(RtfExporter().toRtf(letter()));
    struct Expected {
        QString text;
        const char* family;
        double size;
        bool bold;
        bool italic;
        QColor color;
    };
    const Expected expected[] = {
        {QStringLiteral("Facture n° 12"), "Times New Roman", 16, true, false, QColor(0, 0, 128)},
        {QStringLiteral("M. Dupont\n12 rue des Lilas"), "Arial", 10, false, true, QColor(0, 0, 0)},
        {QStringLiteral("Réf. {A\\B} payée"), "Courier New", 12, false, false, QColor(200, 0, 0)},
    };
    // The fixed indexes used below reach up to 5, so a wrong count has to end the test here.
    ASSERT_EQ(blocks.size(), 6u); // the three texts, the picture, the check box, the second page
    for (size_t index = 0; index < std::size(expected); ++index) {
        SCOPED_TRACE(expected[index].text.toStdString());
        const QTextCharFormat& format = blocks[index].format;
        EXPECT_EQ(blocks[index].text, expected[index].text);
        // front() must not be called on an empty list, hence ASSERT and not EXPECT.
        ASSERT_FALSE(format.fontFamilies().toStringList().isEmpty());
        EXPECT_EQ(format.fontFamilies().toStringList().front(), QString::fromLatin1(expected[index].family));
        EXPECT_DOUBLE_EQ(format.fontPointSize(), expected[index].size);
        EXPECT_EQ(format.fontWeight() >= QFont::Bold, expected[index].bold);
        EXPECT_EQ(format.fontItalic(), expected[index].italic);
        EXPECT_EQ(format.foreground().color(), expected[index].color);
    }
    EXPECT_TRUE(blocks[2].format.fontUnderline());
    EXPECT_TRUE(blocks[3].hasImage);
    // U+2612 is the ballot box with an X: a checked box travels as a character, not as a picture.
    EXPECT_EQ(blocks[4].text, QStringLiteral("\u2612"));
    EXPECT_EQ(blocks[5].text, QStringLiteral("Suite page 2"));
    EXPECT_TRUE(blocks[5].format.fontWeight() >= QFont::Bold && blocks[5].format.fontItalic());
}

TEST(RtfExporter, EveryItemIsAFrameAtItsPlaceOnItsPage)
{
    const PreparedReport report = letter();
    const QByteArray rtf = RtfExporter().toRtf(report);
    // Template units are 96 per inch: 15 twips each.
    const QRegularExpression framePattern(
        QStringLiteral(R"(\\phpg\\pvpg\\posx(\d+)\\posy(\d+)\\absw(\d+)\\absh-(\d+))"));
    std::vector<QRect> frames;
    for (auto match = framePattern.globalMatch(QString::fromLatin1(rtf)); match.hasNext();) {
        const auto found = match.next();
        // The captures are left, top, width and height in twips, the order of QRect's constructor.
        // The minus sign stays outside the capture: in RTF a negative frame height means an exact
        // one.
        frames.emplace_back(found.captured(1).toInt(), found.captured(2).toInt(), found.captured(3).toInt(),
                            found.captured(4).toInt());
    }
    std::vector<QRect> expected;
    for (const PreparedPage& page : report.pages())
        for (const PreparedItem& item : page.items) {
            QRectF rect = item.rect;
            if (item.kind == PreparedItem::Kind::Line)
                rect.setHeight(1); // a rule is the top line of a thin frame
            // For the heading, 38, 38, 718 and 40 units give 570, 570, 10770 and 600 twips. The
            // text of page two also starts at 570, 570, since positions count from the corner of
            // the item's own page.
            expected.emplace_back(int(rect.left() * 15), int(rect.top() * 15), int(rect.width() * 15),
                                  int(rect.height() * 15));
        }
    EXPECT_EQ(frames, expected);

    // One section per page, of the page's paper.
    EXPECT_EQ(rtf.count("\\sect\n"), 1);
    // 210 mm / 25.4 * 1440 is 11905.5, rounded to 11906, and 297 mm gives 16838; the landscape
    // page has the two swapped.
    EXPECT_TRUE(rtf.contains("\\sectd\\pgwsxn11906\\pghsxn16838"));
    EXPECT_TRUE(rtf.contains("\\sectd\\sbkpage\\pgwsxn16838\\pghsxn11906\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0"
                             "\\lndscpsxn"));
    // The heading's frame lines and fill, the rule's line, the box's fill.
    const QByteArray heading = rtf.mid(rtf.indexOf("\\posx570\\posy570"), 400);
    // Both pages have a frame at 570, 570, but indexOf returns the first one, the heading's. The
    // 400 bytes from there must hold its four borders, its background and its centring.
    for (const char* part : {"\\brdrt\\brdrs", "\\brdrl\\brdrs", "\\brdrb\\brdrs", "\\brdrr\\brdrs", "\\cbpat", "\\qc"})
        EXPECT_TRUE(heading.contains(part)) << part;
    EXPECT_TRUE(rtf.contains("\\red220\\green230\\blue245;"));
    EXPECT_TRUE(rtf.contains("\\red160\\green160\\blue160;"));
    EXPECT_TRUE(rtf.contains("\\red255\\green255\\blue225;"));
    // picw and pich are the image's 20 x 10 pixels, the goals its size on paper: 100 * 15 = 1500
    // and 50 * 15 = 750 twips.
    EXPECT_TRUE(rtf.contains("\\pict\\pngblip\\picw20\\pich10\\picwgoal1500\\pichgoal750"));
}

TEST(RtfExporter, AnEmptyReportIsAnEmptyDocument)
{
    // Even without pages the output has to be something the reader accepts; trimmed() allows for
    // the empty paragraph that a blank QTextDocument still has.
    QTextDocument document;
    richtext::RtfReader::read(RtfExporter().toRtf(PreparedReport()), document);
    EXPECT_TRUE(document.toPlainText().trimmed().isEmpty());
}

} // namespace
} // namespace report
