// The data page's calls that the user starts and can stop (the opening, the
// record count) run under no call time limit, on a server database whose
// view takes seconds to count, with the installation's limit lower than that;
// a call that fails on a lost attachment leaves the page usable.

#include "admintool/common/message_table.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/sql/settings.h"
#include "admintool/table/table_data_page.h"
#include "admintool/table/table_data_session.h"
#include "admintool/table/tests/table_fixture.h"
#include "admintool/table/wnd_wyn_table.h"
#include "platform/db/call_watchdog.h"
#include "platform/db/tests/test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace wyn;

namespace {

// Counting V_SLOW's one row takes about four seconds of the server's time.
const char* const kSlowSchema[] = {
    "create procedure P_SLOW returns (N integer) as\n"
    "declare variable STARTED timestamp;\n"
    "begin\n"
    "  STARTED = cast('now' as timestamp);\n"
    "  N = 0;\n"
    "  while (datediff(millisecond from STARTED to cast('now' as timestamp)) < 4000) do\n"
    "    N = N + 1;\n"
    "  N = 1;\n"
    "  suspend;\n"
    "end",
    "create view V_SLOW (N) as select N from P_SLOW",
};

class DataPageLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto found = db::test::ServerSettings::fromEnvironment();
        if (!found)
            GTEST_SKIP() << "no loopback Firebird server (TAMRO_FB_SERVER is not set)";
        settings = *found;
        file = std::make_unique<db::test::ServerDatabase>(
            settings, db::test::uniqueName(QStringLiteral("limits")) + QStringLiteral(".fdb"));
        QStringList statements;
        for (const char* sql : kSlowSchema)
            statements << QString::fromLatin1(sql);
        file->execute(statements);
        previousLimit = db::CallWatchdog::defaultLimitSeconds();
        // The installation's limit, well under the count's four seconds.
        db::CallWatchdog::setDefaultLimitSeconds(1);
        TIBConnection connection;
        connection.Alias = QStringLiteral("limits");
        connection.Filename = file->name();
        connection.Username = settings.adminUser;
        connection.Password = settings.adminPassword;
        connection.Charset = QStringLiteral("ISO8859_1");
        module.ActiveConnection = connection;
        module.ConnectDatabase();
    }
    void TearDown() override
    {
        window.reset();
        module.DisconnectDatabase();
        db::CallWatchdog::setDefaultLimitSeconds(previousLimit);
        file.reset();
    }
    void openWindow()
    {
        Twnd_wyn_Table::Services services;
        services.dataModule = &module;
        services.settings = &pageSettings;
        services.layoutFile = QDir(folder.path()).filePath(QStringLiteral("WYN.lay"));
        window = std::make_unique<Twnd_wyn_Table>(services);
        window->setWindowTitle(QStringLiteral("V_SLOW"));
        window->ObjectName = QStringLiteral("V_SLOW");
        window->ObjectType = otView;
        window->resize(1000, 600);
        window->Refresh();
    }
    QString panel(int index) const { return window->statusBar()->Panels().Items(index)->Text(); }
    static bool waitOpened(QSignalSpy& opened)
    {
        if (opened.isEmpty() && !opened.wait(30000))
            return false;
        return opened.last().at(0).toBool();
    }

    test::TableMessageRecorder boxes;
    db::test::ServerSettings settings;
    std::unique_ptr<db::test::ServerDatabase> file;
    int previousLimit = 60;
    Tdm_wyn_Main module;
    TSettings pageSettings;
    QTemporaryDir folder;
    std::unique_ptr<Twnd_wyn_Table> window;
};

} // namespace

TEST_F(DataPageLimitsTest, ALongOpenAndCountUnderALowLimitComplete)
{
    openWindow();
    TTableDataPage& page = *window->dataPage();
    QSignalSpy opened(&page, &TTableDataPage::dataOpened);
    window->pages()->setCurrentIndex(Twnd_wyn_Table::pgData);
    ASSERT_TRUE(waitOpened(opened)) << panel(1).toStdString();
    EXPECT_EQ(panel(0), QStringLiteral("Fetch Count: 1"));

    QSignalSpy counted(&page, &TTableDataPage::countShown);
    page.recordCount();
    ASSERT_TRUE(counted.wait(30000)) << panel(1).toStdString();
    EXPECT_EQ(panel(1), QStringLiteral("Record Count: 1"));
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.messages.join(u'|').toStdString();
}

// The server ends the page's attachment during the count: the failure is
// told, nothing says "Working..." any more, and the next Refresh attaches
// again and reads the rows, with no "Wrong filter" for a filter never typed.
TEST_F(DataPageLimitsTest, ACountThatFailsOnALostAttachmentLeavesThePageUsable)
{
    openWindow();
    TTableDataPage& page = *window->dataPage();
    {
        QSignalSpy opened(&page, &TTableDataPage::dataOpened);
        window->pages()->setCurrentIndex(Twnd_wyn_Table::pgData);
        ASSERT_TRUE(waitOpened(opened));
    }
    page.recordCount();
    EXPECT_EQ(panel(1), QStringLiteral("Working..."));
    QTest::qWait(1000);
    ASSERT_TRUE(page.session().busy());
    // Every attachment but the main window's and this one ends: the page's own among them.
    file->execute({QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection "
                                  "and mon$system_flag = 0")});
    for (int wait = 0; wait < 300 && page.session().busy(); ++wait)
        QTest::qWait(100);
    ASSERT_FALSE(page.session().busy());
    QTest::qWait(50);
    EXPECT_FALSE(boxes.messages.isEmpty());
    EXPECT_NE(panel(0), QStringLiteral("Working..."));
    EXPECT_NE(panel(1), QStringLiteral("Working..."));
    EXPECT_FALSE(page.session().isOpen()) << "the dead attachment is let go";

    boxes.messages.clear();
    QSignalSpy opened(&page, &TTableDataPage::dataOpened);
    page.action("acRefreshData")->trigger();
    ASSERT_TRUE(waitOpened(opened)) << boxes.messages.join(u'|').toStdString();
    EXPECT_FALSE(boxes.messages.contains(lc("lc_BadFilter")));
    EXPECT_EQ(panel(0), QStringLiteral("Fetch Count: 1"));
}
