/*
 * Reduces each colour to a relative luminance and compares two of them as a ratio, which decides
 * whether a preferred text colour is kept. Alpha plays no part.
 */
#include "platform/ui/colour_contrast.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kReadableRatio = 3.0;

double channel(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

} // namespace

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    // Taking the larger on top makes the order of the arguments irrelevant; white and black give
    // 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableTextOn(const QColor& background, const QColor& preferred)
{
    if (contrastRatio(background, preferred) >= kReadableRatio)
        return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // A tie goes to black.
    return contrastRatio(background, black) >= contrastRatio(background, white) ? black : white;
}

} // namespace ui
