// The SQL editor on a loopback server of the test's own that stops answering
// (SIGSTOP): Stop gives the window back within a few seconds by closing the
// connection from this side, and the user is told; a commit that the call
// limit cuts off is told as of unknown outcome.

#include "admintool/common/message_table.h"
#include "admintool/editors/editor_windows.h"
#include "admintool/editors/query_session.h"
#include "admintool/editors/tests/editors_fixture.h"
#include "admintool/editors/wnd_wyn_query.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "platform/db/call_watchdog.h"
#include "platform/db/statement.h"
#include "platform/db/tests/dedicated_server.h"
#include "platform/db/tests/test_support.h"
#include "platform/db/transaction.h"
#include "platform/ui/code_editor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace wyn;

TEST(QueryFrozenServer, StopOnAFrozenServerAbortsTheAttachmentAndGivesTheWindowBack)
{
    TAMRO_REQUIRE_SERVER(environmentServer);
    (void)environmentServer; // this test stops a server: one of its own, never the shared one
    db::test::DedicatedServer server;
    db::test::ServerDatabase file(server.settings(), QStringLiteral("editor.fdb"));
    file.execute({"create table T (A integer)", "insert into T values (1)"});

    test::MessageRecorder boxes;
    QTemporaryDir folder;
    TWynStores::Environment environment;
    environment.programFolder = folder.filePath(QStringLiteral("program"));
    environment.applicationDataFolder = folder.filePath(QStringLiteral("config"));
    environment.companyName = QStringLiteral("Quenz");
    environment.productName = QStringLiteral("Wynhaus");
    QDir().mkpath(environment.programFolder);
    TWynStores stores(environment);
    stores.Settings.ComplexParser = true;
    Twnd_wyn_Main window(stores, nullptr);
    window.setConnectedProbe([] { return true; });
    EditorWindows::install(window);
    const QString databaseName = file.name();
    const QStringList params = server.settings().adminParams();
    window.setSqlEditorClass({&Twnd_wyn_Query::staticMetaObject, [&] {
                                  Twnd_wyn_Query::Services services;
                                  services.stores = &stores;
                                  services.programFolder = environment.programFolder;
                                  services.mainWindow = &window;
                                  services.connected = [] { return true; };
                                  services.connection = [&](QString& name, QStringList& lines) {
                                      name = databaseName;
                                      lines = params;
                                      return true;
                                  };
                                  return new Twnd_wyn_Query(services);
                              }});
    auto* editor = static_cast<Twnd_wyn_Query*>(window.NewSQLEditor());

    // Attached while the server answers, and a transaction left open.
    editor->editor()->setText(QStringLiteral("insert into T values (2);"));
    {
        QSignalSpy ended(editor, &Twnd_wyn_Query::runEnded);
        editor->cmExecute();
        ASSERT_TRUE(!editor->Executing() || ended.wait(30000));
    }
    QTest::qWait(50);
    ASSERT_TRUE(editor->session().transactionActive());

    // The guard thaws the server after 40 s should the abort fail: the run
    // then ends by itself and the time below says so.
    server.freeze(40);
    editor->editor()->setText(QStringLiteral("select count(*) from T;"));
    QSignalSpy ended(editor, &Twnd_wyn_Query::runEnded);
    editor->cmExecute();
    ASSERT_TRUE(editor->Executing());
    EXPECT_EQ(window.SQLActiveCount, 1);
    QTest::qWait(500);
    ASSERT_TRUE(editor->Executing()) << "the frozen server answered";
    QElapsedTimer clock;
    clock.start();
    editor->action("cmStop")->trigger();
    ASSERT_TRUE(ended.wait(20000));
    const qint64 elapsed = clock.elapsed();
    const bool frozenThroughout = server.frozen();
    EXPECT_TRUE(frozenThroughout) << "the run ended only when the server was thawed";
    EXPECT_LT(elapsed, 15000);
    QTest::qWait(50);

    // The window is the user's again: nothing runs, Exit and Connect are no longer held.
    EXPECT_FALSE(editor->Executing());
    EXPECT_EQ(window.SQLActiveCount, 0);
    EXPECT_FALSE(editor->session().isOpen());
    EXPECT_FALSE(editor->action("cmStop")->isEnabled());
    EXPECT_FALSE(editor->action("cmCommit")->isEnabled());
    EXPECT_TRUE(boxes.messages().contains(lc("lc_StopAborted"))) << boxes.messages().join(u'|').toStdString();
    server.thaw();

    // The next run attaches again; the aborted transaction's row was never written.
    editor->editor()->setText(QStringLiteral("select count(*) from T;"));
    QSignalSpy again(editor, &Twnd_wyn_Query::runEnded);
    editor->cmExecute();
    ASSERT_TRUE(!editor->Executing() || again.wait(30000));
    QTest::qWait(50);
    EXPECT_TRUE(editor->session().isOpen());
    db::Database checker;
    checker.setDatabaseName(databaseName);
    checker.setParams(params);
    checker.connect();
    db::Transaction transaction(&checker);
    db::Statement count(&checker, &transaction);
    count.prepare(QStringLiteral("select count(*) from T"));
    count.execute();
    ASSERT_TRUE(count.fetch());
    EXPECT_EQ(count.value(0).toInt(), 1);
    count.close();
    transaction.commit();
    checker.disconnect();
    window.close();
}

// The server may apply a commit whose answer never came: the editor says the
// changes may or may not have been written, never that they were lost.
TEST(QueryFrozenServer, ACommitCutOffByTheCallLimitIsToldAsOfUnknownOutcome)
{
    TAMRO_REQUIRE_SERVER(environmentServer);
    (void)environmentServer;
    db::test::DedicatedServer server;
    db::test::ServerDatabase file(server.settings(), QStringLiteral("commit.fdb"));
    file.execute({"create table T (A integer)"});
    const int previousLimit = db::CallWatchdog::defaultLimitSeconds();

    test::MessageRecorder boxes;
    QTemporaryDir folder;
    TWynStores::Environment environment;
    environment.programFolder = folder.filePath(QStringLiteral("program"));
    environment.applicationDataFolder = folder.filePath(QStringLiteral("config"));
    environment.companyName = QStringLiteral("Quenz");
    environment.productName = QStringLiteral("Wynhaus");
    QDir().mkpath(environment.programFolder);
    TWynStores stores(environment);
    db::CallWatchdog::setDefaultLimitSeconds(2);
    Twnd_wyn_Main window(stores, nullptr);
    window.setConnectedProbe([] { return true; });
    EditorWindows::install(window);
    const QString databaseName = file.name();
    const QStringList params = server.settings().adminParams();
    window.setSqlEditorClass({&Twnd_wyn_Query::staticMetaObject, [&] {
                                  Twnd_wyn_Query::Services services;
                                  services.stores = &stores;
                                  services.programFolder = environment.programFolder;
                                  services.mainWindow = &window;
                                  services.connected = [] { return true; };
                                  services.connection = [&](QString& name, QStringList& lines) {
                                      name = databaseName;
                                      lines = params;
                                      return true;
                                  };
                                  return new Twnd_wyn_Query(services);
                              }});
    auto* editor = static_cast<Twnd_wyn_Query*>(window.NewSQLEditor());
    editor->editor()->setText(QStringLiteral("insert into T values (1);"));
    {
        QSignalSpy ended(editor, &Twnd_wyn_Query::runEnded);
        editor->cmExecute();
        ASSERT_TRUE(!editor->Executing() || ended.wait(30000));
    }
    QTest::qWait(50);
    ASSERT_TRUE(editor->session().transactionActive());

    server.freeze(40);
    boxes.shown.clear();
    editor->cmTransaction(0);
    for (int wait = 0; wait < 200 && boxes.shown.isEmpty(); ++wait)
        QTest::qWait(100);
    EXPECT_TRUE(server.frozen()) << "the commit ended only when the server was thawed";
    server.thaw();
    EXPECT_EQ(boxes.messages(),
              QStringList{QStringLiteral("The connection was lost during the commit: the changes "
                                         "may or may not have been written; check the data after "
                                         "reconnecting.")});
    db::CallWatchdog::setDefaultLimitSeconds(previousLimit);
    // The dead attachment is let go: the next run attaches again, without a question on closing.
    QTest::qWait(100);
    EXPECT_FALSE(editor->session().isOpen());
    EXPECT_FALSE(editor->action("cmCommit")->isEnabled());
    boxes.shown.clear();
    window.close();
    EXPECT_TRUE(boxes.shown.isEmpty());
}
