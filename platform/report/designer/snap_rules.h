#pragma once
// Where a dragged or drawn object lands: on the grid of its band when snap
// is on, and on a guide when one of its edges comes near it (guides win over
// the grid). Positions are in template units.

#include <QList>
#include <QPointF>
#include <QSizeF>

namespace report {

class SnapRules {
public:
    double gridSize = 0.25 * 37.7953;
    bool snapToGrid = true;
    // Guides in page coordinates (from the paper's top-left corner).
    QList<double> verticalGuides; // x of each
    QList<double> horizontalGuides; // y of each
    double guideDistance = 5; // how near an edge must come to a guide

    // topLeft is relative to origin (the band's top-left corner on the page).
    QPointF snap(QPointF topLeft, QSizeF size, QPointF origin) const;
    double snapToGridValue(double value) const;

private:
    // The edge's new start when one of its two ends comes near a guide.
    static bool snapEdge(double& start, double length, double offset, const QList<double>& guides, double distance);
};

} // namespace report
