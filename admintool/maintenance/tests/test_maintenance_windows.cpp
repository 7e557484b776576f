// The main window's service actions as the maintenance windows install them.
#include "admintool/maintenance/maintenance_windows.h"

#include "admintool/maintenance/wnd_wyn_event_watch.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

namespace wyn::test {

namespace {

TEST(MaintenanceWindowsTest, EventWatcherOpensOnceAndNotConnectedGivesAnEmptyContext)
{
    QTemporaryDir folder;
    TWynStores::Environment environment;
    environment.programFolder = QDir(folder.path()).filePath(QStringLiteral("program"));
    environment.applicationDataFolder = QDir(folder.path()).filePath(QStringLiteral("config"));
    environment.companyName = QStringLiteral("Quenz");
    environment.productName = QStringLiteral("Wynhaus");
    QDir().mkpath(environment.programFolder);
    TWynStores stores(environment);
    Twnd_wyn_Main window(stores, nullptr);
    MaintenanceWindows::install(window);
    const MaintenanceContext context = MaintenanceWindows::contextOf(window);
    EXPECT_FALSE(context.connected);
    EXPECT_TRUE(context.password.isEmpty());
    // The idle pass enables the action only while connected; the handler is what is tested here.
    QAction* action = window.action(QStringLiteral("acEW"));
    ASSERT_TRUE(action);
    action->setEnabled(true);
    action->trigger();
    action->setEnabled(true);
    action->trigger();
    EXPECT_EQ(window.findChildren<Twnd_wyn_EventWatch*>().size(), 1);
    auto* watch = window.findChild<Twnd_wyn_EventWatch*>();
    ASSERT_TRUE(watch);
    watch->Start(); // not connected: nothing happens
    EXPECT_EQ(watch->log().RecordCount(), 0);
}

} // namespace

} // namespace wyn::test
