/*
 * Fills stylers with a mostly fixed set of colours, one method for each kind of styler: bars, tab
 * sets, pagers and panels. Each method sets the colours of the control kinds its styler serves,
 * and shared sets come from glowButton() and tabs(), so a change there shows in several places. A
 * few colours are taken from the application palette instead, which means a QApplication must
 * exist when a styler is dressed. The style object holds no colours itself and is created on the
 * first call of instance().
 */
#include "shell/UGGStyle.h"

#include "platform/ui/styler.h"

#include <QApplication>
#include <QPalette>

#include <memory>

namespace {

// Holding the pointer in its own function lets exists() look at it without creating the style.
std::unique_ptr<TGGStyle>& theInstance()
{
    static std::unique_ptr<TGGStyle> instance;
    return instance;
}

QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

// Read afresh at each call; after a palette change a styler keeps its old colour until it is
// dressed again.
QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

// The highlight of the inactive colour group stands in for the caption colour of an inactive
// window.
QColor inactiveCaption()
{
    return QApplication::palette().color(QPalette::Inactive, QPalette::Highlight);
}

// The glow buttons of tool bars, tab sets and pagers.
ui::ControlColours glowButton()
{
    // The values are matched to the fields of ControlColours by position. As they are all colours,
    // reordering those fields would mix them up without a compile error.
    ui::ControlColours c{rgb(0xF1F3F3),     rgb(0xF1F3F3), rgb(0xC6C7CA), Qt::black,
                         inactiveCaption(), rgb(0xF1F3F3), rgb(0xF1F3F3)};
    // Ending on the starting colour keeps the hot and down states free of a gradient.
    c.hotEnd = c.hot;
    c.downEnd = c.down;
    c.stateBorder = rgb(0xC6C7CA);
    c.disabled = rgb(0xF2F2F2);
    c.mirror = rgb(0xB6B6B6);
    return c;
}

ui::ControlColours tabs()
{
    // The last three colours follow the palette while the first four are fixed, so tabs partly
    // adapt to the system's colours.
    ui::ControlColours c{rgb(0xD0D4DD), rgb(0xD0D4DD), rgb(0x808080), rgb(0x4C535C),
                         buttonFace(),  buttonFace(),  buttonFace()};
    c.stateBorder = rgb(0xBDBFC1);
    c.hotEnd = rgb(0xBDBFC1); // the highlight
    c.disabled = rgb(0x808080);
    c.mirror = buttonFace();
    return c;
}

} // namespace

TGGStyle& TGGStyle::instance()
{
    std::unique_ptr<TGGStyle>& instance = theInstance();
    // The constructor is private, so std::make_unique could not reach it; reset(new ...) works
    // from inside the class.
    if (!instance)
        instance.reset(new TGGStyle);
    return *instance;
}

bool TGGStyle::exists()
{
    return theInstance() != nullptr;
}

void TGGStyle::GG_AssignStylerBar(ui::Styler& StylerBar)
{
    StylerBar.setColours(ui::ControlKind::GlowButton, glowButton());
    ui::ControlColours button{rgb(0xEAF0CF), rgb(0xEAF0CF), rgb(0xEAF0CF), Qt::black,
                              rgb(0xFFD58C), rgb(0xFFD58C), rgb(0xFFD58C)};
    // Unlike the glow buttons, these end colours differ from the 0xFFD58C given above, which
    // leaves a slight gradient.
    button.hotEnd = rgb(0xFFD091);
    button.downEnd = rgb(0xFFD391);
    button.stateBorder = rgb(0x3F5D38);
    button.disabled = rgb(0x808080);
    StylerBar.setColours(ui::ControlKind::ToolBarButton, button);
    StylerBar.setColours(
        ui::ControlKind::ToolBarCaption,
        {rgb(0xDFE3EF), rgb(0xB3B9C7), rgb(0xB1B0C6), Qt::black, rgb(0xFFD58C), rgb(0xFFD58C), rgb(0xFFD58C)});
    // One set serves tool bar, quick bar and navigation pane, so they blend into each other;
    // changing it changes all three.
    const ui::ControlColours background{rgb(0xD5DCE7), rgb(0xD5DCE7), Qt::gray,     Qt::black,
                                        rgb(0xD5DCE7), rgb(0xD5DCE7), rgb(0xD5DCE7)};
    StylerBar.setColours(ui::ControlKind::ToolBar, background);
    StylerBar.setColours(ui::ControlKind::QuickBar, background);
    StylerBar.setColours(ui::ControlKind::NavigationPane, background);
    StylerBar.setColours(
        ui::ControlKind::DockBackground,
        {rgb(0xD7D7E5), rgb(0xD7D7E5), Qt::gray, Qt::black, rgb(0xD7D7E5), rgb(0xD7D7E5), rgb(0xD7D7E5)});
}

void TGGStyle::GG_AssignStylerTabSet(ui::Styler& StylerTabSet)
{
    // The same glow colours as on bars and pagers, so buttons look alike wherever they sit.
    StylerTabSet.setColours(ui::ControlKind::GlowButton, glowButton());
    StylerTabSet.setColours(ui::ControlKind::TabSet, tabs());
}

void TGGStyle::GG_AssignStylerPager(ui::Styler& StylerPager)
{
    StylerPager.setColours(ui::ControlKind::GlowButton, glowButton());
    StylerPager.setColours(
        ui::ControlKind::RibbonGroup,
        {rgb(0xCACDD1), rgb(0xCACDD1), rgb(0xACAFB7), rgb(0x535459), inactiveCaption(), rgb(0xF1F3F3), rgb(0xF1F3F3)});
    StylerPager.setColours(
        ui::ControlKind::RibbonGroupCaption,
        {rgb(0xDFE3EF), rgb(0xC3C7D1), rgb(0xACAFB7), rgb(0x535459), inactiveCaption(), rgb(0xF1F3F3), rgb(0xF1F3F3)});
    ui::ControlColours groupTabs{rgb(0xFDFCF2), Qt::white,     rgb(0xBDBEC1), rgb(0x4C535C),
                                 rgb(0xE0E1DC), rgb(0xFFF59F), rgb(0xFFF59F)};
    groupTabs.hotEnd = rgb(0xDFDA9C);
    groupTabs.downEnd = rgb(0xFFF7B8);
    StylerPager.setColours(ui::ControlKind::RibbonTabs, groupTabs);
    // Read once and used for the ribbon page, the caption and the pager page, so the three match
    // within one dressing.
    const QColor face = buttonFace();
    StylerPager.setColours(ui::ControlKind::RibbonPage,
                           {face, face, rgb(0xBDBEC1), rgb(0x4C535C), inactiveCaption(), rgb(0xF1F3F3), face});
    // Transparent at both ends, so that a button at rest shows the surface beneath it.
    StylerPager.setColours(ui::ControlKind::Button,
                           {Qt::transparent, Qt::transparent, rgb(0xC6C7CA), rgb(0x4C535C), inactiveCaption(),
                            rgb(0xF1F3F3), rgb(0xF1F3F3)});
    StylerPager.setColours(ui::ControlKind::Caption,
                           {rgb(0xCACDD1), rgb(0xCACDD1), Qt::gray, rgb(0x4C535C), inactiveCaption(), face, face});
    StylerPager.setColours(ui::ControlKind::PagerTabs, tabs());
    StylerPager.setColours(ui::ControlKind::PagerPage,
                           {face, face, rgb(0xBDBFC1), rgb(0x4C535C), inactiveCaption(), face, face});
}

// Takes nothing from the palette, so panels look the same under any system colours.
void TGGStyle::GG_AssignStylerPanel(ui::Styler& StylerPanel)
{
    // Flat: one colour from top to bottom, collapsed or not.
    StylerPanel.setColours(
        ui::ControlKind::Panel,
        {rgb(0xF3F5F9), rgb(0xF3F5F9), rgb(0xC6C7CA), Qt::black, rgb(0xE4E7EE), rgb(0xD0D4DD), rgb(0xD0D4DD)});
}
