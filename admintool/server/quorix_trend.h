#pragma once
// A scrolling chart of the latest values of one series, optionally with a
// base series: every Add shifts the series left and puts the new value at the
// right end. It knows nothing of the tool. Each repaint draws into an
// off-screen image of the widget's size and copies it in one piece, so a chart
// updated every second does not flicker.

#include <QColor>
#include <QFlags>
#include <QWidget>

#include <array>

class QImage;
class QPainter;

namespace wyn {

class TrendGeometry;

enum TTrendStyle { tsBar, tsLine, tsScatter, ts3D, tsFilled };
enum TTrendOption { toValues = 1, toTwin = 2 };
Q_DECLARE_FLAGS(TTrendOptions, TTrendOption)
enum TGridStyle { gsNone, gsXGrid, gsYGrid, gsFull };

class TQuorixTrend : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCapacity = 200;
    static constexpr int kFontHeight = 8;

    explicit TQuorixTrend(QWidget* parent = nullptr);

    qint64 MinVal() const { return m_minVal; }
    qint64 MaxVal() const { return m_maxVal; }
    int Divisions() const { return m_divisions; }
    TTrendOptions Options() const { return m_options; }
    TTrendStyle Style() const { return m_style; }
    QColor Color() const { return m_color; }
    QColor ColorBase() const { return m_colorBase; }
    QColor BackGroundColor() const { return m_backGroundColor; }
    TGridStyle GridStyle() const { return m_gridStyle; }
    QColor GridColor() const { return m_gridColor; }
    int GridXstep() const { return m_gridXstep; }
    int GridYstep() const { return m_gridYstep; }
    bool AutoScale() const { return m_autoScale; }

    // Each setter repaints only when the value changes.
    void setMinVal(qint64 value); // at most MaxVal - 1
    void setMaxVal(qint64 value); // at least MinVal + 1
    void setDivisions(int value); // within 2..200
    void setOptions(TTrendOptions value);
    void setStyle(TTrendStyle value);
    void setColor(const QColor& value);
    void setColorBase(const QColor& value);
    void setBackGroundColor(const QColor& value);
    void setGridStyle(TGridStyle value);
    void setGridColor(const QColor& value);
    // A step of 0 or less is ignored; a larger one is cut to the widget's width or height.
    void setGridXstep(int value);
    void setGridYstep(int value);
    void setAutoScale(bool value);

    void Add(qint64 newVal);
    void AddBase(qint64 newVal);
    void Clear();
    void ClearBase();
    // 0 outside 0..199.
    qint64 Get(int index) const;
    qint64 GetBase(int index) const;
    // A random value at the newest place of both series.
    void Demo();

    // The chart as the widget shows it, into an image of the widget's size.
    void render(QImage& image) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    using Series = std::array<qint64, kCapacity>;
    void addTo(Series& series, qint64 newVal);
    void shift(Series& series);
    void drawGrid(QPainter& painter, const TrendGeometry& geometry) const;
    void drawBars(QPainter& painter, const TrendGeometry& geometry) const;
    void drawLines(QPainter& painter, const TrendGeometry& geometry) const;
    void drawScatter(QPainter& painter, const TrendGeometry& geometry) const;
    void draw3D(QPainter& painter, const TrendGeometry& geometry) const;
    void drawFilled(QPainter& painter, const TrendGeometry& geometry) const;
    void drawValueText(QPainter& painter, qint64 value, int centreX, int textBottom) const;
    template <typename T>
    void assign(T& field, const T& value);

    Series m_values{};
    Series m_base{};
    qint64 m_minVal = 0;
    qint64 m_maxVal = 100;
    int m_divisions = 20;
    TTrendOptions m_options;
    TTrendStyle m_style = tsBar;
    QColor m_color = Qt::red;
    QColor m_colorBase = Qt::cyan;
    QColor m_backGroundColor = Qt::white;
    TGridStyle m_gridStyle = gsFull;
    QColor m_gridColor = QColor(0xC0, 0xC0, 0xC0);
    int m_gridXstep = 10;
    int m_gridYstep = 10;
    bool m_autoScale = false;
};

} // namespace wyn

Q_DECLARE_OPERATORS_FOR_FLAGS(wyn::TTrendOptions)
