// The window bar over a real MDI area: one button per child, following
// activation and destruction, and a choice that a handler may cancel.

#include "admintool/shell/mdi_button_group.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

using namespace wyn;

namespace {

// Closed children are deleted later, by the event loop.
void settle()
{
    // Deletions asked for with deleteLater wait as DeferredDelete events, which processEvents
    // leaves alone when it is called outside a running loop. They are therefore sent by name, for
    // every receiver, before the remaining events run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Each test gets a fresh form with the bar above the MDI area, and every action the bar reports is
// appended to changes.
class WindowBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.resize(800, 600);
        auto* central = new QWidget(&form);
        auto* layout = new QVBoxLayout(central);
        area = new QMdiArea(central);
        bar = new TMDIButtonGroup(&form, area);
        layout->addWidget(bar);
        layout->addWidget(area);
        form.setCentralWidget(central);
        form.show();
        bar->OnChange = [this](TMDIButtonGroup*, TMDIAction action) { changes.append(action); };
    }

    // Registers the child with the bar under glyph 3 before showing it, then runs the events so
    // that its activation has arrived on return. Button indices follow the order of the calls.
    QMdiSubWindow* open(const QString& caption)
    {
        auto* widget = new QWidget;
        widget->setWindowTitle(caption);
        QMdiSubWindow* child = area->addSubWindow(widget);
        child->setAttribute(Qt::WA_DeleteOnClose);
        bar->AddButton(child, 3, caption);
        child->show();
        area->setActiveSubWindow(child);
        QApplication::processEvents();
        return child;
    }

    // Before the form: the bar still reports while the form takes its children down.
    QList<TMDIAction> changes;
    QMainWindow form;
    QMdiArea* area = nullptr;
    TMDIButtonGroup* bar = nullptr;
};

} // namespace

// The second AddButton differs in glyph and caption, so finding 3 and the first caption shows that
// a repeat does not overwrite. A null child adds no button either.
TEST_F(WindowBarTest, AddingTheSameChildTwiceGivesOneButton)
{
    QMdiSubWindow* child = open("Table CUSTOMERS");
    bar->AddButton(child, 5, "again");
    bar->AddButton(nullptr, 5, "none");
    EXPECT_EQ(bar->count(), 1);
    EXPECT_EQ(bar->GetGlyph(0), 3);
    EXPECT_EQ(bar->GetCaption(0), "Table CUSTOMERS");
    EXPECT_EQ(bar->GetHint(0), "Table CUSTOMERS");
    EXPECT_EQ(bar->GetChildIndex(child), 0);
    EXPECT_EQ(bar->MDIChildCount(), 1);
}

// Buttons start as first 0, second 1, third 2. Once the second is gone, the third moves down from
// 2 to 1 and the first keeps 0.
TEST_F(WindowBarTest, ClosingAChildSelectsTheButtonOfTheWindowThatBecomesActive)
{
    QMdiSubWindow* first = open("first");
    QMdiSubWindow* second = open("second");
    QMdiSubWindow* third = open("third");
    area->setActiveSubWindow(second);
    QApplication::processEvents();
    EXPECT_EQ(bar->ItemIndex(), 1);
    // Opening three children has already reported actions, so the list is emptied to leave just
    // those caused by the close.
    changes.clear();

    second->close();
    settle();
    ASSERT_EQ(bar->count(), 2);
    EXPECT_EQ(bar->GetChildIndex(third), 1);
    EXPECT_EQ(bar->ActiveMDIChild(), area->activeSubWindow());
    EXPECT_NE(bar->ActiveMDIChild(), nullptr);
    EXPECT_TRUE(changes.contains(TMDIAction::mdiClose));
    EXPECT_EQ(bar->GetChildIndex(first), 0);
}

// The handler receives the action by reference, and writing mdiNone into it cancels the choice:
// index, active window and reports stay as they were. With the handler removed, the same call goes
// through.
TEST_F(WindowBarTest, ABeforeChangeAnsweringNoneChangesNothing)
{
    QMdiSubWindow* first = open("first");
    QMdiSubWindow* second = open("second");
    ASSERT_EQ(area->activeSubWindow(), second);
    changes.clear();
    bar->OnBeforeChange = [](TMDIButtonGroup*, int&, TMDIAction& action) { action = TMDIAction::mdiNone; };
    bar->chooseButton(0);
    EXPECT_EQ(bar->ItemIndex(), 1);
    EXPECT_EQ(area->activeSubWindow(), second);
    EXPECT_TRUE(changes.isEmpty());

    bar->OnBeforeChange = {};
    bar->chooseButton(0);
    QApplication::processEvents();
    EXPECT_EQ(bar->ItemIndex(), 0);
    EXPECT_EQ(area->activeSubWindow(), first);
    EXPECT_EQ(changes.last(), TMDIAction::mdiActivate);
}

// After the restore neither child is minimised, so MinimizeAll must bring the count to 2.
TEST_F(WindowBarTest, ChoosingAMinimisedChildRestoresIt)
{
    QMdiSubWindow* first = open("first");
    open("second");
    first->showMinimized();
    EXPECT_EQ(bar->MinimizedCount(), 1);
    bar->chooseButton(0);
    EXPECT_FALSE(first->isMinimized());
    bar->MinimizeAll();
    EXPECT_EQ(bar->MinimizedCount(), 2);
}

// Button 0 is the one that exists. Outside it, setters do nothing and getters answer with an empty
// string, -1 or a null pointer.
TEST_F(WindowBarTest, SettersAndGettersIgnoreIndicesOutsideTheButtons)
{
    open("one");
    bar->SetCaption(0, "One\tsecond line");
    bar->SetCaption(4, "ignored");
    bar->SetGlyph(-1, 9);
    bar->SetHint(0, "hint");
    EXPECT_EQ(bar->GetCaption(0), "One\tsecond line");
    EXPECT_EQ(bar->GetCaption(4), QString());
    EXPECT_EQ(bar->GetGlyph(-1), -1);
    EXPECT_EQ(bar->GetHint(0), "hint");
    EXPECT_EQ(bar->GetChild(3), nullptr);
}

// CloseAll needs settle before the count drops, while DestroyAll must have emptied both bar and
// area by the time it returns.
TEST_F(WindowBarTest, CloseAllAndDestroyAllEmptyTheBar)
{
    open("one");
    open("two");
    bar->CloseAll();
    settle();
    EXPECT_EQ(bar->count(), 0);
    open("three");
    bar->DestroyAll();
    EXPECT_EQ(bar->count(), 0);
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(WindowBarTest, TheHeightFollowsTheRowsOfButtons)
{
    bar->setAutoSize(true);
    bar->setButtonSize({120, 22});
    bar->resize(500, bar->height());
    for (int i = 0; i < 7; ++i)
        open(QString::number(i));
    // Opening runs the event loop, where the layout may change the bar's width, so 500 is set
    // again. Four buttons of 120 fit into it (480), seven need two rows, and the height is 2 + 2 *
    // 22 = 46.
    bar->resize(500, bar->height());
    EXPECT_EQ(bar->height(), 2 + 2 * 22);
}
