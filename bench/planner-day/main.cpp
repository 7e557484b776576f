// The day view with 12 resources over 5 days (60 columns, the planning's
// limit) and 1,500 items, a third of them overlapping others. Targets: the
// rebuild after activating the source under 50 ms, a repaint while scrolling
// from morning to evening under 16 ms (median).
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "platform/db/datasource.h"
#include "platform/db/memtable.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_day.h"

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

// Rows written to an in-memory table pass through a data source and an item source into the day
// view. Switching the item source off and on makes it read the table again, which gives the
// rebuild time; moving the scroll bar and forcing a paint gives the repaint time. The table is
// filled and the view shown before the first measurement, so neither is counted. The medians are
// printed without being checked against the targets.
constexpr int kResources = 12;
constexpr int kDays = 5;
const int kItems = bench::sized(1500, 30);

void fill(db::MemTable& table, QDate firstDay)
{
    // The fields are declared before the table is opened, and rows can be appended only after
    // that.
    table.addField(QStringLiteral("NUM"), db::FieldType::Integer);
    table.addField(QStringLiteral("DEBUT"), db::FieldType::DateTime);
    table.addField(QStringLiteral("FIN"), db::FieldType::DateTime);
    table.addField(QStringLiteral("RES"), db::FieldType::Integer);
    table.addField(QStringLiteral("SUJET"), db::FieldType::String, 50);
    table.addField(QStringLiteral("TEXTE"), db::FieldType::String, 255);
    table.open();
    // A fixed seed gives the same items in each run, so that figures can be compared.
    QRandomGenerator random(60);
    for (int n = 1; n <= kItems; ++n) {
        // Times are counted in half hours: slots 16 to 37 run from 8:00 to 18:30, and slot 19 is
        // 19 / 2 = 9 h and 19 % 2 * 30 = 30 min.
        const int slot = 16 + int(random.bounded(22));
        // One item in three lasts up to six half hours, the others one or two; the long ones bring
        // more overlaps.
        const int length = 1 + int(random.bounded(n % 3 == 0 ? 6 : 2));
        const QDate day = firstDay.addDays(random.bounded(kDays));
        table.append();
        table.fieldByName(QStringLiteral("NUM"))->setValue(n);
        table.fieldByName(QStringLiteral("DEBUT"))->setValue(QDateTime(day, QTime(slot / 2, slot % 2 * 30)));
        // The largest end is now 37 + 6 = 43, or 21:30. The cap at 47, or 23:30, would keep the
        // hour under 24 if the ranges grew, since QTime(24, 0) is not valid.
        const int end = std::min(47, slot + length);
        table.fieldByName(QStringLiteral("FIN"))->setValue(QDateTime(day, QTime(end / 2, end % 2 * 30)));
        table.fieldByName(QStringLiteral("RES"))->setValue(1 + int(random.bounded(kResources)));
        table.fieldByName(QStringLiteral("SUJET"))->setValue(QStringLiteral("Rendez-vous"));
        table.fieldByName(QStringLiteral("TEXTE"))
            ->setValue(QStringLiteral("Elément %1<BR><b>Jean DUPONT</b><br>(<u>Lieu</u>: agence)").arg(n));
        table.post();
    }
    table.first();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QDate firstDay(2024, 5, 6);
    db::MemTable table;
    fill(table, firstDay);
    db::DataSource dataSource(&table);

    ui::DayPlanner view;
    view.setDate(firstDay);
    view.setDayCount(kDays);
    QList<ui::DayPlanner::Resource> resources;
    // The keys 1 to 12 are the values fill() writes to RES; an item with another number would have
    // no matching resource.
    for (int r = 0; r < kResources; ++r)
        resources.append({r + 1, QStringLiteral("AGENT %1").arg(r + 1)});
    view.setResources(resources);
    ui::DataSetItemSource source;
    // The names are given by position and must match the fields declared in fill().
    source.setFieldNames({QStringLiteral("NUM"), QStringLiteral("DEBUT"), QStringLiteral("FIN"), QStringLiteral("RES"),
                          QStringLiteral("SUJET"), QStringLiteral("TEXTE")});
    // Set before the source is first activated; two icons on each item make the paint include icon
    // drawing.
    source.decorate = [](db::DataSet&, ui::PlannerItem& item) { item.icons << 82 << 42; };
    source.setDataSource(&dataSource);
    view.setSource(&source);
    view.resize(1600, 520);
    view.setFitColumns(true);
    view.show();
    QApplication::processEvents();

    std::vector<double> rebuilds;
    for (int run = 0; run < 5; ++run) {
        // Switching off stays outside the clock, so the figure is the activation alone.
        source.setActive(false);
        QElapsedTimer timer;
        timer.start();
        source.setActive(true);
        rebuilds.push_back(milliseconds(timer));
    }
    std::printf("Day view, %d columns, %zu items\n", view.columnCount(), source.items().size());
    std::printf("  rebuild after activating: %.1f ms (median of %zu)\n", median(rebuilds), rebuilds.size());

    std::vector<double> paints;
    QScrollBar* bar = view.verticalScrollBar();
    for (int pass = 0; pass < 3; ++pass) {
        view.scrollToTime(QTime(7, 0));
        // The end of the scroll is 20:00, given in minutes from midnight: 20 * 60 = 1200.
        const int evening = view.plannerGeometry().positionOfMinutes(20 * 60);
        // The evening may lie beyond what the bar can reach, hence the smaller of the two. The
        // steps are 11 apart, so the last paint may fall just short of the limit.
        for (int value = bar->value(); value <= std::min(evening, bar->maximum()); value += 11) {
            bar->setValue(value);
            QElapsedTimer timer;
            timer.start();
            // Repaints the whole viewport at once, not just the strip a scroll uncovers; the move
            // itself comes before the clock starts.
            view.viewport()->repaint();
            paints.push_back(milliseconds(timer));
        }
    }
    std::printf("  repaint while scrolling: %.2f ms median over %zu paints (target 16 ms)\n", median(paints),
                paints.size());
    return 0;
}
