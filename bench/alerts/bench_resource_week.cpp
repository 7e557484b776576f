// Times the planning's resource week view on the loopback server: 50
// resources of one type, 2,000 reservations in the displayed week in every
// state (and 6,000 in the weeks around it), the reservations' colours, texts
// and icons drawn. Prints the median RefreshPlan time on the page next to the
// server's own time for the same reservation statement (fetched whole).
// Target: RefreshPlan within the statement's time + 150 ms. Needs the
// TAMRO_FB_ variables of the test server (scripts/firebird-server.sh).
#include "modules/planning/UAM030A.h"
#include "modules/planning/UResourceViews.h"

#include "bench/common/bench_services.h"
#include "bench/common/quick_mode.h"
#include "bench/common/bench_timing.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_timeline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Type given to every resource made here; main selects the same type on the page and in the timed
// statement.
constexpr int Vehicle = 927001;
// A Wednesday; its week runs from Monday 11 March 2024.
const QDate Day(2024, 3, 13);

// Working hours of the two half-days, handed to the page through services.params in main.
const QHash<QString, QString> PlanningParams{{QStringLiteral("PLAN_AM_DEBUT"), QStringLiteral("08:30")},
                                             {QStringLiteral("PLAN_AM_FIN"), QStringLiteral("12:00")},
                                             {QStringLiteral("PLAN_PM_DEBUT"), QStringLiteral("13:30")},
                                             {QStringLiteral("PLAN_PM_FIN"), QStringLiteral("17:30")}};

// Quick mode cuts the reservations and keeps the 50 resources. inWeek is also the count that main
// expects on the page at the end.
struct Sizes {
    int resources = bench::sized(50, 50);
    int inWeek = bench::sized(2000, 300);
    int around = bench::sized(6000, 300);
};

// Two statements are prepared once and executed again with new values for each row. The single
// commit at the end is what makes the rows visible to the transactions of the page and of
// statementTime.
void fill(db::Database& database, const Sizes& sizes)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement resource(&database, &transaction);
    resource.prepare(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES) values (?, ?, ?)"));
    for (int n = 1; n <= sizes.resources; ++n) {
        resource.setParam(0, n);
        // Padded to two digits, as in "Véhicule 07", so that sorting by name gives the order of
        // the numbers up to 99.
        resource.setParam(1, QStringLiteral("Véhicule %1").arg(n, 2, 10, QLatin1Char('0')));
        resource.setParam(2, Vehicle);
        resource.execute();
    }
    db::Statement reservation(&database, &transaction);
    reservation.prepare(QStringLiteral(
        "insert into GEN_PLAN_RESSOURCE (NUM_PLAN_RES, NUM_GEN_RES, DATE_DEB_PLAN_RES, DATE_FIN_PLAN_RES, "
        "NUM_CONS_RES, NUM_TYPE_RES, NUM_STATUT_RESERVATION_RES, OBS_PLAN_RES) values (?, ?, ?, ?, 2, 928001, ?, ?)"));
    // dayOfWeek() counts from Monday = 1. Day is a Wednesday, 3, so 1 - 3 = -2 days leads to 11
    // March.
    const QDate monday = Day.addDays(1 - Day.dayOfWeek());
    static const int statuses[] = {929000, 929001, 929002, 929003, 929004, 929005};
    const int total = sizes.inWeek + sizes.around;
    for (int n = 1; n <= total; ++n) {
        const bool inWeek = n <= sizes.inWeek;
        // The week's reservations on its seven days, the others on the
        // three weeks before and the three after.
        const int week = inWeek ? 0 : (n % 6 < 3 ? -1 - n % 3 : 1 + n % 3);
        // Reservations outside the week never get offset 0, which keeps the count of the displayed
        // week exact. For n = 2002 with the full sizes, n % 6 is 4, so the week is 1 + 2002 % 3 =
        // 2; n % 7 is 0, hence the Monday two weeks later, 25 March.
        const QDate day = monday.addDays(7 * week + n % 7);
        // Starts lie between 08:00 and 16:30, on the half hour for odd n.
        const QDateTime start(day, QTime(8 + n % 9, (n % 2) * 30));
        reservation.setParam(0, n);
        // Gives 1 to the number of resources, the very keys inserted above.
        reservation.setParam(1, 1 + n % sizes.resources);
        reservation.setParam(2, start);
        // One hour, one and a half or two. The latest end is 16:30 plus two hours, 18:30, so no
        // reservation runs past midnight into another day or week.
        reservation.setParam(3, start.addSecs(3600 + (n % 3) * 1800));
        reservation.setParam(4, statuses[n % 6]);
        // One in three carries a text, of two lines.
        reservation.setParam(5, n % 3 == 0 ? QStringLiteral("Plein à faire\nclés à l'accueil") : QString());
        reservation.execute();
    }
    transaction.commit();
}

// The reservation statement alone, on the server, fetched whole.
double statementTime(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    // Reads the latest committed version of each row and does not wait on a lock. The options have
    // to be set before the start.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    transaction.start();
    db::Statement query(&database, &transaction);
    QElapsedTimer timer;
    // Started once the transaction is open: the time covers prepare, execute and every fetch,
    // while the commit falls outside.
    timer.start();
    query.prepare(sql);
    query.execute();
    while (query.fetch()) {}
    const double elapsed = timer.nsecsElapsed() / 1e6;
    transaction.commit();
    return elapsed;
}

} // namespace

int main(int argc, char* argv[])
{
    // A default only, and set before QApplication is built, since the platform is chosen there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!testdb::ServerSettings::fromEnvironment())
        return bench::skipped("no test server (scripts/firebird-server.sh)");
    const Sizes sizes;
    // Declared before the connection, so the test database outlives it.
    testdb::ServerTestDatabase server(testdb::DemoData::Without);
    std::unique_ptr<db::Database> database = server.connectAdmin();
    QElapsedTimer filling;
    filling.start();
    fill(*database, sizes);
    std::printf("%d resources, %d reservations in the week (%d around it), filled in %.1f s\n", sizes.resources,
                sizes.inWeek, sizes.around, filling.elapsed() / 1000.0);

    // The reservations made by fill() carry the same number, written there as a literal 2 in
    // NUM_CONS_RES.
    const int user = 2;
    Session::current().userNumber = user;
    CurrentUser::attach(*database, user);
    bench::BenchServices services(database.get());
    services.params = PlanningParams;
    // The environment keeps a bare pointer to a local object, so it is set before the window is
    // built and cleared after the window is gone.
    TFormEnvironment::current().services = &services;

    auto window = std::make_unique<TFAM030A>();
    window->resize(1400, 800);
    window->show();
    QApplication::processEvents();
    window->SetInactivePlan();
    window->setPlanDate(Day);
    window->pgPlan()->setCurrentWidget(window->tsRessources());
    window->pgRessource->setCurrentWidget(window->tsResSem);
    // This type and the -1 below reappear in reservationWeekSql further down; the two must agree,
    // or the page and the timed statement read different reservations.
    window->mNUM_TYPE_RES = Vehicle;
    window->mNUM_ANT_RES = -1;
    // A first refresh outside the timed loop, so what is done only once is not counted in the
    // medians.
    window->RefreshPlan();
    std::printf("rows: %d, reservations shown: %d\n", int(window->PlanRes->resources().size()),
                int(window->LineSourceRes->items().size()));

    // statementTime binds no value, so this text has to carry its date and filter itself.
    const QString sql = planning::reservationWeekSql(Day, {Vehicle, -1}).join(QLatin1Char('\n'));
    const int runs = bench::sized(9, 3);
    std::vector<double> loads, statements;
    for (int run = 0; run < runs; ++run) {
        // The bare statement is timed just before each refresh, so both medians come from the same
        // stretch of server activity.
        statements.push_back(statementTime(*database, sql));
        QElapsedTimer timer;
        timer.start();
        window->RefreshPlan();
        // Runs the layout and painting that the refresh has queued, inside the measured time.
        QApplication::processEvents();
        loads.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double load = bench::median(loads);
    const double statement = bench::median(statements);
    std::printf("resource week view: %8.1f ms (statement %6.1f ms, target %6.1f ms)\n", load, statement,
                statement + 150);
    // A view that shows too few reservations would be quick for the wrong reason, so the count has
    // to match as well as the time.
    const bool complete = int(window->LineSourceRes->items().size()) == sizes.inWeek;
    if (!complete)
        std::printf("the view shows %d reservations, not the week's %d\n", int(window->LineSourceRes->items().size()),
                    sizes.inWeek);

    window->close();
    // The window is destroyed here, while the services and the connection it was built on still
    // exist.
    window.reset();
    TFormEnvironment::current().services = nullptr;
    // The limit moves with the server: a statement median of 40 ms allows 190 ms for the refresh.
    return complete && load <= statement + 150 ? 0 : bench::missedTarget(1);
}
