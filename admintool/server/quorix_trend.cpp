/*
 * Draws a scrolling chart of up to two series, the values and a base to compare them with. Add and
 * AddBase push a number in at the end of their series, fit it to the range and ask for a repaint;
 * the setters ask for one only when something changes. paintEvent has render draw the grid and
 * then the chosen style into an image, and copies that to the widget. The newest entry sits at
 * m_divisions - 1, and both series share one range and one number of divisions.
 */
#include "admintool/server/quorix_trend.h"

#include "admintool/server/trend_geometry.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace wyn {

namespace {

// The right and bottom edges of a TrendRect lie just outside it, while a QRect made from two
// points includes both. Left 10 and right 20 thus become columns 10 to 19. normalized() swaps the
// corners of a rectangle that came out reversed.
QRect toQRect(const TrendRect& rect)
{
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)).normalized();
}

QFont valueFont()
{
    QFont font(QStringLiteral("Arial"));
    // Set in pixels, so the text matches the kFontHeight boxes that drawValueText makes whatever
    // the screen's resolution.
    font.setPixelSize(TQuorixTrend::kFontHeight);
    return font;
}

} // namespace

TQuorixTrend::TQuorixTrend(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers the whole widget, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

template <typename T>
void TQuorixTrend::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    update();
}

// Keeps the minimum below the maximum: with a maximum of 100, asking for 150 gives 99. To move the
// range from 0..100 up to 200..300, set the maximum first; to move it down, the minimum.
void TQuorixTrend::setMinVal(qint64 value)
{
    assign(m_minVal, std::min(value, m_maxVal - 1));
}

void TQuorixTrend::setMaxVal(qint64 value)
{
    assign(m_maxVal, std::max(value, m_minVal + 1));
}

void TQuorixTrend::setDivisions(int value)
{
    // The upper limit keeps every index inside the series' arrays; two is the least that gives a
    // line or a filled band.
    assign(m_divisions, std::clamp(value, 2, int(kCapacity)));
}

void TQuorixTrend::setOptions(TTrendOptions value)
{
    assign(m_options, value);
}

void TQuorixTrend::setStyle(TTrendStyle value)
{
    assign(m_style, value);
}

void TQuorixTrend::setColor(const QColor& value)
{
    assign(m_color, value);
}

void TQuorixTrend::setColorBase(const QColor& value)
{
    assign(m_colorBase, value);
}

void TQuorixTrend::setBackGroundColor(const QColor& value)
{
    assign(m_backGroundColor, value);
}

void TQuorixTrend::setGridStyle(TGridStyle value)
{
    assign(m_gridStyle, value);
}

void TQuorixTrend::setGridColor(const QColor& value)
{
    assign(m_gridColor, value);
}

void TQuorixTrend::setGridXstep(int value)
{
    // drawGrid takes a remainder by this step, so zero must not get in.
    if (value <= 0)
        return;
    // A widget not laid out yet has no width to cut the step to.
    assign(m_gridXstep, width() > 0 ? std::min(value, width()) : value);
}

void TQuorixTrend::setGridYstep(int value)
{
    if (value <= 0)
        return;
    assign(m_gridYstep, height() > 0 ? std::min(value, height()) : value);
}

void TQuorixTrend::setAutoScale(bool value)
{
    assign(m_autoScale, value);
}

// Moves the drawn entries one place down and drops the oldest. The last place keeps its old number
// until the caller overwrites it: with four divisions, 5 6 7 8 becomes 6 7 8 8.
void TQuorixTrend::shift(Series& series)
{
    std::copy(series.begin() + 1, series.begin() + m_divisions, series.begin());
}

void TQuorixTrend::addTo(Series& series, qint64 newVal)
{
    // Comes before the search for the largest value, so that the entry scrolling out no longer
    // holds the scale up. With 90 20 30 40, a zero base and minimum, adding 10 lowers the maximum
    // to 40.
    shift(series);
    newVal = std::max(newVal, m_minVal);
    if (m_autoScale) {
        // Every entry counts, so the scale falls again once the largest value has scrolled out.
        const qint64 largest = std::max(*std::max_element(m_values.begin(), m_values.end()),
                                        *std::max_element(m_base.begin(), m_base.end()));
        setMaxVal(std::max(newVal, largest));
    } else {
        // With a fixed scale the number itself is cut before it is stored: 150 under a maximum of
        // 100 stays 100, even if the maximum is raised later.
        newVal = std::min(newVal, m_maxVal);
    }
    series[m_divisions - 1] = newVal;
    update();
}

// Moves only the values along; a twin chart needs one AddBase for each Add to keep the two series
// in step.
void TQuorixTrend::Add(qint64 newVal)
{
    addTo(m_values, newVal);
}

void TQuorixTrend::AddBase(qint64 newVal)
{
    addTo(m_base, newVal);
}

// Leaves the range alone; with automatic scaling it is worked out again at the next Add or
// AddBase.
void TQuorixTrend::Clear()
{
    std::fill(m_values.begin(), m_values.begin() + m_divisions, 0);
    update();
}

void TQuorixTrend::ClearBase()
{
    std::fill(m_base.begin(), m_base.begin() + m_divisions, 0);
    update();
}

// An index outside the array gives 0, which cannot be told from a stored 0.
qint64 TQuorixTrend::Get(int index) const
{
    return index >= 0 && index < kCapacity ? m_values[index] : 0;
}

qint64 TQuorixTrend::GetBase(int index) const
{
    return index >= 0 && index < kCapacity ? m_base[index] : 0;
}

void TQuorixTrend::Demo()
{
    shift(m_values);
    shift(m_base);
    const auto random = [this] {
        // bounded() leaves out its limit, so a range of 0 to 100 gives 0 to 99. The setters keep
        // the maximum above the minimum, so the limit is at least 1.
        return m_minVal + qint64(QRandomGenerator::global()->bounded(quint64(m_maxVal - m_minVal)));
    };
    m_values[m_divisions - 1] = random();
    m_base[m_divisions - 1] = random();
    update();
}

void TQuorixTrend::paintEvent(QPaintEvent*)
{
    // Drawing off screen first means that the widget never shows a half-drawn chart.
    QImage image(size(), QImage::Format_RGB32);
    render(image);
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
}

// Takes its size from the image, not from the widget, and changes no state, so it can draw to an
// image of another size.
void TQuorixTrend::render(QImage& image) const
{
    image.fill(m_backGroundColor);
    if (image.width() <= 0 || image.height() <= 0)
        return;
    const TrendGeometry geometry(image.width(), image.height(), m_minVal, m_maxVal, m_divisions);
    QPainter painter(&image);
    // The bars are outlined with the pen the grid left.
    painter.setPen(QPen(m_gridStyle == gsNone ? QColor(Qt::black) : m_gridColor, 1));
    drawGrid(painter, geometry);
    // Serves the bars and the filled bands; scatter and 3D set their own brushes, and polylines
    // use none.
    painter.setBrush(m_color);
    switch (m_style) {
    case tsBar: drawBars(painter, geometry); break;
    case tsLine: drawLines(painter, geometry); break;
    case tsScatter: drawScatter(painter, geometry); break;
    case ts3D: draw3D(painter, geometry); break;
    case tsFilled: drawFilled(painter, geometry); break;
    }
}

void TQuorixTrend::drawGrid(QPainter& painter, const TrendGeometry& geometry) const
{
    const int w = painter.device()->width();
    const int h = painter.device()->height();
    if (m_gridStyle == gsXGrid || m_gridStyle == gsFull) {
        for (int x = 1; x <= w - 1; ++x)
            if (x % m_gridXstep == 0)
                painter.drawLine(geometry.verticalGridX(x), 0, geometry.verticalGridX(x), h - 2);
    }
    if (m_gridStyle == gsYGrid || m_gridStyle == gsFull) {
        for (qint64 v : geometry.horizontalGridValues(m_gridYstep)) {
            // Grid heights are counted from the bottom, painter rows from the top.
            const int y = h - geometry.horizontalGridY(v);
            painter.drawLine(0, y, w - 2, y);
        }
    }
}

// Uses the painter's current font, so the caller must set valueFont() first. The background is
// filled in behind the digits to keep them readable over the grid. save() and restore() matter to
// drawBars, which outlines its next bar with the pen it already has.
void TQuorixTrend::drawValueText(QPainter& painter, qint64 value, int centreX, int textBottom) const
{
    const QString text = QString::number(value);
    const QFontMetrics metrics(painter.font());
    const QRect box(centreX - metrics.horizontalAdvance(text) / 2, textBottom - kFontHeight,
                    metrics.horizontalAdvance(text), kFontHeight);
    painter.save();
    painter.fillRect(box, m_backGroundColor);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

void TQuorixTrend::drawBars(QPainter& painter, const TrendGeometry& geometry) const
{
    painter.setFont(valueFont());
    const bool values = m_options.testFlag(toValues);
    // Zero tells the geometry that there is no text to allow for.
    const int fontHeight = values ? kFontHeight : 0;
    for (int i = 0; i < m_divisions; ++i) {
        const TrendRect bar = geometry.bar(i, m_values[i], fontHeight);
        painter.drawRect(toQRect(bar));
        if (values)
            drawValueText(painter, m_values[i], bar.left + geometry.halfStep(), bar.top);
    }
}

void TQuorixTrend::drawLines(QPainter& painter, const TrendGeometry& geometry) const
{
    // Sized for the largest number of divisions; only the first m_divisions points are filled and
    // drawn.
    std::array<QPoint, kCapacity> points;
    const auto polyline = [&](const Series& series, const QColor& colour) {
        for (int i = 0; i < m_divisions; ++i)
            points[i] = geometry.linePoint(i, series[i]);
        painter.setPen(QPen(colour, 1));
        painter.drawPolyline(points.data(), m_divisions);
    };
    polyline(m_values, m_color);
    // Drawn second, so the base line lies on top where the two cross.
    if (m_options.testFlag(toTwin))
        polyline(m_base, m_colorBase);
}

void TQuorixTrend::drawScatter(QPainter& painter, const TrendGeometry& geometry) const
{
    const auto squares = [&](const Series& series, const QColor& colour) {
        painter.setPen(colour);
        painter.setBrush(colour);
        for (int i = 0; i < m_divisions; ++i)
            painter.drawRect(toQRect(geometry.scatterSquare(i, series[i])));
    };
    squares(m_values, m_color);
    if (m_options.testFlag(toTwin))
        squares(m_base, m_colorBase);
}

void TQuorixTrend::draw3D(QPainter& painter, const TrendGeometry& geometry) const
{
    painter.setFont(valueFont());
    const bool twin = m_options.testFlag(toTwin);
    const QColor side = TrendGeometry::shaded(m_color, -60);
    const QColor top = TrendGeometry::shaded(m_color, 60);
    // Divided as double, so that the fraction is still there for the rounding.
    const int step3 = static_cast<int>(TrendGeometry::nearest(double(painter.device()->width() - 16) / m_divisions));
    const auto polygon = [&painter](const TrendQuad& quad, const QColor& colour) {
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawPolygon(quad.data(), int(quad.size()));
    };
    for (int i = 0; i < m_divisions; ++i) {
        // With toTwin a bar spans from the base entry to the value, otherwise from the minimum.
        const Trend3DBar bar = geometry.bar3D(i, m_values[i], twin ? m_base[i] : m_minVal, twin);
        polygon(bar.front, m_color);
        polygon(bar.side, side);
        polygon(bar.top, top);
        if (m_options.testFlag(toValues)) {
            // A twin bar is labelled with its length: value 30 over base 50 shows 20.
            const qint64 value = twin ? std::abs(m_values[i] - m_base[i]) : m_values[i];
            drawValueText(painter, value, bar.left + step3 / 2, bar.front[3].y());
        }
    }
}

void TQuorixTrend::drawFilled(QPainter& painter, const TrendGeometry& geometry) const
{
    painter.setPen(m_color);
    // Each band joins two neighbours, so there is one band fewer than divisions, and i + 1 stays
    // within the drawn entries.
    for (int i = 0; i + 1 < m_divisions; ++i) {
        const TrendQuad band = geometry.filledBand(i, m_values[i], m_values[i + 1]);
        painter.drawPolygon(band.data(), int(band.size()));
    }
}

} // namespace wyn
