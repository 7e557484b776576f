// Times the planning window's load on the loopback server: the day view of
// one day for a group of 60 advisers (60 columns) over a database of 100
// advisers and 200,000 elements, 3,000 of them in the period, with tasks due
// and pending invitations. Prints the median RefreshPlan time next to the
// server's own time for the same element statement (fetched whole), and the
// overlays read with one query per day and adviser against the window's two
// batched reads, with their ratio. Targets: RefreshPlan within the
// statement's time + 150 ms and under 300 ms; the batched overlays at least
// 5 times faster. Needs the TAMRO_FB_ variables of the test server
// (scripts/firebird-server.sh).
#include "modules/planning/UAM030A.h"
#include "modules/planning/UPlanningBuild.h"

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
#include "platform/text/french_date.h"

#include "platform/db/field.h"
#include "platform/ui/planner_day.h"

#include <QAction>
#include <QApplication>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Group = 10;
const QDate Day(2024, 3, 14);

// The working day the planning reads from the parameters.
const QHash<QString, QString> PlanningParams{{QStringLiteral("PLAN_AM_DEBUT"), QStringLiteral("08:30")},
                                             {QStringLiteral("PLAN_AM_FIN"), QStringLiteral("12:00")},
                                             {QStringLiteral("PLAN_PM_DEBUT"), QStringLiteral("13:30")},
                                             {QStringLiteral("PLAN_PM_FIN"), QStringLiteral("17:30")}};

// The group is made of the first advisers, so shown must not exceed advisers, and inPeriod is
// likewise a part of elements. fill also needs at least 600 elements to give each invitation an
// element of its own.
struct Sizes {
    int advisers = bench::sized(100, 70);
    int shown = bench::sized(60, 60);
    int elements = bench::sized(200000, 3000);
    int inPeriod = bench::sized(3000, 300);
};

void fill(db::Database& database, const Sizes& sizes)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement adviser(&database, &transaction);
    adviser.prepare(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS, "
                                   "ORDER_CONS) values (?, ?, ?, 1, ?)"));
    db::Statement member(&database, &transaction);
    member.prepare(QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (?, ?)"));
    for (int n = 2; n < 2 + sizes.advisers; ++n) {
        adviser.setParam(0, n);
        adviser.setParam(1, QStringLiteral("CONSEILLER%1").arg(n, 3, 10, QLatin1Char('0')));
        adviser.setParam(2, QStringLiteral("Prénom"));
        adviser.setParam(3, n);
        adviser.execute();
    }
    db::Statement group(&database, &transaction);
    group.prepare(QStringLiteral("insert into GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) values (?, 'Banc')"));
    group.setParam(0, Group);
    group.execute();
    for (int n = 2; n < 2 + sizes.shown; ++n) {
        member.setParam(0, n);
        member.setParam(1, Group);
        member.execute();
    }

    db::Statement element(&database, &transaction);
    element.prepare(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                                   "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, PRIVEE_PLAN, NUM_INDIV_PLAN, "
                                   "SEQ_INDIV_PLAN, RDV_EXT_LIEU_PLAN) values (?, ?, ?, ?, ?, ?, ?, null, null, ?)"));
    static const int actions[] = {920001, 920002, 920003, 920004, 920006};
    for (int n = 1; n <= sizes.elements; ++n) {
        const bool inPeriod = n <= sizes.inPeriod;
        // The period's elements on the shown advisers, the others spread over
        // four years of everyone's planning.
        const int who = inPeriod ? 2 + n % sizes.shown : 2 + n % sizes.advisers;
        // In the period, even numbers fall on Day and odd ones on the day after. The others run
        // from 700 days before Day to 703 after, with a gap around it: a remainder of 697 gives
        // -3, and 698 gives -700 + 698 + 4 = 2. Without the added 4 they would also land on Day
        // and the next day and swell the period.
        const QDate day = inPeriod ? Day.addDays(n % 2) : Day.addDays(-700 + (n % 1400) + (n % 1400 >= 698 ? 4 : 0));
        const QDateTime start(day, QTime(8 + n % 9, (n % 2) * 30));
        element.setParam(0, n);
        element.setParam(1, who);
        element.setParam(2, start);
        element.setParam(3, start.addSecs(3600 + (n % 3) * 1800));
        element.setParam(4, actions[n % 5]);
        element.setParam(5, QStringLiteral("Élément %1").arg(n));
        element.setParam(6, n % 17 == 0 ? 1 : 0);
        element.setParam(7, n % 4 == 0 ? QStringLiteral("Exploitation %1").arg(n % 50) : QString());
        element.execute();
    }
    db::Statement task(&database, &transaction);
    // NUM_CONS_DEM_TAC is fixed at 2, the number main uses as the user, so the test on the user in
    // the per-day query lets every adviser's tasks through. The literal 50 takes no index, which
    // makes parameter 4 NUM_CONS_TAC.
    task.prepare(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, DATE_ECH_TAC, STATUT_TAC, "
                                "COMPLETION_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC) values (?, ?, ?, ?, 50, ?, 2)"));
    // The due dates run from 20 days before Day to 19 after, so 50 of the 2,000 tasks fall due on
    // Day itself, such as n = 20 and n = 60. Each third task has status 1, which the per-day query
    // leaves out: 33 of those 50 remain.
    for (int n = 1; n <= 2000; ++n) {
        task.setParam(0, n);
        task.setParam(1, QStringLiteral("Tâche %1").arg(n));
        task.setParam(2, Day.addDays(n % 40 - 20));
        task.setParam(3, n % 3 == 0 ? 1 : 0);
        task.setParam(4, 2 + n % sizes.advisers);
        task.execute();
    }
    db::Statement invitation(&database, &transaction);
    invitation.prepare(QStringLiteral("insert into GEN_PLANNING_INVIT (NUM_PLAN_INVIT, NUM_CONS_INVIT, ACCEPT_INVIT) "
                                      "values (?, ?, 0)"));
    for (int n = 1; n <= 600; ++n) {
        // The step spreads the invitations over the elements and keeps the numbers distinct and
        // existing: 200000 / 600 is 333, so the last one is 199800; in quick mode the step is 5
        // and the last one 3000. With fewer than 600 elements the step would be 0 and all the
        // invitations would name element 0.
        invitation.setParam(0, n * (sizes.elements / 600));
        invitation.setParam(1, 2 + (n * 7) % sizes.advisers);
        invitation.execute();
    }
    transaction.commit();
}

// The element statement alone, on the server, fetched whole.
double statementTime(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    // The parameters come before start, since a Firebird transaction takes its isolation when it
    // begins. With these, a read sees the latest committed version of a row and does not wait for
    // a writer.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    transaction.start();
    db::Statement query(&database, &transaction);
    QElapsedTimer timer;
    timer.start();
    query.prepare(sql);
    query.execute();
    // Reading to the end makes the server produce and send every row; execute alone may return
    // before the rest of the result is worked out.
    while (query.fetch()) {}
    const double elapsed = timer.nsecsElapsed() / 1e6;
    transaction.commit();
    return elapsed;
}

int fetchAll(db::Statement& query)
{
    query.execute();
    int rows = 0;
    while (query.fetch())
        ++rows;
    return rows;
}

// The overlays as once read: for every displayed day and adviser, one query
// for the tasks due and one for the invitations, their text built from the values.
double perDayOverlays(db::Database& database, const QList<int>& advisers, QDate day, int user, int* rows)
{
    db::Transaction transaction(&database);
    transaction.start();
    QElapsedTimer timer;
    timer.start();
    *rows = 0;
    const QString date = text::FrenchDate::parameterDate(day);
    // For 60 advisers this makes 120 statements, each prepared again because its values are part
    // of its text. That repeated preparing and the round trips are the cost the batched reads
    // avoid.
    for (int adviser : advisers) {
        db::Statement tasks(&database, &transaction);
        // Each arg call fills the lowest marker still left, and the last one replaces both
        // occurrences of %3, so three calls are enough for four places.
        tasks.prepare(QStringLiteral("select * from GEN_TACHE where DATE_ECH_TAC='%1' and STATUT_TAC<>1 and "
                                     "NUM_CONS_TAC=%2 and (NUM_CONS_TAC=%3 or NUM_CONS_DEM_TAC=%3)")
                          .arg(date)
                          .arg(adviser)
                          .arg(user));
        *rows += fetchAll(tasks);
        db::Statement invitations(&database, &transaction);
        invitations.prepare(QStringLiteral("select * from V_GEN_PLANNING_DISPLAY_INVIT where NUM_CONS_PLAN=%1 and "
                                           "EXTRACTDATE(DATE_TIME_DEB_PLAN)='%2'")
                                .arg(adviser)
                                .arg(date));
        *rows += fetchAll(invitations);
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    transaction.commit();
    return elapsed;
}

// The window's two batched reads, the rows placed by adviser in memory.
double batchedOverlays(db::Database& database, const QList<int>& advisers, QDate day, int user, int* rows)
{
    db::Transaction transaction(&database);
    transaction.start();
    QElapsedTimer timer;
    timer.start();
    *rows = 0;
    // The batched statements are not given the list of advisers, so rows of advisers outside the
    // group can come back too. The set drops them from the count, which keeps it comparable with
    // the per-adviser one.
    const QSet<int> shown(advisers.begin(), advisers.end());
    db::Query tasks(&database, &transaction);
    tasks.setSql(planning::dueTasksSql());
    // For the tasks, one day is a range with the same date at both ends; the invitations below are
    // given midnight of the day and midnight of the next instead.
    tasks.setParam(QStringLiteral("PDATE_DEB"), day);
    tasks.setParam(QStringLiteral("PDATE_FIN"), day);
    tasks.setParam(QStringLiteral("PACHEVEES"), 0);
    tasks.setParam(QStringLiteral("PNUM_CONS"), user);
    tasks.open();
    for (tasks.first(); !tasks.eof(); tasks.next())
        *rows += shown.contains(tasks.fieldByName(QStringLiteral("NUM_CONS_TAC"))->asInteger()) ? 1 : 0;
    db::Query invitations(&database, &transaction);
    invitations.setSql(planning::pendingInvitationsSql());
    invitations.setParam(QStringLiteral("PDATE_DEB"), QDateTime(day, QTime(0, 0)));
    invitations.setParam(QStringLiteral("PDATE_FIN"), QDateTime(day.addDays(1), QTime(0, 0)));
    invitations.open();
    for (invitations.first(); !invitations.eof(); invitations.next())
        *rows += shown.contains(invitations.fieldByName(QStringLiteral("NUM_CONS_PLAN"))->asInteger()) ? 1 : 0;
    const double elapsed = timer.nsecsElapsed() / 1e6;
    transaction.commit();
    return elapsed;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!testdb::ServerSettings::fromEnvironment())
        return bench::skipped("no test server (scripts/firebird-server.sh)");
    const Sizes sizes;
    testdb::ServerTestDatabase server(testdb::DemoData::Without);
    std::unique_ptr<db::Database> database = server.connectAdmin();
    QElapsedTimer filling;
    filling.start();
    fill(*database, sizes);
    std::printf("%d advisers, %d elements (%d in the period), filled in %.1f s\n", sizes.advisers, sizes.elements,
                sizes.inPeriod, filling.elapsed() / 1000.0);

    const int user = 2;
    Session::current().userNumber = user;
    CurrentUser::attach(*database, user);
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
    window->acVoirTaches->setChecked(true);
    window->RefreshPlan();
    std::printf("columns: %d, elements loaded: %d\n", window->PlanIndiv->columnCount(),
                window->QPlanner()->recordCount());

    // The arguments repeat the values just set on the window (day, one day, no single adviser,
    // group, user), so that statementTime runs the selection RefreshPlan loads. A change to one
    // side must be made on the other.
    const QString sql =
        planning::elementSql({planning::PlanView::Day, Day, 1, -1, Group, true, user}).join(QLatin1Char('\n'));
    const int runs = bench::sized(9, 3);
    std::vector<double> loads, statements;
    for (int run = 0; run < runs; ++run) {
        // The statement and the window take turns, so a slow spell of the machine weighs on both
        // medians instead of one.
        statements.push_back(statementTime(*database, sql));
        QElapsedTimer timer;
        timer.start();
        window->RefreshPlan();
        QApplication::processEvents();
        loads.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double load = bench::median(loads);
    const double statement = bench::median(statements);
    std::printf("RefreshPlan: %8.1f ms (statement %6.1f ms, target %6.1f ms and under 300 ms)\n", load, statement,
                statement + 150);

    QList<int> advisers;
    for (int n = 2; n < 2 + sizes.shown; ++n)
        advisers << n;
    std::vector<double> perDay, batched;
    int perDayRows = 0, batchedRows = 0;
    for (int run = 0; run < runs; ++run) {
        // Each call resets its row count, so the printed counts are those of the last run.
        // Printing both shows whether the two ways found the same rows.
        perDay.push_back(perDayOverlays(*database, advisers, Day, user, &perDayRows));
        batched.push_back(batchedOverlays(*database, advisers, Day, user, &batchedRows));
    }
    // The floor of 0.001 ms keeps the division defined should the batched median be zero.
    const double ratio = bench::median(perDay) / std::max(0.001, bench::median(batched));
    std::printf("overlays: per day and adviser %8.1f ms (%d rows), batched %6.1f ms (%d rows), ratio %.1f "
                "(target 5)\n",
                bench::median(perDay), perDayRows, bench::median(batched), batchedRows, ratio);

    window->close();
    // The window goes first, while the services and the connection it works with still exist, then
    // the shared pointer to the local services is cleared.
    window.reset();
    TFormEnvironment::current().services = nullptr;
    // Both limits on the load apply: with a statement of 100 ms it may take 250 ms, while for a
    // statement above 150 ms the fixed limit of 300 ms is the tighter one.
    const bool met = load <= statement + 150 && load < 300 && ratio >= 5;
    return met ? 0 : bench::missedTarget(1);
}
