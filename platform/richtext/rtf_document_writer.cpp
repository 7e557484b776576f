/*
 * Writes a QTextDocument as RTF that the reader can turn into a document again. The body is
 * written first: walking its blocks and tables numbers the fonts, colours and lists as they are
 * met, and only then can the list tables and the header naming those fonts and colours be made and
 * put in front. Character formatting goes out as differences from the style last written, and a
 * flag remembers whether a control word still needs a delimiter before the next character. Body
 * and tables pile up in members, so an instance serves a single write().
 */
#include "platform/richtext/rtf_document_writer.h"

#include "platform/text/code_page.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <variant>

namespace richtext {
namespace {

// The same scale as the document builder's, so that sizes survive writing and reading.
constexpr double kTwipsPerPixel = 15.0;
constexpr int kTableWidthTwips = 9638; // 17 cm: an A4 page within its margins
// How far a list marker hangs to the left of its text: a quarter of an inch.
constexpr int kBulletHangTwips = 360;
constexpr int kSymbolCharset = 2;

int twips(double pixels)
{
    return static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

bool isPlainSafe(char16_t character)
{
    return character >= 0x20 && character < 0x7F;
}

// A letter or digit would run on into the control word or its parameter, a minus sign would start
// a parameter, and a space would be swallowed as the delimiter. Other characters end the word by
// themselves.
bool delimiterNeededBefore(char16_t character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
        || (character >= '0' && character <= '9') || character == ' ' || character == '-';
}

// One character of text as RTF: printable ASCII as it is, the rest of
// Windows-1252 as \'hh, anything else as \uN with "?" for older readers.
void appendEscaped(QByteArray& out, bool& needsDelimiter, char16_t value)
{
    static constexpr char kHex[] = "0123456789abcdef";
    // The delimiter is left open here because only the next character decides whether a space is
    // needed.
    auto controlWord = [&](const char* word) {
        out += word;
        needsDelimiter = true;
    };
    auto symbol = [&](const char* escaped) {
        out += escaped;
        needsDelimiter = false;
    };
    if (isPlainSafe(value) && value != '\\' && value != '{' && value != '}') {
        // After \b the text "old" has to be written as "\b old", while "(" can follow directly as
        // "\b(".
        if (needsDelimiter && delimiterNeededBefore(value))
            out += ' ';
        out += static_cast<char>(value);
        needsDelimiter = false;
        return;
    }
    switch (value) {
    case '\\': symbol("\\\\"); return;
    case '{': symbol("\\{"); return;
    case '}': symbol("\\}"); return;
    case '\t': controlWord("\\tab"); return;
    case QChar::LineSeparator: controlWord("\\line"); return;
    case QChar::ParagraphSeparator: controlWord("\\par"); return;
    case 0x00A0: symbol("\\~"); return;
    case 0x00AD: symbol("\\-"); return;
    case 0x2011: symbol("\\_"); return;
    // Qt's placeholder for a picture or other object in the text; writeBlock() writes pictures
    // from their format instead.
    case QChar::ObjectReplacementCharacter: return;
    default: break;
    }
    if (value < 0x20) {
        return; // control characters have no place in the text
    }
    // The unassigned bytes are no characters of the code page: their C1
    // controls go out as \u escapes.
    if (const int byte = text::CodePage::encodeCharacter(value, text::CodePage::Page::Windows1252,
                                                         text::CodePage::UnassignedBytes::Missing);
        byte >= 0) {
        // The euro sign is byte 0x80 in Windows-1252 and becomes \'80. The escape has exactly two
        // digits, so no delimiter is needed after it.
        out += "\\'";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
        needsDelimiter = false;
        return;
    }
    out += "\\u";
    out += QByteArray::number(static_cast<int>(static_cast<qint16>(value)));
    out += '?'; // \uc1 makes Unicode readers skip it
    needsDelimiter = false;
}

UnderlineKind underlineOf(const QTextCharFormat& format)
{
    // Formats without an underline style may still carry the plain underline flag. When a style is
    // present it decides alone.
    if (!format.hasProperty(QTextFormat::TextUnderlineStyle)) {
        return format.boolProperty(QTextFormat::FontUnderline) ? UnderlineKind::Single : UnderlineKind::None;
    }
    switch (format.underlineStyle()) {
    case QTextCharFormat::SingleUnderline: return UnderlineKind::Single;
    case QTextCharFormat::DotLine:
    case QTextCharFormat::DashDotLine:
    case QTextCharFormat::DashDotDotLine: return UnderlineKind::Dotted;
    case QTextCharFormat::DashUnderline: return UnderlineKind::Dashed;
    case QTextCharFormat::WaveUnderline: return UnderlineKind::Wave;
    default: return UnderlineKind::None; // a spell-check mark is no part of the text
    }
}

// The blocks of a cell in reading order; RTF cells hold paragraphs only, so
// a table nested in a cell gives its paragraphs to the cell.
void collectBlocks(QTextFrame::iterator it, std::vector<QTextBlock>& blocks)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            collectBlocks(child->begin(), blocks);
        } else {
            blocks.push_back(it.currentBlock());
        }
    }
}

// The alignment on the page, as RTF states it: in a right-to-left paragraph
// Qt's left and right are the reading direction's start and end.
Qt::Alignment pageAlignment(const QTextBlockFormat& format)
{
    const Qt::Alignment alignment = format.alignment();
    const Qt::Alignment horizontal = alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
    // AlignAbsolute, which the builder sets on left and right in right-to-left paragraphs, already
    // means the sides of the page, so nothing is swapped.
    if (format.layoutDirection() != Qt::RightToLeft || (alignment & Qt::AlignAbsolute)) {
        return horizontal;
    }
    if (horizontal == Qt::AlignRight)
        return Qt::AlignLeft;
    if (horizontal == Qt::AlignLeft || horizontal == 0)
        return Qt::AlignRight;
    return horizontal;
}

// A picture ready for \pict: its encoded bytes, the control word that names their format, and its
// size in pixels. Empty data means that there is no picture to write.
struct PictureBytes {
    QByteArray data;
    const char* blip = nullptr;
    QSize size;
};

// Finds the encoded bytes behind an image name. A data URL of the kind the builder makes gives its
// bytes back unchanged; any other name is looked up among the document's resources and encoded as
// PNG.
PictureBytes pictureOf(const QTextDocument& document, const QString& name)
{
    PictureBytes picture;
    static const QString kPngPrefix = QStringLiteral("data:image/png;base64,");
    static const QString kJpegPrefix = QStringLiteral("data:image/jpeg;base64,");
    if (name.startsWith(kPngPrefix) || name.startsWith(kJpegPrefix)) {
        const bool png = name.startsWith(kPngPrefix);
        picture.data = QByteArray::fromBase64(name.mid(png ? kPngPrefix.size() : kJpegPrefix.size()).toLatin1());
        picture.blip = png ? "pngblip" : "jpegblip";
        QBuffer buffer(&picture.data);
        picture.size = QImageReader(&buffer).size();
        // Bytes without a readable size are not accepted as a picture; the document's resource of
        // that name is tried instead.
        if (picture.size.isValid()) {
            return picture;
        }
    }
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
    QImage image;
    // A resource may be held as an image, a pixmap or the bytes of an image file. Each is brought
    // to a QImage so that one path can save it.
    if (resource.canConvert<QImage>() && resource.typeId() == QMetaType::QImage) {
        image = resource.value<QImage>();
    } else if (resource.typeId() == QMetaType::QPixmap) {
        image = resource.value<QPixmap>().toImage();
    } else if (resource.typeId() == QMetaType::QByteArray) {
        image = QImage::fromData(resource.toByteArray());
    }
    if (image.isNull()) {
        return {};
    }
    QBuffer buffer(&picture.data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    picture.blip = "pngblip";
    picture.size = image.size();
    return picture;
}

} // namespace

// Seeds the tables so that index 0 has a fixed meaning: the document's default font, which \deff0
// names, and the automatic colour. Both must be registered before anything else is. A default font
// sized in pixels is converted at 96 dpi, so 16 pixels count as 12 points.
RtfDocumentWriter::RtfDocumentWriter(const QTextDocument& document) : m_document(document)
{
    const QFont font = document.defaultFont();
    m_defaultFamily = font.family();
    m_defaultPointSize =
        font.pointSizeF() > 0 ? font.pointSizeF() : (font.pixelSize() > 0 ? font.pixelSize() * 0.75 : 12);
    fontIndex(m_defaultFamily);
    // This entry is not put into m_colorIndexes, so no real colour, not even black, is ever given
    // index 0.
    m_colors.push_back(0); // entry 0: the automatic colour, written as an empty entry
}

QByteArray RtfDocumentWriter::write()
{
    m_body.reserve(m_document.characterCount() * 2 + 256);
    writeRootFrame();
    const QByteArray lists = listTables(); // may add the fonts of bullets to the font table
    QByteArray result = header(lists);
    result += m_body;
    // Closes the group that header() opened.
    result += "}\r\n";
    return result;
}

// Must run after the body and the list tables, since a font or colour registered later would be
// used by number without an entry here.
QByteArray RtfDocumentWriter::header(const QByteArray& listTables) const
{
    QByteArray result = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (std::size_t index = 0; index < m_fonts.size(); ++index) {
        QByteArray name;
        // The space written before the name already ends \fcharset, so each name starts without a
        // pending delimiter.
        bool needsDelimiter = false;
        for (const QChar character : m_fonts[index].name)
            appendEscaped(name, needsDelimiter, character.unicode());
        result += "{\\f" + QByteArray::number(static_cast<int>(index)) + "\\fnil\\fcharset"
            + QByteArray::number(m_fonts[index].charset) + " " + name + ";}";
    }
    result += "}\r\n{\\colortbl ;";
    for (std::size_t index = 1; index < m_colors.size(); ++index) {
        const QRgb color = m_colors[index];
        result += "\\red" + QByteArray::number(qRed(color)) + "\\green" + QByteArray::number(qGreen(color)) + "\\blue"
            + QByteArray::number(qBlue(color)) + ";";
    }
    result += "}\r\n";
    result += listTables;
    // Needs no space after it: what follows is a control word of the body or the closing brace.
    result += "\\viewkind4";
    return result;
}

// A table cannot start or end a document in Qt: an empty block always stands
// before and after it. Those blocks are not written, so that reading the RTF
// back gives the same blocks again instead of one more each time.
void RtfDocumentWriter::writeRootFrame()
{
    using Item = std::variant<QTextBlock, QTextFrame*>;
    // Collected up front because whether a block is written depends on the items next to it.
    std::vector<Item> items;
    QTextFrame* root = m_document.rootFrame();
    for (QTextFrame::iterator it = root->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            items.emplace_back(child);
        } else {
            items.emplace_back(it.currentBlock());
        }
    }
    auto isBareBlock = [](const Item& item) {
        const QTextBlock* block = std::get_if<QTextBlock>(&item);
        // A length of 1 is the block separator alone. An empty list item still shows its marker,
        // so it does not count as bare.
        return block && block->length() == 1 && !block->textList();
    };
    for (std::size_t index = 0; index < items.size(); ++index) {
        // Only the first and the last item can be skipped: a document of an empty block, a table
        // and an empty block is written as the table alone, while an empty block between two
        // tables is kept.
        const bool beforeFirstTable = index == 0 && items.size() > 1 && std::holds_alternative<QTextFrame*>(items[1]);
        const bool afterLastTable =
            index + 1 == items.size() && index > 0 && std::holds_alternative<QTextFrame*>(items[index - 1]);
        if ((beforeFirstTable || afterLastTable) && isBareBlock(items[index])) {
            continue;
        }
        if (const QTextBlock* block = std::get_if<QTextBlock>(&items[index])) {
            writeBlock(*block, false, "par");
        } else if (QTextTable* table = qobject_cast<QTextTable*>(std::get<QTextFrame*>(items[index]))) {
            writeTable(table);
        } else {
            // A frame that is no table gives its paragraphs to the text around it.
            writeFlattenedFrame(std::get<QTextFrame*>(items[index]), false);
        }
    }
}

void RtfDocumentWriter::writeFlattenedFrame(QTextFrame* frame, bool inTable)
{
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            writeFlattenedFrame(child, inTable);
        } else {
            writeBlock(it.currentBlock(), inTable, "par");
        }
    }
}

void RtfDocumentWriter::writeTable(QTextTable* table)
{
    const int columns = table->columns();
    const QList<QTextLength> constraints = table->format().columnWidthConstraints();
    std::vector<int> edges;
    int edge = 0;
    for (int column = 0; column < columns; ++column) {
        // Columns without a usable width share the table width equally: three columns get 3212
        // twips each, with edges at 3212, 6424 and 9636. A fixed 100 pixels gives 1500 twips, and
        // 50 percent gives 4819.
        int width = kTableWidthTwips / std::max(1, columns);
        if (constraints.size() == columns) {
            const QTextLength& length = constraints[column];
            if (length.type() == QTextLength::FixedLength)
                width = twips(length.rawValue());
            if (length.type() == QTextLength::PercentageLength)
                width = static_cast<int>(kTableWidthTwips * length.rawValue() / 100);
        }
        // \cellx states right edges measured from the table's start, not widths. At least one twip
        // for each column keeps the edges rising.
        edge += std::max(1, width);
        edges.push_back(edge);
    }
    for (int row = 0; row < table->rows(); ++row) {
        word("trowd");
        word("trgaph", 108);
        for (int right : edges)
            word("cellx", right);
        for (int column = 0; column < columns; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            std::vector<QTextBlock> blocks;
            // For a merged cell, cellAt() returns the same cell at every position it covers. Its
            // text is written at its top left position only; the others become empty cells, so
            // that each row has as many \cell as \cellx.
            if (cell.row() == row && cell.column() == column) {
                collectBlocks(cell.begin(), blocks);
            }
            if (blocks.empty()) {
                word("pard");
                word("intbl");
                word("cell");
                continue;
            }
            for (std::size_t index = 0; index < blocks.size(); ++index) {
                // \cell ends the last paragraph as well as the cell; a \par before it would add an
                // empty paragraph each time the table is written and read.
                writeBlock(blocks[index], true, index + 1 == blocks.size() ? "cell" : "par");
            }
        }
        word("row");
        m_body += "\r\n";
        m_needsDelimiter = false;
    }
}

// Writes one paragraph: its properties, its fragments with links and pictures, and the control
// word that ends it, "par" or "cell". A link is closed before that ending, so a link running over
// two paragraphs becomes two fields.
void RtfDocumentWriter::writeBlock(const QTextBlock& block, bool inTable, const char* ending)
{
    writeParagraphProperties(block, inTable);
    bool empty = true;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        const QString target = format.isAnchor() ? format.anchorHref() : QString();
        // Neighbouring fragments with the same target, such as a link with one bold word, stay in
        // one field. The field is closed only when the target changes or the link ends.
        if (m_inLink && target != m_linkTarget)
            closeLink();
        if (!m_inLink && !target.isEmpty())
            openLink(target);
        // Comes after openLink() so that the style changes fall inside the field's result group,
        // where closeLink() expects them.
        switchTo(format);
        empty = false;
        if (format.isImageFormat()) {
            const QTextImageFormat image = format.toImageFormat();
            // Qt joins equal neighbouring pictures into one fragment with one placeholder
            // character for each, so the text's length is the number of pictures.
            for (int count = 0; count < fragment.text().size(); ++count)
                writeImage(image);
        } else {
            text(fragment.text());
        }
    }
    if (m_inLink)
        closeLink();
    if (empty) {
        switchTo(block.charFormat()); // an empty line keeps the height of its font
    }
    word(ending);
    // Compares the characters; comparing the two pointers would depend on where the literals are
    // stored.
    if (std::string_view(ending) == "par") {
        m_body += "\r\n";
        // The line break already ends the control word, and RTF does not count it as text.
        m_needsDelimiter = false;
    }
}

void RtfDocumentWriter::writeParagraphProperties(const QTextBlock& block, bool inTable)
{
    const QTextBlockFormat format = block.blockFormat();
    // \pard resets the paragraph properties, so below only values that differ from the defaults
    // are written. It leaves character formatting alone, which is why m_current carries on from
    // one paragraph to the next.
    word("pard");
    if (inTable)
        word("intbl");
    const bool rightToLeft = format.layoutDirection() == Qt::RightToLeft;
    if (rightToLeft)
        word("rtlpar");
    switch (pageAlignment(format)) {
    case Qt::AlignHCenter: word("qc"); break;
    case Qt::AlignRight: word("qr"); break;
    case Qt::AlignJustify: word("qj"); break;
    default:
        if (rightToLeft)
            word("ql"); // a reader that mirrors the default would put it on the right
        break;
    }
    // \li has to hold everything that moves the text: the margin, the block's indent and, below,
    // the list's indent. With an indent width of 40, a margin of 40 in a list of indent 2 gives
    // 120 pixels or \li1800, which the builder splits up again.
    double left = format.leftMargin() + format.indent() * m_document.indentWidth();
    int firstIndent = twips(format.textIndent());
    if (QTextList* list = block.textList()) {
        left += list->format().indent() * m_document.indentWidth();
        // The negative first indent pulls the marker out to the left of the text, but no further
        // than the text itself is indented.
        firstIndent = -std::min(kBulletHangTwips, twips(left));
        writeListMarker(block);
    }
    if (firstIndent != 0)
        word("fi", firstIndent);
    if (const int value = twips(left); value != 0)
        word("li", value);
    if (const QTextList* list = block.textList())
        word("ls", listNumber(list));
    if (const int value = twips(format.rightMargin()); value != 0)
        word("ri", value);
    if (const int value = twips(format.topMargin()); value != 0)
        word("sb", value);
    if (const int value = twips(format.bottomMargin()); value != 0)
        word("sa", value);
    writeLineSpacing(format);
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        word("pagebb");
}

void RtfDocumentWriter::writeLineSpacing(const QTextBlockFormat& format)
{
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // 150 percent becomes \sl360\slmult1. 100 percent is 240, RTF's single spacing, and is
        // left out.
        if (const int lines = static_cast<int>(std::lround(format.lineHeight() * 240 / 100));
            lines > 0 && lines != 240) {
            word("sl", lines);
            word("slmult", 1);
        }
        break;
    case QTextBlockFormat::MinimumHeight:
        if (const int value = twips(format.lineHeight()); value > 0) {
            word("sl", value);
            word("slmult", 0);
        }
        break;
    case QTextBlockFormat::FixedHeight:
        if (const int value = twips(format.lineHeight()); value > 0) {
            // The sign carries the kind: 20 pixels as an exact height is \sl-300, as a minimum
            // height \sl300.
            word("sl", -value);
            word("slmult", 0);
        }
        break;
    default: break; // Qt's other kinds have no RTF form: single spacing
    }
}

// The form rich-edit controls write: the marker's text for readers without
// numbering, then the numbering itself.
void RtfDocumentWriter::writeListMarker(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    const QTextListFormat format = list->format();
    const QTextListFormat::Style style = format.style();
    // A list without a stated style counts as a bullet list, in line with the default case of
    // listLevel().
    const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
        || style == QTextListFormat::ListSquare || style == QTextListFormat::ListStyleUndefined;
    if (bullet) {
        int font = 0;
        QByteArray symbol;
        if (style == QTextListFormat::ListCircle) {
            font = fontIndex(QStringLiteral("Courier New"));
            symbol = "o";
        } else if (style == QTextListFormat::ListSquare) {
            font = fontIndex(QStringLiteral("Wingdings"), kSymbolCharset);
            symbol = "\\'a7";
        } else {
            font = fontIndex(QStringLiteral("Symbol"), kSymbolCharset);
            symbol = "\\'b7";
        }
        // The font number is used inside the marker's own groups only. Their closing braces undo
        // it for the reader, so m_current needs no change.
        const QByteArray fontNumber = QByteArray::number(font);
        m_body += "{\\pntext\\f" + fontNumber + " " + symbol + "\\tab}{\\*\\pn\\pnlvlblt\\pnf" + fontNumber
            + "\\pnindent0{\\pntxtb " + symbol + "}}";
    } else {
        const char* numbering = "pndec";
        switch (style) {
        case QTextListFormat::ListLowerAlpha: numbering = "pnlcltr"; break;
        case QTextListFormat::ListUpperAlpha: numbering = "pnucltr"; break;
        case QTextListFormat::ListLowerRoman: numbering = "pnlcrm"; break;
        case QTextListFormat::ListUpperRoman: numbering = "pnucrm"; break;
        default: break;
        }
        m_body += "{\\pntext\\f0 ";
        // Pieces appended straight to m_body bypass word(), so the flag has to be set by hand;
        // here the space has already ended \f0.
        m_needsDelimiter = false;
        // itemText() gives the finished marker, such as "3.", with the list's prefix and suffix
        // included.
        text(list->itemText(block));
        m_body += "\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\";
        m_body += numbering;
        if (!format.numberPrefix().isEmpty()) {
            m_body += "{\\pntxtb ";
            m_needsDelimiter = false;
            text(format.numberPrefix());
            m_body += "}";
        }
        m_body += "{\\pntxta ";
        m_needsDelimiter = false;
        // Qt numbers "1." when a list states no suffix of its own.
        text(format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : QStringLiteral("."));
        m_body += "}}";
    }
    m_needsDelimiter = false;
    // Old readers see the nesting through \li; \ilvl tells it to readers that know lists.
    word("ilvl", std::max(0, format.indent() - 1));
}

// Numbers lists from 1 in the order they are first met, because \ls0 means no list. List N stands
// at position N - 1 of m_lists, and listTables() relies on that.
int RtfDocumentWriter::listNumber(const QTextList* list)
{
    if (const auto found = m_listNumbers.constFind(list); found != m_listNumbers.constEnd()) {
        return *found;
    }
    m_lists.push_back(list);
    const int number = static_cast<int>(m_lists.size());
    m_listNumbers.insert(list, number);
    return number;
}

// Word processors read a paragraph's list from the list table, not from its
// {\pn} group: every level of a list is written with the list's own kind, so
// that a bullet at the second level stays a bullet there.
QByteArray RtfDocumentWriter::listTables()
{
    // A document without lists gets no list tables at all.
    if (m_lists.empty()) {
        return {};
    }
    constexpr int kLevels = 9;
    QByteArray lists = "{\\*\\listtable";
    QByteArray overrides = "{\\*\\listoverridetable";
    for (std::size_t index = 0; index < m_lists.size(); ++index) {
        // One number serves as list id, override number and template id, so that \ls2 in the body
        // leads through override 2 to the second list.
        const QByteArray number = QByteArray::number(static_cast<int>(index + 1));
        const QTextListFormat format = m_lists[index]->format();
        lists += "\r\n{\\list\\listtemplateid" + number + "\\listhybrid";
        for (int level = 0; level < kLevels; ++level)
            lists += listLevel(format, level);
        lists += "{\\listname ;}\\listid" + number + "}";
        overrides += "\r\n{\\listoverride\\listid" + number + "\\listoverridecount0\\ls" + number + "}";
    }
    return lists + "}\r\n" + overrides + "}\r\n";
}

// Writes one level of a list definition. The style comes from the list and is the same at each
// level; the indent grows with the level: at an indent width of 40 pixels, level 1 has \li1200 and
// \fi-360.
QByteArray RtfDocumentWriter::listLevel(const QTextListFormat& format, int level)
{
    const QTextListFormat::Style style = format.style();
    const int left = twips((level + 1) * m_document.indentWidth());
    const QByteArray indents = "\\fi" + QByteArray::number(-std::min(kBulletHangTwips, left)) + "\\li"
        + QByteArray::number(left) + "\\lin" + QByteArray::number(left);
    QByteArray result = "{\\listlevel";
    // \levelnfc has its own numbers for the kinds of marker, which do not match Qt's style values.
    int numberFormat = 0;
    switch (style) {
    case QTextListFormat::ListDecimal: numberFormat = 0; break;
    case QTextListFormat::ListUpperRoman: numberFormat = 1; break;
    case QTextListFormat::ListLowerRoman: numberFormat = 2; break;
    case QTextListFormat::ListUpperAlpha: numberFormat = 3; break;
    case QTextListFormat::ListLowerAlpha: numberFormat = 4; break;
    default: numberFormat = 23; break; // a bullet
    }
    const QByteArray nfc = QByteArray::number(numberFormat);
    result += "\\levelnfc" + nfc + "\\levelnfcn" + nfc + "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1";
    if (numberFormat == 23) {
        int font = 0;
        QByteArray symbol;
        if (style == QTextListFormat::ListCircle) {
            font = fontIndex(QStringLiteral("Courier New"));
            symbol = "o";
        } else if (style == QTextListFormat::ListSquare) {
            font = fontIndex(QStringLiteral("Wingdings"), kSymbolCharset);
            symbol = "\\u-3929 ?"; // U+F0A7, the square of Wingdings
        } else {
            font = fontIndex(QStringLiteral("Symbol"), kSymbolCharset);
            symbol = "\\u-3913 ?"; // U+F0B7, the bullet of Symbol
        }
        // The text of a level begins with its length, here one character. The group \levelnumbers
        // stays empty because a bullet contains no number.
        result += "{\\leveltext\\'01" + symbol + ";}{\\levelnumbers;}\\f" + QByteArray::number(font) + indents + "}";
        return result;
    }
    // The level's number stands between the list's prefix and suffix; characters 0 to 8 are level numbers.
    const QString prefix = format.numberPrefix();
    const QString suffix =
        format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : QStringLiteral(".");
    // The length counts characters, not the bytes of their escapes, and must fit into one byte.
    // For prefix "(" and suffix ")" it is 3, so level 0 reads \'03(\'00) and \levelnumbers holds
    // \'02, the place of the number counted from 1.
    const int length = std::min(255, static_cast<int>(prefix.size() + 1 + suffix.size()));
    auto hexByte = [](int value) {
        static constexpr char kHex[] = "0123456789abcdef";
        return QByteArray("\\'") + kHex[(value >> 4) & 0x0F] + kHex[value & 0x0F];
    };
    QByteArray text;
    bool needsDelimiter = false;
    for (const QChar character : prefix)
        appendEscaped(text, needsDelimiter, character.unicode());
    text += hexByte(level);
    // The placeholder's two hex digits are complete in themselves, so a suffix that starts with a
    // digit needs no space.
    needsDelimiter = false;
    for (const QChar character : suffix)
        appendEscaped(text, needsDelimiter, character.unicode());
    result += "{\\leveltext" + hexByte(length) + text + ";}{\\levelnumbers"
        + hexByte(std::min(255, int(prefix.size()) + 1)) + ";}" + indents + "}";
    return result;
}

// A link is a HYPERLINK field whose result is the link's text.
void RtfDocumentWriter::openLink(const QString& target)
{
    QString instruction = QStringLiteral("HYPERLINK ");
    QString address = target;
    // A target inside the document goes behind the \l switch without its "#": "#part" becomes
    // HYPERLINK \l "part".
    if (address.startsWith(QLatin1Char('#'))) {
        instruction += QStringLiteral("\\l ");
        address.remove(0, 1);
    }
    // Inside the field's quotes a backslash or a quote is escaped by a backslash.
    address.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    address.replace(QLatin1Char('"'), QLatin1String("\\\""));
    instruction += QLatin1Char('"') + address + QLatin1Char('"');
    m_body += "{\\field{\\*\\fldinst{";
    m_needsDelimiter = false;
    // text() escapes the instruction a second time, now for RTF itself. A backslash in the address
    // is doubled for the field and doubled again here, which makes four in the output.
    text(instruction);
    m_body += "}}{\\fldrslt{";
    m_needsDelimiter = false;
    m_inLink = true;
    m_linkTarget = target;
    // Saved before any style is written inside the field, because a reader returns to this style
    // when the field's groups close.
    m_styleBeforeLink = m_current;
}

// The three braces close the result's inner group, \fldrslt and \field. A reader then drops the
// formatting set inside them, so m_current goes back to the style from before the link; otherwise
// switchTo() would leave out changes that are needed.
void RtfDocumentWriter::closeLink()
{
    m_body += "}}}";
    m_needsDelimiter = false;
    m_inLink = false;
    m_linkTarget.clear();
    m_current = m_styleBeforeLink;
}

void RtfDocumentWriter::writeImage(const QTextImageFormat& format)
{
    const PictureBytes picture = pictureOf(m_document, format.name());
    // A picture without bytes or a known size is left out and the text goes on.
    if (picture.data.isEmpty() || !picture.size.isValid()) {
        return;
    }
    double width = format.width() > 0 ? format.width() : picture.size.width();
    double height = format.height() > 0 ? format.height() : picture.size.height();
    // With one side given, the other follows the picture's proportions: 400 by 200 pixels shown at
    // width 100 gets height 50.
    if (format.width() > 0 && format.height() <= 0)
        height = width * picture.size.height() / picture.size.width();
    if (format.height() > 0 && format.width() <= 0)
        width = height * picture.size.width() / picture.size.height();
    m_body += "{\\pict\\";
    m_body += picture.blip;
    m_needsDelimiter = true;
    // \picw and \pich state the picture's own pixels, the two goal words the size it is shown at,
    // in twips. The builder's display size can thus differ from the stored picture.
    word("picw", picture.size.width());
    word("pich", picture.size.height());
    word("picwgoal", twips(width));
    word("pichgoal", twips(height));
    static constexpr char kHex[] = "0123456789abcdef";
    QByteArray hex;
    const qsizetype lineBytes = 64;
    // Two digits for each byte, and a line break of two characters for every 64 bytes.
    hex.reserve(picture.data.size() * 2 + picture.data.size() / lineBytes * 2 + 2);
    for (qsizetype index = 0; index < picture.data.size(); ++index) {
        // The first byte gets a line break too. It ends \pichgoal; without it the first hex digits
        // would be read as part of that number.
        if (index % lineBytes == 0)
            hex += "\r\n";
        const auto byte = static_cast<unsigned char>(picture.data[index]);
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0F];
    }
    m_body += hex;
    m_body += "}";
    m_needsDelimiter = false;
}

// Reduces a Qt format to what this writer can express. Looking up the font and the colours also
// registers them, so a style must be taken before the header is made.
RtfDocumentWriter::WrittenStyle RtfDocumentWriter::styleOf(const QTextCharFormat& format)
{
    WrittenStyle style;
    QStringList families = format.fontFamilies().toStringList();
    // A format may state a single family in the older property instead of a list.
    if (families.isEmpty() && format.hasProperty(QTextFormat::FontFamily)) {
        families << format.stringProperty(QTextFormat::FontFamily);
    }
    // Only the first family is written. A format without one uses entry 0, the default font.
    style.font = families.isEmpty() || families.front().isEmpty() ? 0 : fontIndex(families.front());
    double points = m_defaultPointSize;
    if (format.hasProperty(QTextFormat::FontPointSize)) {
        points = format.fontPointSize();
    } else if (format.hasProperty(QTextFormat::FontPixelSize)) {
        points = format.intProperty(QTextFormat::FontPixelSize) * 0.75;
    }
    // RTF counts in half points: 11.5 points become \fs23. The lower limit keeps the size above
    // zero.
    style.sizeHalfPoints = std::max(1, static_cast<int>(std::lround(points * 2)));
    style.bold = format.fontWeight() >= QFont::DemiBold;
    style.italic = format.fontItalic();
    style.strike = format.fontStrikeOut();
    style.underline = underlineOf(format);
    // Without a stated brush the index keeps its default instead of registering whatever colour an
    // unset brush reports.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        style.foreground = colorIndex(format.foreground().color().rgb());
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        style.background = colorIndex(format.background().color().rgb());
    }
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        style.vertical = VerticalPosition::Superscript;
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        style.vertical = VerticalPosition::Subscript;
    return style;
}

// Writes control words only for the properties that differ from m_current, then makes the new
// style current. This holds only while m_current matches what a reader has at this point, so code
// that writes formatting or closes groups around it must restore or update it.
void RtfDocumentWriter::switchTo(const QTextCharFormat& format)
{
    const WrittenStyle target = styleOf(format);
    if (target.font != m_current.font)
        word("f", target.font);
    if (target.sizeHalfPoints != m_current.sizeHalfPoints)
        word("fs", target.sizeHalfPoints);
    // A switch such as \b stays on until \b0 turns it off, so leaving bold text needs a word of
    // its own.
    if (target.bold != m_current.bold)
        target.bold ? word("b") : word("b", 0);
    if (target.italic != m_current.italic)
        target.italic ? word("i") : word("i", 0);
    if (target.strike != m_current.strike)
        target.strike ? word("strike") : word("strike", 0);
    if (target.underline != m_current.underline) {
        switch (target.underline) {
        case UnderlineKind::None: word("ulnone"); break;
        case UnderlineKind::Single: word("ul"); break;
        case UnderlineKind::Dotted: word("uld"); break;
        case UnderlineKind::Dashed: word("uldash"); break;
        case UnderlineKind::Wave: word("ulwave"); break;
        }
    }
    if (target.foreground != m_current.foreground)
        word("cf", target.foreground);
    if (target.background != m_current.background)
        word("highlight", target.background);
    if (target.vertical != m_current.vertical) {
        switch (target.vertical) {
        case VerticalPosition::Normal: word("nosupersub"); break;
        case VerticalPosition::Superscript: word("super"); break;
        case VerticalPosition::Subscript: word("sub"); break;
        }
    }
    m_current = target;
}

// The backslash ends a control word still open before it, so no space is needed here. The new word
// is left open for the next character to settle.
void RtfDocumentWriter::word(const char* controlWord)
{
    m_body += '\\';
    m_body += controlWord;
    m_needsDelimiter = true;
}

void RtfDocumentWriter::word(const char* controlWord, int parameter)
{
    m_body += '\\';
    m_body += controlWord;
    m_body += QByteArray::number(parameter);
    m_needsDelimiter = true;
}

// Goes through the UTF-16 units one by one, with the delimiter flag of the body carried along.
void RtfDocumentWriter::text(const QString& value)
{
    for (const QChar character : value) {
        this->character(character.unicode());
    }
}

void RtfDocumentWriter::character(char16_t value)
{
    appendEscaped(m_body, m_needsDelimiter, value);
}

// A new name gets the next number, which is both its position in m_fonts and the N of \fN in text
// already written. Entries must therefore not be removed or reordered.
int RtfDocumentWriter::fontIndex(const QString& name, int charset)
{
    if (const auto found = m_fontIndexes.constFind(name); found != m_fontIndexes.constEnd()) {
        return *found;
    }
    const int index = static_cast<int>(m_fonts.size());
    m_fonts.push_back(FontEntry{name, charset});
    m_fontIndexes.insert(name, index);
    return index;
}

int RtfDocumentWriter::colorIndex(QRgb color)
{
    // RTF colours have no transparency, so the alpha value is made opaque: a half transparent red
    // shares the entry of the full red.
    color |= 0xFF000000u;
    if (const auto found = m_colorIndexes.constFind(color); found != m_colorIndexes.constEnd()) {
        return *found;
    }
    const int index = static_cast<int>(m_colors.size());
    m_colors.push_back(color);
    m_colorIndexes.insert(color, index);
    return index;
}

} // namespace richtext
