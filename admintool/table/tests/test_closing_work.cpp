// Exit and Disconnect close every window through its own close: an SQL
// editor asks about its pending statement, a table window about its cached
// edits; a window that refuses stops the Exit or the Disconnect, and the
// windows keep their placements.

#include "admintool/editors/editor_windows.h"
#include "admintool/editors/query_session.h"
#include "admintool/editors/wnd_wyn_query.h"
#include "admintool/shell/window_placement.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "admintool/table/table_data_page.h"
#include "admintool/table/table_data_set.h"
#include "admintool/table/table_windows.h"
#include "admintool/table/tests/table_fixture.h"
#include "admintool/table/wnd_wyn_table.h"
#include "platform/db/field.h"
#include "platform/ui/code_editor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace wyn;

namespace {

class ClosingWorkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.executeElsewhere({QStringLiteral("create table CUSTOMER (ID integer not null primary key, "
                                                 "NAME varchar(20) not null)"),
                                  QStringLiteral("insert into CUSTOMER values (1, 'first')")});
        environment.programFolder = folder.filePath(QStringLiteral("program"));
        environment.applicationDataFolder = folder.filePath(QStringLiteral("config"));
        environment.companyName = QStringLiteral("Quenz");
        environment.productName = QStringLiteral("Wynhaus");
        QDir().mkpath(environment.programFolder);
        stores = std::make_unique<TWynStores>(environment);
        window = std::make_unique<Twnd_wyn_Main>(*stores, &fixture.dataModule());
        window->resize(900, 700);
        window->show();
        EditorWindows::install(*window);
        TableWindows::install(*window);
    }

    // An editor that ran the statement and left its transaction open.
    Twnd_wyn_Query* editorWithPendingInsert()
    {
        auto* editor = static_cast<Twnd_wyn_Query*>(window->NewSQLEditor());
        editor->editor()->setText(QStringLiteral("insert into CUSTOMER (ID, NAME) values (77, 'x');"));
        QSignalSpy ended(editor, &Twnd_wyn_Query::runEnded);
        editor->cmExecute();
        if (editor->Executing() && !ended.wait(30000))
            return nullptr;
        QTest::qWait(50);
        return editor;
    }
    // A table window on its data page with one cell edited and posted.
    Twnd_wyn_Table* tableWithPendingEdit(const QVariant& name)
    {
        QString object = QStringLiteral("CUSTOMER");
        window->ShowObjectProps(otTable, object, QString());
        Twnd_wyn_Table* table = nullptr;
        for (QMdiSubWindow* sub : window->mdiArea()->subWindowList())
            if (auto* found = qobject_cast<Twnd_wyn_Table*>(sub->widget()))
                table = found;
        if (!table)
            return nullptr;
        QSignalSpy opened(table->dataPage(), &TTableDataPage::dataOpened);
        table->pages()->setCurrentIndex(Twnd_wyn_Table::pgData);
        if (opened.isEmpty() && !opened.wait(10000))
            return nullptr;
        TTableData& data = table->dataPage()->data();
        data.first();
        data.edit();
        if (name.isNull())
            data.fieldByName(QStringLiteral("NAME"))->clear();
        else
            data.fieldByName(QStringLiteral("NAME"))->setValue(name);
        data.post();
        return table;
    }
    int countElsewhere(const QString& where) const
    {
        return fixture.valueElsewhere(QStringLiteral("select count(*) from CUSTOMER ") + where).toInt();
    }
    bool placementStored(const QString& name) const
    {
        QFile file(stores->settingsFileName());
        return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(name);
    }

    test::TableMessageRecorder boxes;
    test::TableFixture fixture;
    QTemporaryDir folder;
    TWynStores::Environment environment;
    std::unique_ptr<TWynStores> stores;
    std::unique_ptr<Twnd_wyn_Main> window;
};

} // namespace

TEST_F(ClosingWorkTest, ExitAsksAboutThePendingStatementAndTheCellEditAndYesLosesNothing)
{
    Twnd_wyn_Query* editor = editorWithPendingInsert();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(tableWithPendingEdit(QStringLiteral("edited")), nullptr);
    boxes.answer = true;
    boxes.messages.clear();
    EXPECT_TRUE(window->close());
    // The last window first: the table window, then the editor.
    EXPECT_EQ(boxes.messages,
              (QStringList{QStringLiteral("Commit transaction in CUSTOMER?\r\n(if you say \"No\", transaction stays "
                                          "active.)"),
                           QStringLiteral("Commit transaction in SQL Editor #1?")}));
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(countElsewhere(QStringLiteral("where ID = 77")), 1);
    EXPECT_EQ(countElsewhere(QStringLiteral("where NAME = 'edited'")), 1);
    EXPECT_TRUE(placementStored(QStringLiteral("wnd_wyn_Query")));
}

TEST_F(ClosingWorkTest, NoOnExitDropsTheWork)
{
    ASSERT_NE(editorWithPendingInsert(), nullptr);
    ASSERT_NE(tableWithPendingEdit(QStringLiteral("edited")), nullptr);
    boxes.answer = false;
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.messages.size(), 2);
    EXPECT_EQ(countElsewhere(QStringLiteral("where ID = 77")), 0);
    EXPECT_EQ(countElsewhere(QStringLiteral("where NAME = 'edited'")), 0);
}

// An edit the server refuses (NAME is not null) keeps the table window, its
// edit and the windows before it open: neither Exit nor Disconnect goes on.
TEST_F(ClosingWorkTest, AWindowThatRefusesStopsExitAndDisconnect)
{
    Twnd_wyn_Query* editor = editorWithPendingInsert();
    ASSERT_NE(editor, nullptr);
    Twnd_wyn_Table* table = tableWithPendingEdit(QVariant());
    ASSERT_NE(table, nullptr);
    boxes.answer = true;
    for (const char* step : {"exit", "disconnect"}) {
        SCOPED_TRACE(step);
        boxes.messages.clear();
        if (QByteArrayView(step) == "exit")
            EXPECT_FALSE(window->close());
        else
            window->action(QStringLiteral("acDisconnect"))->trigger();
        ASSERT_GE(boxes.messages.size(), 1);
        EXPECT_TRUE(boxes.messages.first().startsWith(QStringLiteral("Commit transaction in CUSTOMER?")));
        EXPECT_FALSE(boxes.messages.contains(QStringLiteral("Commit transaction in SQL Editor #1?")));
        EXPECT_EQ(window->mdiArea()->subWindowList().size(), 2);
        EXPECT_TRUE(fixture.dataModule().IBDB->connected());
        EXPECT_TRUE(editor->session().transactionActive());
        EXPECT_TRUE(table->dataPage()->data().updatesPending());
    }
    // Once the edit is rolled back, the Disconnect settles the editor too.
    table->dataPage()->rollback();
    boxes.messages.clear();
    window->action(QStringLiteral("acDisconnect"))->trigger();
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Commit transaction in SQL Editor #1?")});
    EXPECT_FALSE(fixture.dataModule().IBDB->connected());
    EXPECT_EQ(countElsewhere(QStringLiteral("where ID = 77")), 1);
}
