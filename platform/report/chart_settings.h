#pragma once
// What a chart object stores: its series with where their values come from,
// and the few settings of the stored chart the engine draws (title, legend,
// axis captions, colours). The stored chart itself is kept as it stands so
// that what the engine does not read survives a save.

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

enum class ChartSeriesKind { Bar, HorizontalBar, Line, Area, Points, Pie };
enum class ChartDataKind { DataSet, Band, Fixed };
enum class ChartSortOrder { None, Ascending, Descending };

struct ChartSeries {
    QString name; // the stored chart's series
    QString title;
    ChartSeriesKind kind = ChartSeriesKind::Bar;
    QColor color; // invalid: the palette's
    ChartDataKind dataKind = ChartDataKind::DataSet;
    QString dataSetName;
    QString dataBandName;
    QString categorySource; // expressions over the dataset's rows
    QString valueSource;
    QString fixedCategories; // "a;b;c"
    QString fixedValues; // "1;2;3"
    ChartSortOrder sortOrder = ChartSortOrder::None;
    int topN = 0;
    QString topNCaption;

    bool operator==(const ChartSeries&) const = default;
};

struct ChartSettings {
    std::vector<ChartSeries> series;
    QString title;
    bool legendVisible = true;
    QString categoryAxisTitle;
    QString valueAxisTitle;
    QString storedChart; // the template's own encoding of the whole chart
    bool hasUnreadSettings = false; // the stored chart holds settings drawn with defaults

    bool operator==(const ChartSettings&) const = default;
};

} // namespace report
