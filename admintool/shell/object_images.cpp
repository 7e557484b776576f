#include "admintool/shell/object_images.h"

#include <QPainter>

namespace wyn {

namespace {

struct ImageSpec {
    QChar glyph;
    QRgb colour;
};

// Index 0 stays blank: the windows count their images from 1. 1 to 10 are
// the explorer's object kinds, in their order: database, domain, table, view,
// procedure, trigger, generator, exception, external function, role.
const ImageSpec kImages[ObjectImages::kCount] = {
    {u' ', 0x000000}, {u'D', 0x2e6db4}, {u'd', 0x6b8e23}, {u'T', 0x1f7a4d}, {u'V', 0x7a5c1f}, {u'P', 0x6a3d9a},
    {u'R', 0xb15928}, {u'G', 0x8b1a1a}, {u'X', 0xa33a3a}, {u'U', 0x1a7a1a}, {u'r', 0x2b5f8a}, {u'i', 0x3b6ea5},
    {u'G', 0x4d7f17}, {u'E', 0xc0392b}, {u'*', 0x5d6d7e}, {u'F', 0x7d3c98}, {u'Q', 0x1e8449}, {u'f', 0x566573},
    {u'K', 0xb7950b}, {u'H', 0x2874a6}, {u'C', 0x117a65}, {u'k', 0x935116}, {u'u', 0x6c3483}, {u'c', 0x1b4f72},
    {u'=', 0x5b2c6f}, {u'|', 0x5b2c6f}, {u'#', 0x5b2c6f}, {u'S', 0x0e6655}, {u'L', 0x7b7d7d}, {u'B', 0x4a235a},
    {u'N', 0x1a5276}, {u'?', 0x2e86c1}, {u'W', 0x873600}, {u'@', 0x1f618d}, {u'O', 0x196f3d}, {u'#', 0x154360},
    {u'M', 0x922b21}, {u'I', 0x1d8348}, {u'e', 0xaf601a}, {u'p', 0x76448a}, {u'A', 0x212f3d}, {u'Y', 0x7e5109},
    {u'c', 0x0b5345}, {u'v', 0x4d5656}, {u'g', 0x6e2c00}, {u'r', 0x512e5f}, {u'x', 0x78281f}, {u'l', 0x145a32},
    {u'j', 0x4a235a}, {u'y', 0x1b2631}, {u'z', 0x7d6608}, {u'~', 0x1a5276}, {u'n', 0x186a3b}, {u'b', 0x6c3483},
    {u'a', 0x1e8449}, {u'e', 0x2874a6}, {u'x', 0xa93226},
};

QPixmap drawImage(const ImageSpec& spec, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    if (spec.glyph == u' ')
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(spec.colour));
    painter.setPen(QColor(spec.colour).darker(140));
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(size.height() - 5);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(spec.glyph));
    return pixmap;
}

} // namespace

const ObjectImages& ObjectImages::instance()
{
    static const ObjectImages images;
    return images;
}

ObjectImages::ObjectImages()
{
    for (const ImageSpec& spec : kImages)
        m_pixmaps.append(drawImage(spec, size()));
}

QPixmap ObjectImages::pixmap(int index) const
{
    return index >= 0 && index < count() ? m_pixmaps[index] : QPixmap();
}

QIcon ObjectImages::icon(int index) const
{
    const QPixmap image = pixmap(index);
    return image.isNull() ? QIcon() : QIcon(image);
}

QIcon ObjectImages::eventImage(TEventLogType type) const
{
    static const ImageSpec kEventImages[] = {
        {u' ', 0},        {u'i', 0x2e86c1}, {u'!', 0xd68910}, {u'x', 0xc0392b}, {u'd', 0x1e8449},
        {u'>', 0x6c3483}, {u'1', 0x566573}, {u'2', 0x566573}, {u'3', 0x566573}, {u'4', 0x566573},
    };
    const int index = int(type);
    if (index <= 0 || index >= int(std::size(kEventImages)))
        return {};
    return QIcon(drawImage(kEventImages[index], size()));
}

} // namespace wyn
