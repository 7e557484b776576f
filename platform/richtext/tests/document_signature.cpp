/*
 * Turns a document into lines of text that tests can compare or search. frameSignature walks the
 * frames and tables from the root frame, blockSignature writes one line for each text block it
 * meets, and runSignature describes the format of each fragment in that block. Lengths and sizes
 * pass through number(), so tiny rounding differences do not show. Tests match pieces of these
 * lines literally, so a change of wording, order or spacing here breaks their expectations.
 */
#include "document_signature.h"

#include <QFile>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

#include <cmath>

namespace richtext::testing {
namespace {

// Keeps one decimal: 9.333 gives "9.3" and 12.0 gives "12", so a size that went through twips
// still compares equal.
QString number(double value)
{
    return QString::number(std::round(value * 10) / 10);
}

// The alignment as it shows on the page: a right-to-left block mirrors Qt's
// left and right unless they are absolute.
QString alignmentName(Qt::Alignment alignment, Qt::LayoutDirection direction)
{
    // The mask removes the vertical flags and AlignAbsolute, without which the equality tests and
    // the switch below would miss. A right-to-left block with plain AlignLeft gives "right"; with
    // AlignAbsolute added it stays "left". No horizontal flag at all reads as "left".
    Qt::Alignment horizontal = alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
    if (direction == Qt::RightToLeft && !(alignment & Qt::AlignAbsolute)) {
        if (horizontal == Qt::AlignLeft)
            horizontal = Qt::AlignRight;
        else if (horizontal == Qt::AlignRight)
            horizontal = Qt::AlignLeft;
    }
    switch (horizontal) {
    case Qt::AlignHCenter: return QStringLiteral("center");
    case Qt::AlignRight: return QStringLiteral("right");
    case Qt::AlignJustify: return QStringLiteral("justify");
    default: return QStringLiteral("left");
    }
}

// Family and size are written for every run, falling back on the document's default font, so a run
// that relies on the default equals one that names the same font. The other parts appear only when
// set, in a fixed order.
QString runSignature(const QTextDocument& document, const QTextCharFormat& format)
{
    QStringList parts;
    const QStringList families = format.fontFamilies().toStringList();
    parts << (families.isEmpty() ? document.defaultFont().family() : families.front());
    parts << number(format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                   : document.defaultFont().pointSizeF());
    if (format.fontWeight() >= QFont::DemiBold)
        parts << QStringLiteral("bold");
    if (format.fontItalic())
        parts << QStringLiteral("italic");
    // Either the flag or the style is enough. The style's number is part of the text, so a wavy
    // and a single underline differ.
    if (format.fontUnderline() || format.underlineStyle() != QTextCharFormat::NoUnderline)
        parts << QStringLiteral("underline%1").arg(int(format.underlineStyle()));
    if (format.fontStrikeOut())
        parts << QStringLiteral("strike");
    // Colours are written only when the format sets a brush, so explicit black text differs from
    // text with no colour of its own.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        parts << QStringLiteral("fg") + format.foreground().color().name();
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        parts << QStringLiteral("bg") + format.background().color().name();
    if (format.verticalAlignment() != QTextCharFormat::AlignNormal)
        parts << QStringLiteral("valign%1").arg(int(format.verticalAlignment()));
    if (format.isAnchor() && !format.anchorHref().isEmpty())
        parts << QStringLiteral("link=") + format.anchorHref();
    if (format.isImageFormat()) {
        const QTextImageFormat image = format.toImageFormat();
        parts << QStringLiteral("image %1x%2").arg(number(image.width()), number(image.height()));
    }
    return parts.join(QLatin1Char(' '));
}

// The place leads the line: "P" outside tables, or "cell0,1" for row 0, column 1. Margins and the
// first-line indent follow, then the optional parts, and after the bar the runs as "[format]
// text".
QString blockSignature(const QTextDocument& document, const QTextBlock& block, const QString& place)
{
    const QTextBlockFormat format = block.blockFormat();
    QString line = QStringLiteral("%1 %2 li=%3 fi=%4 ri=%5 sb=%6 sa=%7")
                       .arg(place, alignmentName(format.alignment(), format.layoutDirection()),
                            number(format.leftMargin()), number(format.textIndent()), number(format.rightMargin()),
                            number(format.topMargin()), number(format.bottomMargin()));
    if (format.layoutDirection() == Qt::RightToLeft) {
        line += QStringLiteral(" rtl");
    }
    // Written as value/type: "line=115/1" is proportional spacing, type 1, of 115 percent.
    if (format.lineHeightType() != QTextBlockFormat::SingleHeight) {
        line += QStringLiteral(" line=%1/%2").arg(number(format.lineHeight())).arg(format.lineHeightType());
    }
    // Qt numbers its list styles downwards: -1 to -3 are bullets, and ListDecimal, -4, and those
    // below it are numbers or letters. That is why the test is "at most ListDecimal".
    if (const QTextList* list = block.textList()) {
        // A bullet's item text is never shown: only numbers are compared.
        const bool numbered = list->format().style() <= QTextListFormat::ListDecimal;
        line += QStringLiteral(" list=%1/%2 item=%3")
                    .arg(int(list->format().style()))
                    .arg(list->format().indent())
                    .arg(numbered ? list->itemText(block) : QString());
    }
    line += QStringLiteral(" |");
    // Qt splits a block into fragments wherever the character format changes, so each pair of
    // brackets stands for one stretch of equal formatting.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        line += QStringLiteral(" [%1] %2").arg(runSignature(document, fragment.charFormat()), fragment.text());
    }
    return line;
}

// The iterator has a null current frame when it stands on a block, so both casts fail and the last
// branch takes the block. A table gets a line with its size and then its cells row by row; another
// frame is entered recursively under the same place name. Lines are appended in document order, so
// the order of content is compared too.
void frameSignature(const QTextDocument& document, QTextFrame* frame, const QString& place, QStringList& lines)
{
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextTable* table = qobject_cast<QTextTable*>(it.currentFrame())) {
            lines << QStringLiteral("table %1x%2").arg(table->rows()).arg(table->columns());
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 0; column < table->columns(); ++column) {
                    // A merged cell is returned for each position it covers, so its blocks are
                    // listed once per position.
                    const QTextTableCell cell = table->cellAt(row, column);
                    for (QTextFrame::iterator cellIt = cell.begin(); !cellIt.atEnd(); ++cellIt) {
                        if (!cellIt.currentFrame()) {
                            lines << blockSignature(document, cellIt.currentBlock(),
                                                    QStringLiteral("cell%1,%2").arg(row).arg(column));
                        }
                    }
                }
            }
        } else if (QTextFrame* child = it.currentFrame()) {
            frameSignature(document, child, place, lines);
        } else {
            lines << blockSignature(document, it.currentBlock(), place);
        }
    }
}

} // namespace

QString documentSignature(const QTextDocument& document)
{
    QStringList lines;
    frameSignature(document, document.rootFrame(), QStringLiteral("P"), lines);
    return lines.join(QLatin1Char('\n'));
}

QByteArray readTestFile(const QString& relativePath)
{
    // The macro has to expand to a string literal, as it is joined with "/" at compile time.
    QFile file(QStringLiteral(RICHTEXT_TEST_DATA_DIR "/") + relativePath);
    // A file that cannot be opened gives an empty array, so callers check for emptiness before
    // using the data.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

} // namespace richtext::testing
