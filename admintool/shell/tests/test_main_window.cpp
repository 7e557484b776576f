// The main window offscreen: children found or opened, editor numbers, the
// enabling of its actions, its status bar and placements, and a screenshot.

#include "admintool/common/ini_file.h"
#include "admintool/common/message_table.h"
#include "admintool/shell/header_panel.h"
#include "admintool/shell/mdi_button_group.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/tests/shell_fixture.h"
#include "admintool/shell/wnd_wyn_main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>

using namespace wyn;
using namespace wyn::test;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<Twnd_wyn_Main>(*temp.stores, nullptr);
        // The probe reads the flag each time it is called, so a test changes the state by setting
        // connected and then running SetControls.
        window->setConnectedProbe([this] { return connected; });
        // NewSQLEditor builds this class, which is what makes the static_cast on its result valid
        // in the tests.
        window->setSqlEditorClass(ChildWindowClass::of<TStandInEditor>());
    }

    QStringList captions() const
    {
        QStringList result;
        for (QMdiSubWindow* child : window->mdiArea()->subWindowList())
            result << child->windowTitle();
        return result;
    }

    MessageRecorder boxes;
    TempStores temp;
    // Declared after temp, so the window goes before the stores it was given by reference.
    std::unique_ptr<Twnd_wyn_Main> window;
    bool connected = false;
};

} // namespace

TEST_F(MainWindowTest, ShowChildFindsTheSameCaptionAndOpensAnotherOne)
{
    QWidget* history = window->ShowChild<TStandInHistory>("SQL History", 36, true, false);
    // The caption is compared without regard to case, so no second window opens.
    EXPECT_EQ(window->ShowChild<TStandInHistory>("sql history", 36, true, false), history);
    QWidget* customers = window->ShowChild<TStandInTable>("CUSTOMERS", 3, true, false);
    QWidget* orders = window->ShowChild<TStandInTable>("ORDERS", 3, true, false);
    EXPECT_NE(customers, orders);
    EXPECT_EQ(window->ShowChild<TStandInTable>("CUSTOMERS", 3, true, false), customers);
    // The same caption on another class is another window.
    EXPECT_NE(window->ShowChild<TStandInHistory>("CUSTOMERS", 3, true, false), customers);
    // History, CUSTOMERS, ORDERS and the history window captioned CUSTOMERS make 4; the repeated
    // calls added none. The window bar has a button for each.
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 4);
    EXPECT_EQ(window->windowBar()->count(), 4);
    EXPECT_TRUE(history->objectName().startsWith("StandInHistory")) << history->objectName().toStdString();
    EXPECT_TRUE(window->subWindowOf(customers)->isVisible() || !window->isVisible());
}

TEST_F(MainWindowTest, FindChildMatchesExactlyOrByPrefixOnTheExactClass)
{
    QWidget* customers = window->ShowChild<TStandInTable>("CUSTOMERS", 3, true, false);
    // Its caption equals the text looked up below, but its class is another, so it must not be
    // found.
    window->ShowChild<TStandInHistory>("CUST", 3, true, false);
    EXPECT_EQ(window->FindChild(&TStandInTable::staticMetaObject, "customers", true), customers);
    EXPECT_EQ(window->FindChild(&TStandInTable::staticMetaObject, "CUST", true), nullptr);
    // With the last argument false a prefix is enough, and case is ignored: "cust" finds
    // "CUSTOMERS".
    EXPECT_EQ(window->FindChild(&TStandInTable::staticMetaObject, "cust", false), customers);
    // A blank caption matches a window by class alone, even when an exact match is asked for.
    EXPECT_EQ(window->FindChild(&TStandInTable::staticMetaObject, "  ", true), customers);
    EXPECT_EQ(window->FindChild(&TStandInEditor::staticMetaObject, "", false), nullptr);
}

TEST_F(MainWindowTest, SqlEditorsAreNumberedFromTheLowestFreeNumber)
{
    // The counter is set to 3 with no editor open, yet the first one gets number 1: the number
    // comes from the open windows, not from this field.
    window->SQLEditorCount = 3;
    auto* first = static_cast<TStandInEditor*>(window->NewSQLEditor());
    EXPECT_EQ(first->windowTitle(), "SQL Editor #1");
    EXPECT_EQ(first->wndIdx, 1);
    EXPECT_EQ(window->SQLEditorCount, 3);
    auto* second = static_cast<TStandInEditor*>(window->NewSQLEditor());
    EXPECT_EQ(second->wndIdx, 2);
    // Closing editor 1 frees its number while editor 2 stays open, so the next editor gets 1 and
    // not 3.
    window->subWindowOf(first)->close();
    QApplication::processEvents();
    EXPECT_EQ(static_cast<TStandInEditor*>(window->NewSQLEditor())->wndIdx, 1);
}

TEST_F(MainWindowTest, ShowSqlEditorFindsTheActiveOrHighestEditorElseOpensOne)
{
    // A number of -1 asks for no particular editor; with none open, one is created.
    auto* shown = static_cast<TStandInEditor*>(window->ShowSQLEditor(-1, true));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->wndIdx, 1);
    EXPECT_EQ(window->ShowSQLEditor(-1, true), shown);
    auto* second = window->NewSQLEditor();
    // Opening a table takes the active place from the editors, so the next call falls back to the
    // highest number, 2.
    window->ShowChild<TStandInTable>("CUSTOMERS", 3, true, false);
    EXPECT_EQ(window->ShowSQLEditor(-1, false), second);
    EXPECT_EQ(window->ShowSQLEditor(1, false), shown);
    // No editor 5 exists, so a new one opens, under the lowest free number: 1 and 2 are taken,
    // which gives 3.
    auto* fifth = static_cast<TStandInEditor*>(window->ShowSQLEditor(5, false));
    EXPECT_EQ(fifth->wndIdx, 3);
}

TEST_F(MainWindowTest, ExitAndDisconnectAreDisabledWhileAnEditorExecutes)
{
    connected = true;
    window->SetControls();
    EXPECT_TRUE(window->action("acExit")->isEnabled());
    EXPECT_TRUE(window->action("acDisconnect")->isEnabled());
    // Stands for one executing editor. It locks Exit, Disconnect and Connect, while the User
    // Manager stays enabled.
    window->SQLActiveCount = 1;
    window->SetControls();
    EXPECT_FALSE(window->action("acExit")->isEnabled());
    EXPECT_FALSE(window->action("acDisconnect")->isEnabled());
    EXPECT_FALSE(window->action("acConnect")->isEnabled());
    EXPECT_TRUE(window->action("acUM")->isEnabled());
    connected = false;
    // Reset to 0 so that the missing connection is the one reason left for the disabled actions.
    window->SQLActiveCount = 0;
    window->SetControls();
    EXPECT_FALSE(window->action("acDisconnect")->isEnabled());
    EXPECT_FALSE(window->action("acDBProps")->isEnabled());
}

TEST_F(MainWindowTest, TheIdlePassReachesEveryChildThatEnablesItsActions)
{
    auto* editor = static_cast<TStandInEditor*>(window->NewSQLEditor());
    // Opening the editor may already have called it, so the test compares with the count before
    // the idle pass.
    const int before = editor->setControlsCalls;
    window->idleUpdate();
    EXPECT_EQ(editor->setControlsCalls, before + 1);
}

TEST_F(MainWindowTest, ActionsCarryTheirNamesCaptionsShortcutsAndMenus)
{
    struct Case {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    // An empty shortcut means that the action must have none.
    const Case cases[] = {
        {"acConnect", "Connect to database...", "Ctrl+N"},
        {"acPrefs", "Preferences...", "F9"},
        {"acExit", "E&xit", ""},
        {"acUM", "User Manager...", "Ctrl+U"},
        {"acGM", "Grant Manager...", "Ctrl+G"},
        {"acCB", "Codebase...", "Ctrl+B"},
        {"acRefresh", "Refresh", "F5"},
        {"acWindowTileVertical", "&Tile Vertically", ""},
        {"acCMDel", "Delete", ""},
    };
    for (const Case& c : cases) {
        QAction* action = window->action(c.name);
        // An ASSERT, since the lines below use the pointer.
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->text(), c.caption);
        EXPECT_EQ(action->shortcut().toString(), c.shortcut);
    }
    EXPECT_TRUE(window->action("acToolbar")->isChecked());
    window->action("acToolbar")->trigger();
    // The window is not shown here, so isVisible would be false either way; isHidden reports that
    // the bar itself was hidden.
    EXPECT_TRUE(window->toolBar()->isHidden());
    window->action("acCM")->trigger();
    EXPECT_TRUE(window->connectionManagerPanel()->isHidden());
}

TEST_F(MainWindowTest, TheStatusBarShowsNoConnectionTheClientAndHostsAutoDdl)
{
    TStatusBarPro* bar = window->statusBar();
    // Checked first, as the lines below index the panels up to 3.
    ASSERT_EQ(bar->Panels().Count(), 6);
    EXPECT_EQ(bar->Panels().Items(0)->Text(), "<no connection>");
    EXPECT_TRUE(bar->Panels().Items(3)->Text().startsWith("Firebird Client "));
    // At least 70 px, and wide enough for the whole "Auto DDL" with its box.
    EXPECT_GE(bar->Panels().Items(2)->Width(), 70);
    EXPECT_GE(bar->Panels().Items(2)->Width(), window->autoDDLBox()->sizeHint().width());
    EXPECT_EQ(bar->Panels().Items(2)->Control(), window->autoDDLBox());
    EXPECT_EQ(window->windowTitle(), "Quenz Wyn Query");
    // No display name: the desktop would append it to every title, doubling
    // the caption once a maximised child adds its own.
    EXPECT_EQ(QApplication::applicationDisplayName(), QApplication::applicationName());

    // One click must change the settings in memory and also write them to the file, which is read
    // into a separate object below.
    window->autoDDLBox()->click();
    EXPECT_TRUE(temp.stores->Settings.AutoDDL);
    TSettings saved;
    saved.loadFromFile(temp.stores->settingsFileName());
    EXPECT_TRUE(saved.AutoDDL);

    // A control sits in one panel at a time: giving the box to panel 1 must clear it from panel 2.
    bar->Panels().Items(1)->setControl(window->autoDDLBox());
    EXPECT_EQ(bar->Panels().Items(2)->Control(), nullptr);
}

TEST_F(MainWindowTest, ThePlacementKeepsPanelsAndToolbarInTheWindowsSection)
{
    window->show();
    QApplication::processEvents();
    window->action("acToolbar")->trigger();
    // Closing writes the placement, so the toolbar has to be hidden before this.
    window->close();
    IniFile ini;
    ASSERT_TRUE(ini.load(temp.stores->settingsFileName()));
    // The trailing backslash is part of the section's name.
    EXPECT_TRUE(ini.hasSection("wnd_wyn_Main\\"));
    EXPECT_EQ(ini.readString("wnd_wyn_Main\\", "ToolBar.Visible"), "False");
    EXPECT_EQ(ini.readString("wnd_wyn_Main\\", "CMPanel.Visible"), "True");
    EXPECT_EQ(ini.readInteger("wnd_wyn_Main\\", "CMPanel.Width", 0), Twnd_wyn_Main::kSidePanelWidth);
    // In Qt's permission flags these bits are read, write and execute for group and others. A file
    // with mode 0600 gives 0 here, while 0644 would give 0x44.
    EXPECT_EQ(QFile::permissions(temp.stores->settingsFileName()) & 0x0077, 0);

    // A second window on the same stores must take up the hidden toolbar when it is built, before
    // any show, and its action must agree.
    Twnd_wyn_Main again(*temp.stores, nullptr);
    EXPECT_TRUE(again.toolBar()->isHidden());
    EXPECT_FALSE(again.action("acToolbar")->isChecked());
}

TEST_F(MainWindowTest, WindowBarMenuActsOnlyOnAHotButton)
{
    QMenu* menu = window->windowBarMenu();
    const auto item = [menu](const char* name) { return menu->findChild<QAction*>(name); };
    window->windowBar()->setHotButtonIndex(-1);
    // The menu sets up its items when it is about to open; emitting the signal does that without a
    // popup on screen.
    emit menu->aboutToShow();
    EXPECT_FALSE(item("wacClose")->isEnabled());
    EXPECT_EQ(item("wacTitle")->text(), "<none>");
    // Closing all windows needs no button under the mouse, so it stays enabled.
    EXPECT_TRUE(item("wacCloseAll")->isEnabled());

    window->ShowChild<TStandInTable>("CUSTOMERS", 3, true, false);
    window->windowBar()->setHotButtonIndex(0);
    emit menu->aboutToShow();
    EXPECT_TRUE(item("wacClose")->isEnabled());
    EXPECT_EQ(item("wacTitle")->text(), "CUSTOMERS");
    item("wacClose")->trigger();
    // Deferred deletions wait for an event loop, which the test does not run, so they are carried
    // out here before the windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->windowBar()->count(), 0);
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, Screenshot)
{
    window->show();
    window->ShowChild<TStandInTable>("CUSTOMERS", 3, true, false);
    window->ShowChild<TStandInTable>("Procedure\tSP_ORDERS_OF_CUSTOMER", 6, true, false);
    window->ShowChild<TStandInHistory>("SQL History", 36, true, false);
    for (QMdiSubWindow* child : window->mdiArea()->subWindowList())
        child->resize(320, 220);
    window->mdiArea()->tileSubWindows();
    // Lets pending layout and paint work finish before the window is grabbed.
    QApplication::processEvents();
    const QString folder = qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + "/screenshots";
    // Saving a picture does not create its folder, so the folder is made first.
    QDir().mkpath(folder);
    const QString file = folder + "/wyn_main_window.png";
    // The test checks that the picture could be written, not what it shows.
    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
}
