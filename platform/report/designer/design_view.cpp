/*
 * Handles zoom, scrolling, keys and drops for the canvas, and reports them as signals without
 * changing any object itself. Every zoom goes through setZoom, which keeps m_zoom and the
 * transform in step. Both zooming and scrolling end in viewMoved, so that whatever is drawn
 * alongside the canvas can follow.
 */
#include "platform/report/designer/design_view.h"

#include "platform/report/designer/data_tree.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace report {

DesignView::DesignView(QWidget* parent) : QGraphicsView(parent)
{
    setDragMode(QGraphicsView::RubberBandDrag);
    setRenderHint(QPainter::Antialiasing);
    setRenderHint(QPainter::TextAntialiasing);
    // Keeps the scene point under the pointer in place while the wheel zooms.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void DesignView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(DataTree::mimeType()))
        event->acceptProposedAction();
}

// Accepted here instead of in the base class, which would pass the move to the scene, where it is
// refused unless an item takes drops.
void DesignView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(DataTree::mimeType()))
        event->acceptProposedAction();
}

// The width comes first, then the expression: "<width>\n<expression>".
void DesignView::dropEvent(QDropEvent* event)
{
    const QString data = QString::fromUtf8(event->mimeData()->data(DataTree::mimeType()));
    // Only the first line break splits, so "120\nA\nB" gives width 120 and the expression "A\nB".
    // Data without one is ignored.
    const qsizetype split = data.indexOf(QLatin1Char('\n'));
    if (split < 0)
        return;
    event->acceptProposedAction();
    emit expressionDropped(mapToScene(event->position().toPoint()), data.mid(split + 1), data.left(split).toDouble());
}

void DesignView::setZoom(double zoom)
{
    zoom = qBound(minimumZoom, zoom, maximumZoom);
    // The transform is compared too, so a first call with the value m_zoom already holds still
    // applies it.
    if (qFuzzyCompare(zoom, m_zoom) && qFuzzyCompare(transform().m11(), zoom))
        return;
    m_zoom = zoom;
    setTransform(QTransform::fromScale(zoom, zoom));
    emit zoomChanged(zoom);
    // A change of scale need not scroll, so scrollContentsBy alone would not report it.
    emit viewMoved();
}

void DesignView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // A usual wheel notch is 120. Two notches up multiply the zoom by 1.25 * 1.25 = 1.5625; less
    // than one notch gives 0 steps.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        setZoom(m_zoom * std::pow(1.25, steps));
    event->accept();
}

void DesignView::keyPressEvent(QKeyEvent* event)
{
    const struct {
        int key, dx, dy;
    } arrows[] = {{Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}};
    for (const auto& arrow : arrows)
        if (event->key() == arrow.key) {
            emit arrowPressed(arrow.dx, arrow.dy, event->modifiers());
            // The base class would scroll on arrow keys, so they stop here.
            event->accept();
            return;
        }
    if (event->key() == Qt::Key_Delete) {
        emit deletePressed();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void DesignView::scrollContentsBy(int dx, int dy)
{
    // The base class goes first, so that listeners mapping points see the new scroll position.
    QGraphicsView::scrollContentsBy(dx, dy);
    emit viewMoved();
}

} // namespace report
