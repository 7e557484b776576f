// The Data page of the table window on its own worker, against a fresh
// fixture database per test, offscreen.

#include "admintool/sql/settings.h"
#include "admintool/shell/object_images.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/table/data_page_rules.h"
#include "admintool/table/dlg_wyn_record_view.h"
#include "admintool/table/grid_layout_file.h"
#include "admintool/table/table_data_model.h"
#include "admintool/table/table_data_session.h"
#include "admintool/table/table_data_set.h"
#include "admintool/table/tests/table_fixture.h"
#include "admintool/table/wnd_wyn_table.h"
#include "platform/db/database_error.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/ui/db_navigator.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QApplication>
#include <QToolBar>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace wyn;
using wyn::test::TableFixture;
using wyn::test::TableMessageRecorder;

namespace {

// Drives the table window's Data page through a real window and compares what the page shows with
// what the fixture's own calls read from the same database. A test builds the window with open(),
// switches to the page with enterData(), then edits through the data set and ends with commit() or
// rollback(). Rows are opened asynchronously, so steps that read again go through reopen(), which
// listens for dataOpened before the step runs. Edits stay cached in the page until they are
// committed, and the "elsewhere" calls make that boundary visible. Tests that expect a question or
// an error box place a TableMessageRecorder first and set its answer before the call that asks.
class TableDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Assigning a new fixture releases the previous one, so a test may call SetUp() again to
        // continue on a fresh database. A window opened on the old fixture must be gone by then,
        // since it holds a pointer to that fixture's data module.
        fixture = std::make_unique<TableFixture>();
        // Tests count on these exact rows. By ID the labels run one, two, three; by LABEL they run
        // one, three, two, so a sort on LABEL shows in the row order. NOTE is not given and stays
        // null in all three rows, and LABEL takes at most ten characters.
        fixture->executeElsewhere(
            {QStringLiteral(
                 "create table T_EDIT (ID integer not null primary key, LABEL varchar(10), NOTE blob sub_type 1)"),
             QStringLiteral("insert into T_EDIT (ID, LABEL) values (1, 'one')"),
             QStringLiteral("insert into T_EDIT (ID, LABEL) values (2, 'two')"),
             QStringLiteral("insert into T_EDIT (ID, LABEL) values (3, 'three')")});
        // The layout file sits in the fixture's folder, so its life is tied to the fixture and no
        // layout is carried over from another test.
        layoutFile = QDir(fixture->folder()).filePath(QStringLiteral("WYN.lay"));
    }

    // Builds the window in the order it needs: services first, then name and type, and Refresh()
    // last, once it is known which object to load. The services point at members of the test and
    // capture this, so the window must be destroyed before the test object; as a local in the test
    // body it is.
    std::unique_ptr<Twnd_wyn_Table> open(const QString& name, TObjectType type = otTable)
    {
        Twnd_wyn_Table::Services services;
        services.dataModule = &fixture->dataModule();
        // Settings are handed over by address, so a test can change one after the window is open
        // and the page sees the new value.
        services.settings = &settings;
        services.layoutFile = layoutFile;
        services.clipboard = [this](const QString& text) { clipboard = text; };
        // The record view is filled and read back but never executed, so no modal loop holds up
        // the test. Caption and text are copied out because the dialog ends with the callback.
        services.recordView = [this](TTableData& data, QWidget*) {
            Tdlg_wyn_RecordView dialog;
            dialog.fill(data);
            recordViewCaption = dialog.windowTitle();
            recordViewText = dialog.clipboardText();
        };
        auto window = std::make_unique<Twnd_wyn_Table>(services);
        window->setWindowTitle(name);
        window->ObjectName = name;
        window->ObjectType = type;
        window->resize(1000, 600);
        window->Refresh();
        return window;
    }

    // Enters the Data page and waits for the rows.
    static bool enterData(Twnd_wyn_Table& window)
    {
        // The spy has to exist before the page is switched: a signal sent earlier would not be
        // recorded and the wait would run into its timeout.
        QSignalSpy opened(window.dataPage(), &TTableDataPage::dataOpened);
        window.pages()->setCurrentIndex(Twnd_wyn_Table::pgData);
        return waitOpened(opened);
    }
    // Returns false both when nothing arrives within ten seconds and when the page reports a
    // failed open, so a test that expects failure should also check the message.
    static bool waitOpened(QSignalSpy& opened)
    {
        // QSignalSpy::wait() waits for a further signal and ignores those already recorded.
        // Without the isEmpty() test, a dataOpened sent during the step itself would cost the full
        // timeout and count as a failure.
        if (opened.isEmpty() && !opened.wait(10000))
            return false;
        return opened.last().at(0).toBool();
    }
    // Runs a step that makes the page open its statement again and reports how that open ended.
    // The step is passed in as a function so that the spy is listening before it starts; calling
    // it first and waiting afterwards could miss the signal.
    static bool reopen(TTableDataPage& page, const std::function<void()>& step)
    {
        QSignalSpy opened(&page, &TTableDataPage::dataOpened);
        step();
        return waitOpened(opened);
    }
    // The condition is appended as it stands, so it must bring its own "where"; with no argument
    // the whole table is counted. The table is fixed to T_EDIT, so tests on other tables query
    // through the fixture directly.
    int countElsewhere(const QString& where = {}) const
    {
        return fixture->valueElsewhere(QStringLiteral("select count(*) from T_EDIT ") + where).toInt();
    }
    // Row and column are model indexes counted from 0, while setRecNo() and recNo() count from 1:
    // cell(page, 0, 1) is the second column of record 1.
    static QString cell(TTableDataPage& page, int row, int column)
    {
        return page.grid()->model()->index(row, column).data().toString();
    }

    std::unique_ptr<TableFixture> fixture;
    TSettings settings;
    QString layoutFile;
    QString clipboard;
    QString recordViewCaption;
    QString recordViewText;
};

TEST_F(TableDataTest, CachedEditsStayInvisibleUntilCommitAndRollbackDropsThem)
{
    TableMessageRecorder boxes;
    // remove() asks for confirmation, and with a no the row would stay. The answer must therefore
    // be set before the deletion below.
    boxes.answer = true;
    auto window = open(QStringLiteral("T_EDIT"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    TTableData& data = page.data();
    ASSERT_EQ(data.recordCount(), 3);
    EXPECT_EQ(window->statusBar()->Panels().Items(0)->Text(), QStringLiteral("Fetch Count: 3"));

    // One update, one delete and one insert are queued together. The total is 3 before the commit
    // and 3 - 1 + 1 = 3 after it, so the checks on LABEL and on ID 3 and 4 are what tell the two
    // states apart.
    data.setRecNo(1);
    data.edit();
    data.fieldByName(QStringLiteral("LABEL"))->setValue(QStringLiteral("uno"));
    data.post();
    data.setRecNo(3);
    data.remove();
    data.append();
    data.fieldByName(QStringLiteral("ID"))->setValue(4);
    data.fieldByName(QStringLiteral("LABEL"))->setValue(QStringLiteral("four"));
    data.post();
    EXPECT_TRUE(window->Modified());
    EXPECT_TRUE(page.action("acCommit")->isEnabled());
    EXPECT_EQ(countElsewhere(QStringLiteral("where LABEL = 'uno'")), 0);
    EXPECT_EQ(countElsewhere(), 3);

    page.commit();
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(countElsewhere(QStringLiteral("where LABEL = 'uno'")), 1);
    EXPECT_EQ(countElsewhere(QStringLiteral("where ID = 3")), 0);
    EXPECT_EQ(countElsewhere(QStringLiteral("where ID = 4")), 1);

    // This edit is made after a successful commit, so rollback() has to return to the committed
    // "uno" and not to the "one" first read from the table.
    data.first();
    data.edit();
    data.fieldByName(QStringLiteral("LABEL"))->setValue(QStringLiteral("gone"));
    data.post();
    page.rollback();
    EXPECT_FALSE(window->Modified());
    EXPECT_EQ(data.fieldByName(QStringLiteral("LABEL"))->asString(), QStringLiteral("uno"));
    EXPECT_EQ(countElsewhere(QStringLiteral("where LABEL = 'gone'")), 0);
}

TEST_F(TableDataTest, FilterRulesAndAWrongFilterReopenTheOldStatement)
{
    TableMessageRecorder boxes;
    auto window = open(QStringLiteral("T_EDIT"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    page.filterBox()->setEditText(QStringLiteral("ID > 1"));
    // "ID > 1" leaves rows 2 and 3. filter(false) applies the text in the box, and the checked
    // state of acFilter has to follow although the action was not the one triggered.
    ASSERT_TRUE(reopen(page, [&] { page.filter(false); }));
    EXPECT_TRUE(page.FFiltered());
    EXPECT_EQ(page.data().recordCount(), 2);
    EXPECT_TRUE(page.action("acFilter")->isChecked());
    ASSERT_TRUE(reopen(page, [&] { page.filter(false); }));
    EXPECT_TRUE(page.FFiltered()) << "typed twice stays on";
    // Unlike filter(false), triggering the action toggles. The first trigger switches the filter
    // off and brings back all three rows; the second applies the text still in the box.
    ASSERT_TRUE(reopen(page, [&] { page.action("acFilter")->trigger(); }));
    EXPECT_FALSE(page.FFiltered());
    EXPECT_EQ(page.data().recordCount(), 3);
    ASSERT_TRUE(reopen(page, [&] { page.action("acFilter")->trigger(); }));
    EXPECT_TRUE(page.FFiltered());
    // An empty text switches the filter off through the same filter(false) call that applied it.
    page.filterBox()->setEditText(QString());
    ASSERT_TRUE(reopen(page, [&] { page.filter(false); }));
    EXPECT_FALSE(page.FFiltered());
    // The used condition stays in the drop-down list at index 0 after the edit text has been
    // cleared.
    EXPECT_EQ(page.filterBox()->findText(QStringLiteral("ID > 1")), 0);

    // The statement is saved while no filter is on, because that is the one the page must fall
    // back to. dataOpened still reports success here, as the old statement opens again after the
    // wrong one failed.
    const QString before = page.statement();
    page.filterBox()->setEditText(QStringLiteral("NO_SUCH_COLUMN = 1"));
    ASSERT_TRUE(reopen(page, [&] { page.filter(false); }));
    // Comparing the whole list also proves that none of the earlier filter steps in this test
    // raised a box.
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Wrong filter")});
    EXPECT_FALSE(page.FFiltered());
    EXPECT_EQ(page.statement(), before);
    EXPECT_EQ(page.data().recordCount(), 3);
}

TEST_F(TableDataTest, OrderByMarksTheColumnAndTitleClicksSortIt)
{
    auto window = open(QStringLiteral("T_EDIT"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    page.filterBox()->setEditText(QString());
    // A statement sorted elsewhere (the SQL of an earlier sort) keeps its order when the page opens again.
    ASSERT_TRUE(reopen(page, [&] { page.sortByColumn(1); }));
    // Each call stands for a click on the LABEL title. After the second one the column is
    // descending, and the third turns it back to ascending instead of removing the sort.
    ASSERT_TRUE(reopen(page, [&] { page.sortByColumn(1); }));
    // A descending entry is the quoted column name followed by =DESC; an ascending one is the
    // quoted name alone, as the last check of this test shows.
    EXPECT_EQ(page.SortFields(), QStringList{QStringLiteral("\"LABEL\"=DESC")});
    EXPECT_EQ(page.grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("LABEL \u25BC"));
    // Descending by LABEL the rows run two, three, one, so "two" comes first; in ID order the
    // first row would be "one".
    EXPECT_EQ(cell(page, 0, 1), QStringLiteral("two"));
    ASSERT_TRUE(reopen(page, [&] { page.sortByColumn(1); }));
    EXPECT_EQ(page.grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("LABEL \u25B2"));
    EXPECT_EQ(cell(page, 0, 1), QStringLiteral("one"));
    // The arrow is part of the header text of the sorted column, so an unsorted column must show
    // its bare name.
    EXPECT_EQ(page.grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    // Entering the page again keeps the sort.
    ASSERT_TRUE(reopen(page, [&] { page.openData(); }));
    EXPECT_EQ(cell(page, 0, 1), QStringLiteral("one"));
    EXPECT_EQ(page.SortFields(), QStringList{QStringLiteral("\"LABEL\"")});
}

TEST_F(TableDataTest, TypedTextIsCutCopyPasteSkipsNullsAndSetToNull)
{
    auto window = open(QStringLiteral("T_EDIT"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    TTableData& data = page.data();
    QAbstractItemModel* model = page.grid()->model();
    // The thirteen characters go in through the grid's model, the way typed text does. LABEL is
    // varchar(10), so the field keeps 0123456789 and setData() still reports success.
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("0123456789ABC"), Qt::EditRole));
    EXPECT_EQ(data.fieldByName(QStringLiteral("LABEL"))->asString(), QStringLiteral("0123456789"));
    data.post();

    data.setRecNo(2);
    // Copying record 2 and pasting starts an insert that is left unposted. NOTE is null in the
    // source and must be null in the new row too, not an empty text. The copied ID 2 would repeat
    // the primary key if it were written, so the row is cancelled.
    page.copyRow();
    page.pasteRow();
    EXPECT_EQ(data.state(), db::DataSetState::Insert);
    EXPECT_EQ(data.fieldByName(QStringLiteral("ID"))->asInteger(), 2);
    EXPECT_EQ(data.fieldByName(QStringLiteral("LABEL"))->asString(), QStringLiteral("two"));
    EXPECT_TRUE(data.fieldByName(QStringLiteral("NOTE"))->isNull());
    data.cancel();

    data.setRecNo(3);
    // setNull() takes its column from the grid's current cell, so the cell must be chosen first.
    // Model row 2 is record 3, and column 1 is LABEL.
    page.grid()->setCurrentIndex(model->index(2, 1));
    page.setNull();
    EXPECT_TRUE(data.fieldByName(QStringLiteral("LABEL"))->isNull());
    EXPECT_TRUE(window->Modified());
}

TEST_F(TableDataTest, EmptyTableAsksEmptiesAndCountsZero)
{
    TableMessageRecorder boxes;
    boxes.answer = true;
    auto window = open(QStringLiteral("T_EDIT"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    // Emptying needs no commit() from the test: once the page has opened again, the other
    // connection already counts zero rows.
    ASSERT_TRUE(reopen(page, [&] { page.emptyTable(); }));
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Do you want delete ALL records from table?")});
    EXPECT_EQ(page.data().recordCount(), 0);
    EXPECT_EQ(countElsewhere(), 0);
    // The count is worked out in the background and announced by countShown, so the spy is set up
    // before the call. Panel 1 holds this full count, while panel 0 shows how many rows have been
    // fetched.
    QSignalSpy counted(&page, &TTableDataPage::countShown);
    page.recordCount();
    ASSERT_TRUE(counted.wait(10000));
    EXPECT_EQ(window->statusBar()->Panels().Items(1)->Text(), QStringLiteral("Record Count: 0"));
}

TEST_F(TableDataTest, ClosingWithEditsAsksWithTheCaptionNoDiscardsYesWrites)
{
    TableMessageRecorder boxes;
    // Both rounds use the same database, and the no comes first. Its edit must leave nothing
    // behind, which the yes round confirms by checking for the label "no" once more.
    for (const bool yes : {false, true}) {
        auto window = open(QStringLiteral("T_EDIT"));
        ASSERT_TRUE(enterData(*window));
        TTableData& data = window->dataPage()->data();
        data.first();
        data.edit();
        data.fieldByName(QStringLiteral("LABEL"))->setValue(yes ? QStringLiteral("yes") : QStringLiteral("no"));
        data.post();
        // The recorder outlives both rounds, so old messages are cleared to let the exact
        // comparison below see just the question from this close.
        boxes.messages.clear();
        boxes.answer = yes;
        // The window closes with either answer; the answer decides whether the cached edit is
        // written or dropped.
        EXPECT_TRUE(window->close());
        EXPECT_EQ(boxes.messages,
                  QStringList{QStringLiteral(
                      "Commit transaction in T_EDIT?\r\n(if you say \"No\", transaction stays active.)")});
        EXPECT_EQ(countElsewhere(QStringLiteral("where LABEL = 'no'")), 0);
        EXPECT_EQ(countElsewhere(QStringLiteral("where LABEL = 'yes'")), yes ? 1 : 0);
    }
}

TEST_F(TableDataTest, WithoutPersistentLayoutAMoveLeavesTheFileAndTheStoredLayoutStillApplies)
{
    TGridLayoutFile::Layout stored;
    // Each entry is name, width and whether the column is shown. The order differs from the
    // table's, and NOTE is hidden, so all three properties can be told from the defaults.
    stored.columns = {
        {QStringLiteral("LABEL"), 150, true}, {QStringLiteral("ID"), 60, true}, {QStringLiteral("NOTE"), 80, false}};
    // The window comes first because its FLS names the section to write. The page must not be
    // entered before the file exists, or it would open without the stored layout.
    auto window = open(QStringLiteral("T_EDIT"));
    TGridLayoutFile::write(layoutFile, window->FLS, stored);
    const QByteArray before = [this] {
        QFile file(layoutFile);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    settings.PersistentGridLayout = false;
    ASSERT_TRUE(enterData(*window));
    QHeaderView* header = window->dataPage()->grid()->horizontalHeader();
    // Visual position 0 holds logical column 1, which is LABEL. Moving a section changes its
    // visual position while the logical index stays with the field, so width and hidden state are
    // asked by logical index.
    EXPECT_EQ(header->logicalIndex(0), 1);
    EXPECT_EQ(header->sectionSize(1), 150);
    EXPECT_TRUE(header->isSectionHidden(2));
    header->moveSection(0, 1);
    QFile file(layoutFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are compared, so a rewrite with any difference in content would show, even one
    // that reads back as the same layout.
    EXPECT_EQ(file.readAll(), before);

    settings.PersistentGridLayout = true;
    // The header stood at ID, LABEL after the unsaved move, so this swap gives LABEL, ID, the same
    // order as the stored file. The second swap below is what proves that a move is written, as
    // the first name in the file then becomes ID.
    header->moveSection(0, 1);
    EXPECT_EQ(TGridLayoutFile::read(layoutFile, window->FLS).columns.first().name, QStringLiteral("LABEL"));
    header->moveSection(0, 1);
    EXPECT_EQ(TGridLayoutFile::read(layoutFile, window->FLS).columns.first().name, QStringLiteral("ID"));
}

// At 800 px every control of the data page's tool bars is on screen: a tool
// bar hides what does not fit behind its extension arrow.
TEST_F(TableDataTest, EveryToolBarControlIsReachableAt800Pixels)
{
    // Icons and window size are set before the window is shown, so the tool bars are laid out with
    // both of them in place.
    ObjectImages::useIconTheme();
    auto window = open(QStringLiteral("T_EDIT"));
    window->resize(800, 600);
    window->show();
    ASSERT_TRUE(enterData(*window));
    QApplication::processEvents();
    TTableDataPage& page = *window->dataPage();
    // Every action shown, as in WYN where the BLOB editor and the transfers are hooked.
    for (QToolBar* bar : page.findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            action->setVisible(true);
    // Making actions visible only schedules a new layout. The pending events must run before
    // positions are read, or the old geometry would be measured.
    QApplication::processEvents();
    QList<QWidget*> controls;
    // These three are looked up by name outside the action loop. findChild() returns null for a
    // name that does not exist, which the null check below reports.
    for (const char* name : {"cbFilter", "btnFilter", "btnColumns"})
        controls << page.findChild<QWidget*>(QString::fromLatin1(name));
    for (QToolBar* bar : page.findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            if (QWidget* widget = bar->widgetForAction(action))
                controls << widget;
        }
    }
    // Guards against a test that passes because it found next to nothing to look at.
    ASSERT_GT(controls.size(), 10);
    for (QWidget* control : std::as_const(controls)) {
        ASSERT_NE(control, nullptr);
        const QString name = control->objectName();
        EXPECT_TRUE(control->isVisible()) << name.toStdString();
        // The control's rectangle is carried over into page coordinates, so a control that is
        // visible but partly cut off at the page's edge fails as well.
        const QRect onPage(control->mapTo(&page, QPoint(0, 0)), control->size());
        EXPECT_TRUE(page.rect().contains(onPage)) << name.toStdString();
    }
    window->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath("wyn-table-data-800.png"));
    EXPECT_TRUE(window->close());
}

// WYN.lay is the user's alone from its creation, and a ColumnCount of
// millions reads no more columns than the section holds.
TEST(GridLayoutFileTest, TheFileIsUserOnlyAndAHugeColumnCountReadsWhatTheSectionHolds)
{
    QTemporaryDir folder;
    const QString fileName = QDir(folder.path()).filePath(QStringLiteral("WYN.lay"));
    TGridLayoutFile::write(fileName, QStringLiteral("DB/T"), {{{QStringLiteral("ID"), 60, true}}, 20});
    // The mask 0x0077 covers read, write and execute for group and others in Qt's permission
    // flags. All of them must be clear; the owner's bits are left out of the check.
    EXPECT_EQ(QFile::permissions(fileName) & QFileDevice::Permissions(0x0077), 0);
    QFile file(fileName);
    // WriteOnly truncates, so this replaces the written layout with one that announces 50,000,000
    // columns but holds just Column0. The read has to stop at what is there and return one column.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[DB/T]\r\nColumnCount=50000000\r\nColumn0=ID\r\nWidth0=60\r\n");
    file.close();
    const TGridLayoutFile::Layout layout = TGridLayoutFile::read(fileName, QStringLiteral("DB/T"));
    EXPECT_EQ(layout.columns.size(), 1);
    // The assertion ends the test before first() is called on an empty list, which Qt does not
    // allow.
    ASSERT_FALSE(layout.columns.isEmpty());
    EXPECT_EQ(layout.columns.first().name, QStringLiteral("ID"));
    EXPECT_EQ(layout.columns.first().width, 60);
}

TEST_F(TableDataTest, DeletingOneOfTwoIdenticalRowsFailsAndLeavesBoth)
{
    TableMessageRecorder boxes;
    auto window = open(QStringLiteral("T_NOKEY"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    page.data().first();
    // The yes is needed for the deletion itself, which is cached at this point. The refusal comes
    // later, from commit(), when the delete turns out to match two rows.
    boxes.answer = true;
    page.data().remove();
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Delete selected item?")});
    boxes.answer = false;
    try {
        page.commit();
        FAIL() << "the delete touched two rows";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Row not found or not unique: the change was not applied."));
    }
    // After the refusal the deletion is still pending in the page while the table keeps both rows,
    // so the user loses neither data nor edits.
    EXPECT_TRUE(window->Modified());
    EXPECT_TRUE(page.data().updatesPending());
    EXPECT_EQ(fixture->valueElsewhere(QStringLiteral("select count(*) from T_NOKEY")).toInt(), 2);
    // Closing with Yes fails the same way and keeps the window and its edits.
    boxes.answer = true;
    // Here the failure must not escape as an exception: close() returns false and the window stays
    // open. A no afterwards drops the pending deletion and lets it close.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(page.data().updatesPending());
    EXPECT_EQ(fixture->valueElsewhere(QStringLiteral("select count(*) from T_NOKEY")).toInt(), 2);
    boxes.answer = false;
    EXPECT_TRUE(window->close());
}

// A row another session changed or deleted after the page read it: the
// page's change is refused and what the other session wrote stays.
TEST_F(TableDataTest, AnEditOfARowAnotherSessionChangedOrDeletedIsRefused)
{
    // One round of the test: the statement another session runs after the page has read the row,
    // whether the page then deletes or edits that row, the message expected from commit(), and the
    // label left in the table.
    struct Case {
        const char* elsewhere;
        bool deleteRow;
        const char* expectedMessage;
        const char* remaining;
    };
    // A changed row and a vanished row are told apart by their messages. In the last case no row
    // matches the key any more, which is reported in the same words as a match of several rows.
    const Case cases[] = {
        {"update T_EDIT set LABEL = 'theirs' where ID = 2", false,
         "The row was changed by another user since it was read: the change was not applied.", "theirs"},
        {"update T_EDIT set LABEL = 'theirs' where ID = 2", true,
         "The row was changed by another user since it was read: the change was not applied.", "theirs"},
        {"delete from T_EDIT where ID = 2", false, "Row not found or not unique: the change was not applied.", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.elsewhere);
        // Puts row 2 back to its starting state for each case, whether the previous one left it
        // changed or deleted; "matching (ID)" lets one statement cover both.
        fixture->executeElsewhere(
            {QStringLiteral("update or insert into T_EDIT (ID, LABEL) values (2, 'two') matching (ID)")});
        TableMessageRecorder boxes;
        boxes.answer = true;
        auto window = open(QStringLiteral("T_EDIT"));
        ASSERT_TRUE(enterData(*window));
        TTableDataPage& page = *window->dataPage();
        TTableData& data = page.data();
        data.setRecNo(2);
        ASSERT_EQ(data.fieldByName(QStringLiteral("ID"))->value().toInt(), 2);
        // The order matters: the other session writes after the page has read row 2 and before the
        // page commits. Run any earlier, the page would read the new value and there would be no
        // conflict.
        fixture->executeElsewhere({QString::fromLatin1(test.elsewhere)});
        if (test.deleteRow) {
            data.remove();
        } else {
            data.edit();
            data.fieldByName(QStringLiteral("LABEL"))->setValue(QStringLiteral("mine"));
            data.post();
        }
        boxes.answer = false;
        try {
            page.commit();
            // ADD_FAILURE records the error and goes on, so the remaining cases still run; FAIL
            // would leave the test at the first one.
            ADD_FAILURE() << "the change overwrote the other session's";
        } catch (const db::DatabaseError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(test.expectedMessage));
        }
        EXPECT_TRUE(data.updatesPending());
        // max() yields one row even when nothing matches, so the query has a value to compare also
        // after the row was deleted.
        EXPECT_EQ(fixture->valueElsewhere(QStringLiteral("select coalesce(max(LABEL), '') from T_EDIT where ID = 2"))
                      .toString(),
                  QString::fromLatin1(test.remaining));
        EXPECT_TRUE(window->close());
    }
}

// A user allowed to delete but not to update deletes: the re-read before the
// delete takes no lock (a lock is an update), and still compares the row.
TEST_F(TableDataTest, AUserAllowedToDeleteButNotToUpdateDeletesARow)
{
    // CLERK gets select and delete but no update. A locking read needs the update right, so a
    // commit that took a lock before deleting would be refused for this user.
    fixture->executeElsewhere({QStringLiteral("grant select, delete on T_EDIT to CLERK")});
    Tdm_wyn_Main clerk;
    // The connection is a copy of the fixture's with just the user name replaced, so both data
    // modules work on the same database.
    TIBConnection connection = fixture->dataModule().ActiveConnection;
    connection.Username = QStringLiteral("CLERK");
    clerk.ActiveConnection = connection;
    clerk.ConnectDatabase();
    TableMessageRecorder boxes;
    boxes.answer = true;
    {
        // The window lives in its own block so that it is destroyed before the clerk's data module
        // disconnects. The clipboard and record view services stay unset, as this test uses
        // neither.
        Twnd_wyn_Table::Services services;
        services.dataModule = &clerk;
        services.settings = &settings;
        services.layoutFile = layoutFile;
        Twnd_wyn_Table window(services);
        window.ObjectName = QStringLiteral("T_EDIT");
        window.setWindowTitle(QStringLiteral("T_EDIT"));
        window.ObjectType = otTable;
        window.resize(1000, 600);
        window.Refresh();
        ASSERT_TRUE(enterData(window));
        TTableData& data = window.dataPage()->data();
        data.setRecNo(3);
        ASSERT_EQ(data.fieldByName(QStringLiteral("ID"))->value().toInt(), 3);
        data.remove();
        boxes.answer = false;
        // No exception may come out of this call; the check from the other connection then proves
        // that the row is really gone.
        window.dataPage()->commit();
        EXPECT_FALSE(data.updatesPending());
        EXPECT_EQ(fixture->valueElsewhere(QStringLiteral("select count(*) from T_EDIT where ID = 3")).toInt(), 0);
        EXPECT_TRUE(window.close());
    }
    clerk.DisconnectDatabase();
}

// A connection of character set ASCII (FastConnect's default) on accented
// UTF8 data: the page says that the characters cannot be carried and names
// the character set to choose, rather than "Wrong filter".
TEST_F(TableDataTest, AccentedDataOnAnAsciiConnectionNamesTheCharacterSet)
{
    // The column's character set is given explicitly, and the inserted name holds U+00EF, which
    // ASCII cannot represent. Reading it over an ASCII connection must therefore fail.
    fixture->executeElsewhere({QStringLiteral("create table T_ACCENT (ID integer not null primary key, "
                                              "NAME varchar(20) character set UTF8)"),
                               QStringLiteral("insert into T_ACCENT values (1, 'Lo\u00efc')")});
    Tdm_wyn_Main ascii;
    TIBConnection connection = fixture->dataModule().ActiveConnection;
    connection.Charset = QStringLiteral("ASCII");
    ascii.ActiveConnection = connection;
    ascii.ConnectDatabase();
    TableMessageRecorder boxes;
    {
        Twnd_wyn_Table::Services services;
        services.dataModule = &ascii;
        services.settings = &settings;
        services.layoutFile = layoutFile;
        Twnd_wyn_Table window(services);
        window.setWindowTitle(QStringLiteral("T_ACCENT"));
        window.ObjectName = QStringLiteral("T_ACCENT");
        window.ObjectType = otTable;
        window.resize(1000, 600);
        window.Refresh();
        // A timeout would give false as well, so the checks that follow make sure a message was
        // raised and that it names both character sets.
        EXPECT_FALSE(enterData(window));
        ASSERT_FALSE(boxes.messages.isEmpty());
        EXPECT_FALSE(boxes.messages.contains(QStringLiteral("Wrong filter")))
            << boxes.messages.join(u'|').toStdString();
        EXPECT_TRUE(boxes.messages.last().contains(QStringLiteral("ASCII"))) << boxes.messages.last().toStdString();
        EXPECT_TRUE(boxes.messages.last().contains(QStringLiteral("UTF8"))) << boxes.messages.last().toStdString();
        boxes.answer = false;
        window.close();
    }
    ascii.DisconnectDatabase();
}

// A row the page wrote itself, changed again by the table's trigger, takes
// a second edit: the trigger is not another user.
TEST_F(TableDataTest, ARowThePageWroteTakesASecondEditAfterItsTriggerChangedIt)
{
    // The trigger counts writes: an insert has no old value and gives 0 + 1 = 1, and each update
    // adds one. After a write the stored row thus differs from what the page sent.
    fixture->executeElsewhere(
        {QStringLiteral("create table T_STAMP (ID integer not null primary key, LABEL varchar(10), EDITS integer)"),
         QStringLiteral("create trigger T_STAMP_BU for T_STAMP before insert or update as "
                        "begin new.EDITS = coalesce(old.EDITS, 0) + 1; end"),
         QStringLiteral("insert into T_STAMP (ID, LABEL) values (1, 'one')")});
    auto window = open(QStringLiteral("T_STAMP"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    TTableData& data = page.data();
    // Row 2 is inserted by the page, while row 1 was read from the table. The rounds below then
    // cover both origins.
    data.append();
    data.fieldByName(QStringLiteral("ID"))->setValue(2);
    data.fieldByName(QStringLiteral("LABEL"))->setValue(QStringLiteral("two"));
    data.post();
    page.commit();
    for (const char* label : {"first", "second"}) {
        SCOPED_TRACE(label);
        // Two rounds of edits go over both rows, with a commit after each. The second round is the
        // real test, because by then the trigger has changed rows that the page wrote itself.
        for (const int id : {1, 2}) {
            data.first();
            // The row is found by its ID and not by position, so the test does not depend on where
            // the appended row stands. Both IDs exist by now, so the walk ends at a match.
            while (data.fieldByName(QStringLiteral("ID"))->value().toInt() != id)
                data.next();
            data.edit();
            data.fieldByName(QStringLiteral("LABEL"))->setValue(QString::fromLatin1(label));
            data.post();
        }
        page.commit();
        EXPECT_FALSE(data.updatesPending());
    }
    // Each row is written three times, once by its insert and once per round, so EDITS is 3 and
    // both entries read second3.
    EXPECT_EQ(fixture->valueElsewhere(QStringLiteral("select list(LABEL || EDITS) from T_STAMP")).toString(),
              QStringLiteral("second3,second3"));
}

// An unchanged row still takes the edit, a CHAR column's padding and a NULL included.
TEST_F(TableDataTest, AnEditOfARowNobodyElseChangedIsWritten)
{
    // The columns cover types where a comparison of old and current values can go wrong: CODE
    // comes back as "ab" padded with four blanks, AMOUNT has a scale, SEEN is a timestamp, NOTE a
    // blob, and EMPTY is null, which never equals anything in plain SQL.
    fixture->executeElsewhere(
        {QStringLiteral("create table T_PAD (ID integer not null primary key, CODE char(6), AMOUNT numeric(9,2), "
                        "SEEN timestamp, NOTE blob sub_type 1, EMPTY varchar(5))"),
         QStringLiteral("insert into T_PAD values (1, 'ab', 12.30, '2026-01-02 03:04:05', 'text', null)")});
    auto window = open(QStringLiteral("T_PAD"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    TTableData& data = page.data();
    data.first();
    data.edit();
    data.fieldByName(QStringLiteral("CODE"))->setValue(QStringLiteral("cd"));
    data.post();
    page.commit();
    EXPECT_FALSE(data.updatesPending());
    // CODE is char(6), so "cd" is stored with four trailing blanks; trim() takes them off before
    // the comparison.
    EXPECT_EQ(fixture->valueElsewhere(QStringLiteral("select trim(CODE) from T_PAD")).toString(), QStringLiteral("cd"));
}

// The server ended the page's attachment (an administrator, a shutdown):
// the window still closes, and says why the edits were not written.
TEST_F(TableDataTest, AfterTheServerEndedThePagesAttachmentTheWindowCloses)
{
    for (const bool withEdits : {false, true}) {
        SCOPED_TRACE(withEdits);
        // The ended attachments include the tool's own: each case starts on a fresh database.
        if (withEdits)
            SetUp();
        TableMessageRecorder boxes;
        auto window = open(QStringLiteral("T_EDIT"));
        ASSERT_TRUE(enterData(*window));
        TTableData& data = window->dataPage()->data();
        if (withEdits) {
            data.first();
            data.edit();
            data.fieldByName(QStringLiteral("LABEL"))->setValue(QStringLiteral("lost"));
            data.post();
        }
        // Deleting from mon$attachments makes Firebird end those connections. The statement spares
        // its own connection, and the page's is among those that go.
        fixture->executeElsewhere(
            {QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection")});
        // A yes is prepared so that a question about committing could not be what keeps the edits
        // from being written.
        boxes.answer = true;
        bool closed = false;
        try {
            closed = window->close();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "closing raised " << error.what();
        }
        EXPECT_TRUE(closed);
        // The list must match exactly: with edits the loss is the single message, with no commit
        // question before it, and without edits the window closes silently.
        EXPECT_EQ(boxes.messages,
                  withEdits ? QStringList{QStringLiteral("The connection to the database was lost: the changes not "
                                                         "yet committed were not written.")}
                            : QStringList());
        EXPECT_EQ(countElsewhere(QStringLiteral("where LABEL = 'lost'")), 0);
    }
}

// Names in lower case, with blanks and with quotes reach the server quoted
// in every statement the page writes: select, count, modify, insert, delete.
TEST_F(TableDataTest, ATableWithQuotedNamesIsReadCountedAndEdited)
{
    // In SQL a quote inside a quoted name is doubled, so the table is really called odd "Name" t
    // and the last column x"y. The window and fieldByName() are given these plain names, and the
    // page does the quoting.
    fixture->executeElsewhere(
        {QStringLiteral("create table \"odd \"\"Name\"\" t\" (\"the id\" integer not null primary key, "
                        "\"Label\" varchar(10), \"x\"\"y\" integer)"),
         QStringLiteral("insert into \"odd \"\"Name\"\" t\" values (1, 'one', 10)"),
         QStringLiteral("insert into \"odd \"\"Name\"\" t\" values (2, 'two', 20)")});
    TableMessageRecorder boxes;
    boxes.answer = true;
    auto window = open(QStringLiteral("odd \"Name\" t"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    TTableData& data = page.data();
    ASSERT_EQ(data.recordCount(), 2);
    QSignalSpy counted(&page, &TTableDataPage::countShown);
    page.recordCount();
    ASSERT_TRUE(counted.wait(10000));
    EXPECT_EQ(window->statusBar()->Panels().Items(1)->Text(), QStringLiteral("Record Count: 2"));

    data.first();
    data.edit();
    data.fieldByName(QStringLiteral("Label"))->setValue(QStringLiteral("uno"));
    data.fieldByName(QStringLiteral("x\"y"))->setValue(11);
    data.post();
    // The three kinds of change are queued for one commit: row 1 is modified, row 2, the last, is
    // deleted, and row 3 is added without a value for x"y.
    data.last();
    data.remove();
    data.append();
    data.fieldByName(QStringLiteral("the id"))->setValue(3);
    data.fieldByName(QStringLiteral("Label"))->setValue(QStringLiteral("three"));
    data.post();
    page.commit();
    EXPECT_FALSE(data.updatesPending());
    const QString table = QStringLiteral("\"odd \"\"Name\"\" t\"");
    // The rows are sorted in the inner select because list() promises no order of its own. Row 3
    // has a null in x"y, which coalesce() turns into 0; without it the concatenation would be null
    // and the row would vanish from the list.
    EXPECT_EQ(fixture
                  ->valueElsewhere(QStringLiteral("select list(\"the id\" || ':' || \"Label\" || ':' || "
                                                  "coalesce(\"x\"\"y\", 0), ' ') from (select * from %1 order by 1)")
                                       .arg(table))
                  .toString(),
              QStringLiteral("1:uno:11 3:three:0"));
    EXPECT_TRUE(window->close());
}

// When the rows arrive the page's worker is free: Stop is off, and an edit
// made at once enables Commit (it used to wait for a later event).
TEST_F(TableDataTest, WhenTheRowsArriveThePageIsNoLongerBusy)
{
    auto window = open(QStringLiteral("T_EDIT"));
    TTableDataPage& page = *window->dataPage();
    // Lists are used instead of single flags so that the comparison below also proves that there
    // was exactly one successful open.
    QList<bool> stopEnabled;
    QList<bool> commitEnabled;
    // The edit is made inside the signal's handler, before control returns to the event loop. An
    // action state that is corrected by a later event would be caught here in its old state.
    QObject::connect(&page, &TTableDataPage::dataOpened, &page, [&](bool succeeded) {
        if (!succeeded)
            return;
        stopEnabled << page.action("acStop")->isEnabled();
        TTableData& data = page.data();
        data.first();
        data.edit();
        data.fieldByName(QStringLiteral("LABEL"))->setValue(QStringLiteral("at once"));
        data.post();
        commitEnabled << page.action("acCommit")->isEnabled();
    });
    ASSERT_TRUE(enterData(*window));
    EXPECT_EQ(stopEnabled, QList<bool>{false});
    EXPECT_EQ(commitEnabled, QList<bool>{true});
    // The edit is dropped because no recorder stands ready to answer a question about pending
    // changes when the window goes.
    page.data().cancelUpdates();
}

TEST_F(TableDataTest, AnApplyFailingOnItsThirdStatementUndoesTheFirstTwoAndKeepsEveryEdit)
{
    auto window = open(QStringLiteral("T_EDIT"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    TTableData& data = page.data();
    // ID 12 is taken after the page has read its rows, so the page cannot know of it. The inserts
    // of 10 and 11 can succeed, and the third breaks the primary key.
    fixture->executeElsewhere({QStringLiteral("insert into T_EDIT (ID, LABEL) values (12, 'taken')")});
    for (const int id : {10, 11, 12}) {
        data.append();
        data.fieldByName(QStringLiteral("ID"))->setValue(id);
        data.fieldByName(QStringLiteral("LABEL"))->setValue(QStringLiteral("new"));
        data.post();
    }
    EXPECT_THROW(page.commit(), db::DatabaseError);
    EXPECT_TRUE(data.updatesPending());
    EXPECT_TRUE(window->Modified());
    // A zero here means that rows 10 and 11 were undone together with the failed insert; a partial
    // apply would leave 2.
    EXPECT_EQ(countElsewhere(QStringLiteral("where LABEL = 'new'")), 0);

    // With the obstacle gone the same commit() goes through without any edit being typed again.
    // The total is then the 3 original rows plus 3 new ones, 6.
    fixture->executeElsewhere({QStringLiteral("delete from T_EDIT where ID = 12")});
    page.commit();
    EXPECT_FALSE(data.updatesPending());
    EXPECT_EQ(countElsewhere(QStringLiteral("where LABEL = 'new'")), 3);
    EXPECT_EQ(countElsewhere(), 6);
}

TEST_F(TableDataTest, RecordViewShowsNullAsNothingAndNumbersTheRow)
{
    auto window = open(QStringLiteral("T_EDIT"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    page.data().setRecNo(3);
    // The action reaches the callback given in open(), which fills the two strings compared below
    // before trigger() returns.
    page.action("acRecordView")->trigger();
    EXPECT_EQ(recordViewCaption, QStringLiteral("Record View - [3]"));
    // Lines are joined by CR LF with none after the last. The null NOTE leaves its name, the
    // equals sign and a blank with nothing behind.
    EXPECT_EQ(recordViewText, QStringLiteral("ID = 3\r\nLABEL = three\r\nNOTE = "));
}

TEST_F(TableDataTest, ViewDataIsReadOnlyAndFootersShowTheTypes)
{
    auto window = open(QStringLiteral("T_MAIN"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    EXPECT_EQ(page.footer()->item(0, 0)->text(), QStringLiteral("INTEGER"));
    EXPECT_EQ(page.footer()->item(0, 3)->text(), QStringLiteral("VARCHAR(40)"));
    QAbstractItemModel* model = page.grid()->model();
    // Columns 0 and 2 carry the primary key colour. For column 3 the model returns no value at
    // all, which leaves the background to the view.
    EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), TTableDataModel::kPrimaryKeyColour);
    EXPECT_EQ(model->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), TTableDataModel::kPrimaryKeyColour);
    EXPECT_FALSE(model->index(0, 3).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(window->statusBar()->Panels().Items(2)->Text().startsWith(QStringLiteral("Record size: ")));
    // The services built in open() hook up neither a transfer nor a BLOB editor, so the two
    // actions stay hidden.
    EXPECT_FALSE(page.action("acImport")->isVisible());
    EXPECT_FALSE(page.action("acBLOB")->isVisible());
    window->show();
    QTest::qWaitForWindowExposed(window.get());
    // The screenshot goes below the directory named by the environment variable, or below the
    // temporary directory when it is not set.
    const QString shots = qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + "/screenshots";
    QDir().mkpath(shots);
    EXPECT_TRUE(window->grab().save(shots + "/wyn_table_data.png"));

    auto view = open(QStringLiteral("V_MAIN"), otView);
    ASSERT_TRUE(enterData(*view));
    // Read-only is checked on two levels: the data set refuses modification, and the model
    // withholds the editable flag, so the grid offers no editor.
    EXPECT_FALSE(view->dataPage()->data().canModify());
    EXPECT_FALSE(view->dataPage()->grid()->model()->flags(view->dataPage()->grid()->model()->index(0, 0))
                 & Qt::ItemIsEditable);
}

// Notes the thread of every notification the page's data set sends its links.
class ThreadRecorder : public db::DataLink {
public:
    QList<QThread*> threads;

protected:
    // The links are called directly and not through queued signals, so currentThread() is the
    // thread that sent the notification.
    void activeChanged() override { threads << QThread::currentThread(); }
    void dataSetChanged() override { threads << QThread::currentThread(); }
    void dataSetScrolled(int) override { threads << QThread::currentThread(); }
    void layoutChanged() override { threads << QThread::currentThread(); }
    void recordChanged(db::Field*) override { threads << QThread::currentThread(); }
};

TEST_F(TableDataTest, EveryNotificationArrivesOnTheGuiThread)
{
    fixture->addBigTable(5000);
    auto window = open(QStringLiteral("BIG"));
    TTableDataPage& page = *window->dataPage();
    db::DataSource source;
    source.setDataSet(&page.data());
    ThreadRecorder recorder;
    // The recorder is linked before the page opens, so the notifications of the first open are
    // recorded too.
    recorder.setDataSource(&source);
    ASSERT_TRUE(enterData(*window));
    // The first open fetches 1,000 of the 5,000 rows. ensureRows(3500) then fetches more, and the
    // later check allows for going past the number asked for.
    EXPECT_EQ(page.data().recordCount(), 1000);
    page.data().ensureRows(3500);
    page.data().setRecNo(3400);
    EXPECT_GE(page.data().recordCount(), 3500);
    page.data().edit();
    page.data().fieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("changed"));
    page.data().post();
    page.commit();
    QSignalSpy counted(&page, &TTableDataPage::countShown);
    // The full count is 5,000 whatever has been fetched so far, and the panel shows it with a
    // thousands separator.
    page.recordCount();
    ASSERT_TRUE(counted.wait(10000));
    EXPECT_EQ(window->statusBar()->Panels().Items(1)->Text(), QStringLiteral("Record Count: 5,000"));
    ASSERT_FALSE(recorder.threads.isEmpty());
    for (QThread* thread : recorder.threads)
        EXPECT_EQ(thread, qApp->thread());
    EXPECT_EQ(fixture->valueElsewhere(QStringLiteral("select count(*) from BIG where NAME = 'changed'")).toInt(), 1);
    // The recorder is unlinked while the source and the page's data set still exist, ahead of
    // their destruction.
    recorder.setDataSource(nullptr);
}

TEST_F(TableDataTest, ALongCountAndSortedOpenKeepTheGuiTimerTickingAndStopCancelsThem)
{
    // A million rows make the count and the sort last long enough for the timer to fire while they
    // run.
    fixture->addBigTable(1000000);
    auto window = open(QStringLiteral("BIG"));
    TTableDataPage& page = *window->dataPage();
    ASSERT_TRUE(enterData(*window));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // The timer belongs to the GUI thread and ticks just when that thread's event loop runs, so a
    // tick during the work shows that the GUI was not blocked.
    timer.start(1);

    QSignalSpy counted(&page, &TTableDataPage::countShown);
    page.recordCount();
    ASSERT_TRUE(counted.wait(60000));
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(window->statusBar()->Panels().Items(1)->Text(), QStringLiteral("Record Count: 1,000,000"));

    ticks = 0;
    QSignalSpy opened(&page, &TTableDataPage::dataOpened);
    page.sortByColumn(1);
    // The call must come back with the open still under way; the sort itself runs on the page's
    // worker.
    EXPECT_TRUE(page.opening());
    // Waits for three ticks but gives up once the open has finished, so a quick sort cannot leave
    // the loop running forever.
    while (ticks < 3 && opened.isEmpty())
        QTest::qWait(5);
    EXPECT_GE(ticks, 3) << "the GUI ran while the sort was running";
    // Stopping is tested if the sort is still running. A stopped open ends with dataOpened(false),
    // and the page must then no longer count as opening.
    if (opened.isEmpty()) {
        page.stop();
        ASSERT_TRUE(opened.wait(60000));
        EXPECT_FALSE(opened.last().at(0).toBool());
        EXPECT_FALSE(page.opening());
    }
}

} // namespace

namespace {

TEST_F(TableDataTest, GridAndDataSetShareTheCurrentRowAndADeleteAsksFirst)
{
    TableMessageRecorder boxes;
    auto window = open(QStringLiteral("T_EDIT"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    QAbstractItemModel* model = page.grid()->model();
    // Grid rows count from 0 and records from 1, so model row 1 is record 2. The reverse direction
    // follows: next() moves to record 3, and the grid goes to row 2 while staying in column 1.
    page.grid()->setCurrentIndex(model->index(1, 1));
    EXPECT_EQ(page.data().recNo(), 2);
    EXPECT_TRUE(page.navigator()->button(ui::DBNavigator::Refresh)->isHidden());
    EXPECT_FALSE(page.navigator()->button(ui::DBNavigator::Next)->isHidden());
    page.data().next();
    EXPECT_EQ(page.grid()->currentIndex().row(), 2);
    EXPECT_EQ(page.grid()->currentIndex().column(), 1);

    boxes.answer = false;
    // A refused deletion may leave remove() as db::Abort, the silent exception. It is caught so
    // that the checks can confirm that the row and the unmodified state remain.
    try {
        page.data().remove();
    } catch (const db::Abort&) {}
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Delete selected item?")});
    EXPECT_EQ(page.data().recordCount(), 3);
    EXPECT_FALSE(window->Modified());
}

} // namespace

namespace {

TEST_F(TableDataTest, ANewStatementWithEditsPendingAsksFirst)
{
    TableMessageRecorder boxes;
    auto window = open(QStringLiteral("T_EDIT"));
    ASSERT_TRUE(enterData(*window));
    TTableDataPage& page = *window->dataPage();
    TTableData& data = page.data();
    data.first();
    data.edit();
    data.fieldByName(QStringLiteral("LABEL"))->setValue(QStringLiteral("kept"));
    data.post();
    // Sorting needs a new statement, which would lose the cached edits. The yes has them committed
    // first, and then the sorted statement opens.
    boxes.answer = true;
    ASSERT_TRUE(reopen(page, [&] { page.sortByColumn(1); }));
    EXPECT_EQ(
        boxes.messages,
        QStringList{QStringLiteral("Commit transaction in T_EDIT?\r\n(if you say \"No\", transaction stays active.)")});
    EXPECT_EQ(countElsewhere(QStringLiteral("where LABEL = 'kept'")), 1);
    EXPECT_FALSE(window->Modified());
}

} // namespace

namespace {

TEST_F(TableDataTest, TypingInTheGridSearchesTheFocusedColumn)
{
    auto window = open(QStringLiteral("T_EDIT"));
    ASSERT_TRUE(enterData(*window));
    // Key events go to the focused widget, so the window is shown and exposed before the grid
    // takes the focus.
    window->show();
    QTest::qWaitForWindowExposed(window.get());
    TTableDataPage& page = *window->dataPage();
    QTableView* grid = page.grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    // "t" alone already matches "two" in row 1. Landing on "three" in row 2 shows that the keys
    // are gathered into one prefix instead of each starting a new search.
    QTest::keyClicks(grid, QStringLiteral("th"));
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(page.data().recNo(), 3);
    EXPECT_EQ(page.data().state(), db::DataSetState::Browse) << "typing does not edit";
}

} // namespace
