#pragma once
// The alignment palette's operations on the rectangles of a selection: the
// first rectangle is the one the others follow; the spacings keep the two
// outermost where they are.

#include <QRectF>

#include <vector>

namespace report {

enum class Alignment {
    Lefts,
    Rights,
    Tops,
    Bottoms,
    HorizontalCentres,
    VerticalCentres,
    SameWidth,
    SameHeight,
    EqualHorizontalSpacing,
    EqualVerticalSpacing
};

class ObjectAlignment {
public:
    static std::vector<QRectF> apply(Alignment alignment, const std::vector<QRectF>& rects);

private:
    static std::vector<QRectF> spaceEvenly(const std::vector<QRectF>& rects, bool horizontally);
};

} // namespace report
