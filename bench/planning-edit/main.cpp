// Times the planning window's editing on the loopback server: a drag on the
// day view of one day for a group of 60 advisers (60 columns) with 3,000
// elements in the period, which posts, passes the three permission checks,
// is applied and reloads the view; prints the median time from the drop to
// the reloaded view. Then the time tally of a year of one adviser (5,000
// elements): the median RefreshTimes next to the server's own time for its
// statements over V_GEN_PLANNING_TIMES with the same values. Targets: the
// drag under 400 ms; the tally within its statements' time + 150 ms. Needs
// the TAMRO_FB_ variables of the test server (scripts/firebird-server.sh).
#include "modules/planning/UAM030A.h"
#include "modules/planning/UTimeTally.h"

#include "bench/common/bench_services.h"
#include "bench/common/quick_mode.h"
#include "bench/common/bench_timing.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_day.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHash>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The same number files the advisers into the group in fill and selects that group in main; if the
// two differed, the view would not show these columns.
constexpr int Group = 10;
constexpr int User = 2;
const QDate Day(2024, 3, 14);

// The working day the planning reads from the parameters.
const QHash<QString, QString> PlanningParams{{QStringLiteral("PLAN_AM_DEBUT"), QStringLiteral("08:30")},
                                             {QStringLiteral("PLAN_AM_FIN"), QStringLiteral("12:00")},
                                             {QStringLiteral("PLAN_PM_DEBUT"), QStringLiteral("13:30")},
                                             {QStringLiteral("PLAN_PM_FIN"), QStringLiteral("17:30")}};

// Each pair is the full count, then the one for quick mode. The number of columns is the same in
// both, so a quick run spreads its 300 elements five to an adviser, against 50 to an adviser in a
// full run.
struct Sizes {
    int shown = bench::sized(60, 60);
    int inPeriod = bench::sized(3000, 300);
    int yearOfOne = bench::sized(5000, 500);
};

void fill(db::Database& database, const Sizes& sizes)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement adviser(&database, &transaction);
    // Matching on NUM_CONS takes over an adviser number already present in the database, where a
    // plain insert could be refused as a duplicate.
    adviser.prepare(QStringLiteral("update or insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, "
                                   "VISU_PLAN_CONS, ORDER_CONS) values (?, ?, 'Prénom', 1, ?) matching (NUM_CONS)"));
    db::Statement member(&database, &transaction);
    member.prepare(QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (?, ?)"));
    db::Statement group(&database, &transaction);
    group.prepare(QStringLiteral("insert into GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) values (?, 'Banc')"));
    group.setParam(0, Group);
    group.execute();
    for (int n = 2; n < 2 + sizes.shown; ++n) {
        adviser.setParam(0, n);
        adviser.setParam(1, QStringLiteral("CONSEILLER%1").arg(n, 3, 10, QLatin1Char('0')));
        adviser.setParam(2, n);
        adviser.execute();
        member.setParam(0, n);
        member.setParam(1, Group);
        member.execute();
    }
    db::Statement element(&database, &transaction);
    element.prepare(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                                   "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, RDV_EXT_PLAN, PRIVEE_PLAN, "
                                   "VERROU_PLAN) values (?, ?, ?, ?, ?, ?, ?, 0, 0)"));
    static const int actions[] = {920001, 920002, 920003, 920004, 920005};
    // One counter runs through both loops, so NUM_PLAN stays unique: in a full run the day takes 1
    // to 3000 and the year 3001 to 8000.
    int number = 0;
    // The day's elements over the shown advisers.
    for (int n = 1; n <= sizes.inPeriod; ++n) {
        // Starts lie between 08:00 and 16:30, so each of these hour-long elements ends by 17:30,
        // the end of the working day in PlanningParams. For n = 17, 17 % 9 gives hour 16 and the
        // odd number gives minute 30.
        const QDateTime start(Day, QTime(8 + n % 9, (n % 2) * 30));
        element.setParam(0, ++number);
        // The remainder walks through the group: n = 59 goes to adviser 61 and n = 60 back to
        // adviser 2, the user, who therefore has elements of their own to drag.
        element.setParam(1, 2 + n % sizes.shown);
        element.setParam(2, start);
        element.setParam(3, start.addSecs(3600));
        element.setParam(4, actions[n % 4]);
        element.setParam(5, QStringLiteral("Élément %1").arg(n));
        element.setParam(6, n % 3 == 0 ? 1 : 0);
        element.execute();
    }
    // A year of the user's elements for the tally, before the day.
    for (int n = 1; n <= sizes.yearOfOne; ++n) {
        // n % 365 gives 0 to 364, that is 1 January to 31 December 2023, exactly the period main
        // tallies. A wider spread would put elements outside the tally and lower its count.
        const QDateTime start(QDate(2023, 1, 1).addDays(n % 365), QTime(8 + n % 10, 0));
        element.setParam(0, ++number);
        element.setParam(1, User);
        element.setParam(2, start);
        // Lengths go from 30 minutes to two hours in half-hour steps. The latest start is 17:00,
        // so no element runs into another day.
        element.setParam(3, start.addSecs(1800 + (n % 4) * 1800));
        element.setParam(4, actions[n % 5]);
        element.setParam(5, QStringLiteral("Année %1").arg(n));
        element.setParam(6, n % 3 == 0 ? 1 : 0);
        element.execute();
    }
    transaction.commit();
}

// The tally's statements alone, on the server, fetched whole.
double tallyStatementsTime(db::Database& database, QDate from, QDate to)
{
    db::Transaction transaction(&database);
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    transaction.start();
    QElapsedTimer timer;
    timer.start();
    for (const QStringList& sql : {planning::tallyElementsSql(), planning::tallyTotalsSql(),
                                   planning::tallyProgrammeSql(1), planning::tallyProgrammeSql(2)}) {
        db::Query query(&database, &transaction);
        query.setSql(sql);
        query.setParam(QStringLiteral("pDateDeb"), from);
        query.setParam(QStringLiteral("pDateFin"), to);
        query.setParam(QStringLiteral("pNumCons"), User);
        query.open();
        // Fetching the whole result makes the server deliver every row; stopping after open could
        // leave part of the work out of the time the tally is compared with.
        query.fetchAll();
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    transaction.commit();
    return elapsed;
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt reads the platform name when QApplication is constructed, so it is set before that. A
    // value already in the environment is kept, which lets the run use a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!testdb::ServerSettings::fromEnvironment())
        return bench::skipped("no test server (scripts/firebird-server.sh)");
    const Sizes sizes;
    testdb::ServerTestDatabase server(testdb::DemoData::Without);
    std::unique_ptr<db::Database> database = server.connectAdmin();
    fill(*database, sizes);
    std::printf("%d columns, %d elements in the day, %d in the tallied year\n", sizes.shown, sizes.inPeriod,
                sizes.yearOfOne);

    Session::current().userNumber = User;
    CurrentUser::attach(*database, User);
    bench::BenchServices services(database.get());
    services.params = PlanningParams;
    TFormEnvironment::current().services = &services;

    auto window = std::make_unique<TFAM030A>();
    window->resize(1400, 800);
    window->show();
    QApplication::processEvents();
    window->SetInactivePlan();
    window->mNUM_GROUPE = Group;
    window->mNUM_CONS = -1;
    window->setPlanDate(Day);
    window->edJour()->setValue(1);
    window->RefreshPlan();
    std::printf("columns: %d, elements loaded: %d\n", window->PlanIndiv->columnCount(),
                window->QPlanner()->recordCount());

    // The drag: one of the user's own elements, half an hour later each time.
    const int runs = bench::sized(9, 3);
    std::vector<double> drags;
    for (int run = 0; run < runs; ++run) {
        ui::DataSetItemSource* source = window->DaySourceIndiv();
        // The search starts afresh in each run, since the previous drop reloaded the view and an
        // earlier index may no longer point to the same element. It stops at the first item in the
        // user's column.
        int index = -1;
        for (int i = 0; i < int(source->items().size()) && index < 0; ++i)
            if (source->resourceKey(source->items()[size_t(i)].resource).toInt() == User)
                index = i;
        if (index < 0)
            break;
        // This is a copy, so the values passed to changeItem do not depend on the list that the
        // drop reloads.
        const ui::PlannerItem item = source->items()[size_t(index)];
        QElapsedTimer timer;
        timer.start();
        // Both ends shift by 1800 seconds, so the length is kept, and the column stays the same.
        // The user's elements start at 08:00, 11:00 or 14:00; even if one is moved in all nine
        // runs, 14:00 becomes 18:30 and it stays on the day.
        source->changeItem(index, ui::PlannerChange::Move, item.start.addSecs(1800), item.end.addSecs(1800),
                           item.resource);
        QApplication::processEvents();
        drags.push_back(timer.nsecsElapsed() / 1e6);
    }
    // With no element to drag the list is empty: no median is taken and 0 is printed, which the
    // final check does not accept as a fast run.
    const double drag = drags.empty() ? 0 : bench::median(drags);
    std::printf("drag to reloaded view: %8.1f ms over %zu drags (target 400 ms)\n", drag, drags.size());

    // The tally of a year.
    window->pgPlan()->setCurrentWidget(window->tsTime);
    QApplication::processEvents();
    const QDate from(2023, 1, 1), to(2023, 12, 31);
    window->edDateDeb->setDate(from); // the period becomes custom
    window->edDateFin->setDate(to);
    std::vector<double> tallies, statements;
    for (int run = 0; run < runs; ++run) {
        statements.push_back(tallyStatementsTime(*database, from, to));
        QElapsedTimer timer;
        timer.start();
        window->RefreshTimes();
        QApplication::processEvents();
        tallies.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double tally = bench::median(tallies);
    const double statement = bench::median(statements);
    std::printf("tally of a year: %8.1f ms, %d elements (statements %6.1f ms, target %6.1f ms)\n", tally,
                window->QGesTPS->recordCount(), statement, statement + 150);

    window->close();
    // The window is destroyed while the services and the connection, both locals of main, still
    // exist; only then is the shared pointer cleared.
    window.reset();
    TFormEnvironment::current().services = nullptr;
    const bool met = !drags.empty() && drag < 400 && tally <= statement + 150;
    return met ? 0 : bench::missedTarget(1);
}
