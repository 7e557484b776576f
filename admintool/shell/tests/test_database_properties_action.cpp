// The main window's "Database properties..." and the explorer's database
// node open the properties dialog on the connected database; its preferences
// settle the tool's other attachments before the database is closed.

#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/dlg_db_info.h"
#include "admintool/server/dlg_db_prefs.h"
#include "admintool/server/wnd_wyn_grant_man.h"
#include "admintool/server/wnd_wyn_user_man.h"
#include "admintool/shell/connection_session.h"
#include "admintool/shell/tests/shell_fixture.h"
#include "admintool/shell/wnd_wyn_main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace wyn;
using namespace wyn::test;

namespace {

class DatabasePropertiesActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp.stores->Settings.OpenSQLE = false;
        window = std::make_unique<Twnd_wyn_Main>(*temp.stores, &dataModule);
        window->setSqlEditorClass(ChildWindowClass::of<TStandInBoundEditor>());
        TIBConnection connection;
        connection.Alias = "props";
        connection.Filename = temp.folder.filePath("props.fdb");
        connection.Username = "SYSDBA";
        connection.Charset = "UTF8";
        // The record is captured by value, because the session keeps this function after SetUp and
        // its local variable are gone.
        window->session()->setEditor([connection](TIBConnection& edited) {
            edited = connection;
            // The connection editor gives this result for Create, where OK would give mrOk.
            return TdlgDBConnect::mrYes;
        });
        window->session()->Connect(QString());
    }

    // Runs check on the dialog of that class once it is shown modally, then closes it.
    template <class Dialog>
    static void whenShown(const std::function<void(Dialog&)>& check)
    {
        // A zero timer fires on the next pass of an event loop, which is the one the modal dialog
        // starts.
        QTimer::singleShot(0, [check] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves this lambda, not the test body, so the lines after the
            // trigger still run.
            ASSERT_NE(dialog, nullptr);
            check(*dialog);
            // The check may have closed the dialog itself, for instance by clicking its OK button.
            if (dialog->isVisible())
                dialog->reject();
        });
    }

    MessageRecorder boxes;
    TempStores temp;
    Tdm_wyn_Main dataModule;
    // Declared last so that the window is destroyed before the data module and the stores it was
    // given.
    std::unique_ptr<Twnd_wyn_Main> window;
};

} // namespace

TEST_F(DatabasePropertiesActionTest, TheActionShowsTheConnectedDatabasesFiles)
{
    ASSERT_TRUE(dataModule.IBDB->connected());
    QStringList files;
    whenShown<TdlgDBInfo>([&](TdlgDBInfo& dialog) { files << dialog.lvFiles->topLevelItem(0)->text(0); });
    window->action("acDBProps")->trigger();
    EXPECT_EQ(files, QStringList{temp.folder.filePath("props.fdb")});
}

TEST_F(DatabasePropertiesActionTest, TheDatabaseNodeOpensTheSameDialog)
{
    bool shown = false;
    whenShown<TdlgDBInfo>([&](TdlgDBInfo&) { shown = true; });
    QString name = "props";
    window->ShowObjectProps(otDatabase, name, QString());
    EXPECT_TRUE(shown);
}

TEST_F(DatabasePropertiesActionTest, ReadOnlyModeSettlesTheEditorsFirstAndReconnects)
{
    auto* editor = static_cast<TStandInBoundEditor*>(window->NewSQLEditor());
    whenShown<TdlgDBInfo>([&](TdlgDBInfo& dialog) {
        // Armed inside the outer check, just before the click, so that this timer fires in the
        // preferences dialog's loop. Armed together with the outer one, it would find the
        // properties dialog active instead.
        whenShown<TdlgDBPrefs>([](TdlgDBPrefs& prefs) {
            prefs.cbReadOnly->setChecked(true);
            prefs.btnOK->click();
        });
        dialog.btnSetPrefs->click();
    });
    window->action("acDBProps")->trigger();
    EXPECT_EQ(editor->settled, 1);
    ASSERT_TRUE(dataModule.IBDB->connected());
    EXPECT_TRUE(dataModule.IBDB->info().readOnly);
    // The connection and the data module each report the mode, and both must have it after the
    // reconnect.
    EXPECT_TRUE(dataModule.IBDBInfo().readOnly);
}

TEST_F(DatabasePropertiesActionTest, UserManagerOpensWithTheServersUsers)
{
    QStringList users;
    whenShown<Twnd_wyn_UserMan>([&](Twnd_wyn_UserMan& manager) {
        for (int row = 0; row < manager.lvUsers->topLevelItemCount(); ++row)
            users << manager.lvUsers->topLevelItem(row)->text(0);
    });
    window->action("acUM")->trigger();
    EXPECT_TRUE(users.contains("SYSDBA"));
}

TEST_F(DatabasePropertiesActionTest, GrantManagerOpensWithSysdbaFocused)
{
    QString focused;
    whenShown<Twnd_wyn_GrantMan>([&](Twnd_wyn_GrantMan& manager) {
        // With no current item, focused stays empty and the comparison below fails instead of a
        // null pointer being read.
        if (manager.tvGrantees->currentItem())
            focused = manager.tvGrantees->currentItem()->text(0);
    });
    window->action("acGM")->trigger();
    EXPECT_EQ(focused, "SYSDBA");
}
