/*
 * Paints a scale that follows the canvas and turns a drag from the ruler into a guide. Each paint
 * asks the view where the tick positions fall on screen, so zoom and scrolling need no state here;
 * the view's viewMoved signal merely triggers the repaint. A release over the canvas goes the
 * other way, from screen to scene coordinates, and leaves as a signal.
 */
#include "platform/report/designer/design_ruler.h"

#include "platform/report/designer/design_document.h"
#include "platform/report/designer/design_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace report {

DesignRuler::DesignRuler(Qt::Orientation orientation, DesignView* view, QWidget* parent)
    : QWidget(parent),
      m_orientation(orientation),
      m_view(view)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(thickness);
    else
        setFixedWidth(thickness);
    // Tick positions depend on the view's zoom and scroll, so each change there must repaint the
    // ruler. qOverload picks update() without arguments.
    connect(view, &DesignView::viewMoved, this, qOverload<>(&QWidget::update));
}

QSize DesignRuler::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(200, thickness) : QSize(thickness, 200);
}

void DesignRuler::setUnits(DesignUnits units)
{
    m_units = units;
    update();
}

void DesignRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(240, 240, 240));
    painter.setPen(QColor(90, 90, 90));
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    const bool horizontal = m_orientation == Qt::Horizontal;
    // The shift from viewport to ruler coordinates, taken through the ruler's parent. That parent
    // must therefore also be an ancestor of the view.
    const int length = horizontal ? width() : height();
    const QPoint viewOffset =
        m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)) - mapTo(parentWidget(), QPoint(0, 0));
    // Ticks from the paper's corner: millimetres, longer at each half and
    // whole centimetre, or eighths of an inch, longer at each half and whole
    // inch. Millimetres are numbered at each centimetre.
    const bool inches = m_units == DesignUnits::Inches;
    const int perWhole = inches ? 8 : 10;
    const double tickUnits = inches ? 96.0 / 8 : DesignDocument::unitsPerCentimetre / 10;
    const int labelFactor = m_units == DesignUnits::Millimetres ? 10 : 1;
    // Counts ticks, which are eighths when the unit is inches. Each position is computed from the
    // index, so rounding does not add up. The loop ends at the first tick past the ruler's end;
    // ticks scrolled off before its start are skipped.
    for (int millimetre = 0;; ++millimetre) {
        const double units = millimetre * tickUnits;
        const QPoint at = m_view->mapFromScene(QPointF(units, units)) + viewOffset;
        const int position = horizontal ? at.x() : at.y();
        if (position > length)
            break;
        if (position < 0)
            continue;
        const bool whole = millimetre % perWhole == 0;
        const bool half = millimetre % (perWhole / 2) == 0;
        const int tick = whole ? thickness / 2 : (half ? thickness / 3 : thickness / 6);
        // Below half zoom only the half and whole ticks remain.
        if (!whole && m_view->zoom() < 0.5 && !half)
            continue;
        // Tick 20 reads 2 in centimetres and 20 in millimetres; in inches, tick 16 reads 2.
        const QString label = QString::number(millimetre / perWhole * labelFactor);
        if (horizontal) {
            painter.drawLine(position, thickness - tick, position, thickness);
            if (whole)
                painter.drawText(position + 2, 9, label);
        } else {
            painter.drawLine(thickness - tick, position, thickness, position);
            if (whole)
                painter.drawText(2, position + 10, label);
        }
    }
}

void DesignRuler::mousePressEvent(QMouseEvent* event)
{
    // Qt keeps sending mouse events to the pressed widget, so the release arrives here even when
    // it happens over the canvas.
    m_dragging = event->button() == Qt::LeftButton;
}

void DesignRuler::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const QPoint inView = m_view->viewport()->mapFromGlobal(event->globalPosition().toPoint());
    // A release back on the ruler or elsewhere outside the canvas drops no guide.
    if (!m_view->viewport()->rect().contains(inView))
        return;
    const QPointF scene = m_view->mapToScene(inView);
    if (m_orientation == Qt::Horizontal)
        emit guideDropped(Qt::Horizontal, scene.y());
    else
        emit guideDropped(Qt::Vertical, scene.x());
}

} // namespace report
