// The view offscreen: pop-ups, keys, the text subset and items it must survive.
#include "planner_test_table.h"

#include "platform/ui/planner_text.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

namespace {

// Shows the inherited view for each test, because clicks, pop-ups and item rectangles here rely on
// a laid-out widget.
class PlannerViewTest : public PlannerTableTest {
protected:
    void SetUp() override
    {
        PlannerTableTest::SetUp();
        view.show();
        QApplication::processEvents();
    }
};

TEST_F(PlannerViewTest, TheItemPopupPrepareCarriesTheItemUnderTheMouseNowSelected)
{
    QMenu menu;
    QAction* edit = menu.addAction(QStringLiteral("Editer"));
    view.setItemPopup(&menu);
    // Another item is selected first, so that finding item 2 selected during the signal proves the
    // right click moved the selection before the owner was asked.
    view.selectItem(itemOf(1));
    QVariant preparedKey;
    int selectedWhilePreparing = -1;
    QObject::connect(&view, &ui::PlannerView::itemPopupPrepare, &view, [&](const ui::PlannerItem& item, QMenu* popup) {
        preparedKey = item.key;
        selectedWhilePreparing = view.selectedItem();
        // The owner may reword the menu just before it opens. The action changed here is the one
        // held in edit, which is checked below.
        popup->actions().first()->setText(QStringLiteral("Editer \"%1\"").arg(item.subject));
    });
    const QPoint point = view.itemRect(itemOf(2)).center();
    // The event is built by hand with both viewport and screen positions. sendEvent returns once
    // the view has handled it, so the results can be read straight away.
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, view.viewport()->mapToGlobal(point));
    QApplication::sendEvent(view.viewport(), &event);
    EXPECT_EQ(preparedKey.toInt(), 2);
    EXPECT_EQ(selectedWhilePreparing, itemOf(2));
    EXPECT_EQ(table.fieldByName(QStringLiteral("NUM"))->asInteger(), 2);
    EXPECT_EQ(edit->text(), QStringLiteral("Editer \"Second\""));
    // Closed here so the pop-up is gone before the local menu is destroyed.
    menu.close();
}

TEST_F(PlannerViewTest, TheCellPopupSelectsTheCellUnderTheMouse)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Coller"));
    view.setCellPopup(&menu);
    QSignalSpy prepared(&view, &ui::PlannerView::cellPopupPrepare);
    const int column = view.plannerGeometry().columnOf(2, 1);
    // Slot 30 of half an hour is 15:00.
    const QPoint point = view.cellCentre(column, 30);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, view.viewport()->mapToGlobal(point));
    QApplication::sendEvent(view.viewport(), &event);
    EXPECT_EQ(prepared.count(), 1);
    EXPECT_EQ(view.cellSelection().column, column);
    EXPECT_EQ(view.selectionStart(), at(2, 15));
    menu.close();
}

TEST_F(PlannerViewTest, CtrlVReachesTheOwnerWithTheSelectedCell)
{
    const int column = view.plannerGeometry().columnOf(1, 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cellCentre(column, 22));
    QDateTime pasteAt;
    int pasteResource = -1;
    // The signal carries only the key and its modifiers. Where to paste is read from the view's
    // selection, which still stands when the handler runs.
    QObject::connect(&view, &ui::PlannerView::plannerKeyPressed, &view, [&](int key, Qt::KeyboardModifiers modifiers) {
        if (key == Qt::Key_V && modifiers == Qt::ControlModifier) {
            pasteAt = view.selectionStart();
            pasteResource = view.selectionResource();
        }
    });
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pasteAt, at(1, 11));
    EXPECT_EQ(pasteResource, 2);
    EXPECT_EQ(table.recordCount(), 3); // the view itself does nothing with it
}

TEST_F(PlannerViewTest, DraggingOverCellsSelectsWithinOneColumn)
{
    const int column = view.plannerGeometry().columnOf(0, 1);
    const QPoint from = view.cellCentre(column, 20);
    // Takes x from the next column and y from slot 23, a diagonal drag that leaves the column
    // where it began.
    const QPoint to(view.cellCentre(column + 1, 23).x(), view.cellCentre(column, 23).y());
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view.viewport(), to);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(view.cellSelection().column, column);
    EXPECT_EQ(view.selectionStart(), at(0, 10));
    // Slot 23 is included, so the selection ends where slot 24 starts: 12:00.
    EXPECT_EQ(view.selectionEnd(), at(0, 12));
}

TEST_F(PlannerViewTest, DoubleClickingAHeaderItemGivesItsHiddenCaption)
{
    ui::PlannerItem task;
    task.kind = ui::PlannerItemKind::Header;
    // For a header item this is the displayed column, the same 4 given to cellCentre below, and
    // not a position among the three resources.
    task.resource = 4;
    task.text = QStringLiteral("Relancer");
    task.hiddenCaption = QStringLiteral("417");
    task.completion = 40;
    task.readOnly = true;
    const int id = view.addOverlayItem(task);
    QApplication::processEvents();
    // The row of header items lies under the column captions; eight pixels further down is inside
    // its first item.
    const int headerRowTop = view.plannerGeometry().headerHeight();
    const QPoint point(view.cellCentre(4, 0).x(), headerRowTop + 8);
    QString opened;
    QObject::connect(&view, &ui::PlannerView::itemDoubleClicked, &view,
                     [&](const ui::PlannerItem& item) { opened = item.hiddenCaption; });
    EXPECT_EQ(view.itemAt(point), id);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(opened, QStringLiteral("417"));
    view.clearOverlayItems(ui::PlannerItemKind::Header);
    EXPECT_TRUE(view.overlayItems().empty());
}

TEST_F(PlannerViewTest, BackgroundItemsAreNeverSelected)
{
    ui::PlannerItem invitation;
    invitation.kind = ui::PlannerItemKind::Background;
    invitation.resource = 2;
    invitation.start = at(2, 16);
    invitation.end = at(2, 18);
    invitation.subject = QStringLiteral("Invitation en cours");
    const int id = view.addOverlayItem(invitation);
    const QRect rect = view.itemRect(id);
    ASSERT_FALSE(rect.isEmpty());
    // The click goes through the background item to the cell beneath, so the cell's column gets
    // selected and the item does not.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_NE(view.selectedItem(), id);
    EXPECT_EQ(view.cellSelection().column, view.plannerGeometry().columnOf(2, 2));
}

TEST(PlannerText, RendersTheSubsetAndShowsOtherMarkupAsTyped)
{
    // This test has no fixture, and fonts and text documents need the application object to exist
    // first.
    ensurePlannerApplication();
    ui::PlannerText texts;
    const QFont font;
    QTextDocument& twoLines = texts.layout(QStringLiteral("<b>A</b><br>B"), 200, font);
    EXPECT_EQ(twoLines.toPlainText(), QStringLiteral("A\nB"));
    // The layout is made on demand; without this call the line count below would be read before
    // there are any lines.
    twoLines.size(); // lays it out
    // The break splits a line, not a paragraph, so both lines are in the first block.
    EXPECT_EQ(twoLines.firstBlock().layout()->lineCount(), 2);
    QTextCursor cursor(&twoLines);
    // A cursor reports the format of the character before it, so it has to step past the A.
    cursor.movePosition(QTextCursor::NextCharacter);
    EXPECT_TRUE(cursor.charFormat().font().bold());
    // Markup outside the subset and stray signs come out as typed. Entities are decoded once,
    // whatever their case: "&amp;lt;" becomes "&lt;" and not a bare "<".
    const struct {
        QString text, shown;
    } cases[] = {{QStringLiteral("a < b & c"), QStringLiteral("a < b & c")},
                 {QStringLiteral("<img src=x>"), QStringLiteral("<img src=x>")},
                 {QStringLiteral("<i>x</i> <script>&nbsp;"), QStringLiteral("<i>x</i> <script>&nbsp;")},
                 {QStringLiteral("&lt;b&gt; &amp; &QUOT;"), QStringLiteral("<b> & \"")}, // escaped by the owner
                 {QStringLiteral("&amp;lt;"), QStringLiteral("&lt;")}};
    for (const auto& c : cases)
        EXPECT_EQ(texts.layout(c.text, 200, font).toPlainText(), c.shown) << c.text.toStdString();
    const QString underlined = ui::PlannerText::toHtml(QStringLiteral("<BR>(<U>Suivi</U>: x)"));
    // Known tags are written in lower case whatever the input used.
    EXPECT_EQ(underlined, QStringLiteral("<br>(<u>Suivi</u>: x)"));
    // Laid out once per text and width.
    const int cached = texts.cachedCount();
    texts.layout(QStringLiteral("<b>A</b><br>B"), 200, font);
    EXPECT_EQ(texts.cachedCount(), cached);
    // The width is part of the cache key, since the same text wraps differently at 120 pixels than
    // at 200.
    texts.layout(QStringLiteral("<b>A</b><br>B"), 120, font);
    EXPECT_EQ(texts.cachedCount(), cached + 1);
}

TEST_F(PlannerViewTest, ItemsOutOfOrderOrOutOfRangeAreSkipped)
{
    // Row 4 ends before it starts, 5 and 6 lie before and after the days shown, and 8 has no valid
    // start. Row 7 begins before the first day and ends after the last, so it overlaps the view
    // and must be drawn.
    addRow(4, at(1, 12), at(1, 10), 20, QStringLiteral("A l'envers"));
    addRow(5, at(-3, 9), at(-3, 10), 20, QStringLiteral("Avant"));
    addRow(6, at(9, 9), at(9, 10), 20, QStringLiteral("Après"));
    addRow(7, at(-1, 20), at(5, 9), 30, QStringLiteral("Sur toute la période"));
    addRow(8, QDateTime(), at(1, 10), 10, QStringLiteral("Sans début"));
    // Painting must get through the odd rows as well, not only the rectangle lookups.
    view.grab();
    for (int key : {4, 5, 6, 8})
        EXPECT_TRUE(view.itemRect(itemOf(key)).isEmpty()) << key;
    EXPECT_FALSE(view.itemRect(itemOf(7)).isEmpty());
    // Slot 20 on Monday is 10:00, just after item 1 ends, so the click lands on a free cell and
    // shows the view still responds.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cellCentre(0, 20));
    EXPECT_EQ(view.cellSelection().column, 0);
}

TEST_F(PlannerViewTest, SixtyColumnsAndMoreStillPaint)
{
    QList<ui::DayPlanner::Resource> resources;
    for (int r = 0; r < 30; ++r)
        resources.append({10 * (r + 1), QStringLiteral("R%1").arg(r)});
    view.setResources(resources);
    for (int days : {2, 5}) { // 60 columns, then 150
        view.setDayCount(days);
        // Sixty columns are squeezed into the width; 150 are left at their own size, so both ways
        // of laying out get painted.
        view.setFitColumns(days == 2);
        const QImage image = view.grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(view.columnCount(), 30 * days);
    }
    // The new keys run from 10 to 300 and still include 10, 20 and 30, so the three rows keep
    // their items.
    EXPECT_EQ(source.items().size(), 3u);
}

TEST_F(PlannerViewTest, ThePreviousAndNextButtonsMoveByTheDayCount)
{
    QSignalSpy changed(&view, &ui::DayPlanner::dateChanged);
    QSignalSpy stepped(&view, &ui::PlannerView::dateStepped);
    const QList<QToolButton*> buttons = view.findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // Told apart by the arrow, as the order of the children says nothing about which button is
    // which.
    QToolButton* next = buttons.at(0)->arrowType() == Qt::RightArrow ? buttons.at(0) : buttons.at(1);
    next->click();
    // The view shows three days, so one click goes from Monday to Thursday.
    EXPECT_EQ(view.date(), monday().addDays(3));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(stepped.count(), 1);
    view.setCaption(QStringLiteral("Veuillez fixer un rendez-vous pour DURAND Marie"), true);
    EXPECT_TRUE(view.captionBold());
}

TEST_F(PlannerViewTest, TheViewHidesWithoutResources)
{
    QWidget parent;
    view.setParent(&parent);
    parent.show();
    // setParent hides a widget, so it has to be shown again even though its parent is visible.
    view.show();
    view.setResources({});
    EXPECT_FALSE(view.isVisible());
    view.setResources({{10, QStringLiteral("DUPONT J.")}});
    EXPECT_TRUE(view.isVisible());
    // One the owner hid stays hidden.
    view.hide();
    view.setResources({});
    view.setResources({{20, QStringLiteral("MARTIN C.")}});
    EXPECT_FALSE(view.isVisible());
    // A parent deletes its children, and view is a member of the fixture, so it must be detached
    // before the local parent goes out of scope.
    view.setParent(nullptr);
}

} // namespace
