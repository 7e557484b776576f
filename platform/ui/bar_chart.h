#pragma once
// A horizontal bar chart over a dataset: one category per row, named by a
// label column, and one bar series per value column, with its own name and
// colour. No chart title and no value marks unless asked. The chart is drawn
// again whenever the dataset opens, closes or changes its rows, so a window
// only has to reopen its query.

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QChart;
class QChartView;
class QValueAxis;

namespace db {
class DataSource;
}

namespace ui {

class BarChart : public QWidget {
    Q_OBJECT
public:
    struct Series {
        QString field; // the dataset's value column
        QString name; // shown in the legend
        QColor colour;
    };

    explicit BarChart(QWidget* parent = nullptr);
    ~BarChart() override;

    void setDataSource(db::DataSource* source);
    void setLabelField(const QString& field);
    void setSeries(const std::vector<Series>& series);
    void setAxisTitles(const QString& categoryTitle, const QString& valueTitle);
    void setTitle(const QString& title); // empty: none
    void setValueLabelsVisible(bool visible);

    // Draws the chart again from the dataset's rows.
    void rebuild();

    // What is drawn, for the windows that print or test it.
    QStringList categories() const { return m_categories; }
    std::vector<double> values(int series) const;
    int seriesCount() const { return static_cast<int>(m_series.size()); }
    QChart* chart() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int valueTickCount() const;
    void placeValueTicks(QValueAxis* axis) const;

    class Link;
    std::unique_ptr<Link> m_link;
    QChartView* m_view = nullptr;
    QString m_labelField;
    std::vector<Series> m_series;
    QString m_categoryTitle;
    QString m_valueTitle;
    bool m_valueLabels = false;
    bool m_rebuilding = false;
    double m_highest = 0.0;
    QStringList m_categories;
    std::vector<std::vector<double>> m_values;
};

} // namespace ui
