/*
 * Turns the rows of a dataset into horizontal bars. Link, attached to the data source, passes the
 * dataset's notifications to rebuild(), and most setters call it too. rebuild() first copies the
 * rows into m_categories and m_values, then replaces the chart's series and axes from those
 * copies. It leaves the highest value in m_highest, from which placeValueTicks() sets the value
 * axis, both there and after a resize, without reading the dataset again.
 */
#include "platform/ui/bar_chart.h"

#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QScopedValueRollback>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui {

// Redraws the chart when the dataset's rows change; moving between rows
// changes nothing drawn.
class BarChart::Link : public db::DataLink {
public:
    explicit Link(BarChart* chart) : m_chart(chart) {}

protected:
    void activeChanged() override { m_chart->rebuild(); }
    void dataSetChanged() override { m_chart->rebuild(); }
    void dataSetScrolled(int) override {}
    void recordChanged(db::Field*) override {}

private:
    BarChart* m_chart;
};

BarChart::BarChart(QWidget* parent) : QWidget(parent), m_link(std::make_unique<Link>(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView(new QChart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->chart()->legend()->setAlignment(Qt::AlignBottom);
    layout->addWidget(m_view);
}

// Defined here, where Link is complete, because the unique_ptr member must be able to delete it.
BarChart::~BarChart() = default;

QChart* BarChart::chart() const
{
    return m_view->chart();
}

void BarChart::setDataSource(db::DataSource* source)
{
    m_link->setDataSource(source);
    rebuild();
}

void BarChart::setLabelField(const QString& field)
{
    m_labelField = field;
    rebuild();
}

void BarChart::setSeries(const std::vector<Series>& series)
{
    m_series = series;
    rebuild();
}

void BarChart::setAxisTitles(const QString& categoryTitle, const QString& valueTitle)
{
    m_categoryTitle = categoryTitle;
    m_valueTitle = valueTitle;
    rebuild();
}

void BarChart::setTitle(const QString& title)
{
    chart()->setTitle(title);
}

void BarChart::setValueLabelsVisible(bool visible)
{
    m_valueLabels = visible;
    rebuild();
}

// One value label per 90 pixels or so, so that the labels of a narrow chart
// do not run into one another.
int BarChart::valueTickCount() const
{
    // A width of 450 gives 5 labels, 100 gives the minimum of 2 and 900 stops at 6.
    return std::clamp(width() / 90, 2, 6);
}

// The value axis from 0 past the highest value in round steps (1, 2, 2.5 or
// 5 times a power of ten), with as many decimals as the step needs, so that
// no two labels read the same even when every value is small or empty.
void BarChart::placeValueTicks(QValueAxis* axis) const
{
    // For a highest value of 37 and 5 ticks, top is 38.85 and rough 9.71; power is 1, no factor
    // reaches rough, so step stays 10 and the axis runs from 0 to 40 in 4 steps.
    const double top = m_highest > 0.0 ? m_highest * 1.05 : 1.0;
    const double rough = top / std::max(1, valueTickCount() - 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10.0 * power;
    for (double factor : {1.0, 2.0, 2.5, 5.0})
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    // The small subtraction keeps a rounding error in top / step from adding an extra step.
    const int steps = std::max(1, static_cast<int>(std::ceil(top / step - 1e-9)));
    axis->setRange(0.0, steps * step);
    axis->setTickCount(steps + 1);
    int decimals = 0;
    // A step of 0.25 needs 2 decimals: 2.5 is not whole, 25 is. Six is the limit.
    while (decimals < 6
           && std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-9)
        ++decimals;
    axis->setLabelFormat(QStringLiteral("%.") + QString::number(decimals) + QStringLiteral("f"));
}

void BarChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the ticks depend on the width, so the value axis is set anew and the bars stay.
    const auto axes = chart()->axes(Qt::Horizontal);
    for (QAbstractAxis* axis : axes)
        if (auto* valueAxis = qobject_cast<QValueAxis*>(axis))
            placeValueTicks(valueAxis);
}

std::vector<double> BarChart::values(int series) const
{
    if (series < 0 || series >= static_cast<int>(m_values.size()))
        return {};
    return m_values[static_cast<size_t>(series)];
}

void BarChart::rebuild()
{
    // Reading the rest of the rows tells the links again: read them once.
    if (m_rebuilding)
        return;
    const QScopedValueRollback guard(m_rebuilding, true);
    m_categories.clear();
    // One list per series exists even when no row is read, because the drawing loop below indexes
    // m_values by series.
    m_values.assign(m_series.size(), {});
    db::DataSet* data = m_link->dataSet();
    // A row being typed is drawn once it is posted.
    if (data && data->active() && !data->isEditing() && !data->isEmpty()) {
        data->fetchAll();
        db::Field* label = data->findField(m_labelField);
        std::vector<db::Field*> fields;
        for (const Series& series : m_series)
            fields.push_back(data->findField(series.field));
        // Rows are read by moving the dataset's own current row, so its number is noted here and
        // restored after the loop.
        const int current = data->recNo();
        data->disableControls();
        for (int record = 1; record <= data->recordCount(); ++record) {
            data->setRecNo(record);
            m_categories << (label ? label->displayText() : QString());
            // A missing column or a null counts as 0, which keeps every series as long as the
            // category list.
            for (size_t i = 0; i < fields.size(); ++i)
                m_values[i].push_back(fields[i] && !fields[i]->isNull() ? fields[i]->asDouble() : 0.0);
        }
        data->setRecNo(current);
        data->enableControls();
    }

    QChart* shown = chart();
    shown->removeAllSeries();
    for (QAbstractAxis* axis : shown->axes())
        shown->removeAxis(axis);
    auto* bars = new QHorizontalBarSeries;
    double highest = 0.0;
    for (size_t i = 0; i < m_series.size(); ++i) {
        auto* set = new QBarSet(m_series[i].name);
        // An invalid colour leaves the choice to the chart's theme.
        if (m_series[i].colour.isValid())
            set->setColor(m_series[i].colour);
        for (double value : m_values[i]) {
            *set << value;
            highest = std::max(highest, value);
        }
        bars->append(set);
    }
    bars->setLabelsVisible(m_valueLabels);
    shown->addSeries(bars);

    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(m_categories);
    categoryAxis->setTitleText(m_categoryTitle);
    shown->addAxis(categoryAxis, Qt::AlignLeft);
    // attachAxis() needs both the series and the axis to belong to the chart already, hence the
    // order.
    bars->attachAxis(categoryAxis);
    auto* valueAxis = new QValueAxis;
    valueAxis->setTitleText(m_valueTitle);
    // Stored before the call below, which reads it, as does a later resize.
    m_highest = highest;
    placeValueTicks(valueAxis);
    shown->addAxis(valueAxis, Qt::AlignBottom);
    bars->attachAxis(valueAxis);
}

} // namespace ui
