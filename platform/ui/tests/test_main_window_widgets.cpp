// The ribbon, the navigation pane and the MDI tab set as a main window uses
// them: controls that follow their actions, page tabs hidden apart from their
// content, collapsing with its drop-down, panels hidden with their buttons,
// and the tabs kept in step with the MDI windows.

#include "platform/ui/action_link.h"
#include "platform/ui/mdi_tab_set.h"
#include "platform/ui/navigation_pane.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/ribbon_group.h"
#include "platform/ui/ribbon_page.h"
#include "platform/ui/style_scheme.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Creates the QApplication once for the process. Its arguments are static because it goes on
// referring to them after this function returns.
void ensureApplication()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the whole run
    }
}

// Holds no widgets, only makes sure the application exists: the constructor runs before the test
// body, where each test builds its own.
class MainWindowWidgetsTest : public ::testing::Test {
protected:
    MainWindowWidgetsTest() { ensureApplication(); }
};

// A single ampersand marks an accelerator and is dropped, a doubled one stands for a real
// ampersand. In "a&&&b" the first two give one "&" and the third marks the b, which leaves "a&b".
TEST_F(MainWindowWidgetsTest, PlainTextDropsAcceleratorsAndKeepsOneAmpersand)
{
    struct Case {
        const char* caption;
        const char* shown;
    } cases[] = {{"I&nterlocuteurs", "Interlocuteurs"},
                 {"Paramétrage && Agents", "Paramétrage & Agents"},
                 {"&Quitter", "Quitter"},
                 {"Plus...", "Plus..."},
                 {"a&&&b", "a&b"}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::Ribbon::plainText(QString::fromUtf8(c.caption)), QString::fromUtf8(c.shown)) << c.caption;
}

// One action drives a large ribbon button, a menu entry and a plain linked button. Clicks must
// reach the action, and its enabled and visible states must reach the buttons.
TEST_F(MainWindowWidgetsTest, EveryControlOfAnActionFollowsIt)
{
    // Declared first so that it is destroyed last. The ribbon, the action and the button are its
    // children but live on the stack; they have to be gone before the form deletes the children it
    // still has.
    QWidget form;
    ui::Ribbon ribbon(&form);
    QAction action(QStringLiteral("&Interlocuteurs"), &form);
    action.setObjectName(QStringLiteral("acIndiv"));
    int runs = 0;
    QObject::connect(&action, &QAction::triggered, [&runs] { ++runs; });
    ui::RibbonGroup* group = ribbon.addPage(QStringLiteral("pg"), QStringLiteral("Page"), {})
                                 ->addGroup(QStringLiteral("tb"), QStringLiteral("Tiers"));
    QToolButton* large = group->addLargeButton(&action);
    QMenu menu;
    menu.addAction(&action);
    QToolButton* menuButton = group->addMenuButton(QStringLiteral("btmn"), QStringLiteral("Plus..."), {}, &menu);
    QPushButton own(&form);
    ui::ActionLink::link(&own, &action);
    form.show();

    own.click();
    // Exactly one run: the click must reach the action, and must not trigger it twice.
    EXPECT_EQ(runs, 1);
    action.setEnabled(false);
    EXPECT_FALSE(large->isEnabled());
    EXPECT_FALSE(own.isEnabled());
    EXPECT_TRUE(menuButton->isEnabled()) << "a menu button stays usable for its other items";
    action.setEnabled(true);
    action.setVisible(false);
    // isHidden reads the widget's own state, whereas isVisible would also depend on its parents
    // being shown.
    EXPECT_TRUE(large->isHidden());
    EXPECT_TRUE(own.isHidden());
    EXPECT_FALSE(group->isHidden()) << "the group keeps its place, holding a hidden button";
    action.setVisible(true);
    EXPECT_FALSE(large->isHidden());
    EXPECT_FALSE(own.isHidden());
}

// A menu button's arrow sits in its bottom right corner: the caption, centred
// under the icon, keeps clear of it, however wide the caption.
TEST_F(MainWindowWidgetsTest, AMenuButtonsArrowLeavesItsCaptionClear)
{
    QWidget form;
    ui::Ribbon ribbon(&form);
    ui::RibbonGroup* group = ribbon.addPage(QStringLiteral("pg"), QStringLiteral("Page"), {})
                                 ->addGroup(QStringLiteral("tb"), QStringLiteral("Tiers"));
    QMenu menu;
    menu.addAction(QStringLiteral("Nouvelle fiche"));
    form.show();
    for (const QString& caption :
         {QStringLiteral("Fiches contact"), QStringLiteral("Données "), QStringLiteral("Plus...")}) {
        QToolButton* button = group->addMenuButton(QString(), caption, {}, &menu);
        // The button is added to a form already shown, so the layout has to run before its width
        // means anything.
        QCoreApplication::processEvents();
        // Text of width t centred in a button of width w ends at (w + t) / 2. With w = 100, t = 60
        // and an arrow of 15, the text ends at 80 and the arrow begins at 85.
        const int arrow = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
        const int text = button->fontMetrics().horizontalAdvance(caption);
        // The text's right edge once centred, against where the arrow begins.
        EXPECT_LE((button->width() + text) / 2, button->width() - arrow) << caption.toStdString();
    }
}

// The visibility of a page's tab and that of its groups are separate states, and changing one must
// leave the other as it was.
TEST_F(MainWindowWidgetsTest, PageTabsHideApartFromTheirGroups)
{
    ui::Ribbon ribbon;
    ui::RibbonPage* first = ribbon.addPage(QStringLiteral("pgA"), QStringLiteral("&Agenda"), {});
    ui::RibbonPage* second = ribbon.addPage(QStringLiteral("pgB"), QStringLiteral("Ventes"), {});
    ui::RibbonGroup* group = second->addGroup(QStringLiteral("tbB"), QStringLiteral("Facturation"));
    ribbon.show();
    ribbon.setPageTabVisible(second, false);
    EXPECT_TRUE(ribbon.isPageTabVisible(first));
    EXPECT_FALSE(ribbon.isPageTabVisible(second));
    // The group answers for its own state, so it still counts as visible while its page's tab is
    // hidden.
    EXPECT_TRUE(group->isGroupVisible());
    group->setVisible(false);
    ribbon.setPageTabVisible(second, true);
    // Showing the tab again does not bring back a group hidden in the meantime.
    EXPECT_FALSE(group->isGroupVisible());
    // The tab keeps the ampersand of its caption, since QTabBar itself turns it into a shortcut.
    EXPECT_EQ(ribbon.tabBar()->tabText(0), QStringLiteral("&Agenda"));
}

// Takes the ribbon through its states: a double click on the current tab collapses it, a click
// then drops the page down, a command closes the drop-down, and setCollapsed(false) brings the
// page back for good.
TEST_F(MainWindowWidgetsTest, CollapsedRibbonShowsAPageAsADropDownUntilACommandRuns)
{
    QWidget window;
    auto* ribbon = new ui::Ribbon(&window);
    QAction action(QStringLiteral("Planning"), &window);
    ui::RibbonPage* page = ribbon->addPage(QStringLiteral("pgA"), QStringLiteral("Agenda"), {});
    ribbon->addPage(QStringLiteral("pgB"), QStringLiteral("Ventes"), {});
    page->addGroup(QStringLiteral("tbA"), QStringLiteral("Agenda"))->addLargeButton(&action);
    window.resize(600, 300);
    window.show();
    QSignalSpy collapsed(ribbon, &ui::Ribbon::collapsed);
    QSignalSpy expanded(ribbon, &ui::Ribbon::expanded);

    const QPoint current = ribbon->tabBar()->tabRect(0).center();
    QTest::mouseDClick(ribbon->tabBar(), Qt::LeftButton, {}, current);
    EXPECT_TRUE(ribbon->isCollapsed());
    EXPECT_EQ(collapsed.count(), 1);
    EXPECT_FALSE(page->isVisible());

    // Lets the double-click interval run out, so that the next click is not taken for part of the
    // double click above.
    QTest::qWait(QApplication::doubleClickInterval() + 10);
    // The tab bar's own signal stands in for a click on the first tab.
    emit ribbon->tabBar()->tabBarClicked(0);
    EXPECT_TRUE(ribbon->isDropDownShown());
    EXPECT_TRUE(page->isVisible());
    action.trigger();
    EXPECT_FALSE(ribbon->isDropDownShown());

    ribbon->setCollapsed(false);
    // A count of one also shows that neither the drop-down nor the command emitted expanded:
    // opening the page for a moment is not expanding the ribbon.
    EXPECT_EQ(expanded.count(), 1);
    EXPECT_TRUE(page->isVisible());
    ribbon->setCollapsed(false);
    EXPECT_EQ(expanded.count(), 1) << "no signal when nothing changes";
}

TEST_F(MainWindowWidgetsTest, CaptionLineTakesTextColoursAndWeight)
{
    ui::Ribbon ribbon;
    ribbon.setCaptionText(QStringLiteral("Annonce"));
    ribbon.setCaptionBold(true);
    ribbon.setCaptionColours(Qt::black, QColor(0xFF, 0xBB, 0x6E), QColor(0xFE, 0xE1, 0x7A));
    EXPECT_EQ(ribbon.captionLabel()->text(), QStringLiteral("Annonce"));
    EXPECT_TRUE(ribbon.captionLabel()->font().bold());
    // The style sheet is expected to hold the colour in lower-case hexadecimal, as QColor::name
    // writes it: FF, BB, 6E gives #ffbb6e.
    EXPECT_TRUE(ribbon.captionLabel()->styleSheet().contains(QStringLiteral("#ffbb6e")));
    QSignalSpy clicked(ribbon.applicationButton(), &QToolButton::clicked);
    ribbon.applicationButton()->click();
    EXPECT_EQ(clicked.count(), 1);
}

// Panels and buttons share one index. Hiding a panel keeps the indexes of the others, so panel 1
// is still 1 once panel 0 is hidden.
TEST_F(MainWindowWidgetsTest, HiddenPanelTakesItsButtonAndGivesWayToTheNextVisible)
{
    ui::NavigationPane pane;
    QWidget* agenda = pane.addPanel(QStringLiteral("BarPanelAgenda"), QStringLiteral("Agenda"), {});
    pane.addPanel(QStringLiteral("BarPanelIndiv"), QStringLiteral("Interlocuteurs"), {});
    pane.show();
    // Made after the panels are added, so a change of current panel while filling the pane is not
    // counted.
    QSignalSpy changed(&pane, &ui::NavigationPane::currentChanged);
    EXPECT_EQ(pane.currentIndex(), 0);
    EXPECT_EQ(pane.indexOf(agenda), 0);

    pane.button(1)->click();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    // Back to the first panel, so that the one hidden next is the current one and the pane has to
    // move to another.
    pane.setCurrentIndex(0);
    pane.setPanelVisible(0, false);
    EXPECT_FALSE(pane.isPanelVisible(0));
    EXPECT_TRUE(pane.button(0)->isHidden());
    EXPECT_EQ(pane.currentIndex(), 1);
    pane.setCurrentIndex(0);
    EXPECT_EQ(pane.currentIndex(), 1) << "a hidden panel cannot be chosen";

    QSignalSpy resized(&pane, &ui::NavigationPane::resized);
    pane.resize(pane.width() + 30, pane.height());
    // A lower bound: the signal must come, but how often for one resize is left open.
    EXPECT_GE(resized.count(), 1);
}

// Checks both directions between tabs and windows: a clicked tab activates its window, an
// activated window selects its tab, and a closed window takes its tab with it.
TEST_F(MainWindowWidgetsTest, TabSetFollowsTheWindowsOfItsArea)
{
    QWidget frame;
    auto* tabs = new ui::MdiTabSet(&frame);
    auto* area = new QMdiArea(&frame);
    tabs->setMdiArea(area);
    frame.resize(800, 600);
    frame.show();
    QList<QMdiSubWindow*> subs;
    for (int i = 0; i < 2; ++i) {
        auto* window = new QWidget;
        QMdiSubWindow* sub = area->addSubWindow(window);
        // Closing has to destroy the subwindow rather than just hide it, as the end of this test
        // relies on its deletion.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->showMaximized();
        // Window 0 gets the tooltip "AM000" and window 1 "AM001".
        tabs->addWindowTab(window, {}, QStringLiteral("Fenêtre %1").arg(i), QStringLiteral("AM00%1").arg(i));
        subs << sub;
    }
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabToolTip(1), QStringLiteral("AM001"));

    emit tabs->tabBarClicked(0);
    EXPECT_EQ(area->activeSubWindow(), subs.at(0));
    area->setActiveSubWindow(subs.at(1));
    EXPECT_EQ(tabs->currentIndex(), 1);

    tabs->setTabHeight(26);
    EXPECT_EQ(tabs->tabRect(0).height(), 26);
    // Two tabs in a frame 800 wide must each stay under 400: they do not stretch to share the
    // whole width.
    EXPECT_LT(tabs->tabRect(0).width(), frame.width() / 2);

    subs.at(0)->close();
    // close() only schedules the deletion, and no event loop runs here to carry it out, so the
    // deferred deletes are sent by hand. From here on the first pointer in subs must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(tabs->count(), 1);
    // The remaining tab moves from index 1 to 0 but keeps the text it was given as the second
    // window.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Fenêtre 1"));
}

// Sets colours for one kind of control only: that kind must return them, while a kind never set
// must answer as the default scheme does.
TEST_F(MainWindowWidgetsTest, SchemeLeavesUnsetKindsToTheDefault)
{
    ui::StyleScheme scheme(QStringLiteral("Noir"));
    ui::ControlColours black{Qt::black, Qt::black, Qt::gray, Qt::white, Qt::gray, Qt::darkGray, Qt::lightGray};
    scheme.setColours(ui::ControlKind::TabSet, black);
    EXPECT_EQ(scheme.colours(ui::ControlKind::TabSet).background, QColor(Qt::black));
    EXPECT_EQ(scheme.colours(ui::ControlKind::RibbonGroup).border,
              ui::StyleScheme::defaultScheme().colours(ui::ControlKind::RibbonGroup).border);
    // Needs neither a parent nor an MDI area: the scheme alone sets the background read back here.
    ui::MdiTabSet tabs;
    tabs.setStyleScheme(scheme);
    EXPECT_EQ(tabs.tabBackground(), QColor(Qt::black));
}

} // namespace
