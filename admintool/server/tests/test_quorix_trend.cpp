// The trend chart: its limits, its scaling and where each style draws a
// value, compared as numbers; each style is also rendered to a picture.

#include "admintool/server/quorix_trend.h"
#include "admintool/server/trend_geometry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

using namespace wyn;

// Besides the settings, every slot of both series up to the full capacity must start at 0, not
// just the 20 that are visible.
TEST(QuorixTrend, StartsWithItsDefaults)
{
    TQuorixTrend trend;
    EXPECT_EQ(trend.MinVal(), 0);
    EXPECT_EQ(trend.MaxVal(), 100);
    EXPECT_EQ(trend.Divisions(), 20);
    EXPECT_EQ(trend.Style(), tsBar);
    EXPECT_EQ(trend.GridStyle(), gsFull);
    EXPECT_EQ(trend.Color(), QColor(Qt::red));
    EXPECT_EQ(trend.ColorBase(), QColor(Qt::cyan));
    EXPECT_EQ(trend.GridColor(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_FALSE(trend.AutoScale());
    for (int i = 0; i < TQuorixTrend::kCapacity; ++i)
        ASSERT_EQ(trend.Get(i) + trend.GetBase(i), 0);
}

TEST(QuorixTrend, DivisionsStayWithinTwoToTwoHundred)
{
    // Values outside the range are moved to the nearer end, not ignored: -5 becomes 2 and 500
    // becomes 200.
    const struct {
        int set;
        int expected;
    } cases[] = {{1, 2}, {-5, 2}, {2, 2}, {200, 200}, {500, 200}, {37, 37}};
    for (const auto& c : cases) {
        TQuorixTrend trend;
        trend.setDivisions(c.set);
        EXPECT_EQ(trend.Divisions(), c.expected) << c.set;
    }
}

TEST(QuorixTrend, TheScaleLimitsKeepOneBetweenThem)
{
    TQuorixTrend trend;
    // The limit being set gives way. With a minimum of 0 the maximum becomes 1 instead of 0, and
    // with a maximum of 50 the minimum becomes 49.
    trend.setMaxVal(0);
    EXPECT_EQ(trend.MaxVal(), 1);
    trend.setMaxVal(50);
    trend.setMinVal(50);
    EXPECT_EQ(trend.MinVal(), 49);
    trend.setMinVal(-20);
    EXPECT_EQ(trend.MinVal(), -20);
}

TEST(QuorixTrend, GridStepsIgnoreNonPositiveAndAreCutToTheSize)
{
    TQuorixTrend trend;
    // The size is set first because the steps are limited by it: 500 is cut to the width of 120
    // for X and to the height of 40 for Y. Zero and negative steps leave the default of 10.
    trend.resize(120, 40);
    trend.setGridXstep(0);
    trend.setGridYstep(-3);
    EXPECT_EQ(trend.GridXstep(), 10);
    EXPECT_EQ(trend.GridYstep(), 10);
    trend.setGridXstep(500);
    trend.setGridYstep(500);
    EXPECT_EQ(trend.GridXstep(), 120);
    EXPECT_EQ(trend.GridYstep(), 40);
}

TEST(QuorixTrend, AddScrollsAndClampsWithoutAutoScale)
{
    TQuorixTrend trend;
    // With three divisions the three additions fill the chart exactly: index 0 is the oldest value
    // and index 2 the newest. An index outside the series reads as 0.
    trend.setDivisions(3);
    trend.Add(-7);
    trend.Add(250);
    trend.Add(42);
    EXPECT_EQ(trend.Get(0), 0); // below MinVal: drawn at MinVal
    EXPECT_EQ(trend.Get(1), 100); // above MaxVal: drawn at MaxVal
    EXPECT_EQ(trend.Get(2), 42);
    EXPECT_EQ(trend.MaxVal(), 100);
    EXPECT_EQ(trend.Get(-1), 0);
    EXPECT_EQ(trend.Get(200), 0);
}

TEST(QuorixTrend, AutoScaleRaisesAndLowersTheMaximum)
{
    TQuorixTrend trend;
    trend.setDivisions(3);
    trend.setAutoScale(true);
    // The 500 starts in slot 2. Two additions move it to slot 0, so it still sets the scale; the
    // third pushes it out, and the maximum falls to the largest value left, 10.
    trend.Add(500);
    EXPECT_EQ(trend.MaxVal(), 500);
    EXPECT_EQ(trend.Get(2), 500);
    trend.Add(10);
    trend.Add(10);
    EXPECT_EQ(trend.MaxVal(), 500); // still on the chart
    trend.Add(10);
    EXPECT_EQ(trend.MaxVal(), 10); // scrolled out
}

TEST(QuorixTrend, AutoScaleCountsTheBaseSeries)
{
    TQuorixTrend trend;
    trend.setDivisions(3);
    trend.setAutoScale(true);
    // The larger value is in the base series, so a maximum taken from the main series alone would
    // be 20 here.
    trend.AddBase(300);
    trend.Add(20);
    EXPECT_EQ(trend.MaxVal(), 300);
}

TEST(QuorixTrend, ClearEmptiesOnlyItsSeries)
{
    TQuorixTrend trend;
    trend.setDivisions(2);
    trend.Add(5);
    trend.AddBase(6);
    trend.Clear();
    EXPECT_EQ(trend.Get(1), 0);
    EXPECT_EQ(trend.GetBase(1), 6);
    trend.ClearBase();
    EXPECT_EQ(trend.GetBase(1), 0);
}

TEST(TrendGeometry, NearestSendsHalvesToTheEvenNeighbour)
{
    // Halves do not always go up: 2.5 falls to 2 while 3.5 rises to 4. Ordinary rounding away from
    // zero would move some edges by a pixel.
    EXPECT_EQ(TrendGeometry::nearest(2.5), 2);
    EXPECT_EQ(TrendGeometry::nearest(3.5), 4);
    EXPECT_EQ(TrendGeometry::nearest(-2.5), -2);
    EXPECT_EQ(TrendGeometry::nearest(2.6), 3);
}

TEST(TrendGeometry, ShadesAreKeptWithinTheComponentRange)
{
    const QColor colour(10, 250, 128);
    // Each component is shifted by itself and cut to 0 to 255: 10 - 60 becomes 0, 250 + 60 becomes
    // 255, and 128 simply moves to 68 or 188.
    EXPECT_EQ(TrendGeometry::shaded(colour, -60), QColor(0, 190, 68));
    EXPECT_EQ(TrendGeometry::shaded(colour, 60), QColor(70, 255, 188));
}

TEST(TrendGeometry, HorizontalGridLinesLieStrictlyInsideTheScale)
{
    const TrendGeometry geometry(100, 100, -100, 100, 20);
    // The scale runs from -100 to 100 and the step is in units of value, so the limits themselves
    // get no line. Zero is halfway up the height of 100.
    const std::vector<qint64> expected{-80, -60, -40, -20, 0, 20, 40, 60, 80};
    EXPECT_EQ(geometry.horizontalGridValues(20), expected);
    EXPECT_EQ(geometry.horizontalGridY(0), 50);
}

TEST(TrendGeometry, HorizontalGridOfAByteScaleIsFoundByStepping)
{
    const qint64 gigabytes = 4LL * 1024 * 1024 * 1024;
    const TrendGeometry geometry(100, 100, -gigabytes, gigabytes, 200);
    // The step is 536870912 on a range of 8589934592, which makes 16 intervals and so 15 lines
    // inside. The limits do not fit an int, though the step does.
    const std::vector<qint64> lines = geometry.horizontalGridValues(int(gigabytes / 4 / 2));
    EXPECT_EQ(lines.size(), 15u);
}

TEST(TrendGeometry, ASmallStepOnAByteScaleDrawsOneLinePerPercent)
{
    const TrendGeometry geometry(100, 100, 0, 1000000000, 200);
    // A step of 10 would give a hundred million lines. Instead the first line is at 10 and the
    // following ones at whole percents, 10000000 to 990000000, which makes 1 + 99 = 100 lines. At
    // this height no two neighbours share a pixel row.
    const std::vector<qint64> lines = geometry.horizontalGridValues(10);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front(), 10);
    EXPECT_EQ(lines[1], 10000000);
    EXPECT_EQ(lines.back(), 990000000);
    for (size_t i = 1; i < lines.size(); ++i)
        ASSERT_NE(geometry.horizontalGridY(lines[i]), geometry.horizontalGridY(lines[i - 1]));
}

// A chart of 66 x 56 with three divisions: a step of 20 and a drawing height of 50.
class SmallChart : public ::testing::Test {
protected:
    // The arguments are width, height, minimum, maximum and divisions. A margin of 3 on each side
    // leaves 60 x 50, so value 0 lies at y 53 and value 100 at y 3.
    TrendGeometry geometry{66, 56, 0, 100, 3};
};

TEST_F(SmallChart, BarsStandOnTheBottomMargin)
{
    EXPECT_DOUBLE_EQ(geometry.step(), 20.0);
    // Left is 3 + 20 = 23, and the top is 53 - 25 = 28 for half the scale. With 8 pixels kept for
    // text, a full bar is 42 high and its top is at 11.
    EXPECT_EQ(geometry.bar(1, 50, 0), (TrendRect{23, 28, 43, 53}));
    EXPECT_EQ(geometry.bar(0, 0, 0), (TrendRect{3, 53, 23, 53}));
    // Room for the value text above the bar.
    EXPECT_EQ(geometry.bar(2, 100, 8), (TrendRect{43, 11, 63, 53}));
}

TEST_F(SmallChart, LinePointsAreCentredInTheirStep)
{
    // The first centre is 3 + 10 = 13 and the third 13 + 2 * 20 = 53.
    EXPECT_EQ(geometry.linePoint(0, 0), QPoint(13, 53));
    EXPECT_EQ(geometry.linePoint(2, 100), QPoint(53, 3));
}

TEST_F(SmallChart, ScatterSquaresAreTwiceTheRadius)
{
    EXPECT_EQ(geometry.scatterRadius(), 5);
    // The centre is the line point (33, 28), and the square reaches 5 pixels from it on each side.
    EXPECT_EQ(geometry.scatterSquare(1, 50), (TrendRect{28, 23, 38, 33}));
}

TEST_F(SmallChart, FilledBandsRunFromOneValueToTheNext)
{
    const TrendQuad band = geometry.filledBand(0, 20, 80);
    // The corners go from bottom left round to top left. The band spans two step centres, 13 and
    // 33; value 80 on the right is at 53 - 40 = 13 and value 20 on the left at 53 - 10 = 43.
    EXPECT_EQ(band, (TrendQuad{QPoint(13, 53), QPoint(33, 53), QPoint(33, 13), QPoint(13, 43)}));
}

TEST_F(SmallChart, ThreeDBarsJoinAndTheTwinBaseLiftsTheirFoot)
{
    // S3 = (66 - 16) / 3; the depth takes 10 of the 50.
    const Trend3DBar first = geometry.bar3D(0, 100, 0, false);
    // The step is about 16.67, so the right edge 19.67 is rounded to 20, where the next bar
    // begins. The full height is 40, so the top is at 53 - 40 = 13; the side is shifted by the
    // depth of 10 to the right and up.
    EXPECT_EQ(first.front, (TrendQuad{QPoint(3, 53), QPoint(20, 53), QPoint(20, 13), QPoint(3, 13)}));
    EXPECT_EQ(first.side[1], QPoint(30, 43));
    EXPECT_EQ(geometry.bar3D(1, 0, 0, false).front[0].x(), 20);
    // A base above the value swaps top and foot.
    const Trend3DBar twin = geometry.bar3D(0, 25, 50, true);
    // On a height of 40, value 25 is 10 above the margin of 3 and base 50 is 20 above it. The
    // lower of the two becomes the foot, whichever series it belongs to.
    EXPECT_EQ(twin.front[0].y(), 56 - 13);
    EXPECT_EQ(twin.front[2].y(), 56 - 23);
}

TEST_F(SmallChart, LargeByteValuesDoNotOverflow)
{
    const qint64 threeGigabytes = 3LL * 1024 * 1024 * 1024;
    // The range is 6442450944, so both it and its product with the drawing height need 64 bits.
    // The middle of the scale must still be at 53 - 25 = 28.
    const TrendGeometry bytes(66, 56, -threeGigabytes, threeGigabytes, 3);
    EXPECT_EQ(bytes.linePoint(0, threeGigabytes).y(), 3);
    EXPECT_EQ(bytes.linePoint(0, 0).y(), 28);
}

TEST(QuorixTrend, EveryStyleRendersAPicture)
{
    const struct {
        TTrendStyle style;
        const char* name;
    } styles[] = {{tsBar, "bar"}, {tsLine, "line"}, {tsScatter, "scatter"}, {ts3D, "3d"}, {tsFilled, "filled"}};
    for (const auto& s : styles) {
        TQuorixTrend trend;
        trend.resize(240, 120);
        trend.setStyle(s.style);
        // Value texts and the twin base are switched on, so these parts are drawn along with every
        // style.
        trend.setOptions(toValues | toTwin);
        for (int i = 0; i < 20; ++i) {
            trend.Add((i * 37) % 100);
            trend.AddBase((i * 11) % 50);
        }
        QImage image(trend.size(), QImage::Format_RGB32);
        trend.render(image);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << s.name;
        // Looks for one pixel in the unshaded default colour, which shows that the series was
        // painted and not just the background and grid; the search stops at the first hit.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_TRUE(drawn) << s.name;
        EXPECT_TRUE(image.save(QDir::current().filePath(QStringLiteral("trend-%1.png").arg(QLatin1String(s.name)))));
    }
}
