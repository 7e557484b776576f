#pragma once
// What the pivot grid shows beyond the slice, saved in the layout's section
// for the grid: column widths, hints, the text of empty cells, zero cells,
// automatic height, where the measures stand and the fields kept for
// filtering. Read back strictly: a value out of its bounds is a LayoutError.

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace cube {

struct GridOptions {
    static constexpr int minimumColumnWidth = 16;
    static constexpr int maximumColumnWidth = 2000;
    static constexpr int maximumEmptyTextSize = 40;
    static constexpr int maximumColumnWidths = 10000;

    int defaultColumnWidth = 100;
    bool hints = true;
    QString emptyText;
    bool showZeros = true;
    bool automaticHeight = false;
    bool measuresInRows = false;
    // By column key (see GridGeometry::columnKey).
    QHash<QString, int> columnWidths;
    QStringList filterFields; // the "Filtres" zone, by field key

    QJsonObject toJson() const;
    // Throws LayoutError; an empty object gives the defaults.
    static GridOptions fromJson(const QJsonObject& json);
    bool operator==(const GridOptions&) const = default;
};

} // namespace cube
