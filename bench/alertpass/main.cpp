// Needs the loopback server (scripts/firebird-server.sh): a demo database of
// its own there, the data modules attached to it as the server administrator,
// the alerts as contact requests asking user 2's attention (a real domain of
// the dispatcher) and the appointments in the next 30 days. The side panel's
// list is filled as the pass fills it; the pass lets no event run, so the
// time the main thread is busy is the whole pass.

#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "core/framework/Session.h"
#include "core/framework/UCalendarFrameRole.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "shell/UMainRUO.h"
#include "db/testing/server_test_database.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/grouped_list.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kAlerts = bench::sized(500, 20);
const int kAppointments = bench::sized(300, 12);
const int kPasses = bench::sized(10, 2);
// The same number serves as session user, as owner of the inserted rows and as parameter of the
// timed statements; if they differed, the pass would look for another user's rows.
constexpr int kUser = 2;
constexpr double kTargetMs = 50;

// The least a calendar frame needs for the pass: a real grouped list to fill, and a ShowEvent that
// does nothing.
class Calendar : public QWidget, public TCalendarFrameRole {
public:
    Calendar() : list(new ui::GroupedList(this)) {}
    ui::GroupedList* lstEvents() override { return list; }
    void ShowEvent() override {}
    // Created with the widget as its Qt parent, so it is deleted along with it and must not be
    // deleted by hand.
    ui::GroupedList* list;
};

// Runs one statement in a transaction of its own and commits it. Values are bound by position, the
// first entry of params to the first question mark.
void run(db::Database* database, const QString& sql, const QVariantList& params = {})
{
    db::Transaction transaction(database);
    transaction.start();
    {
        // The inner block ends the statement's life before the commit below.
        db::Statement statement(database, &transaction);
        statement.prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            statement.setParam(i, params.at(i));
        statement.execute();
        // Reads the rows to the end and drops them, so that timed() counts the fetch and a
        // function in a select list is really evaluated.
        while (statement.fetch()) {}
    }
    transaction.commit();
}

// The server's own time for one statement of the pass, its rows fetched.
double timed(db::Database* database, const QString& sql)
{
    QElapsedTimer timer;
    timer.start();
    // Exactly one value is bound, so sql must hold a single question mark. The time includes the
    // prepare and the commit that run() does.
    run(database, sql, {kUser});
    return bench::milliseconds(timer);
}

} // namespace

int main(int argc, char* argv[])
{
    // Set before QApplication, which reads it when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto settings = testdb::ServerSettings::fromEnvironment();
    // Leaves before anything is created on a machine without the server.
    if (!settings)
        return bench::skipped("no loopback server: start scripts/firebird-server.sh and source its env");
    ui::MessageRecorder boxes;
    // Declared ahead of the objects that connect to it, so it is destroyed after them.
    testdb::ServerTestDatabase server(testdb::DemoData::With);
    TGlobalFunction functions;
    TGlobalData data(&functions);
    functions.DBBrelac->setDatabaseName(server.connectionString());
    // The database name must be set by now, since this call opens the connection that the rest of
    // main works on.
    if (!functions.ConnectDataBase(settings->adminUser, settings->adminPassword)) {
        std::fprintf(stderr, "cannot attach %s\n", qPrintable(server.connectionString()));
        return 1;
    }
    db::Database* database = functions.DBBrelac;
    Session::current().userNumber = kUser;
    Session::current().sessionNumber = 0;
    // A USER_SESSION variable belongs to the connection, not to the transaction, so it outlives
    // the commit in run() and later statements on this connection can read it.
    run(database, QStringLiteral("select rdb$set_context('USER_SESSION', 'NUM_CONS', ?) from rdb$database"), {kUser});
    // The counter is raised before the insert, so numbers run from 800001 to 800000 + N. Alert 25
    // gets 800025 and a date five days back; dates go back 19 days at most.
    run(database,
        QStringLiteral("execute block (N integer = ?, U integer = ?) as declare i integer = 0; begin"
                       " while (i < N) do begin i = i + 1;"
                       " insert into GEN_APPEL_TEL (NUM_APPEL_TEL, DATE_DEB_TEL, NUM_CONS_TEL, ALERTE_CONS_TEL,"
                       " MOTIF_TEL) values (800000 + :i, current_timestamp - mod(:i, 20), :U, 1,"
                       " 'Rappeler le client ' || :i); end end"),
        {kAlerts, kUser});
    // Appointment 35 falls on today + 5 at 8 + 5 = 13:00 and lasts an hour. Days run from today to
    // today + 29, inside the 30 days of the statement timed below. The divisor 24e0 is a
    // floating-point number: an integer division would lose the hour. Keys come from the
    // generator, so they follow on from those it has already given.
    run(database,
        QStringLiteral("execute block (N integer = ?, U integer = ?) as declare i integer = 0; declare d timestamp;"
                       " begin while (i < N) do begin i = i + 1;"
                       " d = dateadd(mod(:i, 30) day to cast(current_date as timestamp)) + (8 + mod(:i, 10)) / 24e0;"
                       " insert into GEN_PLANNING (NUM_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN,"
                       " NUM_ACTION_PLAN, LIBELLE_PLAN, NUM_CONS_PLAN, RDV_EXT_PLAN, RDV_EXT_LIEU_PLAN)"
                       " values (gen_id(INC_NUM_PLAN, 1), :d, dateadd(1 hour to :d), 920001 + mod(:i, 7),"
                       " 'Visite ' || :i, :U, mod(:i, 2), 'Ferme ' || :i); end end"),
        {kAppointments, kUser});

    TFMainRUO window;
    // The function given here ignores its argument and returns, so a call to it leaves the
    // benchmark running.
    window.setTerminator([](int) {});
    auto* calendar = new Calendar;
    // Set before the first pass, which needs the frame's list to fill.
    window.setCalendarFrame(calendar);

    std::vector<double> passes;
    for (int i = 0; i < kPasses; ++i) {
        QElapsedTimer timer;
        timer.start();
        window.LoadAlertesEx(false);
        passes.push_back(bench::milliseconds(timer));
    }
    // Read after the last pass: these are what that pass left in the window, not sums over the
    // passes.
    const int read = window.NbAlertes();
    const int appointments = int(window.ListAujourdhui.size() + window.ListSemaine.size() + window.ListAvenir.size());
    std::vector<double> appointmentsSql;
    std::vector<double> alertsSql;
    // The statements are timed apart from the passes, in a loop of their own. Their medians are
    // printed for comparison and take no part in the exit code.
    for (int i = 0; i < kPasses; ++i) {
        appointmentsSql.push_back(
            timed(database,
                  QStringLiteral("select NUM_PLAN from V_GEN_PLANNING_PUBLIC where NUM_CONS_PLAN=?"
                                 " and DATE_TIME_DEB_PLAN>=extractdate(CURRENT_DATE)"
                                 " and DATE_TIME_DEB_PLAN<=extractdate(CURRENT_DATE + 30)"
                                 " order by DATE_TIME_DEB_PLAN")));
        alertsSql.push_back(timed(database,
                                  QStringLiteral("select * from P_VIEW_APP_MSG_ALERT_EC(?)"
                                                 " order by LIBELLE_DOMAINE_ALERT,DATE_SHOW_ALERT DESC")));
    }
    // The longest pass is held against the target, not the median: a single slow pass is enough to
    // miss it.
    const double longest = *std::max_element(passes.begin(), passes.end());
    std::printf("alert pass: %d alerts, %d appointments\n", read, appointments);
    std::printf("main thread busy during one pass: longest %.1f ms, median %.1f ms of %d (target < %.0f ms)\n", longest,
                bench::median(passes), kPasses, kTargetMs);
    std::printf("server's own time: appointments %.1f ms, alerts %.1f ms (medians)\n", bench::median(appointmentsSql),
                bench::median(alertsSql));
    // Checked before the target, because a pass that read too little would look fast. More alerts
    // than inserted are accepted, as the demo data may hold some of its own.
    if (read < kAlerts || appointments == 0) {
        std::fprintf(stderr, "the pass read %d alerts of %d and %d appointments\n", read, kAlerts, appointments);
        return 1;
    }
    return longest < kTargetMs ? 0 : bench::missedTarget(1);
}
