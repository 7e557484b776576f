#include "platform/report/drawing_picture.h"

#include <QBuffer>
#include <QPaintDevice>
#include <QPainter>
#include <QPicture>

namespace report {

namespace {

constexpr double unitsPerInch = 96;

} // namespace

QByteArray DrawingPicture::record(const QSizeF& size, const std::function<void(QPainter&)>& draw)
{
    QPicture picture;
    {
        QPainter painter(&picture);
        draw(painter);
        // The bounding rectangle is the object's, not the painted extent, so
        // that a drawing smaller than its object replays at its own size. Set
        // before the painter ends, since the end writes it into the data.
        picture.setBoundingRect(QRect(0, 0, qCeil(size.width()), qCeil(size.height())));
    }
    return QByteArray(picture.data(), int(picture.size()));
}

bool DrawingPicture::isDrawing(const QByteArray& bytes)
{
    return bytes.startsWith("QPIC");
}

void DrawingPicture::draw(QPainter& painter, const QByteArray& bytes, const QRectF& target)
{
    QPicture picture;
    picture.setData(bytes.constData(), uint(bytes.size()));
    const QRect bounds = picture.boundingRect();
    if (bounds.isEmpty())
        return;
    painter.save();
    painter.setClipRect(target);
    painter.translate(target.topLeft());
    // A picture replays scaled by the device's resolution over its own: undo that,
    // the target already says where it goes.
    const QPaintDevice* device = painter.device();
    const double dpiX = device ? double(picture.logicalDpiX()) / device->logicalDpiX() : 1;
    const double dpiY = device ? double(picture.logicalDpiY()) / device->logicalDpiY() : 1;
    painter.scale(target.width() / bounds.width() * dpiX, target.height() / bounds.height() * dpiY);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

QByteArray DrawingPicture::toEncodedImage(const QByteArray& bytes, const QSizeF& size, double dpi)
{
    if (!isDrawing(bytes))
        return bytes;
    const double factor = dpi / unitsPerInch;
    QImage image(qMax(1, qRound(size.width() * factor)), qMax(1, qRound(size.height() * factor)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, bytes, QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace report
