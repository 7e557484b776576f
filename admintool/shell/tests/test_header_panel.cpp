// A side panel collapsed to its caption bar gives its width to the window's
// middle and takes it back when expanded.

#include "admintool/shell/header_panel.h"
#include "admintool/shell/object_images.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSplitter>

using namespace wyn;

// Checks how THeaderPanel trades width with its neighbour in a splitter, and which theme picture
// ObjectImages gives for an action name, a mark or a number. Sizes are read after processEvents,
// so that pending layout work is done first.
TEST(HeaderPanel, ACollapsedPanelIsAsNarrowAsItsBarAndExpandedTakesItsWidthBack)
{
    QSplitter splitter;
    auto* middle = new QWidget(&splitter);
    auto* panel = new THeaderPanel(QStringLiteral("Connection Manager"), &splitter);
    panel->addContent(new QWidget(panel), 1);
    splitter.resize(1000, 500);
    splitter.setSizes({738, 262});
    splitter.show();
    QApplication::processEvents();
    // Measured rather than taken from setSizes, because the splitter's handle also needs some of
    // the 1000 pixels.
    const int wide = panel->width();
    const int middleWidth = middle->width();
    // Makes sure the panel starts wide, so a width under 200 later proves that it shrank.
    ASSERT_GT(wide, 250);
    panel->setExpanded(false);
    QApplication::processEvents();
    EXPECT_LT(panel->width(), 200);
    EXPECT_EQ(middle->width() + panel->width(), middleWidth + wide);
    panel->setExpanded(true);
    QApplication::processEvents();
    EXPECT_EQ(panel->width(), wide);
    EXPECT_EQ(middle->width(), middleWidth);
}

// The main window's pictures are the theme's, by what the action does.
TEST(ObjectImages, ActionsAndMarksShowTheThemesPictures)
{
    ObjectImages::useIconTheme();
    // Without an installed theme the names below could not resolve, so the test is skipped rather
    // than failed.
    if (!QIcon::hasThemeIcon(QStringLiteral("application-exit")))
        GTEST_SKIP() << "no icon theme installed";
    struct Case {
        const char* action;
        const char* icon;
    };
    const Case cases[] = {
        {"acExit", "application-exit"}, {"acConnect", "network-connect"}, {"acDisconnect", "network-disconnect"},
        {"acPrefs", "configure"},       {"acUM", "system-users"},         {"acRefresh", "view-refresh"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectImages::actionIcon(QString::fromLatin1(c.action)).name(), QString::fromLatin1(c.icon))
            << c.action;
    EXPECT_TRUE(ObjectImages::actionIcon(QStringLiteral("acNoSuch")).isNull());
    const ObjectImages& images = ObjectImages::instance();
    EXPECT_FALSE(images.resultMark(false).isNull());
    // Different cache keys mean the two marks are not the same picture.
    EXPECT_NE(images.resultMark(false).cacheKey(), images.resultMark(true).cacheKey());
    // Compared as images, since QPixmap has no comparison of content.
    EXPECT_EQ(images.pixmap(3).toImage(), QIcon::fromTheme(QStringLiteral("table")).pixmap(16, 16).toImage());
}
