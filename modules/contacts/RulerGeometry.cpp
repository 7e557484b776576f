/*
 * Converts indents to marker positions and back, without state. Text indents pass through
 * PixelsPerPoint; the page width goes through centimetres and inches instead.
 */
#include "modules/contacts/RulerGeometry.h"

namespace RulerGeometry {

namespace {
constexpr double PixelsPerPoint = 4.0 / 3.0;

int truncated(double value)
{
    return static_cast<int>(value);
}
} // namespace

int FirstMarkerLeft(double firstIndentPoints)
{
    // 36 points give 48 pixels, plus 2, so 50.
    return truncated(firstIndentPoints * PixelsPerPoint) + 2;
}

int LeftMarkerLeft(double leftIndentPoints, double firstIndentPoints)
{
    return truncated((leftIndentPoints + firstIndentPoints) * PixelsPerPoint) + 2;
}

int RightMarkerLeft(int rulerWidth, double rightIndentPoints)
{
    return rulerWidth - truncated((rightIndentPoints + Gutter) * PixelsPerPoint) - Gutter;
}

int ClampMarker(int left, int markerWidth, int rulerWidth)
{
    // With a ruler of 600 and a marker of 9, 590 or more becomes 589.
    if (left >= rulerWidth - markerWidth - 1)
        return rulerWidth - markerWidth - 2;
    if (left <= 0)
        return 1;
    return left;
}

int FirstIndentFromMarker(int markerLeft, int dragOffset)
{
    return truncated((markerLeft + dragOffset - Gutter) / PixelsPerPoint);
}

int LeftIndentFromMarker(int markerLeft, int dragOffset, int firstIndentPoints)
{
    return truncated((markerLeft + dragOffset - Gutter) / PixelsPerPoint) - firstIndentPoints;
}

int RightIndentFromMarker(int markerLeft, int dragOffset, int rulerWidth)
{
    return truncated((rulerWidth + dragOffset - markerLeft - 2) / PixelsPerPoint) - 12;
}

int RulerWidthForPage(int paperWidth, int leftMargin, int rightMargin, int pixelsPerInch)
{
    // Integer division drops the partial centimetre: 21000 less two margins of 2000 leaves 17,
    // which at 96 pixels per inch gives 642.
    const int centimetres = (paperWidth - leftMargin - rightMargin) / 1000;
    return truncated(centimetres / 2.54 * pixelsPerInch);
}

} // namespace RulerGeometry
