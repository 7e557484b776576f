// Repaints a chart of 200 divisions in each style into its off-screen image,
// as the performance monitor does once a second for five of them, and prints
// the time of one repaint. Values are in bytes, past 32 bits.

#include "bench/common/quick_mode.h"
#include "admintool/server/quorix_trend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int kRounds = bench::sized(500, 5);
    const struct {
        wyn::TTrendStyle style;
        const char* name;
    } styles[] = {{wyn::tsBar, "bar"},
                  {wyn::tsLine, "line"},
                  {wyn::tsScatter, "scatter"},
                  {wyn::ts3D, "3-D"},
                  {wyn::tsFilled, "filled"}};
    for (const auto& s : styles) {
        wyn::TQuorixTrend trend;
        trend.resize(900, 120);
        trend.setDivisions(200);
        trend.setStyle(s.style);
        trend.setGridStyle(wyn::gsFull);
        trend.setAutoScale(true);
        for (int i = 0; i < 200; ++i)
            trend.Add(qint64(3) * 1024 * 1024 * 1024 + (qint64(i) * 7919 % 1000) * 1000000);
        QImage image(trend.size(), QImage::Format_RGB32);
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < kRounds; ++round)
            trend.render(image);
        std::printf("%-8s %8.3f ms per repaint\n", s.name, double(clock.nsecsElapsed()) / 1e6 / kRounds);
    }
    return 0;
}
