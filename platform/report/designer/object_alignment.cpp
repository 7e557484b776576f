/*
 * Computes new rectangles for a selection and leaves the given ones unchanged. The result keeps
 * the caller's order, so it can be matched by index. Edges, centres and sizes are set one
 * rectangle at a time from a fixed reference, while the spacings go to spaceEvenly, which needs
 * all of them at once.
 */
#include "platform/report/designer/object_alignment.h"

#include <algorithm>
#include <numeric>

namespace report {

std::vector<QRectF> ObjectAlignment::apply(Alignment alignment, const std::vector<QRectF>& rects)
{
    // This also protects spaceEvenly, which divides by the count less one.
    if (rects.size() < 2)
        return rects;
    if (alignment == Alignment::EqualHorizontalSpacing || alignment == Alignment::EqualVerticalSpacing)
        return spaceEvenly(rects, alignment == Alignment::EqualHorizontalSpacing);
    const QRectF reference = rects.front();
    std::vector<QRectF> result = rects;
    for (QRectF& rect : result) {
        switch (alignment) {
        case Alignment::Lefts: rect.moveLeft(reference.left()); break;
        case Alignment::Rights: rect.moveRight(reference.right()); break;
        case Alignment::Tops: rect.moveTop(reference.top()); break;
        case Alignment::Bottoms: rect.moveBottom(reference.bottom()); break;
        // A reference from 10 to 50 has its centre at 30, so a width of 20 starts at 20.
        case Alignment::HorizontalCentres: rect.moveLeft(reference.center().x() - rect.width() / 2); break;
        case Alignment::VerticalCentres: rect.moveTop(reference.center().y() - rect.height() / 2); break;
        case Alignment::SameWidth: rect.setWidth(reference.width()); break;
        case Alignment::SameHeight: rect.setHeight(reference.height()); break;
        case Alignment::EqualHorizontalSpacing:
        case Alignment::EqualVerticalSpacing: break;
        }
    }
    return result;
}

// The gaps between neighbours become equal; the first and the last (in
// their order along the axis) stay.
std::vector<QRectF> ObjectAlignment::spaceEvenly(const std::vector<QRectF>& rects, bool horizontally)
{
    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const auto start = [horizontally](const QRectF& r) { return horizontally ? r.left() : r.top(); };
    const auto length = [horizontally](const QRectF& r) { return horizontally ? r.width() : r.height(); };
    // Indices are sorted instead of rectangles, which keeps the result in the caller's order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return start(rects[a]) < start(rects[b]); });
    const QRectF& first = rects[order.front()];
    const QRectF& last = rects[order.back()];
    double occupied = 0;
    for (const QRectF& rect : rects)
        occupied += length(rect);
    const double span = start(last) + length(last) - start(first);
    // Widths of 10 at 0, 15 and 40 span 50 and occupy 30, so the gap is 10 and the middle one
    // moves to 20. Overlapping rectangles can make the gap negative.
    const double gap = (span - occupied) / double(rects.size() - 1);
    std::vector<QRectF> result = rects;
    double position = start(first);
    for (size_t index : order) {
        QRectF& rect = result[index];
        if (horizontally)
            rect.moveLeft(position);
        else
            rect.moveTop(position);
        position += length(rect) + gap;
    }
    return result;
}

} // namespace report
