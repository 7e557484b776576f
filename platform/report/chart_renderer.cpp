/*
 * Turns a chart object and the points of its series into a picture item by building a QtCharts
 * chart in a temporary graphics scene and recording what the scene paints. The points come in
 * ready: fixedPoints parses typed lists and order sorts and shortens a series, while render draws
 * what it is given. On the GUI thread render draws directly; on another thread of a program with
 * widgets it queues itself to the GUI thread and waits. That wait ends with the drawing or when
 * the calling thread's give-up test, kept per thread, returns true. Where nothing can be drawn,
 * the result is empty and the reason text is filled.
 */
#include "platform/report/chart_renderer.h"

#include "platform/report/drawing_picture.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QMetaObject>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

namespace report {

namespace {

// With no application object the cast yields null and the test stops there, so the thread
// comparison never dereferences a null instance.
bool widgetsAvailable()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool onOtherThreadOfWidgetProgram()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance())
        && QThread::currentThread() != QCoreApplication::instance()->thread();
}

// Each thread has its own test, so two preparations on two threads can be cancelled separately. An
// empty function counts as "keep waiting".
thread_local ChartRenderer::GiveUp t_giveUp;

// What the GUI thread drew for a preparation thread; shared, since the
// preparation may give up waiting before the GUI thread gets to it.
struct GuiDrawing {
    // Starts with no permit. The GUI thread releases one only after writing the item and the
    // reason, so a waiter that acquired it can read both without a lock.
    QSemaphore done;
    std::optional<PreparedItem> item;
    QString reason;
};

// Categories of every series in the order they first appear.
QStringList categoriesOf(const std::vector<ChartPoints>& series)
{
    // Gives the order of the category axis. A first series with Jan, Mar and a second with Feb,
    // Jan give Jan, Mar, Feb.
    QStringList categories;
    for (const ChartPoints& points : series)
        for (const ChartPoint& point : points)
            if (!categories.contains(point.category))
                categories << point.category;
    return categories;
}

// Points sharing a category are added up, and a category the series lacks counts as 0: with A=2,
// B=5, A=3, category A gives 5 and category C gives 0.
double valueAt(const ChartPoints& points, const QString& category)
{
    double sum = 0;
    for (const ChartPoint& point : points)
        if (point.category == category)
            sum += point.value;
    return sum;
}

QString seriesName(const ChartSeries& series)
{
    return series.title.isEmpty() ? series.name : series.title;
}

// Fills a chart in two stages: add sorts each series into the shared bar series or the list of
// others, then build hands them to the chart and attaches the axes. It keeps references to the
// object's settings and to the points, so both must outlive it.
class ChartBuilder {
public:
    ChartBuilder(QChart& chart, const ReportObject& object, const std::vector<ChartPoints>& points)
        : m_chart(chart),
          m_settings(object.chart),
          m_points(points),
          m_categories(categoriesOf(points))
    {}

    void build()
    {
        // Settings and points are paired by position; where one list is longer, its surplus is
        // ignored.
        for (size_t i = 0; i < m_settings.series.size() && i < m_points.size(); ++i)
            add(m_settings.series[i], m_points[i]);
        // Added once after the loop, because all vertical bar sets share one series, which places
        // them side by side within a category.
        if (m_bars)
            m_chart.addSeries(m_bars);
        if (m_horizontalBars)
            m_chart.addSeries(m_horizontalBars);
        for (QAbstractSeries* series : m_others)
            m_chart.addSeries(series);
        // Must follow the additions above: an axis can only be attached to a series the chart
        // already holds. A pie has no axes, and its presence leaves the whole chart without them.
        if (!m_pie)
            attachAxes();
    }

private:
    void add(const ChartSeries& series, const ChartPoints& points)
    {
        switch (series.kind) {
        case ChartSeriesKind::Bar:
        case ChartSeriesKind::HorizontalBar: addBars(series, points); break;
        case ChartSeriesKind::Pie: addPie(series, points); break;
        case ChartSeriesKind::Line:
        case ChartSeriesKind::Area:
        case ChartSeriesKind::Points: addXY(series, points); break;
        }
    }

    void addBars(const ChartSeries& series, const ChartPoints& points)
    {
        // A bar set carries values without categories; they match the axis by position. Hence one
        // value for each entry of m_categories, in that order, zeros included.
        auto* set = new QBarSet(seriesName(series));
        for (const QString& category : m_categories)
            *set << valueAt(points, category);
        if (series.color.isValid())
            set->setColor(series.color);
        if (series.kind == ChartSeriesKind::HorizontalBar) {
            if (!m_horizontalBars)
                m_horizontalBars = new QHorizontalBarSeries;
            m_horizontalBars->append(set);
        } else {
            if (!m_bars)
                m_bars = new QBarSeries;
            m_bars->append(set);
        }
    }

    void addPie(const ChartSeries& series, const ChartPoints& points)
    {
        if (m_pie)
            return; // a chart shows one pie
        m_pie = new QPieSeries;
        m_pie->setName(seriesName(series));
        // Slices are made from the points as given, so a repeated category gives two slices where
        // bars would add the values up.
        for (const ChartPoint& point : points)
            m_pie->append(point.category, point.value)->setLabelVisible(true);
        m_others.push_back(m_pie);
    }

    void addXY(const ChartSeries& series, const ChartPoints& points)
    {
        QXYSeries* xy = series.kind == ChartSeriesKind::Points ? static_cast<QXYSeries*>(new QScatterSeries)
                                                               : static_cast<QXYSeries*>(new QLineSeries);
        // The category's index serves as x, which puts the point at the centre of that category on
        // the bar category axis.
        for (int i = 0; i < m_categories.size(); ++i)
            xy->append(i, valueAt(points, m_categories[i]));
        QAbstractSeries* added = xy;
        if (series.kind == ChartSeriesKind::Area) {
            // The cast holds because only the Points kind creates a scatter series above; an Area
            // has a line series here, used as the upper edge.
            auto* area = new QAreaSeries(static_cast<QLineSeries*>(xy));
            if (series.color.isValid())
                area->setColor(series.color);
            added = area;
        } else if (series.color.isValid()) {
            xy->setColor(series.color);
        }
        added->setName(seriesName(series));
        m_others.push_back(added);
    }

    void attachAxes()
    {
        auto* categories = new QBarCategoryAxis;
        categories->append(m_categories);
        categories->setTitleText(m_settings.categoryAxisTitle);
        auto* values = new QValueAxis;
        values->setTitleText(m_settings.valueAxisTitle);
        // The axes swap sides only when horizontal bars are alone in the chart. Mixed with
        // vertical bars or lines, categories stay at the bottom.
        const bool horizontal = m_horizontalBars && !m_bars && m_others.empty();
        m_chart.addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
        m_chart.addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
        for (QAbstractSeries* series : m_chart.series()) {
            series->attachAxis(categories);
            series->attachAxis(values);
        }
        // Read after attaching, since the axis takes its range from the series' data. A minimum of
        // 40 becomes 0 so that lengths compare fairly; a negative minimum is kept.
        if (values->min() > 0)
            values->setMin(0);
    }

    QChart& m_chart;
    const ChartSettings& m_settings;
    const std::vector<ChartPoints>& m_points;
    QStringList m_categories;
    QBarSeries* m_bars = nullptr;
    QHorizontalBarSeries* m_horizontalBars = nullptr;
    QPieSeries* m_pie = nullptr;
    std::vector<QAbstractSeries*> m_others;
};

} // namespace

std::optional<PreparedItem> ChartRenderer::render(const ReportObject& object, const std::vector<ChartPoints>& series,
                                                  QString& reason)
{
    if (onOtherThreadOfWidgetProgram())
        return renderOnGuiThread(object, series, reason);
    // The other-thread case has already left, so what is refused here is a program without a
    // QApplication.
    if (!widgetsAvailable()) {
        reason = QStringLiteral("les graphiques ne se dessinent que dans le fil principal d'un programme à fenêtres");
        return std::nullopt;
    }
    const QSizeF size(object.width, object.height);
    // True as soon as either the width or the height is zero or negative.
    if (size.isEmpty()) {
        reason = QStringLiteral("taille nulle");
        return std::nullopt;
    }
    QGraphicsScene scene;
    auto* chart = new QChart;
    // The scene takes ownership of the chart and deletes it when render returns.
    scene.addItem(chart);
    // An animated chart could be recorded before its series reached their final shape.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setTitle(object.chart.title);
    chart->legend()->setVisible(object.chart.legendVisible);
    ChartBuilder(*chart, object, series).build();
    // The chart is drawn from the origin; the object's own left and top go only into the item's
    // rectangle below.
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    scene.setSceneRect(QRectF(QPointF(0, 0), size));

    PreparedItem item;
    item.kind = PreparedItem::Kind::Picture;
    item.rect = QRectF(QPointF(object.left, object.top), size);
    item.frame = object.frame;
    item.stretchPicture = true;
    item.keepAspectRatio = false;
    // The function refers to the local scene and size, so it has to run before render returns.
    // Equal target and source rectangles keep the scale at one to one.
    item.picture = DrawingPicture::record(size, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    });
    return item;
}

// The values decide how many points there are. Categories "a;b" with values "1;2,5;3" give a=1,
// b=2.5 and 3=3: the comma is read as a decimal point and a value without a category takes its
// rank as name. Text that is no number becomes 0.
ChartPoints ChartRenderer::fixedPoints(const ChartSeries& series)
{
    const QStringList categories = series.fixedCategories.split(QLatin1Char(';'));
    const QStringList values = series.fixedValues.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    ChartPoints points;
    for (int i = 0; i < values.size(); ++i) {
        QString number = values[i].trimmed();
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        points.push_back({i < categories.size() ? categories[i].trimmed() : QString::number(i + 1), number.toDouble()});
    }
    return points;
}

// Sorting comes first because the cut keeps the leading points. Values 5, 9, 2, 7 in descending
// order with a top N of 2 leave 9 and 7, then a last point of 5 + 2 = 7. Without a sort, the first
// N in their given order are kept. Equal values keep their relative order, and a top N of 0 cuts
// nothing.
void ChartRenderer::order(const ChartSeries& series, ChartPoints& points)
{
    if (series.sortOrder != ChartSortOrder::None)
        std::stable_sort(points.begin(), points.end(), [&series](const ChartPoint& a, const ChartPoint& b) {
            return series.sortOrder == ChartSortOrder::Ascending ? a.value < b.value : a.value > b.value;
        });
    if (series.topN > 0 && points.size() > size_t(series.topN)) {
        double rest = 0;
        for (size_t i = size_t(series.topN); i < points.size(); ++i)
            rest += points[i].value;
        points.resize(size_t(series.topN));
        points.push_back({series.topNCaption.isEmpty() ? QStringLiteral("Autres") : series.topNCaption, rest});
    }
}

// A blocking queued call could never end while the GUI thread waits for
// this thread (a job destroyed while it runs): the wait polls the thread's
// give-up test instead, and the GUI thread's result is then dropped.
std::optional<PreparedItem> ChartRenderer::renderOnGuiThread(const ReportObject& object,
                                                             const std::vector<ChartPoints>& series, QString& reason)
{
    auto drawing = std::make_shared<GuiDrawing>();
    // The object and the points are captured by copy, since the caller may give up and destroy its
    // own before the GUI thread runs this. There, render finds itself on the application's thread
    // and draws directly.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [drawing, object, series] {
            drawing->item = render(object, series, drawing->reason);
            drawing->done.release();
        },
        Qt::QueuedConnection);
    // Waits up to 20 milliseconds at a time, so a cancellation is noticed within about that delay
    // plus the time the test takes.
    while (!drawing->done.tryAcquire(1, 20)) {
        if (t_giveUp && t_giveUp()) {
            reason = QStringLiteral("préparation interrompue avant que le graphique soit dessiné");
            return std::nullopt;
        }
    }
    reason = drawing->reason;
    return std::move(drawing->item);
}

bool ChartRenderer::givingUp()
{
    return t_giveUp && t_giveUp();
}

// The test stays in force for the calling thread until replaced; passing an empty function removes
// it.
void ChartRenderer::setGiveUpTest(GiveUp giveUp)
{
    t_giveUp = std::move(giveUp);
}

} // namespace report
