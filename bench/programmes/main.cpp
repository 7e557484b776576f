// Times the programme settings window on the loopback server over 5,000
// items (200 programmes, 1,000 actions, 3,800 tasks, on both level tabs):
// opening it, switching the level tab and moving a task, each printed next
// to the time the server takes for the tree query alone with the same
// values. Targets: opening within that time + 300 ms, a tab switch within
// it + 200 ms. Needs the TAMRO_FB_ variables of the test server
// (scripts/firebird-server.sh).
#include "modules/planning/UAM030F.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/data_tree.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTabBar>

#include <cstdio>

namespace {

// Gives the window the little it needs to run alone: the connection, a yes to each access and
// module question, and empty or false for parameters and options. Values the window sets are
// dropped. The connection is borrowed, so it must outlive this object.
class BenchServices : public TFormServices {
public:
    explicit BenchServices(db::Database* database) : m_database(database) {}
    db::Database* database() override { return m_database; }
    QString GetParam(const QString&) override { return {}; }
    void SetParam(const QString&, const QString&) override {}
    bool AllowAccess(const QString&, int) override { return true; }
    bool ModuleActive(const QString&) override { return true; }
    qint64 sessionNumber() override { return 1; }
    bool GetOption(const QString&) override { return false; }
    void SetOption(const QString&, bool) override {}

private:
    db::Database* m_database;
};

void fill(db::Database& database)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement insert(&database, &transaction);
    insert.prepare(QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, LIBELLE_PRG, "
                                  "ICON_PRG, TYPE_PRG, NUM_FISCAL_PRG, NIVEAU_PRG, ID_PRG) values (?, ?, ?, ?, ?, "
                                  "926003, ?, ?)"));
    int number = 100;
    int tasks = 0;
    // Numbers follow the order of the calls, from 101 on, and the returned one serves as the
    // parent for the next level down. The move in main relies on this order: programme 101, action
    // 102, its tasks 103 to 121, then action 122.
    const auto add = [&](int parent, const QString& label, int image, const char* kind, int level) {
        insert.setParam(0, ++number);
        insert.setParam(1, parent);
        insert.setParam(2, label);
        insert.setParam(3, image);
        insert.setParam(4, QString::fromLatin1(kind));
        insert.setParam(5, level);
        insert.setParam(6, QStringLiteral("B%1").arg(number));
        insert.execute();
        return number;
    };
    for (int p = 0; p < 200; ++p) {
        // Programmes alternate between levels 1 and 2, and their actions and tasks take the same
        // level, so each level gets 100 whole programmes.
        const int level = p % 2 + 1;
        const int programme = add(1, QStringLiteral("Programme %1").arg(p, 3, 10, QLatin1Char('0')), 2, "PRG", level);
        for (int a = 0; a < 5; ++a) {
            const int action = add(programme, QStringLiteral("Action %1-%2").arg(p).arg(a), 4, "ACT", level);
            // The count of tasks runs over the whole tree, so the limit of 3798 is used up early:
            // 199 actions get 19 tasks, the 200th gets 17, and programmes after the fortieth have
            // actions only.
            for (int t = 0; t < 19 && tasks < 3798; ++t, ++tasks)
                add(action, QStringLiteral("Tâche %1-%2-%3").arg(p).arg(a).arg(t), 6, "TAC", level);
        }
    }
    transaction.commit();
    // The loops insert 200 + 1,000 + 3,798 = 4,998 rows, and the two added make the 5,000.
    std::printf("%d items\n", number - 100 + 2);
}

// The tree query alone, on the server, with the window's values.
double serverTime(db::Database& database, int level)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement query(&database, &transaction);
    // The level is bound twice, once for the comparison and once for the null test, and both must
    // get the same value. The casts give the placeholders a type. With 0 as the first parameter,
    // the archive test passes only rows whose ARCHIVE_PRG is 0.
    query.prepare(QStringLiteral("select * from REF_PLAN_TPS_PRG where ((ARCHIVE_PRG=0 or cast(? as integer)=1) and "
                                 "(NIVEAU_PRG=cast(? as integer) or cast(? as integer) is null)) or NUM_ACTION_PRG in "
                                 "(0,1) or NIVEAU_PRG=0 order by LIBELLE_PRG"));
    // The statement is already prepared when the timer starts, so the time covers binding the
    // values, running it and fetching every row.
    QElapsedTimer timer;
    timer.start();
    query.setParam(0, 0);
    query.setParam(1, level);
    query.setParam(2, level);
    query.execute();
    int rows = 0;
    while (query.fetch())
        ++rows;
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
    if (!testdb::ServerSettings::fromEnvironment()) {
        std::printf("No test server: start one with scripts/firebird-server.sh and source its env file.\n");
        return 1;
    }
    testdb::ServerTestDatabase server(testdb::DemoData::Without);
    std::unique_ptr<db::Database> database = server.connectAdmin();
    fill(*database);
    BenchServices services(database.get());
    TFormEnvironment::current().services = &services;

    const double serverOpen = serverTime(*database, 1);
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<TFAM030F>();
    window->show();
    QApplication::processEvents();
    const double open = timer.nsecsElapsed() / 1e6;
    std::printf("opening:    %8.1f ms (server %6.1f ms, target %6.1f ms)\n", open, serverOpen, serverOpen + 300);

    const double serverSwitch = serverTime(*database, 2);
    timer.restart();
    // Tab indexes are one less than the levels: index 1 is compared with the server's time for
    // level 2.
    window->setLevelTab(1);
    QApplication::processEvents();
    const double tabSwitch = timer.nsecsElapsed() / 1e6;
    std::printf("tab switch: %8.1f ms (server %6.1f ms, target %6.1f ms)\n", tabSwitch, serverSwitch,
                serverSwitch + 200);

    // A task of the first level-II programme onto another action of it.
    window->setLevelTab(0);
    const int task = 103; // the first task of action 102, programme 101 (level I)
    timer.restart();
    window->DBTreePRG->moveNode(task, 122); // the programme's second action
    QApplication::processEvents();
    std::printf("move:       %8.1f ms\n", timer.nsecsElapsed() / 1e6);

    window->reject();
    // The window is destroyed while services and the connection still exist; the shared pointer is
    // cleared after that, before services goes out of scope.
    window.reset();
    TFormEnvironment::current().services = nullptr;
    return 0;
}
