// The grid driven for real, offscreen, on an in-memory table.
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnFooter.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "grid/DBGridInplaceEdit.h"
#include "grid/GridDataLink.h"
#include "grid/PopupListbox.h"
#include "grid/RecordmarkList.h"
#include "platform/db/datasource.h"
#include "platform/db/memtable.h"
#include "platform/ui/inplace_editor.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QScrollBar>
#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>
#include <numeric>

namespace {

// Sends keys, mouse events and property changes to a TBMDBGrid and checks the result in the grid's
// own state, in the MemTable behind it and in the pixels it paints. GridTest fills a 30-record
// table but leaves the grid unbound: a test first adds its columns and most of its options, then
// calls bind(), which connects the source, shows the grid and lets pending events settle the
// layout. LookupListTest binds in SetUp, over two tables joined by a lookup field. Both fixtures
// need the application before their grid member is constructed. Cell coordinates count the
// indicator column and the title row, while column indexes do not.
int argc = 1;
char programName[] = "grid_tests";
char* argv[] = {programName, nullptr};
void ensureApplication()
{
    static QApplication* application = new QApplication(argc, argv);
    Q_UNUSED(application);
}

// Sends a move with a button held down, as in a drag. A move event names no button as its cause,
// so the held one goes in the buttons argument. sendEvent delivers at once, and the caller can
// check the result on the next line.
void moveWithButton(QWidget* widget, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Creates the application from a constructor, so that a fixture can have it ready before its
// widget members. Members are constructed in the order of their declaration, and a QWidget built
// without a QApplication aborts the program.
struct ApplicationFirst {
    ApplicationFirst() { ensureApplication(); }
};

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.addField("NUM_ADR", db::FieldType::Integer);
        table.addField("NOM_ADR", db::FieldType::String, 30);
        table.addField("VILLE", db::FieldType::String, 20);
        table.addField("CP", db::FieldType::String, 5);
        table.addField("ACTIF", db::FieldType::SmallInt);
        table.open();
        // The tests count on these values. Record 3, for example, is "Nom 3", Rennes, 35003 with
        // ACTIF 1; record 2 is "Nom 2", Vannes, 35002 with ACTIF 0. Odd records are in Rennes, and
        // every third one is active.
        for (int i = 1; i <= rows; ++i) {
            table.append();
            table.fieldByName("NUM_ADR")->setValue(i);
            table.fieldByName("NOM_ADR")->setValue(QString("Nom %1").arg(i));
            table.fieldByName("VILLE")->setValue(i % 2 ? "Rennes" : "Vannes");
            table.fieldByName("CP")->setValue(QString::number(35000 + i));
            table.fieldByName("ACTIF")->setValue(i % 3 == 0 ? 1 : 0);
            table.post();
        }
        // Appending leaves the cursor on record 30; the tests start from record 1, where visible
        // data row 0 is record 1.
        table.first();
        source.setDataSet(&table);
        grid.resize(520, 320);
    }

    // Call it after addColumn() when a test wants columns of its own; a grid bound with none gets
    // default columns from the visible fields. Events are processed so that the sizes and cell
    // rectangles read afterwards are those of the shown grid.
    void bind()
    {
        grid.SetDataSource(&source);
        grid.show();
        QApplication::processEvents();
    }

    // Adds a column the way an owner would, which makes the column list customised. Without a
    // caption the title is left untouched and keeps its default.
    TDBGColumn* addColumn(const QString& field, const QString& caption = {})
    {
        TDBGColumn* column = grid.Columns().Add();
        column->setFieldName(field);
        if (!caption.isEmpty())
            column->Title()->SetCaption(caption);
        return column;
    }

    // Takes a column index counted from 0 without the indicator: data column 1 is grid column 2
    // when the indicator is shown. The result is in viewport coordinates, so mouse events go to
    // the viewport and not to the grid.
    QPoint titleCenter(int dataCol) { return grid.cellRect(dataCol + grid.IndicatorOffset(), 0).center(); }
    // dataRow counts from the top of the visible window, not from the start of the table. While
    // the grid is not scrolled, row 3 is record 4; after scrolling it is another record.
    QPoint dataCellCenter(int dataCol, int dataRow)
    {
        return grid.cellRect(dataCol + grid.IndicatorOffset(), dataRow + grid.TitleOffset()).center();
    }

    // Must stay ahead of the grid in this list. The grid comes last so that it is destroyed first,
    // while the source and the table it shows still exist.
    ApplicationFirst application;
    int rows = 30;
    db::MemTable table;
    db::DataSource source;
    TBMDBGrid grid;
};

TEST_F(GridTest, DefaultColumnsFollowTheVisibleFields)
{
    // Hidden before binding, so the default list is built from the four fields left. With the
    // indicator that makes five grid columns, and index 2 is still VILLE because CP comes after
    // it.
    table.fieldByName("CP")->setVisible(false);
    bind();
    ASSERT_EQ(grid.Columns().Count(), 4);
    EXPECT_EQ(grid.Columns().State(), csDefault);
    EXPECT_EQ(grid.Columns()[2]->FieldName(), "VILLE");
    EXPECT_EQ(grid.colCount(), 5);
    EXPECT_EQ(grid.colWidth(0), TCustomMDBGrid::kIndicatorWidth);
    EXPECT_EQ(grid.Options().bits(), 6397u);
}

TEST_F(GridTest, EmptyGridShowsOneEmptyColumnAndTheTitleRow)
{
    // No source is set here. The two rows are the title and one empty data row.
    grid.show();
    EXPECT_EQ(grid.Columns().Count(), 1);
    EXPECT_EQ(grid.rowCount(), 2);
}

TEST_F(GridTest, OnlyTheVisibleRowsAreInTheLinkWindow)
{
    bind();
    const int window = grid.DataLink().bufferCount();
    EXPECT_GT(window, 3);
    EXPECT_LT(window, rows);
    // The grid has rows for the link's window alone, not for the 30 records, so a row number says
    // nothing about a record number once the window has moved.
    EXPECT_EQ(grid.rowCount(), grid.TitleOffset() + window);
}

TEST_F(GridTest, CaptionsBuildTheTitleTreeAndRefusedCaptionsFallBackToFlatTitles)
{
    addColumn("NOM_ADR", "Nom");
    addColumn("VILLE", "Adresse|Ville");
    addColumn("CP", "Adresse|CP");
    // The bar in a caption separates title levels. The two neighbours that start with "Adresse"
    // share one host node above the leaves "Ville" and "CP", which makes the title row higher than
    // two lines of text.
    grid.SetOptions(grid.Options() + dgMultilineTitle);
    bind();
    ASSERT_EQ(grid.TitleLeaves().size(), 3);
    EXPECT_FALSE(grid.TitlesAreFlat());
    EXPECT_EQ(grid.TitleLeaves()[1]->Host, grid.TitleLeaves()[2]->Host);
    EXPECT_EQ(grid.TitleLeaves()[1]->Host->Text, "Adresse");
    EXPECT_EQ(grid.TitleLeaves()[2]->Text, "CP");
    EXPECT_GT(grid.rowHeight(0), 2 * QFontMetrics(grid.TitleFont()).height());

    // The part "X" now stands on the second level in one caption and on the first in its
    // neighbour. Such a pair is refused as a whole: the titles go flat, and the grid must still
    // paint.
    grid.Columns()[1]->Title()->SetCaption("A|X|1");
    grid.Columns()[2]->Title()->SetCaption("X|2");
    EXPECT_TRUE(grid.TitlesAreFlat());
    grid.grab(); // paints without the tree
}

TEST_F(GridTest, AutoFitColumnsFillTheClientWidthExactly)
{
    addColumn("NUM_ADR");
    addColumn("NOM_ADR");
    // Keeps its width when the others are stretched, so the remaining columns have to absorb the
    // whole difference.
    addColumn("VILLE")->setAutoFit(false);
    addColumn("CP");
    grid.SetOptions(grid.Options() + dgAutoFitColumns);
    bind();
    // Each grid column, the indicator included, counts with its width and one line. The sum must
    // match to the pixel at each size, so what is left over when the space is divided has to go to
    // some column.
    for (int width : {500, 437, 613}) {
        grid.resize(width, 300);
        QApplication::processEvents();
        int total = 0;
        for (int c = 0; c < grid.colCount(); ++c)
            total += grid.colWidth(c) + grid.verticalLineWidth();
        EXPECT_EQ(total, grid.viewport()->width()) << width;
    }
}

TEST_F(GridTest, FrozenColumnsAreCheckedWhenSet)
{
    bind();
    // The grid has five columns here, and freezing all of them is refused like a negative number.
    // fixedCols() includes the indicator, so two frozen columns give three.
    EXPECT_THROW(grid.SetFrozenCols(5), std::invalid_argument);
    EXPECT_THROW(grid.SetFrozenCols(-1), std::invalid_argument);
    grid.SetFrozenCols(2);
    EXPECT_EQ(grid.fixedCols(), 3);
}

TEST_F(GridTest, TitleButtonClicksOnlyWhenReleasedOnItsOwnTitle)
{
    bind();
    for (int i = 0; i < grid.Columns().Count(); ++i)
        grid.Columns()[i]->Title()->setTitleButton(true);
    QStringList calls;
    grid.OnTitleBtnClick = [&](TCustomMDBGrid*, int col, TDBGColumn*) { calls << QString("button %1").arg(col); };
    grid.OnTitleClick = [&](TDBGColumn* column) { calls << "title " + column->FieldName(); };
    QWidget* viewport = grid.viewport();

    // Pressed on the title but released on a data cell: neither the button event nor the title
    // event may come.
    QTest::mousePress(viewport, Qt::LeftButton, {}, titleCenter(1));
    moveWithButton(viewport, dataCellCenter(1, 3));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, dataCellCenter(1, 3));
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();

    // The pointer leaves the title and comes back before the release, which counts as a click
    // again. The button event comes before the title event, and its column number leaves the
    // indicator out.
    QTest::mousePress(viewport, Qt::LeftButton, {}, titleCenter(1));
    moveWithButton(viewport, dataCellCenter(1, 3));
    moveWithButton(viewport, titleCenter(1));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, titleCenter(1));
    EXPECT_EQ(calls, QStringList({"button 1", "title NOM_ADR"}));
}

TEST_F(GridTest, PickListEditorShowsAtMostTheDropDownRows)
{
    TDBGColumn* column = addColumn("VILLE");
    addColumn("CP");
    bind();
    EXPECT_EQ(grid.ColumnEditStyle(column), esSimple);
    struct Case {
        // The list grows with its items up to seven rows and is then capped. With items 16 pixels
        // high, 3 items give 3 * 16 + 4 = 52 pixels and 20 items give 7 * 16 + 4 = 116.
        int items;
        int expectedHeight;
    } cases[] = {{3, 3 * TPopupListbox::itemHeight(grid.font()) + 4},
                 {20, 7 * TPopupListbox::itemHeight(grid.font()) + 4}};
    for (const Case& c : cases) {
        QStringList items;
        for (int i = 0; i < c.items; ++i)
            items << QString("Ville %1").arg(i);
        // A pick list with items is enough to change the edit style from esSimple to esPickList;
        // no button style is set.
        column->setPickList(&items);
        EXPECT_EQ(grid.ColumnEditStyle(column), esPickList);
        grid.setFocus();
        grid.SetSelectedIndex(0);
        grid.ShowEditorList();
        TDBGridInplaceEdit* editor = grid.InplaceEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->ListVisible());
        EXPECT_EQ(editor->ActiveList()->height(), c.expectedHeight);
        // Each item holds its whole line, descenders included.
        EXPECT_GE(editor->ActiveList()->visualItemRect(editor->ActiveList()->item(0)).height(),
                  QFontMetrics(editor->ActiveList()->font()).height());
        // Closed and hidden before the next round, so that the next ShowEditorList() opens the
        // list afresh with the new items and not with the height of the old ones.
        editor->CloseUp(false);
        grid.hideEditor();
    }
}

TEST_F(GridTest, TypingInAnOpenPickListSearchesWithAPauseStartingAgain)
{
    TDBGColumn* column = addColumn("VILLE");
    const QStringList items{"Brest", "Bruz", "Rennes", "Redon"};
    column->setPickList(&items);
    bind();
    qint64 now = 50000;
    grid.setFocus();
    // The editor is shown once just to have it exist, because the clock can be replaced only on an
    // existing editor. Hiding it does not destroy it: the same pointer is used when the list
    // opens.
    grid.showEditor();
    TDBGridInplaceEdit* editor = grid.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetListClock([&] { return now; });
    grid.hideEditor();
    grid.ShowEditorList();
    ASSERT_TRUE(editor->ListVisible());
    // Keys typed close together build one search text: "b", "br", then "bru", which matches Bruz
    // in row 1. Lower case finds the capitalised items.
    QTest::keyClick(editor, 'b');
    now += 300;
    QTest::keyClick(editor, 'r');
    now += 300;
    QTest::keyClick(editor, 'u');
    EXPECT_EQ(editor->ActiveList()->currentRow(), 1);
    // After this gap the next key starts a new text: "r" finds Rennes in row 2, where "brur" would
    // find nothing. "re" and "red" then lead on to Redon in row 3.
    now += 2500;
    QTest::keyClick(editor, 'r');
    EXPECT_EQ(editor->ActiveList()->currentRow(), 2);
    now += 100;
    QTest::keyClick(editor, 'e');
    QTest::keyClick(editor, 'd');
    EXPECT_EQ(editor->ActiveList()->currentRow(), 3);
    // Return takes the highlighted item and closes the list. The field has the new value at once,
    // before the record is posted.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->ListVisible());
    EXPECT_EQ(table.fieldByName("VILLE")->asString(), "Redon");
}

TEST_F(GridTest, DownOnTheLastRecordAppendsAndUpCancelsTheUntouchedInsert)
{
    bind();
    grid.setFocus();
    table.last();
    const int count = table.recordCount();
    // The pending insert already counts as a record, hence count + 1. Since nothing was typed, Up
    // drops it instead of posting an empty record, and the cursor is back on the former last
    // record.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(table.state(), db::DataSetState::Insert);
    EXPECT_EQ(table.recordCount(), count + 1);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
    EXPECT_EQ(table.recordCount(), count);
    EXPECT_EQ(table.recNo(), count);
}

TEST_F(GridTest, ShiftDownSelectsAndCtrlDeleteAsksOnceForAll)
{
    grid.SetOptions(grid.Options() + dgMultiSelect);
    bind();
    grid.setFocus();
    table.setRecNo(5);
    // The starting record is selected too: from record 5, three steps select 5, 6, 7 and 8. Moving
    // back up with Shift takes 8 out again, which leaves 5 to 7.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedRows().Count(), 4);
    QTest::keyClick(&grid, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedRows().Count(), 3);

    // The recorder must exist before the key is sent: it notes the question and gives the queued
    // answer, where a real box would wait for a user.
    ui::MessageRecorder recorder;
    recorder.answers << ui::MessageAnswer::Ok;
    const int before = table.recordCount();
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].buttons, ui::MessageButtons::OkCancel);
    EXPECT_EQ(table.recordCount(), before - 3);
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
    // Records 5, 6 and 7 are gone, so the first eight left run from 1 to 4 and on from 8 to 11.
    // Reading the numbers shows that the right ones went, which the count alone would not.
    table.first();
    QStringList left;
    for (int i = 0; i < 8; ++i, table.next())
        left << table.fieldByName("NUM_ADR")->asString();
    EXPECT_EQ(left.join(','), "1,2,3,4,8,9,10,11");
}

TEST_F(GridTest, CancelledDeleteKeepsTheRecords)
{
    bind();
    grid.setFocus();
    ui::MessageRecorder recorder; // answers like a closed box: Cancel
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(table.recordCount(), rows);
}

TEST_F(GridTest, StripesFollowTheRecordNumber)
{
    addColumn("NUM_ADR");
    addColumn("CP");
    TDBGColumn* coloured = addColumn("VILLE");
    // A colour of its own exempts this column from striping; the two columns without one are the
    // plain ones.
    coloured->setColor(QColor(200, 230, 200));
    bind();
    // With a step of 3 the records 3, 6, 9 and so on take the first stripe colour and the others
    // stay white.
    grid.SetRowColored(3);
    grid.OnGetCellParams = [&](TCustomMDBGrid* sender, TDBGColumn* column, TCellFont&, QColor& background,
                               TCustomMDBGrid::DrawState) {
        background = Qt::red; // striping replaces what the owner chose for plain columns
    };
    const QImage image = grid.grab().toImage();
    // Samples a point near the lower right corner of a cell, away from left-aligned text. cellRect
    // is in viewport coordinates while the picture covers the whole grid, hence mapTo. The added
    // 1s skip the indicator column and the title row.
    const auto pixelAt = [&](int dataCol, int dataRow) {
        const QRect cell = grid.cellRect(dataCol + 1, dataRow + 1);
        return image.pixelColor(grid.viewport()->mapTo(&grid, QPoint(cell.right() - 2, cell.bottom() - 1)));
    };
    EXPECT_EQ(pixelAt(1, 2), TBMDBGrid::DefaultRowColor1()); // record 3
    EXPECT_EQ(pixelAt(1, 5), TBMDBGrid::DefaultRowColor1()); // record 6
    EXPECT_EQ(pixelAt(1, 3), QColor(Qt::white)); // record 4
    EXPECT_EQ(pixelAt(2, 3), QColor(Qt::red)); // own colour: not striped
    // Forcing extends the stripes to columns with a colour of their own. Cell (3, 3) is the
    // coloured column on record 3, which must now show the stripe colour in place of the handler's
    // red.
    grid.SetRowColorForce(true);
    const QImage forced = grid.grab().toImage();
    const QRect cell = grid.cellRect(3, 3);
    EXPECT_EQ(forced.pixelColor(grid.viewport()->mapTo(&grid, QPoint(cell.right() - 2, cell.bottom() - 1))),
              TBMDBGrid::DefaultRowColor1());
}

TEST_F(GridTest, ClickOnACheckBoxCellTogglesItAndEditingIsOffInside)
{
    addColumn("NUM_ADR");
    TDBGColumn* check = addColumn("ACTIF");
    check->Checkbox()->setActive(true);
    bind();
    grid.setFocus();
    // Record 2 is data row 1 and has ACTIF 0. It is already current, so the click below changes
    // the column and toggles the box without moving the record.
    table.setRecNo(2);
    EXPECT_EQ(table.fieldByName("ACTIF")->asInteger(), 0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, dataCellCenter(1, 1));
    EXPECT_EQ(table.recNo(), 2);
    // The grid takes dgEditing out of its options while a check box column is selected, so no text
    // editor opens there, and puts it back when a text column is selected. Code that reads
    // Options() therefore sees a value that depends on the selected column.
    EXPECT_FALSE(grid.Options().contains(dgEditing));
    EXPECT_EQ(table.fieldByName("ACTIF")->asInteger(), 1);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(table.fieldByName("ACTIF")->asInteger(), 0);
    grid.SetSelectedIndex(0);
    EXPECT_TRUE(grid.Options().contains(dgEditing));
}

TEST_F(GridTest, OneWheelNotchMovesOneRecord)
{
    bind();
    table.setRecNo(4);
    // Qt reports one notch of an ordinary wheel as an angle of 120, negative when turned down.
    // That must move the dataset by one record, not by several lines as in a scrolling view.
    QWheelEvent down(QPointF(50, 50), grid.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &down);
    EXPECT_EQ(table.recNo(), 5);
}

TEST_F(GridTest, TabWrapsToTheNextAndPriorRecord)
{
    addColumn("NUM_ADR");
    addColumn("NOM_ADR");
    addColumn("VILLE");
    grid.SetFrozenCols(1);
    bind();
    grid.setFocus();
    table.setRecNo(3);
    grid.SetSelectedIndex(2);
    // From the last column Tab goes to the next record. Coming back, Shift+Tab leaves the first
    // column that is not frozen for the last column of the prior record, passing over the frozen
    // one. Qt delivers Shift+Tab as Key_Backtab.
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(table.recNo(), 4);
    EXPECT_EQ(grid.SelectedIndex(), 1); // the first column that is not frozen
    QTest::keyClick(&grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(table.recNo(), 3);
    EXPECT_EQ(grid.SelectedIndex(), 2);
}

TEST_F(GridTest, ClicksSelectOneToggleWithCtrlAndARightClickKeepsTheSelection)
{
    grid.SetOptions(grid.Options() + dgMultiSelect);
    bind();
    grid.setFocus();
    QWidget* viewport = grid.viewport();
    // Data row 2 is record 3, which the plain click selects. The Ctrl clicks add records 5 and 6,
    // and the second Ctrl click on record 6 takes it out again, leaving two.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, dataCellCenter(1, 2));
    EXPECT_EQ(grid.SelectedRows().Count(), 1);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, dataCellCenter(1, 4));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, dataCellCenter(1, 5));
    EXPECT_EQ(grid.SelectedRows().Count(), 3);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, dataCellCenter(1, 5));
    EXPECT_EQ(grid.SelectedRows().Count(), 2);
    // The right click makes record 5 current without touching the selection, so a menu can act on
    // the selected rows. The plain click after it replaces the selection with record 7.
    QTest::mouseClick(viewport, Qt::RightButton, {}, dataCellCenter(1, 4));
    EXPECT_EQ(grid.SelectedRows().Count(), 2);
    EXPECT_EQ(table.recNo(), 5);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, dataCellCenter(1, 6));
    EXPECT_EQ(grid.SelectedRows().Count(), 1);
    EXPECT_TRUE(grid.SelectedRows().CurrentRowSelected());
}

TEST_F(GridTest, ColumnsSurviveAStreamAndCopiesLeaveDefaultsAlone)
{
    TDBGColumn* ville = addColumn("VILLE", "Adresse|Ville");
    ville->SetWidth(93);
    ville->Checkbox()->setActive(true);
    ville->Checkbox()->setValueTrue("O");
    ville->Footer()->setText("total");
    const QStringList items{"Rennes", "Vannes"};
    ville->setPickList(&items);
    ville->setAutoFit(false);
    addColumn("CP");
    bind();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    grid.Columns().SaveToStream(buffer);
    // Writing left the buffer's position at the end; without going back to the start there would
    // be nothing to load.
    buffer.seek(0);
    TBMDBGrid other;
    // Bound first, so this grid starts with default columns; loading replaces them with the two
    // that were saved.
    other.SetDataSource(&source);
    other.Columns().LoadFromStream(buffer);
    ASSERT_EQ(other.Columns().Count(), 2);
    TDBGColumn* copy = other.Columns()[0];
    EXPECT_EQ(copy->FieldName(), "VILLE");
    EXPECT_EQ(copy->Title()->Caption(), "Adresse|Ville");
    EXPECT_EQ(copy->Width(), 93);
    EXPECT_TRUE(copy->Checkbox()->Active());
    EXPECT_EQ(copy->Checkbox()->ValueTrue().toString(), "O");
    EXPECT_EQ(copy->Footer()->Text(), "total");
    EXPECT_EQ(copy->PickList(), items);
    // Values that were not set by hand must not come back as set, or the copy would stop following
    // the defaults. The same holds for the width of the second column.
    EXPECT_FALSE(copy->IsAssigned(cvColor));
    EXPECT_FALSE(other.Columns()[1]->IsAssigned(cvWidth));

    TBMDBGrid third;
    // Assign copies less than the stream does: the width of 93 arrives, but AutoFit stays at its
    // default although the source column has it off.
    third.Columns().Assign(grid.Columns());
    EXPECT_TRUE(third.Columns()[0]->AutoFit()); // AutoFit is not copied
    EXPECT_EQ(third.Columns()[0]->Width(), 93);

    // Bytes that are not a column set make the load throw, and the grid keeps the two columns it
    // had.
    QBuffer garbage;
    garbage.setData("not a column set");
    garbage.open(QIODevice::ReadOnly);
    EXPECT_THROW(third.Columns().LoadFromStream(garbage), std::runtime_error);
    EXPECT_EQ(third.Columns().Count(), 2);
}

TEST_F(GridTest, RestoringACheckBoxKeepsItsActiveFlag)
{
    TDBGColumn* column = addColumn("ACTIF");
    column->Checkbox()->setActive(true);
    column->Checkbox()->setCheckType(ctCross);
    // The check type goes back to ctCheck, but whether the column is a check box at all is left as
    // it was set.
    column->RestoreDefaults();
    EXPECT_TRUE(column->Checkbox()->Active());
    EXPECT_EQ(column->Checkbox()->CheckType(), ctCheck);
}

TEST_F(GridTest, EnterOnAPickListColumnOpensItsList)
{
    TDBGColumn* column = addColumn("VILLE");
    const QStringList items{"Rennes", "Vannes", "Brest"};
    column->setPickList(&items);
    addColumn("CP");
    bind();
    grid.setFocus();
    grid.SetSelectedIndex(0);
    // Return opens the list in one step, without showing the editor first. From then on the keys
    // go to the editor, where Escape closes the list.
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_NE(grid.InplaceEditor(), nullptr);
    EXPECT_TRUE(grid.InplaceEditor()->ListVisible());
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Escape);
    EXPECT_FALSE(grid.InplaceEditor()->ListVisible());
}

TEST_F(GridTest, ReadOnlyColumnsGetAReadOnlyEditorWithoutButton)
{
    TDBGColumn* column = addColumn("VILLE");
    const QStringList items{"Rennes"};
    column->setPickList(&items);
    // A read-only column still gets an editor, but without its list: the style falls back to
    // esSimple and no room is kept for a button. A read-only grid, tested next, opens no editor.
    column->SetReadOnly(true);
    addColumn("CP");
    bind();
    grid.setFocus();
    grid.SetSelectedIndex(0);
    grid.showEditor();
    ASSERT_NE(grid.InplaceEditor(), nullptr);
    EXPECT_EQ(grid.InplaceEditor()->EditStyle(), esSimple);
    EXPECT_TRUE(grid.InplaceEditor()->isReadOnly());
    EXPECT_EQ(grid.InplaceEditor()->buttonWidth(), 0);
}

TEST_F(GridTest, AReadOnlyListOpensNoEditorOnASecondClick)
{
    addColumn("NOM_ADR");
    bind();
    grid.SetReadOnly(true);
    grid.setFocus();
    const QPoint cell = grid.cellRect(1, 2).center();
    // The first click makes the cell current and the second falls on the current cell. Neither
    // these nor the direct showEditor() may open an editor. The check accepts both an editor that
    // was never created and one that is hidden.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
    grid.showEditor();
    EXPECT_FALSE(grid.InplaceEditor() && grid.InplaceEditor()->isVisible());
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
}

TEST_F(GridTest, HomeWithASingleColumnGoesToTheFirstRecord)
{
    addColumn("NOM_ADR");
    bind();
    grid.setFocus();
    table.setRecNo(9);
    QTest::keyClick(&grid, Qt::Key_Home);
    EXPECT_EQ(table.recNo(), 1);
}

TEST_F(GridTest, AColumnExitHandlerThatMovesStopsThePendingMove)
{
    addColumn("NUM_ADR");
    addColumn("NOM_ADR");
    addColumn("VILLE");
    addColumn("CP");
    bind();
    grid.SetSelectedIndex(0);
    // Runs inside SetSelectedIndex(1), while column 0 is still selected, and moves to column 3 on
    // its own.
    grid.OnColExit = [](TCustomMDBGrid* sender) {
        if (sender->SelectedIndex() == 0)
            sender->SetSelectedIndex(3);
    };
    int entered = 0;
    grid.OnColEnter = [&](TCustomMDBGrid*) { ++entered; };
    // When the handler returns, the outer call has to see that the selection has moved and give
    // up. The grid stays on column 3, and the enter event has come once, for that column alone.
    grid.SetSelectedIndex(1);
    EXPECT_EQ(grid.SelectedIndex(), 3);
    EXPECT_EQ(entered, 1);
}

TEST_F(GridTest, AColumnWithoutFieldShowsNothingAndIsNoTabStop)
{
    addColumn("NOM_ADR");
    addColumn("NO_SUCH_FIELD");
    bind();
    // An unknown field name is no error; the column simply has no field. tabStop() takes grid
    // columns, so 2 is this column and 1 is NOM_ADR, while GetFieldValue() counts without the
    // indicator, so 1 is this column.
    EXPECT_EQ(grid.Columns()[1]->Field(), nullptr);
    EXPECT_FALSE(grid.tabStop(2));
    EXPECT_TRUE(grid.tabStop(1));
    EXPECT_FALSE(grid.DataLink().DefaultFields());
    EXPECT_EQ(grid.GetFieldValue(1), "");
}

TEST_F(GridTest, SelectedFieldShownTwiceEndsOnTheSecondColumn)
{
    addColumn("NOM_ADR");
    addColumn("VILLE");
    addColumn("NOM_ADR");
    bind();
    // Two columns show this field, at 0 and at 2, and the later one wins.
    grid.SetSelectedField(table.fieldByName("NOM_ADR"));
    EXPECT_EQ(grid.SelectedIndex(), 2);
}

TEST_F(GridTest, ScreenshotOfMultiLevelTitlesFooterCheckBoxesAndStripes)
{
    addColumn("NUM_ADR", "N°");
    addColumn("NOM_ADR", "Nom");
    addColumn("VILLE", "Adresse|Ville");
    addColumn("CP", "Adresse|Code postal")->Title()->setSortMarker(smDown);
    TDBGColumn* check = addColumn("ACTIF", "Actif");
    check->Checkbox()->setActive(true);
    grid.Columns()[1]->Footer()->setText("30 contacts");
    grid.SetOptions(grid.Options() + dgMultilineTitle + dgFooters);
    grid.SetFrozenCols(1);
    grid.SetRowColored(2);
    bind();
    const QImage image = grid.grab().toImage();
    const QString folder = QString::fromLocal8Bit(qgetenv("TAMRO_BINARY_DIR"));
    // Without the environment variable the picture goes to the temporary folder. Saving creates no
    // folder, so the grid subfolder must be there.
    const QString path = QDir(folder.isEmpty() ? QDir::tempPath() : folder + "/grid").filePath("grid_screenshot.png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    // The footer row lies against the bottom edge.
    const QRect footer = grid.cellRect(2, grid.rowCount() - 1);
    EXPECT_EQ(footer.bottom() + grid.horizontalLineWidth(), grid.viewport()->height() - 1);
}

} // namespace

namespace {

// People hold a city code, and their VILLE field is looked up from it in the cities table. Persons
// 1 and 2 have code 1, Rennes; person 3 has code 2, Vannes. The grid is bound, shown and focused
// in SetUp with the columns NUM and VILLE, so a test can start with a click. It is declared last
// and so is destroyed before the tables it shows.
class LookupListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cities.addField("CODE", db::FieldType::Integer);
        cities.addField("LIB", db::FieldType::String, 20);
        cities.open();
        int code = 0;
        for (const char* name : {"Rennes", "Vannes", "Brest"}) {
            cities.append();
            cities.fieldByName("CODE")->setValue(++code);
            cities.fieldByName("LIB")->setValue(QString::fromLatin1(name));
            cities.post();
        }
        people.addField("NUM", db::FieldType::Integer);
        people.addField("CODE", db::FieldType::Integer);
        // VILLE stores no value of its own: the CODE of the person is searched in the CODE of
        // cities, and LIB gives the text shown. That is why SetUp sets CODE and not VILLE.
        people.addField("VILLE", db::FieldType::String, 20, db::FieldKind::Lookup)
            ->setLookup(&cities, "CODE", "CODE", "LIB");
        people.open();
        for (int i = 1; i <= 3; ++i) {
            people.append();
            people.fieldByName("NUM")->setValue(i);
            people.fieldByName("CODE")->setValue(i == 3 ? 2 : 1);
            people.post();
        }
        people.first();
        source.setDataSet(&people);
        for (const char* name : {"NUM", "VILLE"})
            grid.Columns().Add()->setFieldName(QString::fromLatin1(name));
        grid.resize(400, 250);
        grid.SetDataSource(&source);
        grid.show();
        grid.setFocus();
    }

    ApplicationFirst application;
    db::MemTable cities;
    db::MemTable people;
    db::DataSource source;
    TBMDBGrid grid;
};

TEST_F(LookupListTest, AClickOpensTheListAndAChoiceSetsTheKey)
{
    EXPECT_EQ(grid.ColumnEditStyle(grid.Columns()[1]), esDataList);
    // Grid column 2 is VILLE and row 1 the first record. For a lookup column one click opens the
    // list, already placed on the current city, Rennes in row 0.
    const QPoint cell = grid.cellRect(2, 1).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
    TDBGridInplaceEdit* editor = grid.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->ListVisible());
    EXPECT_EQ(editor->ActiveList()->count(), 3);
    EXPECT_EQ(editor->ActiveList()->currentRow(), 0);
    // Two steps down go from Rennes over Vannes to Brest, and the editor's text follows the
    // highlighted item before anything is chosen.
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(editor->text(), "Brest");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->ListVisible());
    // Return writes the key of the chosen city, 3, to CODE, and VILLE follows from it. Posting
    // must keep that key.
    EXPECT_EQ(people.fieldByName("CODE")->asInteger(), 3);
    EXPECT_EQ(people.fieldByName("VILLE")->asString(), "Brest");
    people.post();
    EXPECT_EQ(people.fieldByName("CODE")->asInteger(), 3);
}

TEST_F(LookupListTest, EscapeRestoresTheLookupText)
{
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.cellRect(2, 1).center());
    TDBGridInplaceEdit* editor = grid.InplaceEditor();
    ASSERT_TRUE(editor && editor->ListVisible());
    // The step down has put "Vannes" in the editor. Escape has to bring back the text that belongs
    // to the unchanged key, 1.
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(editor->text(), "Rennes");
    EXPECT_EQ(people.fieldByName("CODE")->asInteger(), 1);
}

TEST_F(LookupListTest, DeleteWithTheWholeTextSelectedClearsTheKey)
{
    grid.SetSelectedIndex(1);
    grid.showEditor();
    TDBGridInplaceEdit* editor = grid.InplaceEditor();
    ASSERT_TRUE(editor && editor->isVisible());
    // Two characters from position 2 are the "nn" of "Rennes". Deleting them changes the text but
    // leaves the key at 1.
    editor->setSelection(2, 2); // part of the text: an ordinary edit key
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(people.fieldByName("CODE")->asInteger(), 1);
    // The last key cut the text short, so it is put back whole before everything is selected.
    // Delete then sets the key to null, and with it the looked-up city.
    editor->setText("Rennes");
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_TRUE(people.fieldByName("CODE")->isNull());
    EXPECT_TRUE(people.fieldByName("VILLE")->isNull());
    EXPECT_EQ(editor->text(), "");
}

} // namespace

namespace {

TEST_F(GridTest, SizingOneRowByMouseGivesEveryRowThatHeight)
{
    grid.SetOptions(grid.Options() + dgRowSizing);
    bind();
    // Column 0 is the indicator, and row 1 the first data row. The pixel below its bottom edge is
    // the line between two rows, where the drag for sizing starts.
    const QRect first = grid.cellRect(0, 1);
    const QPoint border(5, first.bottom() + 1);
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, border);
    moveWithButton(grid.viewport(), border + QPoint(0, 12));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, border + QPoint(0, 12));
    // A drag of 12 pixels on one row makes the common height 12 pixels larger: row 3, which was
    // not touched, and the default height for later rows have it too.
    EXPECT_EQ(grid.RowsHeight(), first.height() + 12);
    EXPECT_EQ(grid.rowHeight(3), first.height() + 12);
    EXPECT_EQ(grid.defaultRowHeight(), first.height() + 12);
}

TEST_F(GridTest, DraggingABorderWithAutoFitMovesWidthToTheNextColumn)
{
    addColumn("NUM_ADR");
    addColumn("NOM_ADR");
    addColumn("VILLE");
    grid.SetOptions(grid.Options() + dgAutoFitColumns);
    bind();
    // Taken after bind(), when the columns have already been fitted to the client width; earlier
    // values would not be comparable.
    const int before1 = grid.colWidth(1), before2 = grid.colWidth(2), before3 = grid.colWidth(3);
    const QRect title = grid.cellRect(1, 0);
    const QPoint border(title.right() + 1, title.center().y());
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, border);
    moveWithButton(grid.viewport(), border + QPoint(30, 0));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, border + QPoint(30, 0));
    // With the total fixed, the 30 pixels gained by the first column come from its right
    // neighbour, and the third stays as it was. The tolerance of 2 allows for rounding in the new
    // fit; the sum below must still be exact.
    EXPECT_NEAR(grid.colWidth(1), before1 + 30, 2);
    EXPECT_NEAR(grid.colWidth(2), before2 - 30, 2);
    EXPECT_NEAR(grid.colWidth(3), before3, 2);
    int total = 0;
    for (int c = 0; c < grid.colCount(); ++c)
        total += grid.colWidth(c) + grid.verticalLineWidth();
    EXPECT_EQ(total, grid.viewport()->width());

    const QVector<int> widths{grid.colWidth(1), grid.colWidth(2), grid.colWidth(3)};
    // Turning the fitting off leaves the fitted widths in place and does not go back to earlier
    // ones.
    grid.SetOptions(grid.Options() - dgAutoFitColumns);
    EXPECT_EQ((QVector<int>{grid.colWidth(1), grid.colWidth(2), grid.colWidth(3)}), widths);
}

TEST_F(GridTest, RightDraggingATitleMovesTheColumnAndNeverPressesTheButton)
{
    addColumn("NUM_ADR");
    addColumn("NOM_ADR");
    addColumn("VILLE");
    bind();
    for (int i = 0; i < 3; ++i)
        grid.Columns()[i]->Title()->setTitleButton(true);
    int clicks = 0;
    grid.OnTitleBtnClick = [&](TCustomMDBGrid*, int, TDBGColumn*) { ++clicks; };
    const QPoint from = titleCenter(0);
    const QPoint to = titleCenter(2);
    QTest::mousePress(grid.viewport(), Qt::RightButton, {}, from);
    // A short move within the first title comes before the jump to the target, so the drag passes
    // through more than one step.
    moveWithButton(grid.viewport(), from + QPoint(10, 0));
    moveWithButton(grid.viewport(), to);
    QTest::mouseRelease(grid.viewport(), Qt::RightButton, {}, to);
    EXPECT_EQ(clicks, 0);
    // The column is taken out and put in at the target, not swapped: the order becomes NOM_ADR,
    // VILLE, NUM_ADR. A swap would have left VILLE in front.
    EXPECT_EQ(grid.Columns()[2]->FieldName(), "NUM_ADR");
    EXPECT_EQ(grid.Columns()[0]->FieldName(), "NOM_ADR");
}

TEST_F(GridTest, ButtonParamsAreAskedOnlyForColumnsWithAField)
{
    addColumn("NOM_ADR");
    addColumn("NOTHING_HERE")->Title()->setSortMarker(smUp);
    grid.SetOptions(grid.Options() + dgFooters);
    bind();
    QStringList asked;
    // Called while a title is painted, so grab() below is what triggers it. The column without a
    // field is passed over even though it has a sort marker.
    grid.OnGetBtnParams = [&](TCustomMDBGrid*, TDBGColumn* column, TCellFont&, QColor&, TSortMarker& marker, bool) {
        asked << column->FieldName();
        marker = smDown;
    };
    grid.grab();
    EXPECT_TRUE(asked.contains("NOM_ADR"));
    EXPECT_FALSE(asked.contains("NOTHING_HERE"));
    EXPECT_EQ(grid.Columns()[0]->Title()->SortMarker(), smNone); // the event's marker is only shown
}

TEST_F(GridTest, CheckMarksAreDrawnStrokeByStroke)
{
    TDBGColumn* checked = addColumn("ACTIF");
    checked->Checkbox()->setActive(true);
    checked->setColor(Qt::white);
    TDBGColumn* crossed = addColumn("NUM_ADR");
    crossed->Checkbox()->setActive(true);
    crossed->Checkbox()->setCheckType(ctCross);
    // A column counts as checked when the field equals its true value, so any number can serve:
    // here NUM_ADR is checked on record 3 alone, the first record where ACTIF is 1 as well.
    crossed->Checkbox()->setValueTrue(3);
    crossed->setColor(Qt::white);
    bind();
    table.setRecNo(3); // ACTIF 1, NUM_ADR 3: both marked, current row
    // Leaves record 3 again, so its marks are painted on a row that is not the current one.
    table.first();
    const QImage image = grid.grab().toImage();
    // Finds the upper left pixel of the box, 11 pixels square and centred in its cell. In a cell
    // 60 pixels wide it starts (60 - 11) / 2 = 24 pixels from the left, rounded down, and the
    // drawing code must round the same way.
    auto boxOrigin = [&](int dataCol, int dataRow) {
        const QRect cell = grid.cellRect(dataCol + 1, dataRow + 1);
        return grid.viewport()->mapTo(
            &grid, QPoint(cell.left() + (cell.width() - 11) / 2, cell.top() + (cell.height() - 11) / 2));
    };
    auto black = [&](QPoint p) { return image.pixelColor(p) == QColor(Qt::black); };
    const QPoint check = boxOrigin(0, 2);
    // Offsets 0 and 10 are opposite corners of the frame; the other points lie on or just beside
    // the strokes. The point (8, 7) tells the two marks apart: it is blank in the check and black
    // in the cross.
    EXPECT_TRUE(black(check));
    EXPECT_TRUE(black(check + QPoint(10, 10)));
    EXPECT_TRUE(black(check + QPoint(2, 4)));
    EXPECT_TRUE(black(check + QPoint(4, 8)));
    EXPECT_FALSE(black(check + QPoint(4, 9)));
    EXPECT_FALSE(black(check + QPoint(8, 7)));
    const QPoint cross = boxOrigin(1, 2);
    EXPECT_TRUE(black(cross + QPoint(8, 7)));
    EXPECT_TRUE(black(cross + QPoint(3, 8)));
    EXPECT_TRUE(black(cross + QPoint(5, 5)));
    const QPoint empty = boxOrigin(0, 1); // ACTIF 0: the empty box
    EXPECT_TRUE(black(empty));
    EXPECT_FALSE(black(empty + QPoint(4, 6)));
}

TEST_F(GridTest, CustomisedColumnsSurviveAReopenAndMixedListsLosePassThroughColumns)
{
    addColumn("VILLE");
    addColumn("CP");
    bind();
    // The columns were added by hand, so closing the table must not remove them. After reopening,
    // each has to point to the table's present field object, not to one from before.
    table.close();
    table.open();
    table.append();
    table.fieldByName("VILLE")->setValue("Dol");
    table.post();
    ASSERT_EQ(grid.Columns().Count(), 2);
    EXPECT_EQ(grid.Columns()[0]->Field(), table.fieldByName("VILLE"));
    EXPECT_EQ(grid.GetFieldValue(0), "Dol");

    TBMDBGrid mixed;
    mixed.SetDataSource(&source);
    EXPECT_EQ(mixed.Columns().State(), csDefault);
    // Adding a column by hand to a default list first drops the columns that merely mirrored the
    // fields, so one column is left and not six.
    mixed.Columns().Add()->setFieldName("CP");
    EXPECT_EQ(mixed.Columns().Count(), 1);
    EXPECT_EQ(mixed.Columns().State(), csCustomized);
}

TEST_F(GridTest, AnEmptyDatasetShowsTheTitleAndOneEmptyRow)
{
    table.emptyTable();
    bind();
    // The title and one empty data row, as for a grid without a source. Painting must also cope
    // with a row that has no record behind it.
    EXPECT_EQ(grid.rowCount(), 2);
    grid.grab();
}

} // namespace

namespace {

TEST_F(GridTest, TypedTextIsWrittenWhenTheGridLeavesTheRecord)
{
    addColumn("NUM_ADR");
    addColumn("VILLE");
    bind();
    grid.setFocus();
    table.setRecNo(2);
    grid.SetSelectedIndex(1);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.InplaceEditor() && grid.InplaceEditor()->isVisible());
    grid.InplaceEditor()->selectAll();
    // Typing puts the record into the Edit state at once, but the text is still in the editor.
    QTest::keyClicks(grid.InplaceEditor(), "Brest");
    EXPECT_EQ(table.state(), db::DataSetState::Edit);
    // Down is sent to the editor, not to the grid. Leaving the record writes the text to the field
    // and posts it, so the table is back in Browse on record 3; record 2 is then read again to see
    // that the value was stored.
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Down);
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
    EXPECT_EQ(table.recNo(), 3);
    table.setRecNo(2);
    EXPECT_EQ(table.fieldByName("VILLE")->asString(), "Brest");
}

TEST_F(GridTest, EscapeCancelsAnInsertAndReadOnlyGridsInsertNothing)
{
    bind();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(table.state(), db::DataSetState::Insert);
    // The insert is dropped and the count is 30 again. On a read-only grid the same key must not
    // even start one.
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
    EXPECT_EQ(table.recordCount(), rows);
    grid.SetReadOnly(true);
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
}

} // namespace

namespace {

TEST_F(GridTest, TheEllipsisButtonAndCtrlEnterRaiseTheEditButtonClick)
{
    addColumn("NUM_ADR");
    TDBGColumn* column = addColumn("NOM_ADR");
    column->setButtonStyle(cbsEllipsis);
    // The button is painted in cells that have no editor, so it can be hit before the cell is
    // selected.
    column->setAlwaysShowEditButton(true);
    bind();
    grid.setFocus();
    int clicks = 0;
    grid.OnEditButtonClick = [&](TCustomMDBGrid*) { ++clicks; };
    const QRect cell = grid.cellRect(2, 2);
    // Three pixels inside the right edge, where the button lies. One click on this cell, which is
    // not current, must both open the editor and raise the event.
    const QPoint button(cell.right() - 3, cell.center().y());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, button);
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(grid.InplaceEditor() && grid.InplaceEditor()->isVisible());
    EXPECT_EQ(grid.InplaceEditor()->EditStyle(), esEllipsis);
    // Ctrl+Enter in the editor raises the same event as the button, which makes two.
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 2);
}

TEST_F(GridTest, RowSelectScrollsColumnsWithLeftAndRight)
{
    grid.SetOptions(grid.Options() + dgRowSelect);
    // Narrow enough that the five columns do not fit; otherwise there would be nothing to scroll
    // sideways.
    grid.resize(200, 300);
    bind();
    grid.setFocus();
    EXPECT_FALSE(grid.Options().contains(dgEditing));
    const int left = grid.leftCol();
    // With whole rows selected there is no current cell to move, so Left and Right shift the first
    // visible column by one. End goes to the last record instead of the last column.
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.leftCol(), left + 1);
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.leftCol(), left);
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(table.recNo(), rows);
}

} // namespace
