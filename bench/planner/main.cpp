// The week time-line with 100 resources and 5,000 items (hidden hours, an
// hour a slot), and the month view with 10 items a day. Targets for both: the
// rebuild after activating the source under 50 ms, a repaint while scrolling
// under 16 ms (median).
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "platform/db/datasource.h"
#include "platform/db/memtable.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_month.h"
#include "platform/ui/planner_timeline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::median;
using bench::milliseconds;

// Runs two separate benchmarks, the week time-line and then the month view, each with its own
// table of the same six fields. Rows go from the table through a data source and an item source to
// the view, and switching the item source off and on is what medianRebuild() times. Each benchmark
// shows its view and lets events run before measuring, then times forced paints after each move.
// The medians are printed for reading; the exit code is 0 whatever they are.
constexpr int kResources = 100;
const int kTimelineItems = bench::sized(5000, 50);

void addFields(db::MemTable& table)
{
    // The names declared here are those addRow() looks up and fieldNames() hands to the item
    // source, so a change has to be made in all three.
    table.addField(QStringLiteral("NUM"), db::FieldType::Integer);
    table.addField(QStringLiteral("DEBUT"), db::FieldType::DateTime);
    table.addField(QStringLiteral("FIN"), db::FieldType::DateTime);
    table.addField(QStringLiteral("RES"), db::FieldType::Integer);
    table.addField(QStringLiteral("SUJET"), db::FieldType::String, 50);
    table.addField(QStringLiteral("TEXTE"), db::FieldType::String, 255);
    table.open();
}

void addRow(db::MemTable& table, int key, const QDateTime& start, const QDateTime& end, int resource)
{
    // append() opens a new record and post() stores it; the values set in between belong to that
    // record.
    table.append();
    table.fieldByName(QStringLiteral("NUM"))->setValue(key);
    table.fieldByName(QStringLiteral("DEBUT"))->setValue(start);
    table.fieldByName(QStringLiteral("FIN"))->setValue(end);
    table.fieldByName(QStringLiteral("RES"))->setValue(resource);
    // The subject is made from the times, the dash being part of the first format: "08:00-08:45".
    table.fieldByName(QStringLiteral("SUJET"))
        ->setValue(start.toString(QStringLiteral("HH:mm-")) + end.toString(QStringLiteral("HH:mm")));
    table.fieldByName(QStringLiteral("TEXTE"))->setValue(QStringLiteral("Elément %1<BR><b>Jean DUPONT</b>").arg(key));
    table.post();
}

// The order counts: key, start, end, resource, subject, text.
ui::DataSetItemSource::FieldNames fieldNames()
{
    return {QStringLiteral("NUM"), QStringLiteral("DEBUT"), QStringLiteral("FIN"),
            QStringLiteral("RES"), QStringLiteral("SUJET"), QStringLiteral("TEXTE")};
}

// Calls the given action five times and returns the middle time, so one slow run, such as the
// first, does not set the figure.
template <typename Activate>
double medianRebuild(Activate&& activate)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        activate();
        times.push_back(milliseconds(timer));
    }
    return median(times);
}

void benchTimeline(QDate monday)
{
    db::MemTable table;
    addFields(table);
    // The fixed seed makes the rows the same in each run.
    QRandomGenerator random(100);
    for (int n = 1; n <= kTimelineItems; ++n) {
        const QDate day = monday.addDays(random.bounded(7));
        const int hour = 8 + int(random.bounded(10));
        // Starts fall from 8:00 to 17:00 and lengths from one to three hours. An item at 17:00
        // lasting three hours would end at 20:00 and is cut to 19:00, the end of the visible day.
        addRow(table, n, QDateTime(day, QTime(hour, 0)),
               QDateTime(day, QTime(std::min(19, hour + 1 + int(random.bounded(3))), 0)),
               1 + int(random.bounded(kResources)));
    }
    table.first();
    db::DataSource dataSource(&table);
    ui::TimelinePlanner view;
    view.setStartDate(monday);
    view.setHiddenHours(8, 5);
    // Hiding 8 and 5 hours leaves 24 - 13 = 11 hourly slots a day. Seven days make 77 slots,
    // numbered from 0 to 76, and a change of the hidden hours has to be carried into this product.
    view.setLastSlot(7 * 11 - 1);
    QList<ui::TimelinePlanner::Resource> resources;
    // The keys 1 to 100 match the numbers drawn for the rows; the line break gives each name two
    // lines to paint.
    for (int r = 0; r < kResources; ++r)
        resources.append({r + 1, QStringLiteral("AGENT %1\nPrénom").arg(r + 1)});
    view.setResources(resources);
    ui::DataSetItemSource source;
    source.setFieldNames(fieldNames());
    source.setDataSource(&dataSource);
    view.setSource(&source);
    view.resize(1600, 900);
    view.show();
    QApplication::processEvents();
    // Both switches are inside the timed action, so the figure also includes clearing the old
    // items.
    const double rebuild = medianRebuild([&]() {
        source.setActive(false);
        source.setActive(true);
    });
    std::printf("Time-line, %d rows, %zu items\n", view.columnCount(), source.items().size());
    std::printf("  rebuild after activating: %.1f ms (median of 5)\n", rebuild);
    std::vector<double> paints;
    QScrollBar* down = view.verticalScrollBar();
    QScrollBar* across = view.horizontalScrollBar();
    for (int value = 0; value <= down->maximum(); value += 37) {
        down->setValue(value);
        // Moves across in proportion, so that both bars reach their ends together: 370 of 1000
        // down gives 185 of 500 across. Multiplying first keeps the integer division from giving
        // 0, and the minimum of 1 avoids dividing by zero when all the rows fit.
        across->setValue(value * across->maximum() / std::max(1, down->maximum()));
        QElapsedTimer timer;
        timer.start();
        view.viewport()->repaint();
        paints.push_back(milliseconds(timer));
    }
    std::printf("  repaint while scrolling: %.2f ms median over %zu paints (target 16 ms)\n", median(paints),
                paints.size());
}

void benchMonth(QDate first)
{
    db::MemTable table;
    addFields(table);
    int key = 0;
    // For 1 May this runs from 24 April to 7 June, 45 days and 450 rows, so the days just around
    // the month have items too.
    for (QDate day = first.addDays(-7); day < first.addDays(38); day = day.addDays(1))
        for (int n = 0; n < 10; ++n)
            addRow(table, ++key, QDateTime(day, QTime(8 + n, 0)), QDateTime(day, QTime(8 + n, 45)), 1);
    table.first();
    db::DataSource dataSource(&table);
    ui::DataSetItemSource source;
    source.setFieldNames(fieldNames());
    source.setDataSource(&dataSource);
    ui::MonthPlanner view;
    view.setSource(&source);
    view.setDate(first);
    view.resize(1600, 1000);
    view.show();
    QApplication::processEvents();
    const double rebuild = medianRebuild([&]() {
        source.setActive(false);
        source.setActive(true);
    });
    std::printf("Month view, %zu items\n", source.items().size());
    std::printf("  rebuild after activating: %.1f ms (median of 5)\n", rebuild);
    // The month view has no scrolling of its own: its owner moves from month to month.
    std::vector<double> paints;
    for (int step = 0; step < 30; ++step) {
        // Alternates between the given month and the next, so each paint follows a change of
        // month; the change itself comes before the clock starts.
        view.setDate(first.addMonths(step % 2));
        QElapsedTimer timer;
        timer.start();
        view.repaint();
        paints.push_back(milliseconds(timer));
    }
    std::printf("  repaint from month to month: %.2f ms median over %zu paints (target 16 ms)\n", median(paints),
                paints.size());
}

} // namespace

int main(int argc, char* argv[])
{
    // Must come before the application object, which picks its platform when built; a platform
    // already chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // 6 May 2024 is a Monday, so the time-line covers Monday to Sunday.
    benchTimeline(QDate(2024, 5, 6));
    benchMonth(QDate(2024, 5, 1));
    return 0;
}
