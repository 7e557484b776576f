// Times the "Analyse" page of a group job sheet on the embedded engine: 20
// advisers' individual sheets over a year gathered in one group, 20,000
// planning elements booked on 300 programme items (both levels), each sheet
// planning hours on 100 items. Prints the time from the page's choice until
// its chart is drawn, next to the server's own time for the group analysis
// view with the same sheet and level. Targets: the page within that time +
// 200 ms, that time under 1 s.
#include "modules/planning/UAM040B.h"

#include "bench/common/bench_services.h"
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/bar_chart.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTabWidget>

#include <cstdio>

namespace {

// The number of the group sheet. The members' sheets are numbered from 1 to 20, so it cannot
// collide with them.
constexpr int kGroup = 999;
// Adviser a has the number 10 + a and owns sheet 1 + a; fill relies on this pairing throughout.
const int Advisers = 20;

// Builds the whole data set in one transaction with statements prepared once and run again with
// new values. Parents are inserted before the rows that refer to them: advisers, programme items,
// sheets, then planning elements.
void fill(db::Database& database, int items, int elements)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement adviser(&database, &transaction);
    adviser.prepare(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS, "
                                   "RESPONSABLE_CONS) values (?, ?, 'P', 1, 2)"));
    // Adviser 2 owns the group sheet and is also the user that main attaches, so this row must
    // exist before the window is opened.
    for (const int number : {2})
        adviser.setParam(0, number), adviser.setParam(1, QStringLiteral("RESPONSABLE")), adviser.execute();
    for (int a = 0; a < Advisers; ++a) {
        adviser.setParam(0, 10 + a);
        adviser.setParam(1, QStringLiteral("AGENT %1").arg(a, 2, 10, QLatin1Char('0')));
        adviser.execute();
    }
    // Programmes of 3 actions of 2 tasks (10 items each), on alternate levels.
    db::Statement item(&database, &transaction);
    item.prepare(QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, LIBELLE_PRG, "
                                "TYPE_PRG, NUM_FISCAL_PRG, NIVEAU_PRG) values (?, ?, ?, ?, 926003, ?)"));
    std::vector<int> tasks;
    int number = 100;
    // Each pass adds 10 items: 1 programme, 3 actions and 6 tasks. For 300 items that makes 30
    // programmes and 180 tasks; a count that is not a multiple of 10 is rounded up to the next
    // full programme.
    for (int p = 0; number < 100 + items; ++p) {
        const int level = p % 2 + 1;
        // Inserts one item on the current level and returns its number, which the caller passes on
        // as the parent of the next items. The number is raised before use, so the first item is
        // 101.
        const auto add = [&](int parent, const QString& label, const char* kind) {
            item.setParam(0, ++number);
            item.setParam(1, parent);
            item.setParam(2, label);
            item.setParam(3, QString::fromLatin1(kind));
            item.setParam(4, level);
            item.execute();
            return number;
        };
        const int programme = add(1, QStringLiteral("Programme %1").arg(p), "PRG");
        for (int a = 0; a < 3; ++a) {
            const int action = add(programme, QStringLiteral("Action %1").arg(a), "ACT");
            // Only the tasks are remembered, so planned hours and planning elements are booked on
            // the lowest items and never directly on a programme or an action.
            for (int t = 0; t < 2; ++t)
                tasks.push_back(add(action, QStringLiteral("Tâche %1").arg(t), "TAC"));
        }
    }
    db::Statement sheet(&database, &transaction);
    sheet.prepare(QStringLiteral("insert into GEN_CONS_PREVI (NUM_PREVI, NUM_CONS_PREVI, DATE_DEB_PREVI, "
                                 "DATE_FIN_PREVI, NUM_TYPE_PREVI) values (?, ?, '2030-01-01', '2030-12-31', ?)"));
    sheet.setParam(0, kGroup);
    sheet.setParam(1, 2);
    sheet.setParam(2, 970002);
    sheet.execute();
    db::Statement member(&database, &transaction);
    // No columns are named, so the values depend on the table's own column order: the group first,
    // then the member.
    member.prepare(QStringLiteral("insert into GEN_CONS_PREVI_REGROUP values (?, ?)"));
    db::Statement planned(&database, &transaction);
    planned.prepare(QStringLiteral("insert into GEN_CONS_PREVI_DETAIL (NUM_PREVI_PRD, NUM_ACTION_PRD, "
                                   "TEMPS_ACTION_PRD) values (?, ?, ?)"));
    for (int a = 0; a < Advisers; ++a) {
        sheet.setParam(0, 1 + a);
        sheet.setParam(1, 10 + a);
        sheet.setParam(2, 970001);
        sheet.execute();
        member.setParam(0, kGroup);
        member.setParam(1, 1 + a);
        member.execute();
        // Advisers with an even index take tasks 0, 2, 4 and so on, the others 1, 3, 5. With 180
        // tasks each sheet plans 90 of them, and each task is planned by 10 of the 20 advisers.
        for (size_t t = a % 2; t < tasks.size(); t += 2) {
            planned.setParam(0, 1 + a);
            planned.setParam(1, tasks[t]);
            planned.setParam(2, 12.5);
            planned.execute();
        }
    }
    db::Statement element(&database, &transaction);
    element.prepare(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                                   "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, NUM_ACTION_PRG_PLAN, "
                                   "NUM_ACTION_PRG2_PLAN) values (?, ?, ?, ?, 920001, 'RDV', ?, ?)"));
    const QDateTime start(QDate(2030, 1, 1), QTime(8, 0));
    for (int e = 0; e < elements; ++e) {
        // Element 365 falls on day offset 5 and hour offset 5, so it starts on 6 January 2030 at
        // 13:00 and ends at 14:30. The offset stays below 360 days, which keeps each start inside
        // the year covered by the sheets.
        const QDateTime begin = start.addDays(e % 360).addSecs(3600 * (e % 8));
        element.setParam(0, 10000 + e);
        element.setParam(1, 10 + e % Advisers);
        element.setParam(2, begin);
        element.setParam(3, begin.addSecs(5400));
        element.setParam(4, tasks[size_t(e) % tasks.size()]);
        // One element in three also books a second task: element 3 has task index 3 first and
        // index 21 second. The others store null there, so the analysis meets both cases.
        element.setParam(5, e % 3 == 0 ? QVariant(tasks[size_t(e * 7) % tasks.size()]) : QVariant());
        element.execute();
    }
    transaction.commit();
    std::printf("%d items, %d planning elements, %d members\n", number - 100, elements, Advisers);
}

// Measures from prepare to the last row fetched; starting and committing the transaction stay
// outside the clock.
double serverTime(db::Database& database)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement query(&database, &transaction);
    QElapsedTimer timer;
    timer.start();
    query.prepare(QStringLiteral("select * from V_GEN_CONS_PREVI_ANALYSE_GROUP where NUM_PREVI_PRD=? and NIVEAU_PRD "
                                 "in (0,1) order by FULL_LIBELLE_ACTION_PRD DESC"));
    query.setParam(0, kGroup);
    query.execute();
    int rows = 0;
    // All rows are fetched, because executing alone would not include the work the server does
    // while delivering them.
    while (query.fetch())
        ++rows;
    const double elapsed = bench::milliseconds(timer);
    transaction.commit();
    std::printf("analysis rows: %d\n", rows);
    return elapsed;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    auto database =
        testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::Without));
    fill(*database, bench::sized(300, 30), bench::sized(20000, 2000));
    // Has to follow fill, which inserts adviser 2 into the otherwise empty data.
    CurrentUser::attach(*database, 2);
    bench::BenchServices services(database.get());
    // The environment keeps a plain pointer to this local object, so it is set back to null at the
    // end, once the window that may use it is gone.
    TFormEnvironment::current().services = &services;

    const double server = serverTime(*database);
    auto window = std::make_unique<TFAM040B>();
    window->SetData(ruEdit, TRecordKey(QStringLiteral("NUM_PREVI"), kGroup), nullptr);
    window->resize(1000, 700);
    // The window is shown and its pending events handled before the clock starts, so opening it is
    // not counted in the page's time.
    window->show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    // Choosing the tab starts the measured work, and the event loop then handles whatever that
    // queued. Grabbing the chart renders it into an image at once, so the time includes the
    // drawing even on the offscreen platform.
    window->pgPrevi->setCurrentWidget(window->tsAnalyse);
    QApplication::processEvents();
    window->chart->grab();
    const double page = bench::milliseconds(timer);
    std::printf("bars: %lld\n", static_cast<long long>(window->chart->categories().size()));
    // The targets are only printed beside the times; the program returns 0 whether or not they are
    // met.
    std::printf("analysis page: %8.1f ms (server %6.1f ms, target %6.1f ms; server target 1000 ms)\n", page, server,
                server + 200);
    window->close();
    window.reset();
    TFormEnvironment::current().services = nullptr;
    return 0;
}
