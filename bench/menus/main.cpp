// Needs the loopback server (scripts/firebird-server.sh): a demo database of
// its own there with the analysis tables filled (made with the analysis area's columns
// when the schema has none yet), the data modules attached to it as the
// server administrator, every domain visible to everyone.

#include "bench/common/quick_mode.h"
#include "core/framework/Session.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "shell/UMainMenus.h"
#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"
#include "db/testing/server_test_database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times repeated builds of the analysis menu from a three-level tree of domains, axes and layouts.
// fill() replaces the demo tree through run(), which commits each statement in its own
// transaction, so the rows are there for whichever transaction the menu reads in. The order in
// main matters: connect, set the session's user, fill, create the window, then time the builds.
// The figures are printed and a missed target does not change the exit code.
const int kDomains = bench::sized(20, 2);
// The full size gives 20 * 10 = 200 axes and 200 * 10 = 2,000 layouts; the quick one, 20 and 200.
constexpr int kAxesPerDomain = 10;
constexpr int kSchemasPerAxis = 10;
const int kRounds = bench::sized(50, 2);

void run(db::Database* database, const QString& sql, const QVariantList& params = {})
{
    db::Transaction transaction(database);
    transaction.start();
    {
        // The inner block destroys the statement before its transaction is committed.
        db::Statement statement(database, &transaction);
        statement.prepare(sql);
        // Values go to the question marks in order, from zero; an empty list sets none.
        for (int i = 0; i < params.size(); ++i)
            statement.setParam(i, params.at(i));
        statement.execute();
    }
    transaction.commit();
}

void fill(db::Database* database)
{
    // The benchmark's own domains in place of the demonstration's (their axes and layouts go with them).
    run(database, QStringLiteral("delete from STAT_CUBE_DOM"));
    // Both counters run on through the whole tree because they serve as keys: domain 2 starts at
    // axis 11 and layout 101. The order of the axes restarts at 0 in each domain.
    int axisNumber = 0;
    int schemaNumber = 0;
    for (int d = 1; d <= kDomains; ++d) {
        run(database, QStringLiteral("insert into STAT_CUBE_DOM (NUM_DOM, LIBELLE_DOM, ORDER_DOM) values (?, ?, ?)"),
            {d, QStringLiteral("Domaine %1").arg(d), d});
        for (int a = 0; a < kAxesPerDomain; ++a) {
            ++axisNumber;
            run(database,
                QStringLiteral("insert into STAT_CUBE_AXE (NUM_AXE, NUM_DOM_AXE, LIBELLE_AXE, ORDER_AXE) "
                               "values (?, ?, ?, ?)"),
                {axisNumber, d, QStringLiteral("Axe %1").arg(axisNumber), a});
            // Values in braces are evaluated from left to right, so the label is built with the
            // number just incremented: layout 101 is called "Schéma 101".
            for (int s = 0; s < kSchemasPerAxis; ++s)
                run(database,
                    QStringLiteral("insert into STAT_CUBE_DEF (NUM_CUBE_DEF, NUM_CUBE_AXE_DEF, LIB_CUBE_DEF) "
                                   "values (?, ?, ?)"),
                    {++schemaNumber, axisNumber, QStringLiteral("Schéma %1").arg(schemaNumber)});
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto settings = testdb::ServerSettings::fromEnvironment();
    if (!settings) {
        return bench::skipped("no loopback server: start scripts/firebird-server.sh and source its env");
    }
    // Lives until main returns, so that a message box raised by a later step cannot hold up the
    // run waiting for a click.
    ui::MessageRecorder boxes;
    testdb::ServerTestDatabase database(testdb::DemoData::With);
    TGlobalFunction functions;
    TGlobalData data(&functions);
    // The name has to be set before the connection is opened on the next line.
    functions.DBBrelac->setDatabaseName(database.connectionString());
    if (!functions.ConnectDataBase(settings->adminUser, settings->adminPassword)) {
        std::fprintf(stderr, "cannot attach %s\n", qPrintable(database.connectionString()));
        return 1;
    }
    Session::current().userNumber = 1;
    fill(functions.DBBrelac);

    TFMainRUO window;
    window.setTerminator([](int) {});
    // Taken once and read after the last round, so the item count relies on the builds refilling
    // this same menu.
    QMenu* menu = window.ribbonParts().menu(QStringLiteral("popAnalyseurs"));
    std::vector<double> builds;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        window.menus().BuildMenuAnalyseur(nullptr);
        builds.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Sorting puts the median in the middle. For an even count the upper of the two middle values
    // is taken: index 25 of 50.
    std::sort(builds.begin(), builds.end());
    std::printf("analysis menu: %d domains, %d axes, %d layouts, %lld items at the top\n", kDomains,
                kDomains * kAxesPerDomain, kDomains * kAxesPerDomain * kSchemasPerAxis,
                static_cast<long long>(menu->actions().size()));
    std::printf("median build over %d openings: %.1f ms (target under 100 ms)\n", kRounds, builds[builds.size() / 2]);
    return 0;
}
