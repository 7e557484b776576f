#pragma once
// A ruler in centimetres, millimetres or inches along the top or the left
// of the canvas, from the paper's corner. A drag out of it into the canvas
// lays a guide there.

#include "platform/report/designer/design_units.h"

#include <QWidget>

namespace report {

class DesignView;

class DesignRuler : public QWidget {
    Q_OBJECT
public:
    static constexpr int thickness = 20;

    DesignRuler(Qt::Orientation orientation, DesignView* view, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    DesignUnits units() const { return m_units; }
    void setUnits(DesignUnits units);

signals:
    // Where in page coordinates a guide was dropped; the top ruler gives
    // horizontal guides, the left one vertical guides.
    void guideDropped(Qt::Orientation guide, double position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::Orientation m_orientation;
    DesignView* m_view;
    bool m_dragging = false;
    DesignUnits m_units = DesignUnits::Centimetres;
};

} // namespace report
