#pragma once
// What the chart of a slice shows beyond the slice, saved in the layout's
// section for the chart: the marks on the bars, the legend, and how the bars
// of one category stand. Read back strictly: a value out of its bounds is a
// LayoutError.

#include <QJsonObject>

namespace cube {

enum class BarLayout { SideBySide, Stacked, Percent };

struct ChartSettings {
    bool marks = true;
    bool legend = true;
    BarLayout bars = BarLayout::SideBySide;

    QJsonObject toJson() const;
    // Throws LayoutError; an empty object gives the defaults.
    static ChartSettings fromJson(const QJsonObject& json);
    bool operator==(const ChartSettings&) const = default;
};

} // namespace cube
