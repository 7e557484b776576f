#pragma once
// The view of the designer's canvas: zoom from 25 % to 400 % (Ctrl and the
// wheel, or the tool bar's setter), the rubber band, and the keyboard, whose
// arrows the designer turns into moves and resizes of the selection.

#include <QGraphicsView>

namespace report {

class DesignView : public QGraphicsView {
    Q_OBJECT
public:
    explicit DesignView(QWidget* parent = nullptr);

    static constexpr double minimumZoom = 0.25;
    static constexpr double maximumZoom = 4;
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

signals:
    void zoomChanged(double zoom);
    // dx, dy: -1, 0 or 1.
    void arrowPressed(int dx, int dy, Qt::KeyboardModifiers modifiers);
    void deletePressed();
    void viewMoved();
    // A data tree's expression dropped at that place of the page.
    void expressionDropped(QPointF scenePosition, const QString& expression, double width);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    double m_zoom = 1;
};

} // namespace report
