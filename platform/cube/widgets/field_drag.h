#pragma once
// What a field dragged in the tool region carries: its key, the zone it
// leaves and its place there, under a MIME type of the cube's own.

#include <QString>

#include <optional>

class QMimeData;

namespace cube {

enum class FieldZoneKind { List, Rows, Columns, Measures, Filters };

struct FieldDrag {
    static QString mimeType() { return QStringLiteral("application/x-cube-field"); }

    QString key;
    FieldZoneKind from = FieldZoneKind::List;
    int index = -1; // place in the zone it leaves

    QMimeData* toMimeData() const;
    static std::optional<FieldDrag> fromMimeData(const QMimeData* mime);
};

} // namespace cube
