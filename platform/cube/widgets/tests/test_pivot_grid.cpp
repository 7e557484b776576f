/*
 * Drives a pivot grid with synthetic mouse, key, drag and context menu events and through its
 * dialogs, then checks the outcome in the slice, the geometry and the list of painted items. Data
 * runs one way: records go into a memory table, the cube loads the table, the slice groups the
 * cube into header lines and cells, and the grid paints the slice. The fixture builds that chain
 * on six sales whose sums can be checked by hand. The scrolling and limit tests build the same
 * chain on larger tables of their own.
 */
#include "platform/cube/cube_data.h"
#include "platform/cube/layout.h"
#include "platform/cube/layout_error.h"
#include "platform/cube/slice.h"
#include "platform/cube/source_table_model.h"
#include "platform/cube/widgets/axis_options_dialog.h"
#include "platform/cube/widgets/drill_through_dialog.h"
#include "platform/cube/widgets/field_list.h"
#include "platform/cube/widgets/field_zone.h"
#include "platform/cube/widgets/filter_popup.h"
#include "platform/cube/widgets/grid_options_dialog.h"
#include "platform/cube/widgets/pivot_grid.h"
#include "platform/cube/widgets/tool_region.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace cube;

namespace {

// Sales by region and town over two years, the table of the slice's own tests.
class PivotGridTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so a test may change the slice, the filters or the
    // options freely. The order matters: the records must be posted before the cube loads the
    // table, and the fields set before the grid is shown.
    void SetUp() override
    {
        table.addField("REGION", db::FieldType::String, 20)->setDisplayLabel("Région");
        table.addField("VILLE", db::FieldType::String, 20)->setDisplayLabel("Ville");
        table.addField("ANNEE", db::FieldType::Integer)->setDisplayLabel("Année");
        // Two decimals, which is why the sums are expected as texts like "15.50" and "1.00".
        table.addField("MONTANT", db::FieldType::Decimal)->setPrecision(15, 2);
        table.open();
        add("Nord", "Lille", 2024, "10.00");
        add("Nord", "Lille", 2025, "5.50");
        // The only record without an amount. It keeps Arras among the row headers with an empty
        // cell, counts as a record in the drill-through and is skipped when amounts are counted.
        add("Nord", "Arras", 2024, nullptr);
        add("Sud", "Nice", 2024, "2.25");
        add("Sud", "Nice", 2025, "7.75");
        add("Sud", "Pau", 2025, "1.00");
        cube.load(table);
        // The three settings are made between beginUpdate and endUpdate as one change of the
        // slice.
        slice.beginUpdate();
        slice.setFields(Axis::Rows, {"REGION", "VILLE"});
        slice.setFields(Axis::Columns, {"ANNEE"});
        // One summed measure: 15.50 for Lille, 10.00 for Nice, 1.00 for Pau and 26.50 in all.
        slice.setMeasures({{"MONTANT", Aggregate::Sum}});
        slice.endUpdate();
        grid.resize(800, 500);
        grid.show();
    }
    // Appends one record and posts it. A null amount leaves MONTANT null, which is not the same as
    // "0.00"; the texts are read as UTF-8.
    void add(const char* region, const char* town, int year, const char* amount)
    {
        table.append();
        table.fieldByName("REGION")->setValue(QString::fromUtf8(region));
        table.fieldByName("VILLE")->setValue(QString::fromUtf8(town));
        table.fieldByName("ANNEE")->setValue(year);
        table.fieldByName("MONTANT")->setValue(amount ? QVariant::fromValue(db::Decimal::fromString(amount))
                                                      : QVariant());
        table.post();
    }
    // Copies the painted items of one role and keeps their painting order, on which the expected
    // header lists depend. Only what the grid reports as painted is found, so the size of the
    // window and the scroll position can change the result.
    std::vector<PaintedItem> items(PaintedItem::Role role) const
    {
        std::vector<PaintedItem> found;
        for (const PaintedItem& item : grid.paintedItems()) {
            if (item.role == role)
                found.push_back(item);
        }
        return found;
    }
    // The texts of a header level, in painting order.
    QStringList headerTexts(PaintedItem::Role role, int level) const
    {
        QStringList texts;
        for (const PaintedItem& item : items(role)) {
            // Level 0 is the outermost field, here the region, and level 1 the town. Subtotals and
            // the grand total are expected at level 0.
            if (item.header->level == level)
                texts << item.text;
        }
        return texts;
    }
    // Finds the first painted header with this text, or null when there is none, so callers assert
    // on the pointer before using it.
    const PaintedItem* header(PaintedItem::Role role, const QString& text) const
    {
        // The static copy keeps the returned pointer valid after the return, but the next call
        // overwrites it. Finish with one header before asking for another.
        static std::vector<PaintedItem> kept;
        kept = items(role);
        for (const PaintedItem& item : kept) {
            if (item.text == text)
                return &item;
        }
        return nullptr;
    }
    // The cell at a row header text and a column header text.
    QPoint cellOf(const QString& row, const QString& column) const
    {
        // The search has two steps: the texts give line numbers in the slice's result, then the
        // geometry tells which grid row and column show those lines. The answer is a point with
        // the column in x and the row in y, while cellRect, cellHint and setCurrentCell take the
        // row first.
        const SliceResult& result = slice.result();
        int rowLine = -1;
        int columnLine = -1;
        for (size_t line = 0; line < result.rows.size(); ++line) {
            const HeaderLine& header = result.rows[line];
            // A line is named by its path, as in "Nord/Lille", and the grand total by "Total".
            const QString name = header.kind == HeaderLine::Kind::Total ? "Total" : header.texts.join('/');
            // Subtotal lines are left out, so that "Sud" means the line of the folded member and
            // not a subtotal of that region.
            if (name == row && (header.kind != HeaderLine::Kind::Subtotal))
                rowLine = int(line);
        }
        for (size_t line = 0; line < result.columns.size(); ++line) {
            const HeaderLine& header = result.columns[line];
            const QString name = header.kind == HeaderLine::Kind::Total ? "Total" : header.texts.join('/');
            if (name == column)
                columnLine = int(line);
        }
        for (int r = 0; r < grid.geometry().dataRowCount(); ++r) {
            for (int c = 0; c < grid.geometry().dataColumnCount(); ++c) {
                if (grid.geometry().dataRow(r).line == rowLine && grid.geometry().dataColumn(c).line == columnLine)
                    return {c, r};
            }
        }
        // No grid cell shows both lines, for instance after a misspelt name.
        return {-1, -1};
    }
    // Reads the text from the painted cells and not from the slice, so formatting and the text for
    // empty cells are covered too. A cell that is not painted gives "missing", which no expected
    // value matches.
    QString cellText(const QString& row, const QString& column) const
    {
        const QPoint cell = cellOf(row, column);
        for (const PaintedItem& item : items(PaintedItem::Role::Cell)) {
            if (item.row == cell.y() && item.column == cell.x())
                return item.text;
        }
        return "missing";
    }
    // Plays a drop as Qt delivers it, the enter event before the drop event, and takes ownership
    // of the mime data, which must outlive both events. The default position is near the top left
    // corner of the target.
    void drop(QWidget* target, QMimeData* mime, const QPoint& position = {2, 2})
    {
        QDragEnterEvent enter(position, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropEvent(position, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
        delete mime;
    }
    // Builds the mime data through the list's own model, as a drag started there would. The caller
    // owns the result and must delete it or hand it to drop(); a key that is not in the list gives
    // null.
    QMimeData* dragFromList(const QString& key) const
    {
        FieldList* list = grid.toolRegion()->fieldList();
        for (int row = 0; row < list->count(); ++row) {
            if (list->keyOf(row) == key)
                return list->model()->mimeData({list->model()->index(row, 0)});
        }
        return nullptr;
    }
    FieldZone* zone(FieldZoneKind kind) const { return grid.toolRegion()->zone(kind); }

    // The declaration order is the order of construction: the slice takes the cube and the grid
    // takes the slice. Destruction runs backwards, so the grid goes before the slice it shows.
    db::MemTable table;
    CubeData cube;
    Slice slice{cube};
    PivotGrid grid{slice};
};

// The towns come out sorted within their region, Arras before Lille although Lille was added
// first. The total of 2024 is 10.00 + 2.25 = 12.25, the null amount of Arras adding nothing.
TEST_F(PivotGridTest, PaintsNestedHeadersWithSubtotalsAndTotals)
{
    EXPECT_EQ(headerTexts(PaintedItem::Role::RowHeader, 0),
              (QStringList{"Nord", "Total Nord", "Sud", "Total Sud", "Total"}));
    EXPECT_EQ(headerTexts(PaintedItem::Role::RowHeader, 1), (QStringList{"Arras", "Lille", "Nice", "Pau"}));
    EXPECT_EQ(headerTexts(PaintedItem::Role::ColumnHeader, 0), (QStringList{"2024", "2025", "Total"}));
    EXPECT_EQ(cellText("Nord/Lille", "Total"), "15.50");
    EXPECT_EQ(cellText("Total", "2024"), "12.25");
    const PaintedItem* nord = header(PaintedItem::Role::RowHeader, "Nord");
    ASSERT_NE(nord, nullptr);
    EXPECT_EQ(nord->rect.height(), 2 * grid.geometry().rowHeight()); // spans its two towns
    EXPECT_FALSE(nord->button.isEmpty());
    EXPECT_TRUE(header(PaintedItem::Role::RowHeader, "Total")->total);
}

// Follows fields through their moves: list to rows, list to the front of the rows, columns to
// rows, and rows back to the list. After the moves the slice's field lists are compared, since
// they decide how the grid is grouped.
TEST_F(PivotGridTest, DraggingAFieldFromTheListToTheRowZoneRegroupsTheGrid)
{
    slice.setFields(Axis::Rows, {});
    EXPECT_EQ(headerTexts(PaintedItem::Role::RowHeader, 0), (QStringList{"Total"}));
    drop(zone(FieldZoneKind::Rows), dragFromList("VILLE"));
    EXPECT_EQ(slice.fields(Axis::Rows), (QStringList{"VILLE"}));
    EXPECT_EQ(headerTexts(PaintedItem::Role::RowHeader, 0), (QStringList{"Arras", "Lille", "Nice", "Pau", "Total"}));
    // The drop mark shows the place before the drop.
    QMimeData* region = dragFromList("REGION");
    // The enter event is sent by itself, without drop(), to look at the mark while the drag is
    // still over the zone. Near the left edge the mark is at index 0, and leaving resets it to -1.
    QDragEnterEvent enter({1, 1}, Qt::MoveAction, region, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone(FieldZoneKind::Rows), &enter);
    EXPECT_EQ(zone(FieldZoneKind::Rows)->dropIndex(), 0);
    QDragLeaveEvent leave;
    QApplication::sendEvent(zone(FieldZoneKind::Rows), &leave);
    EXPECT_EQ(zone(FieldZoneKind::Rows)->dropIndex(), -1);
    // No drop took place, so the mime data is still the test's to delete.
    delete region;
    // In front of the town, and then the year leaves the columns for the rows.
    drop(zone(FieldZoneKind::Rows), dragFromList("REGION"), {1, 1});
    EXPECT_EQ(slice.fields(Axis::Rows), (QStringList{"REGION", "VILLE"}));
    // The drag names the zone and index the field comes from, so that the drop moves it: ANNEE
    // must vanish from the columns as it appears in the rows.
    drop(zone(FieldZoneKind::Rows), FieldDrag{"ANNEE", FieldZoneKind::Columns, 0}.toMimeData(), {1, 1});
    EXPECT_EQ(slice.fields(Axis::Rows), (QStringList{"ANNEE", "REGION", "VILLE"}));
    EXPECT_TRUE(slice.fields(Axis::Columns).isEmpty());
    EXPECT_EQ(zone(FieldZoneKind::Rows)->buttons().size(), 3u);
    // Back to the list: the field leaves its zone.
    drop(grid.toolRegion()->fieldList()->viewport(), FieldDrag{"ANNEE", FieldZoneKind::Rows, 0}.toMimeData());
    EXPECT_EQ(slice.fields(Axis::Rows), (QStringList{"REGION", "VILLE"}));
}

// The aggregate of a dropped field follows its type: the decimal MONTANT becomes a sum, the text
// VILLE a count.
TEST_F(PivotGridTest, AFieldDroppedInMeasuresIsASumOrACountAndItsMenuChangesIt)
{
    slice.setMeasures({});
    drop(zone(FieldZoneKind::Measures), dragFromList("MONTANT"));
    // The position far to the right puts VILLE after MONTANT; the default one near the left edge
    // could put it in front.
    drop(zone(FieldZoneKind::Measures), dragFromList("VILLE"), {1000, 2});
    ASSERT_EQ(slice.measures().size(), 2u);
    EXPECT_EQ(slice.measures()[0], (Measure{"MONTANT", Aggregate::Sum}));
    EXPECT_EQ(slice.measures()[1], (Measure{"VILLE", Aggregate::Count}));
    QMenu* menu = grid.toolRegion()->measureMenu(0);
    for (QAction* action : menu->actions()) {
        // The entry is found by its French label, so a change of that label makes the test fail at
        // the aggregate check below.
        if (action->text() == "Nombre")
            action->trigger();
    }
    EXPECT_EQ(slice.measures()[0].aggregate, Aggregate::Count);
    // The last row and the last column are the grand total, and 0 is the first measure. Six
    // records with one null MONTANT give a count of 5.
    EXPECT_EQ(slice.result().cell(int(slice.result().rows.size()) - 1, int(slice.result().columns.size()) - 1, 0).text,
              "5");
    delete menu;
}

// The filter stores the members that are left out, not those kept. Without Nice the total falls
// from 26.50 by 2.25 + 7.75 to 16.50, and 2025 keeps 5.50 + 1.00 = 6.50.
TEST_F(PivotGridTest, UntickingAMemberInTheFilterPopupRemovesItFromEveryCellAndTotal)
{
    FilterPopup* popup = grid.toolRegion()->showFilter("VILLE");
    ASSERT_NE(popup->memberItem("Nice"), nullptr);
    // Item 0 is the entry for all members and not a town. It is partially checked as soon as some
    // members are ticked and others not.
    EXPECT_EQ(popup->members()->item(0)->checkState(), Qt::Checked);
    popup->memberItem("Nice")->setCheckState(Qt::Unchecked);
    EXPECT_EQ(popup->members()->item(0)->checkState(), Qt::PartiallyChecked);
    // The click on OK applies the filter; the ticks alone are not checked against the slice before
    // it.
    popup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(slice.filters().value("VILLE"), (QVariantList{QString("Nice")}));
    EXPECT_FALSE(headerTexts(PaintedItem::Role::RowHeader, 1).contains("Nice"));
    EXPECT_EQ(cellText("Total", "Total"), "16.50");
    EXPECT_EQ(cellText("Total", "2025"), "6.50");
    FieldList* list = grid.toolRegion()->fieldList();
    for (int row = 0; row < list->count(); ++row)
        EXPECT_EQ(list->isMarkedFiltered(row), list->keyOf(row) == "VILLE");
}

// The search "a" leaves Arras and Pau on show. Unticking the first entry then clears those two,
// while the hidden Nice keeps its tick, so Lille and Nice remain in the grid.
TEST_F(PivotGridTest, TheFilterSearchNarrowsTheListAndSelectAllActsOnWhatItShows)
{
    FilterPopup* popup = grid.toolRegion()->showFilter("VILLE");
    popup->search()->setText("a");
    EXPECT_TRUE(popup->memberItem("Nice")->isHidden());
    EXPECT_FALSE(popup->memberItem("Pau")->isHidden());
    popup->members()->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(popup->memberItem("Nice")->checkState(), Qt::Checked);
    EXPECT_EQ(popup->memberItem("Arras")->checkState(), Qt::Unchecked);
    popup->accept();
    EXPECT_EQ(headerTexts(PaintedItem::Role::RowHeader, 1), (QStringList{"Lille", "Nice"}));
}

// Folds and unfolds Sud by clicking the button of its header. Seven rows, four towns, two
// subtotals and the total, become five when Sud is folded, which is still more than the four the
// window is sized for, so there is something to scroll in both states.
TEST_F(PivotGridTest, ACollapseButtonFoldsItsMemberAndUnfoldingKeepsTheScrollPosition)
{
    grid.setToolRegionVisible(false);
    grid.resize(500, grid.geometry().columnHeaderHeight() + 4 * grid.geometry().rowHeight());
    // Lets the pending layout work run, so that the scroll bar has its range before it is read.
    QApplication::processEvents();
    ASSERT_GT(grid.verticalScrollBar()->maximum(), 0);
    // One row down, the header of Sud and its button are within the painted part and can be
    // clicked.
    grid.verticalScrollBar()->setValue(grid.geometry().rowHeight());
    const PaintedItem* sud = header(PaintedItem::Role::RowHeader, "Sud");
    ASSERT_NE(sud, nullptr);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, sud->button.center());
    // A folded member is kept as its path from the outermost field, here the single value "Sud".
    EXPECT_EQ(slice.collapsed(Axis::Rows), (QList<QVariantList>{{QString("Sud")}}));
    EXPECT_EQ(headerTexts(PaintedItem::Role::RowHeader, 0), (QStringList{"Nord", "Total Nord", "Sud", "Total"}));
    // The folded row carries the sum of its towns: 2.25 + 7.75 + 1.00 = 11.00.
    EXPECT_EQ(cellText("Sud", "Total"), "11.00");
    grid.verticalScrollBar()->setValue(grid.geometry().rowHeight());
    // The value is read back because a scroll bar limits what it is given to its range, and
    // folding has shortened that range.
    const int scrolled = grid.verticalScrollBar()->value();
    // The header is looked up again, as folding has moved it and the earlier pointer refers to an
    // outdated copy.
    const PaintedItem* folded = header(PaintedItem::Role::RowHeader, "Sud");
    ASSERT_NE(folded, nullptr);
    EXPECT_TRUE(folded->collapsed);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, folded->button.center());
    EXPECT_TRUE(slice.collapsed(Axis::Rows).isEmpty());
    EXPECT_EQ(grid.verticalScrollBar()->value(), scrolled);
}

// In 2024 the total covers three records, Lille, Arras and Nice. The one of Arras is listed
// although its amount is null.
TEST_F(PivotGridTest, DoubleClickingATotalCellShowsExactlyItsRows)
{
    for (const auto& [row, rows] : std::vector<std::pair<QString, int>>{{"Total", 3}, {"Nord/Lille", 1}}) {
        const QPoint cell = cellOf(row, "2024");
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.cellRect(cell.y(), cell.x()).center());
        auto* dialog = grid.findChild<DrillThroughDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->model()->rowCount(), rows);
        EXPECT_EQ(dialog->countText(), rows == 1 ? "1 ligne" : QString("%1 lignes").arg(rows));
        EXPECT_TRUE(dialog->windowTitle().contains("2024"));
        // Column 2 of the dialog is ANNEE, the third field added to the table.
        for (int line = 0; line < dialog->model()->rowCount(); ++line)
            EXPECT_EQ(dialog->model()->index(line, 2).data().toString(), "2024");
        // The dialog is found as a child of the grid, so it must be gone before the next pass or
        // findChild could return the old one.
        delete dialog;
    }
}

// Index 0 in the dialog stands for the rows. A second dialog on the same grid must start from what
// the first one applied.
TEST_F(PivotGridTest, SubtotalsSwitchedOffInTheAxisOptionsAreGone)
{
    AxisOptionsDialog dialog(grid);
    dialog.subtotals(0)->setChecked(false);
    dialog.accept();
    EXPECT_EQ(headerTexts(PaintedItem::Role::RowHeader, 0), (QStringList{"Nord", "Sud", "Total"}));
    EXPECT_FALSE(slice.subtotals(Axis::Rows));
    EXPECT_TRUE(slice.subtotals(Axis::Columns));

    AxisOptionsDialog sorting(grid);
    EXPECT_FALSE(sorting.subtotals(0)->isChecked());
    // The choices made here are expected in the slice as AxisSort{true, 0, true}: by a measure,
    // the first one, from large to small.
    sorting.sortKey(0)->setCurrentIndex(1); // the amount
    sorting.sortOrder(0)->setCurrentIndex(1);
    sorting.measuresPlace()->setCurrentIndex(1);
    sorting.accept();
    EXPECT_EQ(slice.sort(Axis::Rows), (AxisSort{true, 0, true}));
    // Sorting stays within the parent. Nord with 15.50 comes before Sud with 11.00, in Nord the
    // empty Arras follows Lille, and in Sud Nice with 10.00 precedes Pau with 1.00.
    EXPECT_EQ(headerTexts(PaintedItem::Role::RowHeader, 1), (QStringList{"Lille", "Arras", "Nice", "Pau"}));
    EXPECT_TRUE(grid.options().measuresInRows);
}

// Saves the layout as text and applies it to a second grid whose slice has no fields yet, so the
// fields, widths and options found there can come only from the text.
TEST_F(PivotGridTest, AColumnWidthFromTheGridOptionsSurvivesALayoutSaveAndLoad)
{
    // The dialog edits the width of the current column, so column 1 must be made current before it
    // is built.
    grid.setCurrentCell(0, 1);
    GridOptionsDialog dialog(grid);
    dialog.currentColumnWidth()->setValue(155);
    dialog.emptyText()->setText("-");
    dialog.accept();
    EXPECT_EQ(grid.geometry().columnWidth(1), 155);
    EXPECT_EQ(cellText("Nord/Arras", "2024"), "-");
    const QString text = grid.captureLayout().toText();

    CubeData otherCube;
    otherCube.load(table);
    Slice otherSlice(otherCube);
    PivotGrid other(otherSlice);
    other.applyLayout(Layout::fromText(text));
    EXPECT_EQ(other.geometry().columnWidth(1), 155);
    // Column 0 keeps the default of 100: the width belongs to one column and does not spread to
    // its neighbours.
    EXPECT_EQ(other.geometry().columnWidth(0), 100);
    EXPECT_EQ(other.options(), grid.options());
    EXPECT_EQ(otherSlice.fields(Axis::Rows), (QStringList{"REGION", "VILLE"}));
}

// The cases cover numbers too small or too large, values of the wrong JSON type, a text too long
// or with a line break, and a field the cube does not have.
TEST_F(PivotGridTest, AGridOptionOutOfItsBoundsIsALayoutErrorAndChangesNothing)
{
    const struct {
        const char* option;
        QJsonValue value;
    } cases[] = {{"defaultColumnWidth", 5},       {"defaultColumnWidth", 1e9},
                 {"defaultColumnWidth", "100"},   {"hints", 1},
                 {"emptyText", QString(41, 'x')}, {"emptyText", "a\nb"},
                 {"columnWidths", QJsonArray{}},  {"columnWidths", QJsonObject{{"*#0", 3}}},
                 {"filterFields", QJsonArray{1}}, {"filterFields", QJsonArray{"NOPE"}}};
    for (const auto& c : cases) {
        Layout layout = grid.captureLayout();
        layout.gridOptions.insert(c.option, c.value);
        // Going through text shows that parsing lets the bad value pass and that applyLayout is
        // what refuses it.
        Layout reread = Layout::fromText(layout.toText());
        // In the first case the layout was captured with ANNEE still in the columns. If
        // applyLayout set the fields before checking the options, ANNEE would come back and the
        // check below would fail.
        slice.setFields(Axis::Columns, {});
        EXPECT_THROW(grid.applyLayout(reread), LayoutError) << c.option;
        EXPECT_TRUE(slice.fields(Axis::Columns).isEmpty()) << c.option;
        // The grid still has its default options, so comparing with a fresh GridOptions shows that
        // none of the refused values was kept.
        EXPECT_EQ(grid.options(), GridOptions()) << c.option;
    }
}

// The menu acts on the current cell, so the selection has to move before the menu is shown.
// Checking after the event would not tell the order, hence the record taken in aboutToShow.
TEST_F(PivotGridTest, ARightClickSelectsTheCellUnderTheMouseBeforeTheMenuOpens)
{
    const QPoint cell = cellOf("Sud/Pau", "2025");
    // Starts outside the grid, so that a menu that was not shown fails the comparison.
    QPoint selectedWhenShown{-1, -1};
    QObject::connect(grid.contextMenu(), &QMenu::aboutToShow, [&] {
        selectedWhenShown = {grid.currentColumn(), grid.currentRow()};
    });
    const QPoint position = grid.cellRect(cell.y(), cell.x()).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, grid.viewport()->mapToGlobal(position));
    QApplication::sendEvent(grid.viewport(), &event);
    EXPECT_EQ(selectedWhenShown, cell);
    EXPECT_TRUE(grid.contextMenu()->isVisible());
    grid.contextMenu()->close();
}

TEST_F(PivotGridTest, TheHintOfACellNamesItsValueAndItsRowAndColumnMembers)
{
    const QPoint cell = cellOf("Nord/Lille", "2025");
    // Three lines: the value as formatted, the row path joined by " / ", and the column path. For
    // the grand total both paths read "Total".
    EXPECT_EQ(grid.cellHint(cell.y(), cell.x()), "5.50\nNord / Lille\n2025");
    const QPoint total = cellOf("Total", "Total");
    EXPECT_EQ(grid.cellHint(total.y(), total.x()), "26.50\nTotal\nTotal");
}

TEST_F(PivotGridTest, DraggingAColumnHeaderEdgeChangesThatColumnsWidth)
{
    grid.setToolRegionVisible(false);
    const PaintedItem* year = header(PaintedItem::Role::ColumnHeader, "2024");
    ASSERT_NE(year, nullptr);
    // QRect::right() is the last pixel inside the rectangle, left + width - 1, so one more is the
    // border between the two columns.
    const QPoint edge(year->rect.right() + 1, year->rect.center().y());
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, edge);
    // The move is built by hand to state that the left button is held during it, which marks it as
    // a drag and not as a mere hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(40, 0)), grid.viewport()->mapToGlobal(QPointF(edge)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
    // 100 plus the 40 pixels dragged; the next column moves but keeps its width.
    EXPECT_EQ(grid.geometry().columnWidth(0), 140);
    EXPECT_EQ(grid.geometry().columnWidth(1), 100);
}

TEST_F(PivotGridTest, TheKeyboardMovesTheCurrentCell)
{
    grid.setCurrentCell(0, 0);
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(QPoint(grid.currentColumn(), grid.currentRow()), QPoint(1, 1));
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.currentColumn(), grid.geometry().dataColumnCount() - 1);
    QTest::keyClick(&grid, Qt::Key_Home);
    EXPECT_EQ(grid.currentColumn(), 0);
    // From row 1 five rows remain below, less than a page in this window, so one page down must
    // stop at the last row and not run past it.
    QTest::keyClick(&grid, Qt::Key_PageDown);
    EXPECT_EQ(grid.currentRow(), grid.geometry().dataRowCount() - 1);
}

// Switching the row subtotals off removes "Total Nord" and "Total Sud", so the hint must shrink by
// exactly two rows. The height is taken before that change.
TEST_F(PivotGridTest, WithAutomaticHeightTheSizeHintFollowsTheRows)
{
    GridOptions options;
    options.automaticHeight = true;
    grid.setOptions(options);
    const int before = grid.sizeHint().height();
    slice.setSubtotals(Axis::Rows, false);
    EXPECT_EQ(before - grid.sizeHint().height(), 2 * grid.geometry().rowHeight());
}

// 80 by 30 records of value 1 make 81 rows and 31 columns with the totals, far more than 600 by
// 400 pixels can show, and a grand total of 80 * 30 = 2400.
TEST(PivotGridScrolling, AWideAndTallSliceScrollsToItsLastCellWithTheHeadersFrozen)
{
    db::MemTable table;
    table.addField("LIGNE", db::FieldType::Integer);
    table.addField("COLONNE", db::FieldType::Integer);
    table.addField("N", db::FieldType::Integer);
    table.open();
    for (int row = 0; row < 80; ++row) {
        for (int column = 0; column < 30; ++column) {
            table.append();
            table.fieldByName("LIGNE")->setValue(row);
            table.fieldByName("COLONNE")->setValue(column);
            table.fieldByName("N")->setValue(1);
            table.post();
        }
    }
    CubeData cube;
    cube.load(table);
    Slice slice(cube);
    slice.beginUpdate();
    slice.setFields(Axis::Rows, {"LIGNE"});
    slice.setFields(Axis::Columns, {"COLONNE"});
    slice.setMeasures({{"N", Aggregate::Sum}});
    slice.endUpdate();
    PivotGrid grid(slice);
    grid.resize(600, 400);
    grid.show();
    grid.setCurrentCell(0, 0);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    const GridGeometry& geometry = grid.geometry();
    ASSERT_EQ(QPoint(grid.currentColumn(), grid.currentRow()),
              QPoint(geometry.dataColumnCount() - 1, geometry.dataRowCount() - 1));
    EXPECT_EQ(grid.horizontalScrollBar()->value(), grid.horizontalScrollBar()->maximum());
    EXPECT_EQ(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->maximum());
    QString lastRowHeader;
    QString lastColumnHeader;
    QString lastCell;
    // Items come in painting order, so the last header text kept on each axis is that of the last
    // visible row or column. With one field on each axis, the row headers must stay at left 0 and
    // the column headers at top 0, however far the cells are scrolled.
    for (const PaintedItem& item : grid.paintedItems()) {
        if (item.role == PaintedItem::Role::RowHeader) {
            EXPECT_EQ(item.rect.left(), 0); // frozen at the left edge
            lastRowHeader = item.text;
        } else if (item.role == PaintedItem::Role::ColumnHeader) {
            EXPECT_EQ(item.rect.top(), 0); // frozen at the top edge
            lastColumnHeader = item.text;
        } else if (item.role == PaintedItem::Role::Cell && item.current) {
            // The current cell must be visible in full, not just touched by the scrolled area.
            EXPECT_TRUE(grid.viewport()->rect().contains(item.rect)) << item.rect.x() << "," << item.rect.y();
            lastCell = item.text;
        }
    }
    EXPECT_EQ(lastRowHeader, "Total");
    EXPECT_EQ(lastColumnHeader, "Total");
    EXPECT_EQ(lastCell, "2400");
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
    QStringList rowHeaders;
    for (const PaintedItem& item : grid.paintedItems()) {
        if (item.role == PaintedItem::Role::RowHeader)
            rowHeaders << item.text;
    }
    EXPECT_EQ(rowHeaders.value(0), "0");
}

// Dragging a key field to the columns beside another on the rows would show
// more cells than a grid may: the drop is refused with the French message, and
// the slice and the zones stay as they were.
TEST(PivotGridLimits, ALayoutOfTooManyCellsIsRefusedAndTheZonesStayAsTheyWere)
{
    db::MemTable table;
    table.addField("A", db::FieldType::Integer);
    table.addField("B", db::FieldType::Integer);
    table.open();
    for (int row = 0; row < 4600; ++row) {
        table.append();
        table.fieldByName("A")->setValue(row);
        // 7 and 4600 share no factor, so B takes 4600 different values, as A does. With totals, B
        // in the columns would ask for 4601 * 4601 cells, over 21 million.
        table.fieldByName("B")->setValue((row * 7) % 4600);
        table.post();
    }
    CubeData cube;
    cube.load(table);
    Slice slice(cube);
    slice.beginUpdate();
    slice.setFields(Axis::Rows, {"A"});
    slice.setMeasures({{"A", Aggregate::Count}});
    slice.endUpdate();
    PivotGrid grid(slice);
    grid.resize(600, 400);
    grid.show();
    FieldZone* columns = grid.toolRegion()->zone(FieldZoneKind::Columns);
    // The drag says that B comes from the list; -1 stands for no position in a zone.
    QMimeData* mime = FieldDrag{"B", FieldZoneKind::List, -1}.toMimeData();
    QDragEnterEvent enter({2, 2}, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(columns, &enter);
    QDropEvent dropEvent({2, 2}, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    try {
        // sendEvent delivers the drop synchronously, so the error thrown while handling it reaches
        // this try block. The events are sent here and not through drop(), so that the mime data
        // is deleted after the catch as well.
        QApplication::sendEvent(columns, &dropEvent);
        ADD_FAILURE() << "the layout was accepted";
    } catch (const LayoutError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("La disposition précédente est gardée")))
            << error.what();
    }
    delete mime;
    EXPECT_TRUE(slice.fields(Axis::Columns).isEmpty());
    EXPECT_EQ(slice.fields(Axis::Rows), QStringList{"A"});
    EXPECT_TRUE(columns->buttons().empty());
    EXPECT_EQ(grid.toolRegion()->zone(FieldZoneKind::Rows)->buttons().size(), 1u);
    // 4600 members and the total: the result from before the drop is still in place.
    EXPECT_EQ(slice.result().rows.size(), 4601u);
}

} // namespace
