/*
 * Places a rectangle one axis at a time: each axis tries its guides first and falls back to the
 * grid, so x may land on a guide while y lands on the grid.
 */
#include "platform/report/designer/snap_rules.h"

#include <cmath>

namespace report {

double SnapRules::snapToGridValue(double value) const
{
    if (!snapToGrid || gridSize <= 0)
        return value;
    return std::round(value / gridSize) * gridSize;
}

// The first guide in list order within distance wins, its start edge tried before its end edge.
// With start 98, length 50, offset 10 and a guide at 160, the end lies at 158, so start becomes
// 160 - 10 - 50 = 100. Without a match start is untouched.
bool SnapRules::snapEdge(double& start, double length, double offset, const QList<double>& guides, double distance)
{
    for (double guide : guides) {
        if (std::abs(start + offset - guide) <= distance) {
            start = guide - offset;
            return true;
        }
        if (std::abs(start + offset + length - guide) <= distance) {
            start = guide - offset - length;
            return true;
        }
    }
    return false;
}

QPointF SnapRules::snap(QPointF topLeft, QSizeF size, QPointF origin) const
{
    double x = topLeft.x();
    double y = topLeft.y();
    if (!snapEdge(x, size.width(), origin.x(), verticalGuides, guideDistance))
        x = snapToGridValue(x);
    if (!snapEdge(y, size.height(), origin.y(), horizontalGuides, guideDistance))
        y = snapToGridValue(y);
    return {x, y};
}

} // namespace report
