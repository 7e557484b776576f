// The SQL editor window in the main window, running on the embedded engine, with the boxes recorded.

#include "admintool/common/sql_history.h"
#include "admintool/common/text_lines.h"
#include "admintool/editors/editor_windows.h"
#include "admintool/common/codebase.h"
#include "admintool/editors/query_session.h"
#include "admintool/editors/wnd_wyn_cb.h"
#include "admintool/sql/tests/sql_test_database.h"
#include "admintool/editors/script_file.h"
#include "admintool/editors/tests/editors_fixture.h"
#include "admintool/editors/wnd_wyn_query.h"
#include "admintool/shell/mdi_button_group.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/shell/window_placement.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/find_replace_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace wyn;

namespace {

// The row count of the catalogue table is raised to the fourth power, so the statement keeps
// running until a test stops it. Tests that use it must call Stop and wait for the end before they
// go on.
constexpr const char* kLongStatement = "select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d;";

// Each test gets its own database, folders, stores and main window, so autosave files, history and
// placements do not leak from one test into another. The editors are made by the main window
// through the class registered in SetUp, and the message boxes are answered and recorded by the
// recorder instead of a user.
class QueryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database.execute({QStringLiteral("create table T (A integer)")});
        environment.programFolder = folder.filePath(QStringLiteral("program"));
        environment.applicationDataFolder = folder.filePath(QStringLiteral("config"));
        environment.companyName = QStringLiteral("Quenz");
        environment.productName = QStringLiteral("Wynhaus");
        QDir().mkpath(environment.programFolder);
        // The environment has to be complete by now, because the stores receive it in their
        // constructor. The main window in turn is built on the stores.
        stores = std::make_unique<TWynStores>(environment);
        stores->Settings.ComplexParser = true;
        window = std::make_unique<Twnd_wyn_Main>(*stores, nullptr);
        window->setConnectedProbe([] { return true; });
        window->resize(900, 700);
        EditorWindows::install(*window);
        // The factory runs once for each new editor. It captures the fixture, not copies, so it
        // finds the window and stores as they are when the editor is made.
        window->setSqlEditorClass({&Twnd_wyn_Query::staticMetaObject, [this] {
                                       Twnd_wyn_Query::Services services;
                                       services.stores = stores.get();
                                       services.programFolder = environment.programFolder;
                                       services.mainWindow = window.get();
                                       services.connected = [] { return true; };
                                       // The file name is read when the dialog would open, so a
                                       // test may set chosenFile after creating its editor, as
                                       // long as it does so before the command.
                                       services.chooseFile = [this](bool, const QStringList&, const QString&,
                                                                    const QString&) { return chosenFile; };
                                       services.connection = [this](QString& path, QStringList& params) {
                                           path = database.path();
                                           params = database.params();
                                           return true;
                                       };
                                       return new Twnd_wyn_Query(services);
                                   }});
    }
    // The cast is unchecked and holds only because the factory registered in SetUp makes this
    // type.
    Twnd_wyn_Query* newEditor() { return static_cast<Twnd_wyn_Query*>(window->NewSQLEditor()); }
    // Runs the editor's text and waits for the end; false when the guard ran out.
    static bool runToEnd(Twnd_wyn_Query* editor, bool asScript = false)
    {
        // The spy must exist before the command starts. If the command leaves nothing executing,
        // as with a blank text, there is no end to wait for and the result is true at once; true
        // therefore means ended, not succeeded.
        QSignalSpy ended(editor, &Twnd_wyn_Query::runEnded);
        asScript ? editor->cmExecScript() : editor->cmExecute();
        return editor->Executing() ? ended.wait(60000) : true;
    }
    // Updates that are still queued when runEnded arrives, such as the state of the transaction or
    // lines for the result buffer, get 50 ms of event loop to be delivered.
    static void settle() { QTest::qWait(50); }
    QStringList historyStatements() const { return stores->SQLHistoryBuffer().lines(); }

    // The order of the members matters on destruction: the window goes first, then the stores it
    // refers to, then the folder and the database. The recorder goes last, so a box shown while
    // the window is torn down is still caught.
    test::MessageRecorder boxes;
    test::SqlTestDatabase database;
    QTemporaryDir folder;
    TWynStores::Environment environment;
    std::unique_ptr<TWynStores> stores;
    std::unique_ptr<Twnd_wyn_Main> window;
    // What the open and save dialogs answer (empty: cancelled).
    QString chosenFile;
};

} // namespace

TEST_F(QueryWindowTest, ATextOfBlanksRunsNothingYetShowsTheResultPage)
{
    Twnd_wyn_Query* editor = newEditor();
    editor->editor()->setText(QStringLiteral("  \r\n\r\n   "));
    editor->cmExecute();
    // The page is switched before the text is found to be empty, whereas attaching and autosaving
    // happen only for a text that has something to run.
    EXPECT_EQ(editor->pages()->currentIndex(), 1);
    EXPECT_FALSE(editor->Executing());
    EXPECT_FALSE(editor->session().isOpen());
    EXPECT_FALSE(QFile::exists(editor->autosaveFileName()));
}

TEST_F(QueryWindowTest, OnlyTheSelectionRunsAndTheAutosaveFileGetsTheWholeText)
{
    Twnd_wyn_Query* editor = newEditor();
    editor->editor()->setText(QStringLiteral("insert into T values (1);\r\nselect * from T;"));
    editor->editor()->setSelection(0, 0, 0, 25);
    ASSERT_TRUE(runToEnd(editor));
    const QString history = historyStatements().join(u'\n');
    EXPECT_TRUE(history.contains(QStringLiteral("insert into T values (1)")));
    EXPECT_FALSE(history.contains(QStringLiteral("select * from T")));
    QStringList saved;
    ASSERT_TRUE(TextLines::readFile(editor->autosaveFileName(), saved));
    EXPECT_EQ(saved, (QStringList{QStringLiteral("insert into T values (1);"), QStringLiteral("select * from T;")}));
    // The file may hold data from the user's scripts, so not one of the six group and other bits
    // may be set.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(editor->autosaveFileName());
    EXPECT_TRUE(permissions & QFileDevice::ReadOwner);
    EXPECT_FALSE(permissions & others);
}

// Text outside Windows-1252 survives the autosave and Save: it used to come
// back as question marks.
TEST_F(QueryWindowTest, AScriptWithCharactersOutsideWindows1252SurvivesAutosaveAndSave)
{
    // The sample mixes Cyrillic and Japanese, which Windows-1252 cannot hold, with an é, which it
    // can. A file written in that code page would lose the first two and keep the third.
    const QString text = QStringLiteral(u"select 'Привет', '日本', 'é' from rdb$database;");
    Twnd_wyn_Query* editor = newEditor();
    editor->editor()->setText(text);
    editor->SaveContent();
    const QString saved = folder.filePath(QStringLiteral("saved.sql"));
    // This stands in for the user's choice in the save dialog; left empty, it would count as
    // cancelled and nothing would be written.
    chosenFile = saved;
    editor->cmSave();
    QStringList lines;
    ASSERT_TRUE(TScriptFile::read(saved, lines));
    EXPECT_EQ(lines, QStringList{text});

    Twnd_wyn_Query* again = newEditor();
    // Autosave files belong to an editor's number. Taking over the first editor's number makes the
    // second one load the text that SaveContent wrote.
    again->setWndIdx(editor->WndIdx());
    EXPECT_EQ(again->editor()->text(), text);
}

TEST_F(QueryWindowTest, EditorThreeReadsTheProgramFoldersCopyUntilTheDataFolderHasItsOwn)
{
    // Only the program folder has a script for number 3 at this point, so it is the one that gets
    // loaded.
    ASSERT_TRUE(TextLines::writeFile(QDir(environment.programFolder).filePath(QStringLiteral("WynQuery3.sql")),
                                     {QStringLiteral("select 3 from rdb$database;")}));
    Twnd_wyn_Query* editor = newEditor();
    editor->setWndIdx(3);
    EXPECT_EQ(editor->editor()->text(), QStringLiteral("select 3 from rdb$database;"));
    editor->editor()->setText(QStringLiteral("select 33 from rdb$database;"));
    // Running saves the text under number 3. The program folder's copy still says "select 3", so
    // reading "select 33" after the number is set again shows that the saved copy now takes
    // precedence.
    ASSERT_TRUE(runToEnd(editor));
    editor->setWndIdx(3);
    EXPECT_EQ(editor->editor()->text(), QStringLiteral("select 33 from rdb$database;"));
}

TEST_F(QueryWindowTest, CommitIsEnabledOnlyWhileTheTransactionIsActive)
{
    Twnd_wyn_Query* editor = newEditor();
    // The enabled states are recomputed by SetControls, so it is called before each look at the
    // actions instead of relying on an update having happened.
    editor->SetControls();
    EXPECT_FALSE(editor->action("cmCommit")->isEnabled());
    editor->editor()->setText(QStringLiteral("insert into T values (2);"));
    ASSERT_TRUE(runToEnd(editor));
    settle();
    editor->SetControls();
    EXPECT_TRUE(editor->action("cmCommit")->isEnabled());
    EXPECT_TRUE(editor->action("cmRollback")->isEnabled());
    // The count is taken after the insert has written its own output, so any difference later can
    // come only from the commit, which must add no line in silent mode.
    const int linesBefore = editor->buffer()->lines();
    stores->Settings.SilentMode = true;
    QSignalSpy changed(&editor->session(), &TQuerySession::transactionChanged);
    editor->action("cmCommit")->trigger();
    ASSERT_TRUE(changed.wait(10000));
    settle();
    editor->SetControls();
    EXPECT_FALSE(editor->action("cmCommit")->isEnabled());
    EXPECT_EQ(editor->buffer()->lines(), linesBefore);
    // The helper reads outside the editor's transaction, so it sees the row only if the commit
    // really took place.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from T")).toInt(), 1);
}

TEST_F(QueryWindowTest, CommittingOutsideSilentModeWritesItsLine)
{
    Twnd_wyn_Query* editor = newEditor();
    editor->editor()->setText(QStringLiteral("insert into T values (3);"));
    ASSERT_TRUE(runToEnd(editor));
    settle();
    QSignalSpy changed(&editor->session(), &TQuerySession::transactionChanged);
    // The argument 1 selects the rollback, as the message and the empty table show. Just the fixed
    // part of the message is compared, because the elapsed time differs from run to run.
    editor->cmTransaction(1);
    ASSERT_TRUE(changed.wait(10000));
    settle();
    EXPECT_TRUE(editor->buffer()->text().contains(QStringLiteral("Transaction rolled back. Elapsed time: ")));
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from T")).toInt(), 0);
}

TEST_F(QueryWindowTest, F12TogglesThePagesAndTheCaptionFollowsTheStatus)
{
    Twnd_wyn_Query* editor = newEditor();
    window->show();
    window->activateWindow();
    // Key clicks reach a shortcut only in an active window, so the test stops here if the desktop
    // does not activate it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    editor->togglePage();
    EXPECT_EQ(editor->pages()->currentIndex(), 1);
    // F12 is pressed once in each of the two text views, because the key has to work wherever the
    // focus is: from the results back to page 0, then from the script to page 1.
    editor->buffer()->setFocus();
    QTest::keyClick(editor->buffer(), Qt::Key_F12);
    EXPECT_EQ(editor->pages()->currentIndex(), 0);
    QTest::keyClick(editor->editor(), Qt::Key_F12);
    EXPECT_EQ(editor->pages()->currentIndex(), 1);

    QStringList captions;
    // The caption with the statement number lasts only while that statement runs. Collecting every
    // change catches it; reading the title after the run would miss it.
    QObject::connect(editor, &QWidget::windowTitleChanged, [&captions](const QString& title) { captions << title; });
    editor->editor()->setText(QStringLiteral("select 1 from rdb$database;\r\nselect 2 from rdb$database;"));
    ASSERT_TRUE(runToEnd(editor));
    settle();
    EXPECT_TRUE(captions.contains(QStringLiteral("SQL Editor #1 - [Executing statement #2]")))
        << captions.join(u'|').toStdString();
    QMdiSubWindow* frame = window->subWindowOf(editor);
    const int button = window->windowBar()->GetChildIndex(frame);
    // The editor's title has to reach three more places: the caption and the hint of its button in
    // the window bar, and the frame around it.
    EXPECT_EQ(window->windowBar()->GetCaption(button), editor->windowTitle());
    EXPECT_EQ(window->windowBar()->GetHint(button), editor->windowTitle());
    EXPECT_EQ(frame->windowTitle(), editor->windowTitle());
}

TEST_F(QueryWindowTest, WhileOneRunsTheSettingsAreDisabledEverywhereAndItCannotClose)
{
    Twnd_wyn_Query* first = newEditor();
    Twnd_wyn_Query* second = newEditor();
    first->editor()->setText(QString::fromLatin1(kLongStatement));
    QSignalSpy ended(first, &Twnd_wyn_Query::runEnded);
    first->cmExecute();
    ASSERT_TRUE(first->Executing());
    EXPECT_EQ(window->SQLActiveCount, 1);
    // The second editor is idle, yet its settings menu must be disabled too, since the main window
    // counts running editors across all of them: one is enough to block the settings everywhere.
    second->SetControls();
    first->SetControls();
    EXPECT_FALSE(second->settingsMenu()->isEnabled());
    EXPECT_FALSE(first->settingsMenu()->isEnabled());
    EXPECT_TRUE(first->action("cmStop")->isEnabled());
    EXPECT_FALSE(first->action("cmExecute")->isEnabled());
    // close() returns false when the window refuses. Neither the editor's frame nor the main
    // window may go while the worker is still busy.
    EXPECT_FALSE(window->subWindowOf(first)->close());
    EXPECT_FALSE(window->close());

    first->cmStop();
    ASSERT_TRUE(ended.wait(60000));
    // The count has to return to zero after a stop as well as after a normal end; otherwise the
    // settings would stay disabled for good.
    EXPECT_EQ(window->SQLActiveCount, 0);
    second->SetControls();
    EXPECT_TRUE(second->settingsMenu()->isEnabled());
    first->editor()->setText(QStringLiteral("select 1 from rdb$database;"));
    ASSERT_TRUE(runToEnd(first));
}

TEST_F(QueryWindowTest, AFailingBatchShowsTheListAndADoubleClickMovesTheCaret)
{
    Twnd_wyn_Query* editor = newEditor();
    window->show();
    // isHidden() tells whether the list itself was hidden, whatever the state of the windows
    // around it, so it differs from merely not being visible.
    EXPECT_TRUE(editor->list()->isHidden());
    editor->editor()->setText(
        QStringLiteral("select 1 from rdb$database;\r\nselect * from NO_SUCH_TABLE;\r\nselect 2 from rdb$database;"));
    ASSERT_TRUE(runToEnd(editor));
    settle();
    // Just the failing statement gets a row. Column 1 holds its number in the batch, 2 here, and
    // column 3 the error text that names the missing table.
    ASSERT_EQ(editor->list()->topLevelItemCount(), 1);
    EXPECT_FALSE(editor->list()->isHidden());
    QTreeWidgetItem* row = editor->list()->topLevelItem(0);
    EXPECT_EQ(row->text(1), QStringLiteral("2"));
    EXPECT_TRUE(row->text(3).contains(QStringLiteral("NO_SUCH_TABLE")));
    // The row carries the first buffer line of the statement's block as hidden data; the double
    // click uses the same position.
    const int blockLine = row->data(0, Qt::UserRole + 1).toString().toInt();
    editor->buffer()->setCursorPosition(0, 0);
    editor->list()->setCurrentItem(row);
    emit editor->list()->itemDoubleClicked(row, 1);
    int line = -1;
    int column = -1;
    editor->buffer()->getCursorPosition(&line, &column);
    EXPECT_EQ(line, blockLine);
    EXPECT_GT(blockLine, 0);
    // Statement 1 ran, 2 failed and 3 ran: each block's first line carries its mark.
    const int firstOk = int(editor->buffer()->markerFindNext(0, 1 << 0));
    // markerFindNext takes a mask, not a marker number: 1 << 0 looks for marker 0, set on
    // statements that ran, and 1 << 1 for marker 1, set on those that failed. The search returns
    // the first matching line, or -1.
    const int failed = int(editor->buffer()->markerFindNext(0, 1 << 1));
    EXPECT_EQ(firstOk, 0);
    EXPECT_EQ(failed, blockLine);
    // Starting one line after the failed block skips the mark of statement 1, so a hit can only
    // belong to statement 3: the batch went on after the error.
    EXPECT_GT(int(editor->buffer()->markerFindNext(failed + 1, 1 << 0)), failed);
    window->subWindowOf(editor)->showMaximized();
    QCoreApplication::processEvents();
    // The picture goes below the build folder if the environment names one, otherwise below the
    // temporary folder.
    const QString shots = qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + "/screenshots";
    QDir().mkpath(shots);
    const QString file = shots + "/wyn_sql_editor_failure.png";
    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
}

TEST_F(QueryWindowTest, AFailedSearchSaysTextNotFound)
{
    Twnd_wyn_Query* editor = newEditor();
    editor->editor()->setText(QStringLiteral("select 1 from rdb$database"));
    editor->action("cmFind")->trigger();
    // The dialog is a child of the text editor and is looked up only after the command has been
    // triggered.
    auto* dialog = editor->editor()->findChild<ui::FindReplaceDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->searchEdit()->setText(QStringLiteral("absent"));
    dialog->findNext();
    EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("Text not found."));
}

TEST_F(QueryWindowTest, TheDialogsOfferTheirFilters)
{
    Twnd_wyn_Query* editor = newEditor();
    EXPECT_FALSE(Twnd_wyn_Query::openFilters().join(u';').contains(QStringLiteral("Text files")));
    EXPECT_EQ(editor->saveInitialFilter(), QStringLiteral("SQL Scripts (*.sql)"));
    // The filter offered for saving follows the visible page: scripts on the first page, plain
    // text once the results are shown.
    editor->togglePage();
    EXPECT_EQ(editor->saveInitialFilter(), QStringLiteral("Text files (*.txt)"));
}

TEST_F(QueryWindowTest, ADuplicateSnippetTitleIsRefused)
{
    Twnd_wyn_Query* editor = newEditor();
    editor->editor()->setText(QStringLiteral("select 1 from rdb$database"));
    editor->editor()->selectAll();
    // One title is typed for each of the two calls. They differ only in case, so the refusal shows
    // that titles are compared without regard to it.
    boxes.typed = {QStringLiteral("One"), QStringLiteral("one")};
    editor->mmAddCBClick();
    editor->mmAddCBClick();
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("This name is already used.")});
    EXPECT_EQ(stores->GlobalCodebase().Count(), 1);
}

TEST_F(QueryWindowTest, DisconnectAsksAndNoLeavesTheOtherAttachmentWithoutTheRow)
{
    Twnd_wyn_Query* editor = newEditor();
    editor->editor()->setText(QStringLiteral("insert into T values (4);"));
    ASSERT_TRUE(runToEnd(editor));
    settle();
    // The recorder answers No, which rolls the insert back. The session is closed all the same,
    // while the editor window itself stays open.
    boxes.answer = false;
    EXPECT_EQ(editor->disconnecting(), IConnectionBound::Stay);
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Commit transaction in SQL Editor #1?")});
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from T")).toInt(), 0);
    EXPECT_FALSE(editor->session().isOpen());

    // The text is still in the editor, so running it again attaches anew and inserts the row a
    // second time. Together with the earlier rollback, a Yes now leaves exactly one row.
    ASSERT_TRUE(runToEnd(editor));
    settle();
    boxes.answer = true;
    editor->disconnecting();
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from T")).toInt(), 1);
}

TEST_F(QueryWindowTest, TheGuiTimerTicksDuringALongStatementAndStopEndsIt)
{
    Twnd_wyn_Query* editor = newEditor();
    editor->editor()->setText(QString::fromLatin1(kLongStatement));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    QSignalSpy ended(editor, &Twnd_wyn_Query::runEnded);
    editor->cmExecute();
    ASSERT_TRUE(editor->Executing());
    QTest::qWait(300);
    ASSERT_TRUE(editor->Executing());
    // The 10 ms timer could fire about 30 times in 300 ms. Asking for 5 leaves room for a slow
    // machine and still fails if the window thread is blocked.
    EXPECT_GE(ticks, 5);
    editor->action("cmStop")->trigger();
    ASSERT_TRUE(ended.wait(60000));
    settle();
    const QString text = editor->buffer()->text();
    // The stop can end the statement in two ways, with the editor's own line or with an error text
    // from the engine, so either wording is accepted.
    EXPECT_TRUE(text.contains(QStringLiteral("Cancelled.")) || text.contains(QStringLiteral("cancel")))
        << text.toStdString();
    editor->editor()->setText(QStringLiteral("select 1 from rdb$database;"));
    ASSERT_TRUE(runToEnd(editor));
}

TEST_F(QueryWindowTest, TheResultBufferListsWithoutStylesAndKeepsItsMarks)
{
    // The buffer's text may grow to tens of megabytes: it keeps no style per
    // character, which would double what each growth of the text copies.
    Twnd_wyn_Query* editor = newEditor();
    // The call returns a set of option bits, so the single bit is masked out instead of comparing
    // the whole value.
    EXPECT_TRUE(editor->buffer()->SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS)
                & QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
    editor->editor()->setText(QStringLiteral("select 'Exploitation agricole' as NAME from rdb$database;"));
    ASSERT_TRUE(runToEnd(editor));
    settle();
    const QStringList lines = editor->buffer()->textLines();
    // Exactly one line of the buffer may hold the text, although it stands in the statement as
    // well as in its result.
    EXPECT_EQ(lines.filter(QStringLiteral("Exploitation agricole")).size(), 1) << lines.join(u'\n').toStdString();
    const int mark = int(editor->buffer()->markerFindNext(0, 1 << 0));
    // Marks are kept apart from character styles and have to work without them; -1 would mean that
    // the statement got no mark.
    ASSERT_GE(mark, 0);
    EXPECT_LT(mark, editor->buffer()->lines());
}

TEST_F(QueryWindowTest, UsingASnippetWithNoEditorOpenOpensOneAfterItsAutosavedText)
{
    // The file has to be there before an editor opens: the first one gets number 1 and loads its
    // autosaved text when it is created.
    ASSERT_TRUE(TextLines::writeFile(stores->autosaveFileName(1), {QStringLiteral("select 0 from rdb$database;")}));
    TCodebase store;
    // The leading blanks and the closing line break are there to be removed: the expected text has
    // the snippet trimmed and set on a line of its own after the autosaved one.
    store.Add(0, QStringLiteral("Count"), QStringLiteral("  select count(*) from T;\r\n"));
    store.Save(stores->codebaseFileName());
    // The snippet window asks for its target through this function, which opens an editor when
    // there is none. The cast to the interface keeps the snippet window independent of the
    // editor's class.
    Twnd_wyn_CB codebase(store, stores->codebaseFileName(),
                         [this] { return dynamic_cast<ISqlTextSink*>(window->ShowSQLEditor(-1, true)); });
    codebase.box()->setCurrentRow(0);
    codebase.bUseClick();
    const QList<QMdiSubWindow*> open = window->mdiArea()->subWindowList();
    ASSERT_EQ(open.size(), 1);
    auto* editor = qobject_cast<Twnd_wyn_Query*>(open.first()->widget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editor()->text(), QStringLiteral("select 0 from rdb$database;\r\nselect count(*) from T;"));
}

TEST_F(QueryWindowTest, AnEditorOpensMaximisedUntilItsPlacementIsStoredThenWhereItWasLeft)
{
    window->show();
    Twnd_wyn_Query* first = newEditor();
    settle();
    QMdiSubWindow* frame = window->subWindowOf(first);
    ASSERT_NE(frame, nullptr);
    // Nothing has been stored in this test's fresh folder yet, so the editor falls back to being
    // maximised.
    EXPECT_TRUE(frame->isMaximized());

    // The frame must leave the maximised state before it gets a geometry, so that 400 by 300 is
    // its normal size and is what closing it stores.
    frame->showNormal();
    frame->setGeometry(20, 30, 400, 300);
    frame->close();
    settle();
    // The probe is a throwaway widget: restore() is called on it just to learn whether closing the
    // editor stored a placement under this name.
    QWidget probe;
    EXPECT_TRUE(WindowPlacement(stores->settingsFileName(), QString::fromLatin1(Twnd_wyn_Query::kPlacementName))
                    .restore(&probe));

    Twnd_wyn_Query* second = newEditor();
    settle();
    QMdiSubWindow* secondFrame = window->subWindowOf(second);
    ASSERT_NE(secondFrame, nullptr);
    EXPECT_FALSE(secondFrame->isMaximized());
    // The size alone is compared, not the position.
    EXPECT_EQ(secondFrame->geometry().size(), QSize(400, 300));
}
