#pragma once
// A picture kept as drawing commands rather than pixels (a chart), so that
// the PDF, the printer and the preview each replay it at their own
// resolution. Its bytes sit in a prepared picture item beside encoded images;
// outputs that need pixels (HTML, RTF) turn it into PNG.

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <functional>

class QPainter;

namespace report {

class DrawingPicture {
public:
    // Records what draw paints into a rectangle of the size at (0, 0), in template units.
    static QByteArray record(const QSizeF& size, const std::function<void(QPainter&)>& draw);
    static bool isDrawing(const QByteArray& bytes);
    // Replays the drawing scaled into the target.
    static void draw(QPainter& painter, const QByteArray& bytes, const QRectF& target);
    // The drawing as PNG bytes at the resolution (dots per inch); other bytes come back unchanged.
    static QByteArray toEncodedImage(const QByteArray& bytes, const QSizeF& size, double dpi = 150);
};

} // namespace report
