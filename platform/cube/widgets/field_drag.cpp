/*
 * Writes a dragged field as three lines of UTF-8 text (zone number, index, key) and reads it back,
 * giving nothing when the form is wrong.
 */
#include "platform/cube/widgets/field_drag.h"

#include <QMimeData>

namespace cube {

QMimeData* FieldDrag::toMimeData() const
{
    auto* mime = new QMimeData;
    const QString text =
        QString::number(int(from)) + QLatin1Char('\n') + QString::number(index) + QLatin1Char('\n') + key;
    mime->setData(mimeType(), text.toUtf8());
    return mime;
}

std::optional<FieldDrag> FieldDrag::fromMimeData(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(mimeType()))
        return std::nullopt;
    const QStringList parts = QString::fromUtf8(mime->data(mimeType())).split(QLatin1Char('\n'));
    // A key containing a line break would make more than three parts and be refused.
    if (parts.size() != 3)
        return std::nullopt;
    bool zoneOk = false;
    bool indexOk = false;
    const int zone = parts[0].toInt(&zoneOk);
    const int index = parts[1].toInt(&indexOk);
    // The zone is checked against the enum's ends before the cast; the index only has to be a
    // number, so -1 passes.
    if (!zoneOk || !indexOk || zone < int(FieldZoneKind::List) || zone > int(FieldZoneKind::Filters))
        return std::nullopt;
    return FieldDrag{parts[2], FieldZoneKind(zone), index};
}

} // namespace cube
