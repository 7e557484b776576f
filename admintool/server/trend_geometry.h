#pragma once
// Where a trend chart puts each value: pure functions of the chart's size,
// scale and divisions, so the drawing can be checked as numbers. Values and
// products stay in 64 bits: the memory chart works in bytes, and
// (v - MinVal) * height passes 32 bits once values reach about 20 million.

#include <QColor>
#include <QPoint>

#include <array>
#include <vector>

namespace wyn {

// Corners as drawn: left/top inclusive, right/bottom exclusive.
struct TrendRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const TrendRect&) const = default;
};

using TrendQuad = std::array<QPoint, 4>;

struct Trend3DBar {
    TrendQuad front;
    TrendQuad side;
    TrendQuad top;
    int left = 0; // of the front, where a value text is centred
};

class TrendGeometry {
public:
    static constexpr int kMargin = 3;
    static constexpr int kDepth = 10;

    TrendGeometry(int width, int height, qint64 minVal, qint64 maxVal, int divisions);

    // The whole number nearest to x, a half going to the even neighbour.
    static qint64 nearest(double x);
    // A colour component moved by delta, kept within 0..255.
    static QColor shaded(const QColor& colour, int delta);

    // The step between points: (width - 6) / divisions.
    double step() const { return m_step; }
    int halfStep() const { return static_cast<int>(nearest(m_step) / 2); }

    // Height above the bottom margin of a value over a drawing height.
    qint64 scaled(qint64 value, int drawingHeight) const;

    // The vertical grid line of distance x from the right edge.
    int verticalGridX(int x) const { return m_width - x; }
    // The values strictly inside the scale that are multiples of step; found
    // by stepping, so a range of bytes is not walked value by value.
    std::vector<qint64> horizontalGridValues(int step) const;
    int horizontalGridY(qint64 value) const;

    // fontHeight: of the value texts, 0 without them.
    TrendRect bar(int index, qint64 value, int fontHeight) const;
    QPoint linePoint(int index, qint64 value) const;
    int scatterRadius() const;
    TrendRect scatterSquare(int index, qint64 value) const;
    // base: the base value with toTwin, else minVal.
    Trend3DBar bar3D(int index, qint64 value, qint64 base, bool twin) const;
    // The band from entry index's value to the next entry's.
    TrendQuad filledBand(int index, qint64 value, qint64 next) const;

private:
    int m_width;
    int m_height;
    qint64 m_minVal;
    qint64 m_range;
    int m_divisions;
    double m_step;
};

} // namespace wyn
