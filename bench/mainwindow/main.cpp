// Needs the loopback server (scripts/firebird-server.sh): a demo database of
// its own there, the data modules attached to it as the server administrator
// and a demo user's rights for the filtering. The windows are plain MDI
// windows, so that the figure is the main window's and its tab set's alone.

#include "bench/common/quick_mode.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainMDI.h"
#include "shell/UMainRUO.h"
#include "db/testing/server_test_database.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kWindows = bench::sized(40, 3);
const int kRounds = bench::sized(5, 1);
constexpr int kUser = 3;

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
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
    // No box may wait for a user: the start-up that showing the window begins
    // stops at once without a launcher's arguments, and its box is answered.
    ui::MessageRecorder boxes;
    testdb::ServerTestDatabase database(testdb::DemoData::With);
    TGlobalFunction functions;
    TGlobalData data(&functions);
    functions.DBBrelac->setDatabaseName(database.connectionString());
    if (!functions.ConnectDataBase(settings->adminUser, settings->adminPassword)) {
        std::fprintf(stderr, "cannot attach %s\n", qPrintable(database.connectionString()));
        return 1;
    }
    Session::current().userNumber = kUser;
    functions.setConsOptUser(kUser);
    TClassRegistry::instance().RegisterWidgetClass<TFMainMDI>(QStringLiteral("TFBenchList"));

    QElapsedTimer build;
    build.start();
    TFMainRUO window;
    window.setTerminator([](int) {});
    window.HideMenus();
    const double built = milliseconds(build);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();

    for (int i = 0; i < kWindows; ++i)
        TFormFactory::instance().CreateLstData(QStringLiteral("TFBenchList"), QStringLiteral("FBench%1").arg(i),
                                               QStringLiteral("BENCH-%1:Liste %1").arg(i), 15, true, true, true);
    QCoreApplication::processEvents();
    QTabBar* tabs = window.MDITabSet();
    std::vector<double> switches;
    for (int round = 0; round < kRounds; ++round)
        for (int i = 0; i < tabs->count(); ++i) {
            QElapsedTimer timer;
            timer.start();
            emit tabs->tabBarClicked(i);
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            switches.push_back(milliseconds(timer));
        }
    std::sort(switches.begin(), switches.end());
    const double median = switches.empty() ? 0 : switches[switches.size() / 2];
    std::printf("main window built and filtered: %.1f ms (target < 200 ms)\n", built);
    std::printf("tab switch over %d windows: median %.2f ms of %zu (target < 20 ms)\n", tabs->count(), median,
                switches.size());
    TFormFactory::instance().CloseAllMDIForm();
    return 0;
}
