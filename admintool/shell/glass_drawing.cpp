/*
 * Mixes two colours by weight and paints a vertical glass gradient into an image, row by row.
 * DrawGlassGradient takes each row's colour from BlendColors, so both share its rounding.
 */
#include "admintool/shell/glass_drawing.h"

#include "platform/os/soft_assert.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace wyn {

QColor GlassDrawing::BlendColors(const QColor& a, const QColor& b, int weight)
{
    TAMRO_ASSERT(weight >= 0 && weight <= 255, weight = std::clamp(weight, 0, 255));
    // The weights add up to 255 but the divisor is 256, so even white mixed with white comes out
    // as 65025 / 256 = 254.
    const auto channel = [weight](int x, int y) { return (x * weight + y * (255 - weight)) / 256; };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

void GlassDrawing::DrawGlassGradient(QImage& image, const QRect& rect, const QColor& glassColor, int glassHeight,
                                     const QColor& baseColor)
{
    const QRect area = rect.intersected(image.rect());
    const int rows = area.height();
    if (rows <= 0)
        return;
    QPainter painter(&image);
    for (int y = 0; y < rows; ++y) {
        const int weight = int(std::lround(double(y) / rows * 255));
        QColor colour = BlendColors(baseColor, glassColor, weight);
        if (y < glassHeight) {
            // This is the tint's share, not white's: with glassHeight 10, row 0 gets 0 and is all
            // white, row 5 gets 64, about a quarter tint.
            const int whiteWeight = int(std::lround(double(y) / (2.0 * glassHeight) * 255));
            colour = BlendColors(colour, Qt::white, whiteWeight);
        }
        painter.setPen(colour);
        painter.drawLine(area.left(), area.top() + y, area.right(), area.top() + y);
    }
}

} // namespace wyn
