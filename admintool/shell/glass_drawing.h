#pragma once
// The two colour helpers of the window bar's glass buttons, as pure
// functions on colours and images.

#include <QColor>
#include <QImage>
#include <QRect>

namespace wyn {

class GlassDrawing {
public:
    // Each channel (a x weight + b x (255 - weight)) / 256, truncated; weight 0 to 255.
    static QColor BlendColors(const QColor& a, const QColor& b, int weight);
    // Rows from the glass colour at the top to the base colour at the bottom;
    // the first glassHeight rows are further blended with white, fading to half white.
    static void DrawGlassGradient(QImage& image, const QRect& rect, const QColor& glassColor, int glassHeight,
                                  const QColor& baseColor);
};

} // namespace wyn
