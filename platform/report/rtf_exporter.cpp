/*
 * Turns prepared pages into one RTF byte string. Each page becomes a section, and the items that
 * have an RTF form become brace groups holding a positioned paragraph. The item writers share one
 * Tables object, which hands out font and colour numbers as they ask for them. For that reason the
 * body is built first and the tables are written afterwards, although they come earlier in the
 * result. Lengths arrive in template units and leave in twips; exportToFile saves the finished
 * bytes.
 */
#include "platform/report/rtf_exporter.h"

#include "platform/report/drawing_picture.h"

#include "platform/report/report_error.h"
#include "platform/report/text_measure.h"

#include <QBuffer>
#include <QImage>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace report {

namespace {

// Template units are 96 per inch, twips 1440.
constexpr double twipsPerUnit = 15;
// One point is 1.333 units. checkBoxItem divides by this to turn a frame height into a font size.
constexpr double unitsPerPoint = 96.0 / 72.0;

// Rounds to the nearest twip, halves away from zero: 10.5 units are 157.5 twips and give 158.
int twips(double units)
{
    return int(std::lround(units * twipsPerUnit));
}

QByteArray number(int value)
{
    return QByteArray::number(value);
}

} // namespace

// The font and colour tables, numbered as the items first use them.
struct RtfExporter::Tables {
    // The position in the vector is the N of \fN. Entries are only appended, so numbers already
    // written into the body stay right.
    std::vector<QString> fonts;
    std::vector<QColor> colors; // index 0 of the table is "automatic", so colour n is colors[n - 1]

    // Returns the number of the font, adding it on first use. An empty name shares Arial's entry.
    // The comparison is case-sensitive, so "arial" and "Arial" take two entries.
    int font(const QString& name)
    {
        const QString used = name.isEmpty() ? QStringLiteral("Arial") : name;
        auto found = std::find(fonts.begin(), fonts.end(), used);
        if (found == fonts.end())
            found = fonts.insert(fonts.end(), used);
        return int(found - fonts.begin());
    }
    // Returns the 1-based number of the colour, adding it on first use: the first colour stored
    // gets 1. Only red, green and blue are compared, because the RTF table has no alpha; two
    // colours differing in alpha alone share an entry.
    int color(const QColor& color)
    {
        const QColor opaque = color.toRgb();
        auto found = std::find_if(colors.begin(), colors.end(), [&](const QColor& known) {
            return known.red() == opaque.red() && known.green() == opaque.green() && known.blue() == opaque.blue();
        });
        if (found == colors.end())
            found = colors.insert(colors.end(), opaque);
        return int(found - colors.begin()) + 1;
    }
    // Must be called after the last item is written, or the body would refer to entries missing
    // from the tables. Font names go through escape so that a brace or backslash in one cannot
    // break the group.
    QByteArray header() const
    {
        QByteArray result = "{\\fonttbl";
        for (size_t index = 0; index < fonts.size(); ++index)
            result += "{\\f" + number(int(index)) + "\\fnil\\fcharset0 " + escape(fonts[index]) + ";}";
        // The semicolon straight after \colortbl closes an empty entry 0, the automatic colour;
        // that is why color() counts from 1.
        result += "}\n{\\colortbl;";
        for (const QColor& color : colors)
            result += "\\red" + number(color.red()) + "\\green" + number(color.green()) + "\\blue"
                + number(color.blue()) + ';';
        return result + "}\n";
    }
};

RtfExporter::RtfExporter() = default;
RtfExporter::~RtfExporter() = default;

QByteArray RtfExporter::escape(const QString& text)
{
    QByteArray result;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            result += '\\';
            result += char(code);
        } else if (c == '\n') {
            // The space ends the control word and is swallowed by the reader; without it a
            // following letter would be read as part of the keyword.
            result += "\\line ";
        } else if (c == '\t') {
            result += "\\tab ";
        } else if (c == '\r') {
            // Dropped so that a "\r\n" pair gives one line break, from its "\n".
            continue;
        } else if (code < 128) {
            result += char(code);
        } else {
            // \uN takes a signed 16-bit number, then one fallback character.
            result += "\\u" + QByteArray::number(qint16(code)) + '?';
        }
    }
    return result;
}

QByteArray RtfExporter::toRtf(const PreparedReport& report) const
{
    Tables tables;
    // Has to be the first font asked for: \deff0 in the header names entry 0 as the default.
    tables.font(QStringLiteral("Arial")); // \f0, the document's font
    QByteArray body;
    const auto& pages = report.pages();
    for (size_t index = 0; index < pages.size(); ++index) {
        // From the second section on, \sbkpage starts a new page.
        body += index == 0 ? QByteArray("\\sectd") : QByteArray("\\sectd\\sbkpage");
        body += pageSetup(pages[index]) + '\n';
        for (const PreparedItem& printed : pages[index].items)
            body += item(printed, tables);
        // The section's one paragraph in the flow of the text: the frames are
        // placed on the page of the paragraphs they come before.
        body += "\\pard\\plain\\fs2\\sl-20\\slmult0";
        // \sect closes a section and opens the next, so the last page ends with a plain paragraph;
        // another \sect would add a section after it.
        body += index + 1 < pages.size() ? "\\sect\n" : "\\par\n";
    }
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n" + tables.header();
    // The document-wide paper size is taken from the first page, while each section still states
    // its own. The test also protects front() on a report without pages, which yields a document
    // with no body.
    if (!pages.empty())
        rtf += "\\paperw" + number(twips(pages.front().widthUnits())) + "\\paperh"
            + number(twips(pages.front().heightUnits())) + "\\margl0\\margr0\\margt0\\margb0\n";
    return rtf + body + "}\n";
}

// The positions of the items are from the paper's corner: the section has no margins.
QByteArray RtfExporter::pageSetup(const PreparedPage& page)
{
    QByteArray result = "\\pgwsxn" + number(twips(page.widthUnits())) + "\\pghsxn" + number(twips(page.heightUnits()))
        + "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0";
    // The width and height above are already written as they are; this only flags the orientation.
    // A square page counts as portrait.
    if (page.widthMillimetres > page.heightMillimetres)
        result += "\\lndscpsxn";
    return result;
}

// Picks the writer by kind. Pictures get no tables since they use neither a font nor a colour. A
// writer may return nothing, and the item is then missing from the page without an error.
QByteArray RtfExporter::item(const PreparedItem& item, Tables& tables)
{
    switch (item.kind) {
    case PreparedItem::Kind::Text: return textItem(item, tables);
    case PreparedItem::Kind::RichText: return richTextItem(item, tables);
    case PreparedItem::Kind::Picture: return pictureItem(item);
    case PreparedItem::Kind::CheckBox: return checkBoxItem(item, tables);
    case PreparedItem::Kind::Line: return ruleItem(item, tables);
    case PreparedItem::Kind::Shape: return rectangleItem(item, tables);
    }
    return {};
}

// A frame of exactly the item's size at its place on the page.
QByteArray RtfExporter::framePosition(const QRectF& rect)
{
    // \pard\plain clears what the previous paragraph set. The minus in \absh- asks for an exact
    // height, so an item 10 units high gives \absh-150. Both sizes are held at 1 twip or more,
    // because 0 would mean an automatic size.
    return "\\pard\\plain\\phpg\\pvpg\\posx" + number(twips(rect.left())) + "\\posy" + number(twips(rect.top()))
        + "\\absw" + number(qMax(1, twips(rect.width()))) + "\\absh-" + number(qMax(1, twips(rect.height())))
        + "\\dxfrtext0\\dfrmtxtx0\\dfrmtxty0";
}

// The sides are a parameter apart from frame.sides so that a caller can force them: a rule passes
// a single side and a rectangle passes all four. An early return leaves the colour table
// untouched.
QByteArray RtfExporter::borders(const ReportFrame& frame, int sides, Tables& tables)
{
    if (sides == 0 || !frame.color.isValid()) // no colour, no line
        return {};
    // RTF allows border widths up to 75 twips, which is 5 units. A width of 0 still gives a line
    // of 1 twip, and 6 units (90 twips) are cut to 75.
    const QByteArray line = "\\brdrs\\brdrw" + number(std::clamp(twips(frame.width), 1, 75)) + "\\brdrcf"
        + number(tables.color(frame.color));
    QByteArray result;
    const std::pair<int, const char*> keywords[] = {{ReportFrame::Top, "\\brdrt"},
                                                    {ReportFrame::Left, "\\brdrl"},
                                                    {ReportFrame::Bottom, "\\brdrb"},
                                                    {ReportFrame::Right, "\\brdrr"}};
    // The style follows each side's keyword, because RTF applies it to the border named just
    // before.
    for (const auto& [side, keyword] : keywords)
        if (sides & side)
            result += keyword + line;
    return result;
}

// A partly transparent colour counts as a fill and is written opaque, as the table drops alpha.
// textItem asks the same question before it shifts a text down.
bool RtfExporter::hasFill(const QColor& color)
{
    return color.isValid() && color.alpha() != 0;
}

QByteArray RtfExporter::fill(const QColor& color, Tables& tables)
{
    if (!hasFill(color))
        return {};
    return "\\cbpat" + number(tables.color(color));
}

QByteArray RtfExporter::alignment(HorizontalAlign align)
{
    switch (align) {
    case HorizontalAlign::Left: return "\\ql";
    case HorizontalAlign::Right: return "\\qr";
    case HorizontalAlign::Center: return "\\qc";
    case HorizontalAlign::Justify: return "\\qj";
    }
    return "\\ql";
}

// Writes only what is switched on, so it relies on \plain from framePosition as its starting
// point. \fs counts half-points: 10.5 points give \fs21. The caller must add a space before the
// text, or its first letters would join the last keyword.
QByteArray RtfExporter::characterFormat(const ReportFont& font, Tables& tables)
{
    QByteArray result =
        "\\f" + number(tables.font(font.name)) + "\\fs" + number(qMax(1, int(std::lround(font.size * 2))));
    if (font.bold)
        result += "\\b";
    if (font.italic)
        result += "\\i";
    if (font.underline)
        result += "\\ul";
    if (font.strikeOut)
        result += "\\strike";
    // Without a valid colour no \cf is written and the text keeps the automatic colour.
    if (font.color.isValid())
        result += "\\cf" + number(tables.color(font.color));
    return result;
}

QByteArray RtfExporter::textItem(const PreparedItem& item, Tables& tables)
{
    QByteArray result = '{' + framePosition(item.rect) + borders(item.frame, item.frame.sides, tables)
        + fill(item.fill, tables) + alignment(item.horizontalAlign);
    // Without a frame line or a fill to keep in place, a text lower in its
    // frame starts lower; paragraph spacing would move the lines away.
    if (item.verticalAlign != VerticalAlign::Top && item.frame.sides == 0 && !hasFill(item.fill)) {
        // Say the frame is 100 units high and the text needs 40: 60 are free, so centred text gets
        // 30 units (450 twips) above it and bottom text 60 (900 twips). A text taller than its
        // frame gets 0 and starts at the top.
        const double needed = TextMeasure::textHeight(item.font, item.text, item.rect.width(), item.wordWrap);
        const double free = qMax(0.0, item.rect.height() - needed);
        result += "\\sb" + number(twips(item.verticalAlign == VerticalAlign::Center ? free / 2 : free));
    }
    // The inner group confines the character format to the text; \par then ends the framed
    // paragraph.
    result += '{' + characterFormat(item.font, tables) + ' ' + escape(item.text) + "}\\par}\n";
    return result;
}

// The formats of the rich text are kept run by run; its paragraphs become lines of the frame.
QByteArray RtfExporter::richTextItem(const PreparedItem& item, Tables& tables)
{
    QTextDocument document;
    document.setHtml(item.text);
    QByteArray result = '{' + framePosition(item.rect) + borders(item.frame, item.frame.sides, tables)
        + fill(item.fill, tables) + alignment(item.horizontalAlign);
    // Blocks are joined by \line and not \par, so the whole text remains one paragraph under a
    // single set of frame, border and alignment keywords.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            result += "\\line ";
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            // Family, size and colour fall back to the item's font when the run sets none. Bold,
            // italic, underline and strike-out are taken from the run alone.
            ReportFont font = item.font;
            if (!format.fontFamilies().toStringList().isEmpty())
                font.name = format.fontFamilies().toStringList().front();
            // The point size is 0 when the run does not state one in points; the item's size then
            // stays.
            if (format.fontPointSize() > 0)
                font.size = format.fontPointSize();
            font.bold = format.fontWeight() >= QFont::Bold;
            font.italic = format.fontItalic();
            font.underline = format.fontUnderline();
            font.strikeOut = format.fontStrikeOut();
            if (format.foreground().style() != Qt::NoBrush)
                font.color = format.foreground().color();
            result += '{' + characterFormat(font, tables) + ' ' + escape(fragment.fragment().text()) + '}';
        }
    }
    return result + "\\par}\n";
}

QByteArray RtfExporter::pictureItem(const PreparedItem& item)
{
    // The picture may be a drawing instead of an encoded image, so it is first brought to image
    // bytes at the size of the item. Data that cannot be decoded makes the item vanish from the
    // page.
    const QImage image = QImage::fromData(DrawingPicture::toEncodedImage(item.picture, item.rect.size()));
    if (image.isNull())
        return {};
    // The displayed size, in units. Unstretched, a pixel counts as one unit, so 200 pixels give
    // 3000 twips. With the aspect ratio kept, an image of 400 x 200 in a 100 x 100 frame becomes
    // 100 x 50.
    QSizeF size = item.rect.size();
    if (!item.stretchPicture)
        size = QSizeF(image.width(), image.height()); // drawn at its own size
    else if (item.keepAspectRatio)
        size = QSizeF(image.size()).scaled(size, Qt::KeepAspectRatio);
    // Encoded again as PNG whatever the source format was, since \pngblip promises PNG data.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // \picw and \pich are the image's pixels; the goal values are the size on paper in twips.
    QByteArray result = '{' + framePosition(item.rect) + "\\ql{\\pict\\pngblip\\picw" + number(image.width()) + "\\pich"
        + number(image.height()) + "\\picwgoal" + number(twips(size.width())) + "\\pichgoal"
        + number(twips(size.height())) + '\n';
    // Binary data is written as hexadecimal digits. The line breaks after every 128 digits (64
    // bytes) are ignored by readers and only keep the lines short.
    const QByteArray hex = png.toHex();
    for (qsizetype start = 0; start < hex.size(); start += 128)
        result += hex.mid(start, 128) + '\n';
    return result + "}\\par}\n";
}

QByteArray RtfExporter::checkBoxItem(const PreparedItem& item, Tables& tables)
{
    ReportFont font = item.font;
    // The box fills the height of its frame, as drawn in the preview.
    font.size = qMax(1.0, item.rect.height() * 0.8 / unitsPerPoint);
    // A crossed or an empty ballot box. Both lie beyond ASCII, so escape writes them as the
    // numbers 9746 and 9744.
    const QString mark = item.checked ? QStringLiteral("\u2612") : QStringLiteral("\u2610");
    return '{' + framePosition(item.rect) + fill(item.fill, tables) + "\\qc{" + characterFormat(font, tables) + ' '
        + escape(mark) + "}\\par}\n";
}

// A horizontal or vertical rule as the frame line of an empty frame; a
// slanting one has no such form and is left out.
QByteArray RtfExporter::ruleItem(const PreparedItem& item, Tables& tables)
{
    // A line drawn leftwards or upwards has a negative size, which would pass the "< 1" tests
    // below whatever its length.
    const QRectF rect = item.rect.normalized();
    int side = 0;
    QRectF frame = rect;
    // Height is tested first, so an item under 1 unit both ways becomes a horizontal rule. The
    // thin side of the frame is widened to 1 unit, 15 twips.
    if (rect.height() < 1) {
        side = ReportFrame::Top;
        frame.setHeight(1);
    } else if (rect.width() < 1) {
        side = ReportFrame::Left;
        frame.setWidth(1);
    } else {
        return {};
    }
    // A 1-point font with an exact line height of 20 twips keeps the empty paragraph from needing
    // more room than the thin frame has.
    return '{' + framePosition(frame) + borders(item.frame, side, tables) + "\\fs2\\sl-20\\slmult0\\par}\n";
}

// Rectangles keep their lines and fill; the rounder shapes are left out.
QByteArray RtfExporter::rectangleItem(const PreparedItem& item, Tables& tables)
{
    // A rounded rectangle is kept, but with square corners.
    if (item.shape != ShapeKind::Rectangle && item.shape != ShapeKind::RoundRectangle)
        return {};
    // Asks for all four lines whatever item.frame.sides holds; an invalid frame colour still
    // leaves them out.
    return '{' + framePosition(item.rect) + borders(item.frame, ReportFrame::All, tables) + fill(item.fill, tables)
        + "\\fs2\\sl-20\\slmult0\\par}\n";
}

// The chain stops at the first step that fails. QSaveFile writes to a temporary file and replaces
// the target only in commit, so after a failure an earlier file at the path is still there
// unchanged.
void RtfExporter::exportToFile(const PreparedReport& report, const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toRtf(report)) < 0 || !file.commit())
        throw ReportError(QStringLiteral("Export impossible vers \"%1\" : %2").arg(path, file.errorString()));
}

} // namespace report
