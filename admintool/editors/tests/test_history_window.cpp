// The history window in the main window, over stores in a folder of the test's own.

#include "admintool/common/codebase.h"
#include "admintool/common/sql_history.h"
#include "admintool/editors/editor_windows.h"
#include "admintool/editors/tests/editors_fixture.h"
#include "admintool/editors/wnd_wyn_history.h"
#include "admintool/shell/mdi_header_band.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "platform/ui/code_editor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

using namespace wyn;
using wyn::test::TTextEditor;

namespace {

// Runs the history view inside a real main window, with its stores in a temporary folder. Members
// are destroyed in reverse order, so the window goes before the stores it was given, and the
// recorder, declared first, stays installed until after both.
class HistoryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment.programFolder = folder.filePath(QStringLiteral("program"));
        environment.applicationDataFolder = folder.filePath(QStringLiteral("config"));
        environment.companyName = QStringLiteral("Quenz");
        environment.productName = QStringLiteral("Wynhaus");
        QDir().mkpath(environment.programFolder);
        stores = std::make_unique<TWynStores>(environment);
        // Recorded before the window exists. The newer entry stands on top, so the history is four
        // lines, a header and a statement for each entry, with select 2 at line index 1.
        record(QStringLiteral("select 1 from rdb$database"), 3);
        record(QStringLiteral("select 2 from rdb$database"), 1);
        window = std::make_unique<Twnd_wyn_Main>(*stores, nullptr);
        window->resize(900, 700);
        EditorWindows::install(*window);
        // NewSQLEditor then creates TTextEditor windows, whose text and number the tests can read.
        window->setSqlEditorClass(ChildWindowClass::of<TTextEditor>());
    }
    // Adds to the store alone and returns the new entry's lines, the header and then the
    // statement's; an open window must be given them through insertEntry. The fixed time keeps
    // entries the same from run to run.
    QStringList record(const QString& statement, qint64 rows)
    {
        const QDateTime when(QDate(2026, 12, 27), QTime(7, 0));
        return stores->SQLHistoryBuffer().addEntry(statement, 40, rows, QString(), QStringLiteral("C:\\db\\a.fdb"),
                                                   when);
    }
    // Triggers the action, then asks for the window again to get its pointer; both must lead to
    // the same window, or the count of subwindows in the first test would be off.
    Twnd_wyn_History* openHistory()
    {
        window->action(QStringLiteral("acHistory"))->trigger();
        return EditorWindows::openHistory(*window);
    }
    QList<TTextEditor*> editors() const
    {
        QList<TTextEditor*> found;
        // The history window sits in the same area and fails the cast, so it is left out. The list
        // comes in order of creation.
        for (QMdiSubWindow* sub : window->mdiArea()->subWindowList())
            if (auto* editor = qobject_cast<TTextEditor*>(sub->widget()))
                found << editor;
        return found;
    }

    test::MessageRecorder boxes;
    QTemporaryDir folder;
    TWynStores::Environment environment;
    std::unique_ptr<TWynStores> stores;
    std::unique_ptr<Twnd_wyn_Main> window;
};

} // namespace

TEST_F(HistoryWindowTest, OpensMaximisedWithTheWholeHistory)
{
    Twnd_wyn_History* history = openHistory();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->buffer()->textLines(), stores->SQLHistoryBuffer().lines());
    EXPECT_TRUE(window->subWindowOf(history)->isMaximized());
    EXPECT_EQ(history->statusBar()->Panels().Items(0)->Text(),
              QStringLiteral("Line: 1:  Col: 1  Char: 91  Lines: 4  Selected: 0"));
    EXPECT_EQ(openHistory(), history);
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
}

TEST_F(HistoryWindowTest, ANewEntryAppearsAtTheTopWhileOpen)
{
    Twnd_wyn_History* history = openHistory();
    // Two statement lines plus the header make the three lines compared below; from line index 3
    // on, the older entries must be unchanged.
    const QStringList entry = record(QStringLiteral("select 3\r\nfrom rdb$database"), 1);
    history->insertEntry(entry);
    const QStringList lines = history->buffer()->textLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 3), entry);
    EXPECT_EQ(lines.mid(3).join(u'\n'), stores->SQLHistoryBuffer().lines().mid(3).join(u'\n'));
}

TEST_F(HistoryWindowTest, ClearAllEmptiesOnlyTheViewAndReopeningShowsTheFullHistory)
{
    Twnd_wyn_History* history = openHistory();
    history->cmClearAll();
    EXPECT_TRUE(history->buffer()->text().isEmpty());
    EXPECT_EQ(stores->SQLHistoryBuffer().lines().size(), 4);
    window->subWindowOf(history)->close();
    // Delivers the pending deferred deletions, since no event loop runs in the test, so that the
    // closed window is gone before the next opening.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    Twnd_wyn_History* again = openHistory();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->buffer()->textLines(), stores->SQLHistoryBuffer().lines());
}

TEST_F(HistoryWindowTest, CopyToEditorAppendsToTheHighestNumberedEditorWhenNoneIsActive)
{
    window->NewSQLEditor();
    window->NewSQLEditor();
    ASSERT_EQ(editors().size(), 2);
    editors().at(0)->text = QStringLiteral("first");
    editors().at(1)->text = QStringLiteral("second");
    Twnd_wyn_History* history = openHistory();
    // Line index 1, columns 0 to 8, is select 2, the start of the newest statement.
    history->buffer()->setSelection(1, 0, 1, 8);
    history->SetControls();
    EXPECT_TRUE(history->action("pmCopyToEdit")->isEnabled());
    // The history window was opened last, so no SQL editor is active and the highest number, 2, is
    // chosen: its text becomes second, a line break, then select 2.
    history->pmCopyToEditClick();

    const QList<TTextEditor*> open = editors();
    ASSERT_EQ(open.size(), 2);
    for (TTextEditor* editor : open) {
        if (editor->wndIdx == 2)
            EXPECT_EQ(editor->text, QStringLiteral("second\r\nselect 2"));
        else
            EXPECT_EQ(editor->text, QStringLiteral("first"));
    }
}

TEST_F(HistoryWindowTest, TheEnablingFollowsTheSelection)
{
    Twnd_wyn_History* history = openHistory();
    history->SetControls();
    for (const char* name : {"pmCopyToEdit", "cmCopy", "cmCut", "mmAddCB"})
        EXPECT_FALSE(history->action(name)->isEnabled()) << name;
    EXPECT_FALSE(history->action("cmUndo")->isEnabled());
    EXPECT_TRUE(history->action("cmSelNormal")->isChecked());
    // Changes the mode in the editing component itself, so the check below shows that SetControls
    // reads it from there.
    history->buffer()->SendScintilla(QsciScintillaBase::SCI_SETSELECTIONMODE, QsciScintillaBase::SC_SEL_LINES);
    history->SetControls();
    EXPECT_TRUE(history->action("cmSelLine")->isChecked());
}

TEST_F(HistoryWindowTest, AddToCodebaseTakesTheSelectionUnderANewTitle)
{
    Twnd_wyn_History* history = openHistory();
    history->buffer()->setSelection(1, 0, 1, 8);
    boxes.typed = {QStringLiteral("Two")};
    history->mmAddCBClick();
    TCodebase saved;
    saved.Load(stores->codebaseFileName());
    ASSERT_EQ(saved.Count(), 1);
    EXPECT_EQ(saved.Items.at(0).Text, QStringLiteral("select 2"));

    // The selection is still in place; two clashes with the saved Two despite the case, so it is
    // refused.
    boxes.typed = {QStringLiteral("two")};
    history->mmAddCBClick();
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("This name is already used.")});
}

TEST_F(HistoryWindowTest, TheHeaderBandTakesTheWindowsCaption)
{
    Twnd_wyn_History* history = openHistory();
    // A child widget counts as visible only when its ancestors are shown, so the header check
    // needs the main window on screen.
    window->show();
    history->SetControls();
    EXPECT_EQ(history->header()->caption(), QStringLiteral("SQL History"));
    EXPECT_TRUE(history->header()->isVisible());
}
