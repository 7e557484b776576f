/*
 * Keeps a bar chart in step with a slice. Each change of the slice is copied into a ChartData; if
 * its shape and number format are unchanged, the bars get new values in place, otherwise the
 * series and axes are built again. The function that fills the bound chart also fills a temporary
 * one for painting, so pictures follow the same data and settings. The other methods work from the
 * stored copy, not from the slice.
 */
#include "platform/cube/widgets/chart_binding.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QColor>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QLocale>
#include <QPainter>
#include <QPercentBarSeries>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace cube {

namespace {

// The caller owns the new series until it adds it to a chart. Layouts without a case of their own
// get bars side by side.
QAbstractBarSeries* newSeries(BarLayout layout)
{
    switch (layout) {
    case BarLayout::Stacked: return new QStackedBarSeries;
    case BarLayout::Percent: return new QPercentBarSeries;
    default: return new QBarSeries;
    }
}

// What the value axis spans: the bars side by side, the sums of a stacked
// category, or the whole of a percent bar.
std::pair<double, double> valueRange(const ChartData& data, BarLayout layout)
{
    if (layout == BarLayout::Percent)
        return {0, 100};
    double low = 0;
    double high = 0;
    for (size_t category = 0; category < size_t(data.categories.size()); ++category) {
        double below = 0;
        double above = 0;
        for (const std::vector<double>& series : data.values) {
            // Every series must hold a value for each category, as the index is not checked.
            const double value = series[category];
            if (layout == BarLayout::Stacked) {
                (value < 0 ? below : above) += value;
            } else {
                below = std::min(below, value);
                above = std::max(above, value);
            }
        }
        low = std::min(low, below);
        high = std::max(high, above);
    }
    // Leaves a tenth of headroom for the marks above the bars. Stacked values 30, 20 and -10 give
    // the range -10 to 55. When all values are zero the range becomes 0 to 1, since an axis needs
    // some extent. Zero stays in the range because both bounds start there.
    return {low, high > low ? high * 1.1 : low + 1};
}

// The numbers of the axis and of the marks as the grid writes them: the
// cube's decimal separator, no thousands separator in the chart's narrow room.
QLocale chartLocale(QChar decimalSeparator)
{
    QLocale locale = decimalSeparator == QLatin1Char(',') ? QLocale(QLocale::French, QLocale::France) : QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// The marks write their values with significant digits only: enough of them
// for the integer part of the largest value and the decimals of the format.
int markPrecision(const ChartData& data)
{
    int decimals = 6;
    switch (data.format) {
    case DisplayFormat::Integer: decimals = 0; break;
    case DisplayFormat::Number:
    case DisplayFormat::Currency: decimals = 2; break;
    default: return 6;
    }
    double largest = 0;
    for (const std::vector<double>& series : data.values)
        for (double value : series)
            largest = std::max(largest, std::fabs(value));
    // The logarithm counts digits: 1234.5 has log10 of about 3.09, hence 4 integer digits, and
    // with 2 decimals a precision of 6. Values below 1 count as one digit, which also keeps zero
    // away from the logarithm.
    const int integerDigits = largest < 1 ? 1 : int(std::floor(std::log10(largest))) + 1;
    return std::clamp(integerDigits + decimals, 1, 17);
}

// Qt Charts replaces @value with the number, written at the precision set on the series.
QString markFormat(DisplayFormat format)
{
    return format == DisplayFormat::Currency ? QStringLiteral("@value €") : QStringLiteral("@value");
}

// A chart filled here holds a single series, so the first one is enough. Gives null for a chart
// without series or whose first series is not a bar series.
QAbstractBarSeries* barSeries(const QChart& chart)
{
    const QList<QAbstractSeries*> series = chart.series();
    return series.isEmpty() ? nullptr : qobject_cast<QAbstractBarSeries*>(series.first());
}

} // namespace

// The data is read before the first rebuild, which draws from m_data; later changes arrive through
// the slice's signal.
ChartBinding::ChartBinding(Slice& slice, QObject* parent) : QObject(parent), m_slice(slice), m_chart(new QChart)
{
    m_chart->setAnimationOptions(QChart::NoAnimation);
    connect(&m_slice, &Slice::changed, this, &ChartBinding::refresh);
    m_data = ChartData::of(m_slice);
    rebuild();
}

ChartBinding::~ChartBinding()
{
    delete m_chart.data();
}

// The bar layout decides the class of the series, so changing it needs a rebuild. Marks and legend
// are mere visibility flags and can be switched on the existing chart. The signal is sent even if
// the settings are equal to the old ones.
void ChartBinding::setSettings(const ChartSettings& settings)
{
    const bool layoutChanged = settings.bars != m_settings.bars;
    m_settings = settings;
    if (layoutChanged)
        rebuild();
    else
        applyDecorations();
    emit chartChanged();
}

void ChartBinding::setMarksVisible(bool visible)
{
    ChartSettings settings = m_settings;
    settings.marks = visible;
    setSettings(settings);
}

void ChartBinding::setLegendVisible(bool visible)
{
    ChartSettings settings = m_settings;
    settings.legend = visible;
    setSettings(settings);
}

void ChartBinding::refresh()
{
    ChartData data = ChartData::of(m_slice);
    // The format and the decimal separator count as shape because only a rebuild writes them into
    // the axis labels and the chart's locale. The comparison must come before the new data
    // replaces the old.
    const bool sameShape =
        data.sameShape(m_data) && data.format == m_data.format && data.decimalSeparator == m_data.decimalSeparator;
    m_data = std::move(data);
    if (sameShape)
        updateValues();
    else
        rebuild();
    emit chartChanged();
}

// The ellipsis takes one of the allowed characters, so the result never exceeds the maximum.
// Trimming avoids a space before the ellipsis when the cut falls between two words.
QString ChartBinding::elided(const QString& text)
{
    if (text.size() <= maximumCategoryLength)
        return text;
    return text.left(maximumCategoryLength - 1).trimmed() + QChar(0x2026);
}

QString ChartBinding::categoryLabel(int category) const
{
    return elided(m_data.categories.value(category));
}

// Gives the full text that the axis label may have shortened, and an empty one for an index out of
// range.
QString ChartBinding::categoryToolTip(int category) const
{
    return m_data.categories.value(category);
}

// These are printf patterns, as the value axis expects: 1234.5 as currency has two decimals and
// the euro sign. The marks use another syntax, see markFormat.
QString ChartBinding::labelFormat(DisplayFormat format)
{
    switch (format) {
    case DisplayFormat::Integer: return QStringLiteral("%.0f");
    case DisplayFormat::Currency: return QStringLiteral("%.2f €");
    case DisplayFormat::Number: return QStringLiteral("%.2f");
    default: return QStringLiteral("%g");
    }
}

QString ChartBinding::valueLabelFormat() const
{
    return labelFormat(m_data.format);
}

// Builds the series and axes of a chart from the data; used for the bound
// chart and for the charts made to paint.
void ChartBinding::fill(QChart& chart, const ChartData& data, const ChartSettings& settings)
{
    // Before the axes: their labels are written as they are added.
    chart.setLocalizeNumbers(true);
    chart.setLocale(chartLocale(data.decimalSeparator));
    chart.removeAllSeries();
    // Removing an axis hands its ownership to the caller, so it has to be deleted here or each
    // rebuild would leak the old axes.
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    QAbstractBarSeries* series = newSeries(settings.bars);
    for (qsizetype index = 0; index < data.seriesNames.size(); ++index) {
        auto* set = new QBarSet(data.seriesNames[index]);
        set->setLabelColor(QColor(Qt::black)); // marks stand above the bars, on the chart's background
        for (double value : data.values[size_t(index)])
            set->append(value);
        series->append(set);
    }
    chart.addSeries(series);
    auto* categories = new QBarCategoryAxis;
    QStringList labels;
    for (const QString& category : data.categories)
        labels << elided(category);
    // Two long texts elided alike would merge into one category.
    for (qsizetype index = 0; index < labels.size(); ++index) {
        // Appends zero-width spaces, which do not show, until the label is the first of its text.
        // Of three equal labels the second gets one and the third gets two. Tooltips look up
        // categories by index, so they are not affected.
        while (labels.indexOf(labels[index]) < index)
            labels[index] += QChar(0x200B);
    }
    categories->append(labels);
    chart.addAxis(categories, Qt::AlignBottom);
    // An axis can be attached only once both it and the series belong to the chart, so addSeries
    // and addAxis come first.
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    // The doubled percent sign is the printf escape for a single one: 50 is written "50 %".
    values->setLabelFormat(settings.bars == BarLayout::Percent ? QStringLiteral("%.0f %%") : labelFormat(data.format));
    chart.addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    const auto [low, high] = valueRange(data, settings.bars);
    values->setRange(low, high);
    series->setLabelsVisible(settings.marks);
    series->setLabelsFormat(markFormat(data.format));
    series->setLabelsPrecision(markPrecision(data));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart.legend()->setVisible(settings.legend);
    chart.legend()->setAlignment(Qt::AlignBottom);
}

void ChartBinding::rebuild()
{
    if (!m_chart)
        return;
    fill(*m_chart, m_data, m_settings);
    ++m_rebuildCount;
    if (QAbstractBarSeries* series = barSeries(*m_chart)) {
        // Connected anew after each fill, because the previous series was deleted along with its
        // connection. The index is that of the hovered category.
        connect(series, &QAbstractBarSeries::hovered, this, [this](bool status, int index, QBarSet*) {
            if (status)
                QToolTip::showText(QCursor::pos(), categoryToolTip(index));
            else
                QToolTip::hideText();
        });
    }
    applyDecorations();
}

// Replaces the numbers in the existing bar sets, which keeps the series, the categories and the
// hover connection. It relies on refresh having found the same shape, since replace does not add
// bars; a chart without a bar series is rebuilt instead.
void ChartBinding::updateValues()
{
    if (!m_chart)
        return;
    QAbstractBarSeries* series = barSeries(*m_chart);
    if (!series) {
        rebuild();
        return;
    }
    const QList<QBarSet*> sets = series->barSets();
    for (qsizetype index = 0; index < sets.size() && size_t(index) < m_data.values.size(); ++index) {
        const std::vector<double>& values = m_data.values[size_t(index)];
        for (size_t category = 0; category < values.size(); ++category)
            sets[index]->replace(qsizetype(category), values[category]);
    }
    // The precision depends on the largest value: going from 99 to 1000 as integers raises it from
    // 2 to 4.
    series->setLabelsPrecision(markPrecision(m_data));
    // The value axis follows the new values.
    const auto [low, high] = valueRange(m_data, m_settings.bars);
    for (QAbstractAxis* axis : m_chart->axes(Qt::Vertical)) {
        if (auto* values = qobject_cast<QValueAxis*>(axis))
            values->setRange(low, high);
    }
}

void ChartBinding::applyDecorations()
{
    if (!m_chart)
        return;
    if (QAbstractBarSeries* series = barSeries(*m_chart))
        series->setLabelsVisible(m_settings.marks);
    m_chart->legend()->setVisible(m_settings.legend);
}

// Fills a separate chart, because a graphics item belongs to one scene at a time and the bound
// chart may be on display. The chart is laid out at the size of the target, so the scene is
// painted onto it without scaling.
void ChartBinding::paintTo(QPainter& painter, const QRectF& rect) const
{
    QGraphicsScene scene;
    auto* chart = new QChart; // the scene owns it
    chart->setAnimationOptions(QChart::NoAnimation);
    fill(*chart, m_data, m_settings);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), rect.size()));
    scene.setSceneRect(chart->geometry());
    scene.render(&painter, rect, scene.sceneRect(), Qt::IgnoreAspectRatio);
}

QImage ChartBinding::picture(const QSize& size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the background is painted before the chart.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintTo(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace cube
