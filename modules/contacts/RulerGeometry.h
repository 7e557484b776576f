#pragma once
// The arithmetic of the rich-text frame's ruler: indents in points, marker
// positions in pixels (4/3 pixels per point, a 6-pixel gutter, every
// conversion truncated toward zero), and the ruler width a page set-up gives.

namespace RulerGeometry {

constexpr int Gutter = 6;

int FirstMarkerLeft(double firstIndentPoints);
int LeftMarkerLeft(double leftIndentPoints, double firstIndentPoints);
int RightMarkerLeft(int rulerWidth, double rightIndentPoints);

// A marker dragged past either end stops just inside the ruler.
int ClampMarker(int left, int markerWidth, int rulerWidth);

int FirstIndentFromMarker(int markerLeft, int dragOffset);
int LeftIndentFromMarker(int markerLeft, int dragOffset, int firstIndentPoints);
int RightIndentFromMarker(int markerLeft, int dragOffset, int rulerWidth);

// Paper width and margins in hundredths of millimetres; whole centimetres of
// writing width at the editor's pixels per inch.
int RulerWidthForPage(int paperWidth, int leftMargin, int rightMargin, int pixelsPerInch);

} // namespace RulerGeometry
