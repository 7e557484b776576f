#pragma once
// Binds a bar chart to a slice: the categories, series and values of
// ChartData, the value axis in the measure's display format, long category
// texts elided with the whole text as their tooltip. It follows every change
// of the slice and keeps the chart's series when only the values change. The
// chart paints into any rectangle without being shown.

#include "platform/cube/widgets/chart_data.h"
#include "platform/cube/widgets/chart_settings.h"

#include <QChart>
#include <QObject>
#include <QPointer>

class QImage;
class QPainter;
class QRectF;
class QSize;

namespace cube {

class Slice;

class ChartBinding : public QObject {
    Q_OBJECT
public:
    static constexpr int maximumCategoryLength = 24;

    explicit ChartBinding(Slice& slice, QObject* parent = nullptr);
    ~ChartBinding() override;

    Slice& slice() const { return m_slice; }
    // Owned by the binding until a view that shows it is destroyed with it.
    QChart* chart() const { return m_chart.data(); }
    const ChartData& data() const { return m_data; }

    const ChartSettings& settings() const { return m_settings; }
    void setSettings(const ChartSettings& settings);
    void setMarksVisible(bool visible);
    void setLegendVisible(bool visible);

    // What the axis shows of a category, and its tooltip.
    QString categoryLabel(int category) const;
    QString categoryToolTip(int category) const;
    QString valueLabelFormat() const;

    // The chart drawn at the rectangle's size, on a chart of its own, so that a
    // view showing the chart is not disturbed.
    void paintTo(QPainter& painter, const QRectF& rect) const;
    QImage picture(const QSize& size) const;

    // How many times the series were made anew (values alone change in place).
    int rebuildCount() const { return m_rebuildCount; }

signals:
    void chartChanged();

private:
    void refresh();
    void rebuild();
    void updateValues();
    void applyDecorations();
    static void fill(QChart& chart, const ChartData& data, const ChartSettings& settings);
    static QString elided(const QString& text);
    static QString labelFormat(DisplayFormat format);

    Slice& m_slice;
    QPointer<QChart> m_chart;
    ChartData m_data;
    ChartSettings m_settings;
    int m_rebuildCount = 0;
};

} // namespace cube
