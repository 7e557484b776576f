/*
 * Builds a QTextDocument from the paragraphs and tables the reader hands over, in the order they
 * are to appear. One cursor stays at the end of the document between calls; a flag tells whether
 * it stands in an empty block that the next paragraph must fill instead of adding another. Each
 * paragraph gets its block format first, then its runs, then its list. Character formats, pictures
 * and lists are kept in hashes for the whole build, so repeated styles and pictures cost one
 * lookup and paragraphs with the same list key join one QTextList.
 */
#include "platform/richtext/rtf_document_builder.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

namespace richtext {
namespace {

constexpr double kTwipsPerPixel = 15.0; // 1440 twips per inch at 96 pixels per inch
constexpr double kMaxImageSidePixels = 10000;

double pixels(int twips)
{
    return twips / kTwipsPerPixel;
}

Qt::Alignment qtAlignment(ParagraphAlignment alignment)
{
    switch (alignment) {
    case ParagraphAlignment::Center: return Qt::AlignHCenter;
    case ParagraphAlignment::Right: return Qt::AlignRight;
    case ParagraphAlignment::Justify: return Qt::AlignJustify;
    case ParagraphAlignment::Left: break;
    }
    return Qt::AlignLeft;
}

QTextCharFormat::UnderlineStyle qtUnderline(UnderlineKind kind)
{
    switch (kind) {
    case UnderlineKind::Single: return QTextCharFormat::SingleUnderline;
    case UnderlineKind::Dotted: return QTextCharFormat::DotLine;
    case UnderlineKind::Dashed: return QTextCharFormat::DashUnderline;
    case UnderlineKind::Wave: return QTextCharFormat::WaveUnderline;
    case UnderlineKind::None: break;
    }
    return QTextCharFormat::NoUnderline;
}

} // namespace

// Both references are kept, so the document and the tables must outlive the builder. The cursor
// goes to the end so that content already in the document stays in front.
RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument& document, const RtfTables& tables)
    : m_document(document),
      m_tables(tables),
      m_cursor(&document)
{
    m_cursor.movePosition(QTextCursor::End);
    m_cursor.beginEditBlock();
}

// Pairs with beginEditBlock() in the constructor, so the document must still exist when the
// builder is destroyed.
RtfDocumentBuilder::~RtfDocumentBuilder()
{
    m_cursor.endEditBlock();
}

// With Qt's default indent width of 40 pixels this gives 600 twips.
int RtfDocumentBuilder::listIndentTwips() const
{
    return static_cast<int>(m_document.indentWidth() * kTwipsPerPixel);
}

// The first paragraph fills the block that is already there; without the flag the document would
// begin with an extra empty line.
void RtfDocumentBuilder::addParagraph(const RtfParagraph& paragraph)
{
    insertParagraph(m_cursor, paragraph, m_currentBlockIsFresh);
    m_currentBlockIsFresh = false;
}

void RtfDocumentBuilder::addTable(const RtfTable& table)
{
    if (table.rows.empty()) {
        return;
    }
    // The widest row sets the column count, with at least one column because Qt makes no table
    // without any. Shorter rows leave their last cells empty.
    int columns = 1;
    for (const RtfTableRow& row : table.rows) {
        columns = std::max<int>(columns, static_cast<int>(row.cells.size()));
    }
    columns = std::min(columns, kMaxTableColumns);

    QTextTableFormat format;
    format.setBorderCollapse(true);
    format.setBorder(1);
    format.setCellPadding(2);
    // Only the first row's edges give widths, and only if there is one for each column; otherwise
    // Qt lays the columns out itself. Edges at 1500 and 4500 twips become widths of 100 and 200
    // pixels. An edge that does not lie beyond the one before gives the minimum of one pixel.
    const std::vector<int>& edges = table.rows.front().cellRightEdgesTwips;
    if (static_cast<int>(edges.size()) == columns) {
        QList<QTextLength> widths;
        int left = 0;
        for (int edge : edges) {
            widths.append(QTextLength(QTextLength::FixedLength, std::max(1.0, pixels(edge - left))));
            left = edge;
        }
        format.setColumnWidthConstraints(widths);
    }

    QTextTable* textTable = m_cursor.insertTable(static_cast<int>(table.rows.size()), columns, format);
    for (int rowIndex = 0; rowIndex < static_cast<int>(table.rows.size()); ++rowIndex) {
        const RtfTableRow& row = table.rows[rowIndex];
        for (int cellIndex = 0; cellIndex < static_cast<int>(row.cells.size()); ++cellIndex) {
            // Cells beyond the column limit go into the last column rather than being lost.
            const int column = std::min(cellIndex, columns - 1);
            // The last position of the cell, so that a cell beyond the limit is appended after
            // what the last column already holds.
            QTextCursor cellCursor = textTable->cellAt(rowIndex, column).lastCursorPosition();
            // A new cell holds one empty block, which its first paragraph reuses. With 64 columns,
            // cell 64 shares column 63 with the cell before it and has to start a block of its
            // own.
            bool fresh = cellIndex < columns;
            for (const RtfParagraph& paragraph : row.cells[cellIndex]) {
                insertParagraph(cellCursor, paragraph, fresh);
                fresh = false;
            }
        }
    }
    // Qt keeps a block after every table. The cursor leaves the last cell for that block, and a
    // length of 1, the block separator alone, means that it is empty and the next paragraph can
    // take it.
    m_cursor = textTable->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_cursor.movePosition(QTextCursor::EndOfBlock);
    m_currentBlockIsFresh = m_cursor.block().length() == 1;
}

void RtfDocumentBuilder::insertParagraph(QTextCursor& cursor, const RtfParagraph& paragraph, bool reuseCurrentBlock)
{
    const QTextBlockFormat format = blockFormat(paragraph);
    // This refers to an entry of m_formats, which may move when another format is inserted, so it
    // must be used before insertRun() runs.
    const QTextCharFormat& markFormat = characterFormat(paragraph.endStyle);
    if (reuseCurrentBlock) {
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(markFormat);
    } else {
        cursor.insertBlock(format, markFormat);
    }
    for (const RtfRun& run : paragraph.runs) {
        insertRun(cursor, run);
    }
    // The list comes last because Qt stores list membership in the block's format: setting the
    // block format afterwards would take the paragraph out of its list again.
    if (paragraph.marker.present) {
        attachToList(cursor, paragraph.marker);
    }
}

void RtfDocumentBuilder::insertRun(QTextCursor& cursor, const RtfRun& run)
{
    if (run.imageData.isEmpty()) {
        if (!run.text.isEmpty()) {
            cursor.insertText(run.text, characterFormat(run.style));
        }
        return;
    }
    const QString name = addImage(run);
    // A picture that cannot be decoded is left out; the rest of the paragraph is kept.
    if (name.isEmpty()) {
        return;
    }
    QTextImageFormat format;
    // Taking over the run's character format first keeps a link or a background on the picture.
    format.merge(characterFormat(run.style));
    format.setName(name);
    // The stated size counts only when both sides are given; otherwise Qt shows the picture at its
    // own size.
    if (run.imageWidth > 0 && run.imageHeight > 0) {
        format.setWidth(std::min(run.imageWidth, kMaxImageSidePixels));
        format.setHeight(std::min(run.imageHeight, kMaxImageSidePixels));
    }
    cursor.insertImage(format);
}

// Pictures are named by a data URL of their own bytes, so that the HTML of a
// document shows them without any resource lookup and the writer gets the
// original PNG or JPEG back without encoding it again.
QString RtfDocumentBuilder::addImage(const RtfRun& run)
{
    // The bytes themselves are the key, so a logo repeated in a letter is decoded and registered
    // once. Failures are not remembered and are tried again.
    if (const auto known = m_imageNames.constFind(run.imageData); known != m_imageNames.constEnd()) {
        return *known;
    }
    const QImage image = QImage::fromData(run.imageData, run.imageFormat.constData());
    if (image.isNull()) {
        return {};
    }
    const QString name = QStringLiteral("data:image/%1;base64,%2")
                             .arg(QString::fromLatin1(run.imageFormat), QString::fromLatin1(run.imageData.toBase64()));
    // Registers the decoded image under the same URL as its name, so that the layout finds it
    // without decoding the URL.
    m_document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    m_imageNames.insert(run.imageData, name);
    return name;
}

void RtfDocumentBuilder::attachToList(QTextCursor& cursor, const ListMarker& marker)
{
    // The first paragraph with a key decides the look of the list; the style and level of later
    // markers with that key are not looked at.
    if (QTextList* list = m_lists.value(marker.key)) {
        list->add(cursor.block());
        return;
    }
    QTextListFormat format;
    format.setStyle(marker.style);
    // Qt counts list indents from 1, the marker's levels from 0.
    format.setIndent(marker.level + 1);
    const bool numbered = marker.style != QTextListFormat::ListDisc && marker.style != QTextListFormat::ListCircle
        && marker.style != QTextListFormat::ListSquare;
    if (numbered) {
        format.setNumberPrefix(marker.prefix);
        format.setNumberSuffix(marker.suffix);
    }
    m_lists.insert(marker.key, cursor.createList(format));
}

// Turns a style into a Qt format once and returns the cached entry afterwards. The returned
// reference holds only until the next new style is inserted.
const QTextCharFormat& RtfDocumentBuilder::characterFormat(const CharacterStyle& style)
{
    if (const auto cached = m_formats.constFind(style); cached != m_formats.constEnd()) {
        return *cached;
    }
    QTextCharFormat format;
    // A font that is not in the table, or has no name, sets no family, so the document's default
    // font applies.
    if (const auto font = m_tables.fonts.constFind(style.font);
        font != m_tables.fonts.constEnd() && !font->name.isEmpty()) {
        format.setFontFamilies(QStringList{font->name});
    }
    if (style.sizeHalfPoints > 0) {
        format.setFontPointSize(style.sizeHalfPoints / 2.0);
    }
    if (style.bold) {
        format.setFontWeight(QFont::Bold);
    }
    if (style.italic) {
        format.setFontItalic(true);
    }
    if (style.underline != UnderlineKind::None) {
        format.setUnderlineStyle(qtUnderline(style.underline));
    }
    if (style.strike) {
        format.setFontStrikeOut(true);
    }
    // Index 0 and indexes outside the table give an invalid colour; the property then stays unset
    // and the text follows the default colour.
    if (const QColor color = m_tables.color(style.foreground); color.isValid()) {
        format.setForeground(color);
    }
    if (const QColor color = m_tables.color(style.background); color.isValid()) {
        format.setBackground(color);
    }
    if (const QString link = m_tables.link(style.link); !link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(link);
    }
    if (style.vertical == VerticalPosition::Superscript) {
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (style.vertical == VerticalPosition::Subscript) {
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    }
    return *m_formats.insert(style, format);
}

QTextBlockFormat RtfDocumentBuilder::blockFormat(const RtfParagraph& paragraph) const
{
    const ParagraphStyle& style = paragraph.style;
    QTextBlockFormat format;
    if (style.rightToLeft) {
        // RTF's left and right are the page's; Qt mirrors them in a right-to-left block unless told not to.
        format.setLayoutDirection(Qt::RightToLeft);
        // Only left and right need AlignAbsolute, since centred and justified text has no side to
        // mirror. Left is set here too, because an unset alignment would put a right-to-left
        // paragraph on the right.
        const Qt::Alignment alignment = qtAlignment(style.alignment);
        format.setAlignment(alignment & (Qt::AlignLeft | Qt::AlignRight) ? alignment | Qt::AlignAbsolute : alignment);
    } else if (style.alignment != ParagraphAlignment::Left) {
        format.setAlignment(qtAlignment(style.alignment));
    }
    if (paragraph.marker.present) {
        // The list's own indent places the text; the rest of \li stays a margin.
        const double listIndent = (paragraph.marker.level + 1) * m_document.indentWidth();
        // With an indent width of 40 pixels, a marker at level 1 takes 80 pixels; \li1800 is 120
        // pixels, so a margin of 40 remains. A smaller \li gives no negative margin.
        format.setLeftMargin(std::max(0.0, pixels(style.leftIndentTwips) - listIndent));
    } else {
        if (style.leftIndentTwips != 0)
            format.setLeftMargin(pixels(style.leftIndentTwips));
        if (style.firstIndentTwips != 0)
            format.setTextIndent(pixels(style.firstIndentTwips));
    }
    if (style.rightIndentTwips != 0)
        format.setRightMargin(pixels(style.rightIndentTwips));
    if (style.spaceBeforeTwips != 0)
        format.setTopMargin(pixels(style.spaceBeforeTwips));
    if (style.spaceAfterTwips != 0)
        format.setBottomMargin(pixels(style.spaceAfterTwips));
    if (style.lineSpacing != 0) {
        if (style.lineSpacingMultiple && style.lineSpacing > 0) {
            // 240 is one line, so \sl360 with \slmult1 becomes 150 percent. A negative multiple
            // sets nothing and leaves single spacing.
            format.setLineHeight(style.lineSpacing * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
        } else if (!style.lineSpacingMultiple) {
            // Positive: at least that much; negative: exactly that much.
            format.setLineHeight(pixels(std::abs(style.lineSpacing)),
                                 style.lineSpacing > 0 ? QTextBlockFormat::MinimumHeight
                                                       : QTextBlockFormat::FixedHeight);
        }
    }
    if (style.pageBreakBefore) {
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    }
    return format;
}

} // namespace richtext
