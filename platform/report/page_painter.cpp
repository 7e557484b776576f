/*
 * Paints prepared pages item by item through a QPainter, working in template units and leaving the
 * enlargement to the painter's transform. Page painting sets the scale and rendering hints once,
 * then sends each item by its kind to a drawing routine; texts and pictures get their frame last,
 * so it lies over the content. One font cache lives for the length of a page and is passed down to
 * the plain texts. The item routines change the painter's pen, brush and font freely: painting a
 * whole page restores them at its end, while a caller that paints a single item gets the painter
 * back as the item left it.
 */
#include "platform/report/page_painter.h"

#include "platform/report/drawing_picture.h"

#include "platform/report/text_measure.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>
#include <optional>

namespace report {

namespace {

// Joins one horizontal and one vertical flag, since Qt keeps both in the same value: Right with
// Center gives AlignRight | AlignVCenter.
Qt::Alignment alignmentOf(const PreparedItem& item)
{
    Qt::Alignment alignment;
    switch (item.horizontalAlign) {
    case HorizontalAlign::Left: alignment |= Qt::AlignLeft; break;
    case HorizontalAlign::Right: alignment |= Qt::AlignRight; break;
    case HorizontalAlign::Center: alignment |= Qt::AlignHCenter; break;
    case HorizontalAlign::Justify: alignment |= Qt::AlignJustify; break;
    }
    switch (item.verticalAlign) {
    case VerticalAlign::Top: alignment |= Qt::AlignTop; break;
    case VerticalAlign::Bottom: alignment |= Qt::AlignBottom; break;
    case VerticalAlign::Center: alignment |= Qt::AlignVCenter; break;
    }
    return alignment;
}

// clNone and the colours the reader did not know arrive invalid: they draw no
// line at all, as the reader's warning tells the user.
QPen framePen(const PreparedItem& item)
{
    if (!item.frame.color.isValid())
        return QPen(Qt::NoPen);
    QPen pen(item.frame.color);
    pen.setWidthF(item.frame.width);
    return pen;
}

} // namespace

// The font of the texts painted last: a page holds hundreds of texts in a few
// fonts, and making the font, its metrics and the painter's font anew for each
// one was most of the cost of a dense page.
struct PagePainter::TextState {
    // False until the first text. Without it, a first text whose font equals a default ReportFont
    // would pass for cached, with no metrics made.
    bool known = false;
    ReportFont font; // its colour aside
    QFont qtFont;
    // Optional because the metrics need a painter and its device, which are known only once a text
    // is drawn.
    std::optional<QFontMetricsF> metrics;

    // Must run before each plain text is measured or drawn: it leaves the wanted font on the
    // painter and matching metrics in the cache. The colour is blanked in the key, so a red and a
    // black text in the same font share one entry; the caller sets the pen itself. The device's
    // resolution is not part of the key, so one state serves one painter only.
    void use(QPainter& painter, const ReportFont& wanted, double deviceDpi)
    {
        ReportFont key = wanted;
        key.color = QColor();
        if (!known || !(key == font)) {
            font = key;
            qtFont = TextMeasure::qtFont(wanted, deviceDpi);
            painter.setFont(qtFont);
            // Measured with the painter's own font and device, so the sizes agree with what
            // drawText will produce there.
            metrics.emplace(painter.font(), painter.device());
            known = true;
        } else if (painter.font() != qtFont) { // another item's drawing set its own
            painter.setFont(qtFont);
        }
    }
};

void PagePainter::paint(QPainter& painter, const PreparedPage& page, double scale)
{
    // Read once for the page and handed to each text for its font; 96, the template's own units
    // per inch, stands in when the painter has no device.
    const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Shared by all items of the page, so a run of texts in one font sets it up once.
    TextState state;
    for (const PreparedItem& item : page.items)
        paintItem(painter, item, deviceDpi, state);
    painter.restore();
}

// Expects the same scale and origin as the page painting, so the mark falls on the item.
void PagePainter::highlight(QPainter& painter, const QRectF& rect, double scale)
{
    painter.save();
    painter.scale(scale, scale);
    QPen pen(QColor(255, 128, 0));
    pen.setWidthF(2);
    painter.setPen(pen);
    // An alpha of 60 out of 255 leaves the item readable under the tint.
    painter.setBrush(QColor(255, 200, 0, 60));
    // Grown by 1 unit per side: the 2-unit pen is centred on that line, so its stroke covers from
    // the item's edge to 2 units outside and hides nothing within.
    painter.drawRect(rect.adjusted(-1, -1, 1, 1));
    painter.restore();
}

// Starts with an empty font cache on each call, so the font and metrics are made anew for a text
// item; a whole page goes through the overload that shares the state.
void PagePainter::paintItem(QPainter& painter, const PreparedItem& item, double deviceDpi)
{
    TextState state;
    paintItem(painter, item, deviceDpi, state);
}

// The fill goes first, then the content, then the frame. Shapes and check boxes draw their own
// outline, so they get no separate frame.
void PagePainter::paintItem(QPainter& painter, const PreparedItem& item, double deviceDpi, TextState& state)
{
    switch (item.kind) {
    case PreparedItem::Kind::Text:
        if (item.fill.isValid())
            painter.fillRect(item.rect, item.fill);
        paintText(painter, item, deviceDpi, state);
        paintFrame(painter, item);
        break;
    case PreparedItem::Kind::RichText:
        if (item.fill.isValid())
            painter.fillRect(item.rect, item.fill);
        paintRichText(painter, item);
        paintFrame(painter, item);
        break;
    case PreparedItem::Kind::Line:
        if (item.frame.color.isValid()) {
            painter.setPen(framePen(item));
            // The line is the rectangle's diagonal: zero height gives a horizontal line, zero
            // width a vertical one.
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
        }
        break;
    case PreparedItem::Kind::Shape: paintShape(painter, item); break;
    case PreparedItem::Kind::Picture:
        paintPicture(painter, item);
        paintFrame(painter, item);
        break;
    case PreparedItem::Kind::CheckBox: paintCheckBox(painter, item); break;
    }
}

// Draws upright texts inside the object's gaps and clips them only when they overflow; rotated
// ones are drawn about the centre, without gaps or clip. An empty text returns before the font is
// touched, though its fill and frame are still drawn by the caller.
void PagePainter::paintText(QPainter& painter, const PreparedItem& item, double deviceDpi, TextState& state)
{
    if (item.text.isEmpty())
        return;
    state.use(painter, item.font, deviceDpi);
    painter.setPen(item.font.color.isValid() ? item.font.color : QColor(Qt::black));
    QTextOption option(alignmentOf(item));
    option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    if (item.rotation == 0) {
        const QRectF inner =
            item.rect.adjusted(TextMeasure::gapX, TextMeasure::gapY, -TextMeasure::gapX, -TextMeasure::gapY);
        // A clip costs a graphics state in a PDF: only a text that overflows its object gets one.
        const int flags = int(alignmentOf(item)) | (item.wordWrap ? Qt::TextWordWrap : 0);
        // The flags repeat the alignment and wrapping of the text option, so the measured box is
        // the one the drawing will fill.
        const QRectF needed = state.metrics->boundingRect(inner, flags, item.text);
        // One unit of tolerance per side: for an object from 0 to 100, a text reaching from -0.5
        // to 100.8 is still drawn without a clip.
        if (item.rect.adjusted(-1, -1, 1, 1).contains(needed)) {
            painter.drawText(inner, item.text, option);
            return;
        }
        painter.save();
        painter.setClipRect(item.rect.adjusted(-1, -1, 1, 1));
        painter.drawText(inner, item.text, option);
        painter.restore();
        return;
    }
    // Rotated texts turn about the object's centre; a slanted one may use the
    // object's diagonal as its line.
    painter.save();
    painter.translate(item.rect.center());
    // QPainter turns clockwise for positive angles, so the minus sign makes a positive rotation
    // turn anticlockwise.
    painter.rotate(-item.rotation);
    // True for 90 and 270, where the text runs along the object's height and the two sides change
    // places.
    const bool quarterTurn = item.rotation % 180 == 90;
    // At 45 degrees, an object of 30 by 40 gives a line of 50, its diagonal; at 0 or 180 the width
    // is kept.
    const double width = quarterTurn
        ? item.rect.height()
        : (item.rotation % 180 == 0 ? item.rect.width() : std::hypot(item.rect.width(), item.rect.height()));
    const double height = quarterTurn ? item.rect.width() : item.rect.height();
    // On a slant the object's edges no longer match the text's, so the text is centred whatever
    // the item's alignment.
    option.setAlignment(item.rotation % 90 == 0 ? alignmentOf(item) : Qt::AlignCenter);
    // The origin is now the object's centre, hence a rectangle lying half on each side of it.
    painter.drawText(QRectF(-width / 2, -height / 2, width, height), item.text, option);
    painter.restore();
}

void PagePainter::paintRichText(QPainter& painter, const PreparedItem& item)
{
    QTextDocument document;
    document.setHtml(item.text);
    // Fixes where the lines wrap, so it has to come before the drawing; what runs past the
    // object's height is cut by the clip.
    document.setTextWidth(item.rect.width());
    painter.save();
    painter.translate(item.rect.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), item.rect.size()));
    document.drawContents(&painter);
    painter.restore();
}

void PagePainter::paintShape(QPainter& painter, const PreparedItem& item)
{
    // A shape without a line width is a plain filled area (a barcode's bar).
    painter.setPen(item.frame.width > 0 ? framePen(item) : QPen(Qt::NoPen));
    painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : Qt::NoBrush);
    const QRectF& r = item.rect;
    switch (item.shape) {
    case ShapeKind::Rectangle: painter.drawRect(r); break;
    case ShapeKind::RoundRectangle:
        // The corner radius is an eighth of the shorter side: 5 for a shape of 80 by 40.
        painter.drawRoundedRect(r, qMin(r.width(), r.height()) / 8, qMin(r.width(), r.height()) / 8);
        break;
    case ShapeKind::Ellipse: painter.drawEllipse(r); break;
    case ShapeKind::Triangle: {
        const QPointF points[] = {{r.center().x(), r.top()}, r.bottomRight(), r.bottomLeft()};
        painter.drawPolygon(points, 3);
        break;
    }
    case ShapeKind::Diamond: {
        const QPointF points[] = {{r.center().x(), r.top()},
                                  {r.right(), r.center().y()},
                                  {r.center().x(), r.bottom()},
                                  {r.left(), r.center().y()}};
        painter.drawPolygon(points, 4);
        break;
    }
    }
}

// Places the picture in one of three ways: at its own size from the top-left corner, fitted and
// centred with its proportions kept, or stretched over the whole rectangle. Empty or unreadable
// data draws nothing, and the frame still follows.
void PagePainter::paintPicture(QPainter& painter, const PreparedItem& item)
{
    if (item.picture.isEmpty())
        return;
    // Asked before the image decoding, because drawings are rendered by their own class straight
    // into the rectangle.
    if (DrawingPicture::isDrawing(item.picture)) {
        DrawingPicture::draw(painter, item.picture, item.rect);
        return;
    }
    const QImage image = QImage::fromData(item.picture); // the format is read from the bytes
    if (image.isNull())
        return;
    QRectF target = item.rect;
    if (!item.stretchPicture) {
        // One image pixel counts as one template unit, and the picture may reach beyond the
        // object, as nothing clips it.
        target.setSize(QSizeF(image.width(), image.height()));
    } else if (item.keepAspectRatio) {
        QSizeF size(image.width(), image.height());
        // An image of 200 by 100 in a square of 100 becomes 100 by 50, then is centred with 25
        // units free above and below.
        size.scale(item.rect.size(), Qt::KeepAspectRatio);
        target = QRectF(item.rect.topLeft(), size);
        target.moveCenter(item.rect.center());
    }
    painter.drawImage(target, image);
}

// Draws the largest square that fits, centred in the object. With a side of 16, the tick is 2
// units thick and goes from (3.2, 8) down to (6.72, 12.8), then up to (13.6, 3.2), counted from
// the box's corner.
void PagePainter::paintCheckBox(QPainter& painter, const PreparedItem& item)
{
    const double side = qMin(item.rect.width(), item.rect.height());
    QRectF box(0, 0, side, side);
    box.moveCenter(item.rect.center());
    QPen pen(Qt::black);
    pen.setWidthF(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    if (item.checked) {
        pen.setWidthF(side / 8);
        painter.setPen(pen);
        painter.drawLine(QPointF(box.left() + side * 0.2, box.center().y()),
                         QPointF(box.left() + side * 0.42, box.bottom() - side * 0.2));
        painter.drawLine(QPointF(box.left() + side * 0.42, box.bottom() - side * 0.2),
                         QPointF(box.right() - side * 0.15, box.top() + side * 0.2));
    }
}

// Each side is a bit of its own, so any combination can be drawn. The lines are centred on the
// rectangle's edges, which puts half of their width outside the object.
void PagePainter::paintFrame(QPainter& painter, const PreparedItem& item)
{
    if (item.frame.sides == 0 || !item.frame.color.isValid())
        return;
    painter.setPen(framePen(item));
    const QRectF& r = item.rect;
    if (item.frame.sides & ReportFrame::Left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frame.sides & ReportFrame::Top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (item.frame.sides & ReportFrame::Right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (item.frame.sides & ReportFrame::Bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace report
