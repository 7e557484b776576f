#pragma once
// Draws a chart object with QtCharts into a prepared picture item kept as
// drawing commands, from the points each of its series took from its rows or
// fixed values. Needs the application's widgets (charts are graphics items):
// without them nothing is drawn and a reason is given; called from another
// thread of a program with widgets, the GUI thread draws it while the caller waits.

#include "platform/report/prepared_item.h"
#include "platform/report/report_object.h"

#include <functional>
#include <optional>
#include <vector>

namespace report {

struct ChartPoint {
    QString category;
    double value = 0;
    bool operator==(const ChartPoint&) const = default;
};
using ChartPoints = std::vector<ChartPoint>;

class ChartRenderer {
public:
    // One list of points per series of the object, in order.
    static std::optional<PreparedItem> render(const ReportObject& object, const std::vector<ChartPoints>& series,
                                              QString& reason);
    // For the calling thread: when true, a wait for the GUI thread's drawing
    // stops (the preparation was cancelled), the object printing nothing.
    using GiveUp = std::function<bool()>;
    static void setGiveUpTest(GiveUp giveUp);
    // Whether the calling thread's give-up test says to stop waiting.
    static bool givingUp();
    // A fixed-value series' points ("a;b;c" and "1;2;3").
    static ChartPoints fixedPoints(const ChartSeries& series);
    // The series' sort on values and its top N, the rest gathered under its caption.
    static void order(const ChartSeries& series, ChartPoints& points);

private:
    static std::optional<PreparedItem> renderOnGuiThread(const ReportObject& object,
                                                         const std::vector<ChartPoints>& series, QString& reason);
};

} // namespace report
