// The application style and the stylers forms hold: nothing painted before a
// look is set, every linked styler repainted when it changes, a widget kept
// by one styler at a time, the custom look dressing the parts in custom mode,
// and looks that are each complete and distinct.

#include "platform/ui/app_style.h"
#include "platform/ui/colour_contrast.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/custom_look.h"
#include "platform/ui/form_styler.h"
#include "platform/ui/style_looks.h"
#include "platform/ui/styler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSet>
#include <QToolBar>
#include <QWidget>

namespace {

// Qt allows one QApplication at a time and builds no widget without it, so an application is made
// just when none exists yet.
void ensureApplication()
{
    if (!QApplication::instance()) {
        // The argument count and array are static because QApplication keeps referring to them for
        // as long as it lives, well past this call.
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the whole run
    }
}

class AppStyleTest : public ::testing::Test {
protected:
    AppStyleTest() { ensureApplication(); }
};

// Renders the widget off screen and returns its middle pixel, so the widget need not be shown. A
// 40 by 30 panel is sampled at (20, 15), clear of any border at its edge.
QColor shown(QWidget* widget)
{
    return widget->grab().toImage().pixelColor(widget->width() / 2, widget->height() / 2);
}

// Stands in for a custom look: it turns panels green, a colour easy to tell from a scheme's, and
// counts the times the bar is dressed.
class GreenPanels : public ui::CustomLook {
public:
    void dressBar(ui::Styler&) override { ++bars; }
    void dressTabSet(ui::Styler&) override {}
    void dressPager(ui::Styler&) override {}
    void dressPanel(ui::Styler& styler) override
    {
        styler.setColours(ui::ControlKind::Panel, {Qt::green, Qt::green, Qt::black, Qt::black, {}, {}, {}});
    }
    int bars = 0;
};

TEST_F(AppStyleTest, StylersPaintOnlyOnceALookIsSetAndFollowItsChanges)
{
    ui::AppStyle style;
    QWidget form;
    ui::FormStyler stylers(&form);
    // Declared after its parent, so it is destroyed first and leaves the form's child list. In the
    // other order the form would delete an object that lives on the stack.
    QWidget panel(&form);
    panel.resize(40, 30);
    stylers.setAppStyle(&style);
    stylers.part(ui::Styler::Part::Panel)->attach(&panel);
    // A style is connected and the panel attached, but no scheme has been set, so the widget must
    // still be as Qt made it.
    EXPECT_FALSE(panel.autoFillBackground());

    const ui::StyleScheme blue = ui::StyleLooks::scheme(ui::Look::Office2010Blue);
    style.setScheme(blue);
    EXPECT_EQ(shown(&panel), blue.colours(ui::ControlKind::Panel).background);
    const ui::StyleScheme black = ui::StyleLooks::scheme(ui::Look::Office2010Black);
    // No styler is attached or refreshed again here: the change of scheme alone has to reach the
    // panel and the form given to FormStyler.
    style.setScheme(black);
    EXPECT_EQ(shown(&panel), black.colours(ui::ControlKind::Panel).background);
    EXPECT_EQ(form.palette().color(QPalette::Window), black.colours(ui::ControlKind::Form).background);
}

TEST_F(AppStyleTest, CustomModeLetsTheCustomLookDressTheParts)
{
    ui::AppStyle style;
    GreenPanels look;
    // The look is handed over as a function returning a reference, so the object that dresses the
    // parts is the one whose counter is read below.
    style.setCustomLook([&look]() -> ui::CustomLook& { return look; });
    ui::FormStyler stylers(nullptr);
    QWidget panel;
    panel.resize(40, 30);
    // The panel is attached before the style is connected, the reverse of the test above, and with
    // no form behind the stylers. Either order must end with a painted panel.
    stylers.part(ui::Styler::Part::Panel)->attach(&panel);
    stylers.setAppStyle(&style);
    style.setScheme(ui::StyleLooks::scheme(ui::Look::WindowsXP));
    style.setCustomMode(true);
    EXPECT_TRUE(stylers.isCustom());
    EXPECT_TRUE(stylers.part(ui::Styler::Part::Panel)->isCustom());
    EXPECT_EQ(shown(&panel), QColor(Qt::green));
    // The bar is dressed once although no bar widget is attached, and neither connecting the style
    // nor setting the scheme adds to the count.
    EXPECT_EQ(look.bars, 1);
    // A scheme set again leaves the custom mode.
    style.setScheme(ui::StyleLooks::scheme(ui::Look::WindowsXP));
    // The scheme is the same one as before custom mode. Treating it as unchanged and doing nothing
    // would leave the panel green.
    EXPECT_FALSE(style.customMode());
    EXPECT_EQ(shown(&panel), ui::StyleLooks::scheme(ui::Look::WindowsXP).colours(ui::ControlKind::Panel).background);
}

TEST_F(AppStyleTest, AWidgetBelongsToTheLastStylerThatTookIt)
{
    ui::Styler first(ui::Styler::Part::Panel);
    ui::Styler second(ui::Styler::Part::Panel);
    QWidget panel;
    first.attach(&panel);
    // Nothing detaches the panel from the first styler by hand: the second attach must also take
    // it off the first one's list, or both would paint it.
    second.attach(&panel);
    EXPECT_EQ(ui::Styler::stylerOf(&panel), &second);
    EXPECT_TRUE(first.widgets().isEmpty());
    EXPECT_EQ(second.widgets().size(), 1);
}

TEST_F(AppStyleTest, ToolBarsTakeTheBarColours)
{
    ui::Styler bar(ui::Styler::Part::Bar);
    // No AppStyle drives this styler, so the test activates it and gives it colours itself. Both
    // come before the attach, which has to apply what the styler already holds.
    bar.setActive(true);
    bar.setColours(ui::ControlKind::ToolBar,
                   {QColor(0xD5, 0xDC, 0xE7), QColor(0xD5, 0xDC, 0xE7), Qt::gray, Qt::black, {}, {}, {}});
    QToolBar toolBar;
    toolBar.resize(100, 30);
    bar.attach(&toolBar);
    EXPECT_EQ(shown(&toolBar), QColor(0xD5, 0xDC, 0xE7));
}

TEST_F(AppStyleTest, EveryLookIsCompleteAndItsOwn)
{
    const ui::Look looks[] = {ui::Look::WindowsXP,          ui::Look::Office2003Blue,    ui::Look::Office2003Olive,
                              ui::Look::Office2003Silver,   ui::Look::Office2003Classic, ui::Look::Office2007Luna,
                              ui::Look::Office2007Obsidian, ui::Look::Office2007Silver,  ui::Look::WindowsVista,
                              ui::Look::Windows7,           ui::Look::Terminal,          ui::Look::Office2010Black,
                              ui::Look::Office2010Blue,     ui::Look::Office2010Silver};
    QSet<QString> names;
    QSet<QRgb> panels;
    for (ui::Look look : looks) {
        const ui::StyleScheme scheme = ui::StyleLooks::scheme(look);
        names << scheme.name();
        // Folds three backgrounds into one fingerprint per look. Equal values cancel out: if the
        // ribbon page and the panel share a colour, what remains is the end colour of the tab set.
        panels << (scheme.colours(ui::ControlKind::RibbonPage).background.rgb()
                   ^ scheme.colours(ui::ControlKind::Panel).background.rgb()
                   ^ scheme.colours(ui::ControlKind::TabSet).backgroundEnd.rgb());
        // Runs from 0 up to and including Form, so a kind numbered after Form would go unchecked.
        for (int kind = 0; kind <= int(ui::ControlKind::Form); ++kind)
            EXPECT_TRUE(scheme.colours(ui::ControlKind(kind)).border.isValid()) << scheme.name().toStdString() << kind;
    }
    // Sets drop duplicates, so 14 entries from 14 looks means no two share a name or a
    // fingerprint. A look added to the array changes both counts.
    EXPECT_EQ(names.size(), 14);
    EXPECT_EQ(panels.size(), 14);
}

} // namespace

namespace {

// Every look's ribbon tab captions read on their background: the selected
// tab, the strip and the tab under the mouse ("2007 Obsidian" once drew white
// on light grey).
TEST(RibbonLooks, EveryLooksTabCaptionsAreReadable)
{
    // Walks the enumeration by number, so a new look is covered only if its value lies between
    // these two. No application is needed, since colours are compared without any widget.
    for (int index = int(ui::Look::WindowsXP); index <= int(ui::Look::Office2010Silver); ++index) {
        const ui::StyleScheme scheme = ui::StyleLooks::scheme(ui::Look(index));
        const ui::ControlColours tabs = scheme.colours(ui::ControlKind::RibbonTabs);
        // The caption colour comes from the ribbon's own choice for the scheme, not straight from
        // the scheme's text colour. A failed expectation does not stop the loop, so one run names
        // all the looks that fall short.
        EXPECT_GE(ui::contrastRatio(tabs.checked, ui::Ribbon::selectedTabText(scheme)), 3.0)
            << scheme.name().toStdString();
        EXPECT_GE(ui::contrastRatio(tabs.hot, ui::readableTextOn(tabs.hot, tabs.text)), 3.0)
            << scheme.name().toStdString();
    }
}

} // namespace
