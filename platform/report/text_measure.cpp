/*
 * Builds Qt fonts from template fonts and measures texts against one shared 1 × 1 image instead of
 * the real output device. The measuring functions pass 96 to qtFont, which leaves the font size
 * unscaled, and they add the gaps on both sides of the text.
 */
#include "platform/report/text_measure.h"

#include <QFontMetricsF>
#include <QImage>

#include <memory>

namespace report {

namespace {

// A device of 96 per inch: template units are its pixels.
const QImage& unitDevice()
{
    static const QImage image = [] {
        QImage device(1, 1, QImage::Format_RGB32);
        // 3780 dots per metre × 0.0254 metre per inch gives about 96 dots per inch.
        device.setDotsPerMeterX(3780);
        device.setDotsPerMeterY(3780);
        return device;
    }();
    return image;
}

} // namespace

QFont TextMeasure::qtFont(const ReportFont& font, double deviceDpi)
{
    QFont result(font.name);
    // The painter's scaling makes up for the reduction: size 10 at 192 dpi is set as 5, then drawn
    // twice as large.
    result.setPointSizeF(font.size * 96.0 / deviceDpi);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeOut);
    return result;
}

double TextMeasure::textHeight(const ReportFont& font, const QString& text, double width, bool wordWrap)
{
    const QFontMetricsF metrics(qtFont(font, 96), &unitDevice());
    const int flags = wordWrap ? Qt::TextWordWrap : 0;
    // The text wraps in the width left between the gaps, kept at 1 or more for very narrow memos;
    // the huge height leaves room for any number of lines.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, qMax(1.0, width - 2 * gapX), 1e7), flags, text);
    // An empty text still takes the height of one line.
    return qMax(bounds.height(), metrics.height()) + 2 * gapY;
}

double TextMeasure::textWidth(const ReportFont& font, const QString& text)
{
    const QFontMetricsF metrics(qtFont(font, 96), &unitDevice());
    double widest = 0;
    // horizontalAdvance does not break at newlines, so each line is measured by itself.
    for (const QString& line : text.split('\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest + 2 * gapX;
}

std::function<double(const QString&)> TextMeasure::lineWidthIn(const ReportFont& font)
{
    // Copies of the returned function share these metrics, which also outlive the caller's font.
    auto metrics = std::make_shared<QFontMetricsF>(qtFont(font, 96), &unitDevice());
    return [metrics](const QString& text) { return metrics->horizontalAdvance(text) + 2 * gapX; };
}

} // namespace report
