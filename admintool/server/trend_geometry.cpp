/*
 * Converts chart values to pixel positions. The constructor fixes the value range and the
 * horizontal step; scaled() then turns a value into a height above the bottom margin, and the
 * shape methods subtract that from the chart's height because y grows downwards. Nothing changes
 * after construction, so the methods can be called in any order.
 */
#include "admintool/server/trend_geometry.h"

#include <algorithm>
#include <cmath>

namespace wyn {

// Range and divisions are kept at 1 or more, so no later division is by zero: a flat scale of 50
// to 50 has range 1. Width 106 with 4 divisions gives a step of (106 - 6) / 4 = 25.
TrendGeometry::TrendGeometry(int width, int height, qint64 minVal, qint64 maxVal, int divisions)
    : m_width(width),
      m_height(height),
      m_minVal(minVal),
      m_range(std::max<qint64>(maxVal - minVal, 1)),
      m_divisions(std::max(divisions, 1)),
      m_step(double(width - 2 * kMargin) / m_divisions)
{}

qint64 TrendGeometry::nearest(double x)
{
    // The default rounding mode sends halves to the even neighbour.
    return std::llrint(x);
}

QColor TrendGeometry::shaded(const QColor& colour, int delta)
{
    // Red 250 moved by 20 stops at 255. The alpha of the colour is not carried over.
    const auto move = [delta](int component) { return std::clamp(component + delta, 0, 255); };
    return QColor(move(colour.red()), move(colour.green()), move(colour.blue()));
}

qint64 TrendGeometry::scaled(qint64 value, int drawingHeight) const
{
    // Multiplied before dividing, or the whole-number quotient would lose nearly everything: on a
    // scale of 100 to 300 over 50 pixels, 175 gives 75 * 50 / 200 = 18. Values outside the scale
    // are not clamped.
    return (value - m_minVal) * drawingHeight / m_range;
}

namespace {

qint64 firstMultipleFrom(qint64 from, qint64 step)
{
    // The remainder of a negative number is negative in C++, hence the second step: from -7 with
    // step 5 it goes -2, 3, 3, and the result is -7 + 2 = -5. The step must be positive.
    const qint64 remainder = ((from % step) + step) % step;
    return remainder == 0 ? from : from + (step - remainder);
}

qint64 ceilDiv(qint64 numerator, qint64 denominator)
{
    // Rounds up only for a numerator of 0 or more, which is what the caller passes: 250 / 100
    // gives 3.
    return (numerator + denominator - 1) / denominator;
}

} // namespace

std::vector<qint64> TrendGeometry::horizontalGridValues(int step) const
{
    std::vector<qint64> values;
    if (step <= 0)
        return values;
    // Both ends of the scale are left out: 0 to 100 with step 25 yields 25, 50 and 75.
    const qint64 first = m_minVal + 1;
    const qint64 last = m_minVal + m_range - 1;
    if (m_range / step <= 200) {
        for (qint64 v = firstMultipleFrom(first, step); v <= last; v += step)
            values.push_back(v);
        return values;
    }
    // Lines are placed in whole percent, so a byte scale with a small step
    // would draw millions of lines on at most a hundred rows: one value per
    // percent that holds a multiple of the step draws the same picture.
    for (qint64 percent = 0; percent < 100; ++percent) {
        // The bounds enclose the values that horizontalGridY puts on this percent. With a range of
        // 1000 from 0, percent 3 holds 30 to 39, and step 4 picks 32.
        const qint64 low = std::max(first, m_minVal + ceilDiv(percent * m_range, 100));
        const qint64 high = std::min(last, m_minVal + ceilDiv((percent + 1) * m_range, 100) - 1);
        const qint64 v = firstMultipleFrom(low, step);
        if (v <= high)
            values.push_back(v);
    }
    return values;
}

int TrendGeometry::horizontalGridY(qint64 value) const
{
    // Cut to a whole percent before it is scaled: 37 on a scale of 0 to 300 is 12 percent, which
    // is 24 at height 200. The share is of the full height, margins included.
    const qint64 percent = (value - m_minVal) * 100 / m_range;
    return static_cast<int>(nearest(double(percent) * m_height / 100.0));
}

TrendRect TrendGeometry::bar(int index, qint64 value, int fontHeight) const
{
    const int left = static_cast<int>(nearest(kMargin + index * m_step));
    // fontHeight reserves room above the tallest bar for its text. At height 106, font 10 and
    // scale 0 to 100, the value 50 gives 50 * 90 / 100 + 3 = 48, so the bar runs from y 58 to 103.
    const qint64 top = scaled(value, m_height - 2 * kMargin - fontHeight) + kMargin;
    return {left, static_cast<int>(m_height - top), static_cast<int>(nearest(left + m_step)), m_height - kMargin};
}

QPoint TrendGeometry::linePoint(int index, qint64 value) const
{
    // halfStep() rounds the step first and then halves it as a whole number, so step 25 puts the
    // first point at 3 + 12 = 15.
    const int x = static_cast<int>(nearest(kMargin + index * m_step + halfStep()));
    return {x, static_cast<int>(m_height - scaled(value, m_height - 2 * kMargin) - kMargin)};
}

int TrendGeometry::scatterRadius() const
{
    // Stays at 1 for narrow steps, where a quarter would round to 0 and the square would vanish.
    return static_cast<int>(std::max<qint64>(nearest(m_step / 4), 1));
}

TrendRect TrendGeometry::scatterSquare(int index, qint64 value) const
{
    const int r = scatterRadius();
    const int x = static_cast<int>(nearest(kMargin + index * m_step + 2 * r));
    // The square's own height comes off the drawing height, so that the highest value's square
    // ends at the top margin and does not cross it.
    const int q = static_cast<int>(kMargin + scaled(value, m_height - 2 * kMargin - 2 * r));
    return {x - r, m_height - q - 2 * r, x + r, m_height - q};
}

Trend3DBar TrendGeometry::bar3D(int index, qint64 value, qint64 base, bool twin) const
{
    // The depth is taken off the width and the height, so that the side of the last bar and the
    // top of the highest stay inside the chart.
    const double step3 = double(m_width - 2 * kMargin - kDepth) / m_divisions;
    const int drawing = m_height - 2 * kMargin - kDepth;
    // The left edge is the previous bar's right edge, the first one's the margin.
    const int xl = index == 0 ? kMargin : static_cast<int>(nearest(kMargin + index * step3));
    const int xr = static_cast<int>(nearest(kMargin + (index + 1) * step3));
    int t = static_cast<int>(scaled(value, drawing) + kMargin);
    int u = twin ? static_cast<int>(kMargin + scaled(base, drawing)) : kMargin;
    // t and u are heights above the chart's bottom. A value below the base swaps them, so t is the
    // upper edge and the corners keep their order.
    if (t < u)
        std::swap(t, u);
    const int h = m_height;
    Trend3DBar result;
    // The front goes round from bottom left to bottom right, top right and top left. Side and top
    // share an edge with it and run kDepth pixels to the right and up.
    result.front = {QPoint(xl, h - u), QPoint(xr, h - u), QPoint(xr, h - t), QPoint(xl, h - t)};
    result.side = {QPoint(xr, h - u), QPoint(xr + kDepth, h - kDepth - u), QPoint(xr + kDepth, h - kDepth - t),
                   QPoint(xr, h - t)};
    result.top = {QPoint(xr, h - t), QPoint(xr + kDepth, h - kDepth - t), QPoint(xl + kDepth, h - kDepth - t),
                  QPoint(xl, h - t)};
    result.left = xl;
    return result;
}

TrendQuad TrendGeometry::filledBand(int index, qint64 value, qint64 next) const
{
    // The band starts in the middle of its step. With step 25 the first left edge is 3 + 12.5 =
    // 15.5, rounded to 16, and the right edge is counted from that rounded value: 41.
    const int xl = static_cast<int>(nearest(kMargin + index * m_step + m_step / 2));
    const int xr = static_cast<int>(nearest(xl + m_step));
    const int drawing = m_height - 2 * kMargin;
    const int h = m_height;
    return {QPoint(xl, h - kMargin), QPoint(xr, h - kMargin),
            QPoint(xr, static_cast<int>(h - kMargin - scaled(next, drawing))),
            QPoint(xl, static_cast<int>(h - (scaled(value, drawing) + kMargin)))};
}

} // namespace wyn
