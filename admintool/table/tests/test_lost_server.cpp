// The server of WYN's connection is lost, killed or stopped (SIGSTOP), while
// a table window holds a cell edit and an SQL editor a pending statement:
// the first failed call (Refresh, or the performance monitor's poll) tells it
// once, and WYN is disconnected as Disconnect
// leaves it, without questions the dead transactions could not answer. Each
// case runs on a loopback server of its own, never the shared one.

#include "admintool/common/message_table.h"
#include "admintool/editors/editor_windows.h"
#include "admintool/editors/query_session.h"
#include "admintool/editors/wnd_wyn_query.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/shell/header_panel.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wnd_wyn_perfmon.h"
#include "admintool/shell/wyn_application.h"
#include "admintool/shell/wyn_stores.h"
#include "admintool/table/table_data_page.h"
#include "admintool/table/table_data_session.h"
#include "admintool/table/table_data_set.h"
#include "admintool/table/table_windows.h"
#include "admintool/table/tests/table_fixture.h"
#include "admintool/table/wnd_wyn_table.h"
#include "platform/db/call_watchdog.h"
#include "platform/db/field.h"
#include "platform/db/tests/dedicated_server.h"
#include "platform/db/tests/test_support.h"
#include "platform/ui/code_editor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace wyn;

TEST(LostServer, OneMessageThenDisconnectedWithoutQuestions)
{
    TAMRO_REQUIRE_SERVER(environmentServer);
    (void)environmentServer; // these cases kill and stop servers of their own
    const int previousLimit = db::CallWatchdog::defaultLimitSeconds();
    const struct {
        bool killed;
        // Windows > Refresh, or the data page's own Refresh.
        bool pageRefresh;
    } cases[] = {{true, false}, {false, false}, {true, true}};
    for (const auto& testCase : cases) {
        const bool killed = testCase.killed;
        SCOPED_TRACE(killed ? "killed" : "frozen");
        SCOPED_TRACE(testCase.pageRefresh ? "page refresh" : "windows refresh");
        db::test::DedicatedServer server;
        db::test::ServerDatabase file(server.settings(), QStringLiteral("lost.fdb"));
        file.execute({"create table CUSTOMER (ID integer not null primary key, NAME varchar(20))",
                      "insert into CUSTOMER values (1, 'first')"});

        test::TableMessageRecorder boxes;
        QTemporaryDir folder;
        TWynStores::Environment environment;
        environment.programFolder = folder.filePath(QStringLiteral("program"));
        environment.applicationDataFolder = folder.filePath(QStringLiteral("config"));
        environment.companyName = QStringLiteral("Quenz");
        environment.productName = QStringLiteral("Wynhaus");
        QDir().mkpath(environment.programFolder);
        TWynStores stores(environment);
        // The installation's limit, low: a frozen server is found out within seconds.
        stores.Settings.ServerCallTimeLimit = 2;
        db::CallWatchdog::setDefaultLimitSeconds(2);
        Tdm_wyn_Main module;
        TIBConnection connection;
        connection.Alias = QStringLiteral("lost");
        connection.Filename = file.name();
        connection.Username = server.settings().adminUser;
        connection.Password = server.settings().adminPassword;
        connection.Charset = QStringLiteral("ISO8859_1");
        module.ActiveConnection = connection;
        module.ConnectDatabase();
        {
            Twnd_wyn_Main window(stores, &module);
            window.resize(900, 700);
            window.show();
            EditorWindows::install(window);
            TableWindows::install(window);
            window.ShowObjectExplorer();
            ASSERT_NE(window.objectExplorer(), nullptr);

            auto* editor = static_cast<Twnd_wyn_Query*>(window.NewSQLEditor());
            editor->editor()->setText(QStringLiteral("insert into CUSTOMER values (77, 'x');"));
            {
                QSignalSpy ended(editor, &Twnd_wyn_Query::runEnded);
                editor->cmExecute();
                ASSERT_TRUE(!editor->Executing() || ended.wait(30000));
            }
            QTest::qWait(50);
            ASSERT_TRUE(editor->session().transactionActive());

            QString object = QStringLiteral("CUSTOMER");
            window.ShowObjectProps(otTable, object, QString());
            Twnd_wyn_Table* table = nullptr;
            for (QMdiSubWindow* sub : window.mdiArea()->subWindowList())
                if (auto* found = qobject_cast<Twnd_wyn_Table*>(sub->widget()))
                    table = found;
            ASSERT_NE(table, nullptr);
            {
                QSignalSpy opened(table->dataPage(), &TTableDataPage::dataOpened);
                table->pages()->setCurrentIndex(Twnd_wyn_Table::pgData);
                ASSERT_TRUE(!opened.isEmpty() || opened.wait(10000));
            }
            TTableData& data = table->dataPage()->data();
            data.first();
            data.edit();
            data.fieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("edited"));
            data.post();
            // The monitor polls the attachment every second.
            ASSERT_NE(ShowPerfMon(window, module), nullptr);
            boxes.messages.clear();
            boxes.answer = true;

            // The explorer's Refresh is the call that finds the server gone.
            window.mdiArea()->setActiveSubWindow(window.subWindowOf(editor));
            // The page's Refresh would ask about the edit: it is dropped
            // first, and the Refresh's open then fails on the dead server.
            if (testCase.pageRefresh)
                table->dataPage()->rollback();
            if (killed)
                server.kill();
            else
                server.freeze(40);
            QElapsedTimer clock;
            clock.start();
            // Windows > Refresh, its failure handled as the application handles it.
            if (testCase.pageRefresh) {
                table->dataPage()->action("acRefreshData")->trigger();
                for (int wait = 0; wait < 200 && boxes.messages.isEmpty(); ++wait)
                    QTest::qWait(50);
            } else {
                try {
                    window.action(QStringLiteral("acRefresh"))->trigger();
                } catch (const std::exception& error) {
                    WynApplication::handleException(error);
                }
            }
            QTest::qWait(100);
            const qint64 elapsed = clock.elapsed();
            if (!killed) {
                EXPECT_TRUE(server.frozen()) << "the server was thawed before WYN let go";
                server.thaw();
            }
            EXPECT_LT(elapsed, 20000);

            ASSERT_EQ(boxes.messages.size(), 1) << boxes.messages.join(u'|').toStdString();
            EXPECT_TRUE(boxes.messages.first().startsWith(lc("lc_ConnectionLost")))
                << boxes.messages.first().toStdString();
            EXPECT_FALSE(module.IBDB->connected());
            EXPECT_FALSE(window.isConnected());
            EXPECT_TRUE(window.action(QStringLiteral("acConnect"))->isEnabled());
            EXPECT_FALSE(window.action(QStringLiteral("acDisconnect"))->isEnabled());
            EXPECT_EQ(window.objectExplorer(), nullptr);
            EXPECT_TRUE(window.objectExplorerPanel()->isHidden());
            EXPECT_TRUE(module.ActiveConnection.Alias.isEmpty());
            // The table window closed; the editor stays, its attachment let go.
            QList<QWidget*> left;
            for (QMdiSubWindow* sub : window.mdiArea()->subWindowList())
                left << sub->widget();
            EXPECT_EQ(left, QList<QWidget*>{editor});
            EXPECT_FALSE(editor->session().isOpen());
            EXPECT_FALSE(editor->session().transactionActive());

            // A later action fails no more: Refresh has nothing to refresh.
            EXPECT_FALSE(window.action(QStringLiteral("acRefresh"))->isEnabled());
            boxes.answer = false;
            EXPECT_TRUE(window.close());
        }
    }
    db::CallWatchdog::setDefaultLimitSeconds(previousLimit);
}

// A count that the user started runs under no limit, so a stopped server
// would hold it for ever: Stop's cancel gets no answer, and the page closes
// its connection from this side within seconds; the next Refresh, once the
// server answers again, attaches again.
TEST(LostServer, StopOnAFrozenServerGivesTheDataPageBack)
{
    TAMRO_REQUIRE_SERVER(environmentServer);
    (void)environmentServer;
    db::test::DedicatedServer server;
    db::test::ServerDatabase file(server.settings(), QStringLiteral("stop.fdb"));
    file.execute({"create table CUSTOMER (ID integer not null primary key, NAME varchar(20))",
                  "insert into CUSTOMER values (1, 'first')"});
    test::TableMessageRecorder boxes;
    QTemporaryDir folder;
    Tdm_wyn_Main module;
    TIBConnection connection;
    connection.Alias = QStringLiteral("stop");
    connection.Filename = file.name();
    connection.Username = server.settings().adminUser;
    connection.Password = server.settings().adminPassword;
    connection.Charset = QStringLiteral("ISO8859_1");
    module.ActiveConnection = connection;
    module.ConnectDatabase();
    TSettings settings;
    Twnd_wyn_Table::Services services;
    services.dataModule = &module;
    services.settings = &settings;
    services.layoutFile = QDir(folder.path()).filePath(QStringLiteral("WYN.lay"));
    {
        Twnd_wyn_Table window(services);
        window.setWindowTitle(QStringLiteral("CUSTOMER"));
        window.ObjectName = QStringLiteral("CUSTOMER");
        window.ObjectType = otTable;
        window.Refresh();
        TTableDataPage& page = *window.dataPage();
        {
            QSignalSpy opened(&page, &TTableDataPage::dataOpened);
            window.pages()->setCurrentIndex(Twnd_wyn_Table::pgData);
            ASSERT_TRUE(!opened.isEmpty() || opened.wait(10000));
        }
        server.freeze(40);
        page.recordCount();
        QTest::qWait(300);
        ASSERT_TRUE(page.session().busy());
        QElapsedTimer clock;
        clock.start();
        page.stop();
        for (int wait = 0; wait < 200 && page.session().busy(); ++wait)
            QTest::qWait(100);
        const qint64 elapsed = clock.elapsed();
        EXPECT_TRUE(server.frozen()) << "the count ended only when the server was thawed";
        server.thaw();
        EXPECT_FALSE(page.session().busy());
        EXPECT_LT(elapsed, 15000);
        EXPECT_FALSE(page.session().isOpen());
        EXPECT_FALSE(page.action("acStop")->isEnabled());

        boxes.messages.clear();
        QSignalSpy opened(&page, &TTableDataPage::dataOpened);
        page.action("acRefreshData")->trigger();
        ASSERT_TRUE(!opened.isEmpty() || opened.wait(20000));
        EXPECT_TRUE(opened.last().at(0).toBool()) << boxes.messages.join(u'|').toStdString();
    }
    module.DisconnectDatabase();
}
