/*
 * Turns a look into a complete StyleScheme. scheme() uses the enum value as an index into kLooks,
 * and build() spreads the ten base colours of that row over the kinds of control. Rows and enum
 * values are tied by position alone, so both lists must be changed together and in the same order.
 * build() sets every ControlKind, so a look does not fall back on the default scheme's colours.
 */
#include "platform/ui/style_looks.h"

namespace ui {

namespace {

// What a look is made of; the kinds of controls mix these.
struct LookColours {
    const char* name;
    // The colours are written 0xRRGGBB with no alpha byte; build() makes them opaque.
    QRgb light; // top of bars and captions
    QRgb dark; // bottom of bars and captions
    QRgb border;
    QRgb text;
    QRgb hot; // under the mouse
    QRgb down; // pressed
    QRgb checked; // selected tab, checked button
    // Also the lower end of the ribbon page's gradient and the upper end of the dock background's.
    QRgb panel; // panels and docks
    QRgb form; // the windows' own background
    // Text of captions and tool bar captions; when it is pure white, the ribbon tabs use it too.
    QRgb captionText;
};

// clang-format off
const LookColours kLooks[] = {
    {"Windows XP",         0xF4F3EE, 0xD8D4C4, 0xACA899, 0x000000, 0xC1D2EE, 0x98B5E2, 0xE1E6E8, 0xECE9D8, 0xECE9D8, 0x000000},
    {"Office 2003 bleu",   0xE3EFFF, 0x7BA4E0, 0x002D96, 0x000000, 0xFFEEC2, 0xFE8E4B, 0xFFC06F, 0xC3DAF9, 0xD6E7FC, 0x15428B},
    {"Office 2003 olive",  0xF4F7DE, 0xB7C691, 0x758D5E, 0x000000, 0xFFEEC2, 0xFE8E4B, 0xFFC06F, 0xEEF0D5, 0xF1F2E2, 0x3F5D38},
    {"Office 2003 argent", 0xF3F3F7, 0xC0C0D3, 0x7C7C94, 0x000000, 0xFFEEC2, 0xFE8E4B, 0xFFC06F, 0xE6E6EE, 0xEEEEF4, 0x4C535C},
    {"Office 2003 classique", 0xF9F8F7, 0xD4D0C8, 0x808080, 0x000000, 0xB6BDD2, 0x8592B5, 0xD4D5D8, 0xD4D0C8, 0xD4D0C8, 0x0A246A},
    {"Office 2007 Luna",   0xE3EFFF, 0xC4DAFA, 0x8DB2E3, 0x15428B, 0xFFE7A2, 0xFFB86C, 0xFFD58A, 0xBFDBFF, 0xDAE6F4, 0x15428B},
    {"Office 2007 Obsidian", 0xE9EBED, 0xBEC0C5, 0x9199A4, 0x464646, 0xFFE7A2, 0xFFB86C, 0xFFD58A, 0xC5C8CD, 0x535353, 0xFFFFFF},
    {"Office 2007 argent", 0xF2F2F5, 0xD0D4DD, 0xA4ABB6, 0x4C535C, 0xFFE7A2, 0xFFB86C, 0xFFD58A, 0xDDDFE4, 0xE6E8EC, 0x4C535C},
    {"Windows Vista",      0xFFFFFF, 0xE5EEF7, 0xAEC3D7, 0x000000, 0xE3F1FB, 0xCCE4F7, 0xDDEEFA, 0xF0F0F0, 0xF0F0F0, 0x1E395B},
    {"Windows 7",          0xFBFDFF, 0xDCE6F4, 0xA7B5C8, 0x1E395B, 0xFDE9AD, 0xF8CF6B, 0xFDE5A0, 0xE9EEF5, 0xF0F0F0, 0x1E395B},
    {"Terminal",           0xF0F0F0, 0xF0F0F0, 0x808080, 0x000000, 0xC0C0C0, 0xA0A0A0, 0xB0B0B0, 0xD4D0C8, 0xD4D0C8, 0x000000},
    {"Office 2010 noir",   0xC9C9C9, 0x8F8F8F, 0x4F4F4F, 0x1A1A1A, 0xFDEBA9, 0xF8CF6B, 0xFDE5A0, 0x6B6B6B, 0x535353, 0xFFFFFF},
    {"Office 2010 bleu",   0xFFFFFF, 0xDBE6F4, 0xA7BAD7, 0x1E395B, 0xFDEBA9, 0xF8CF6B, 0xFDE5A0, 0xCFDDEE, 0xDFE9F5, 0x1E395B},
    {"Office 2010 argent", 0xFFFFFF, 0xD4D6DA, 0xA5ACB5, 0x3B3B3B, 0xFDEBA9, 0xF8CF6B, 0xFDE5A0, 0xE9ECEE, 0xF0F1F3, 0x3B3B3B},
};
// clang-format on

StyleScheme build(const LookColours& look)
{
    // fromRgb() ignores the alpha bits, so 0xF4F3EE becomes an opaque colour although its top byte
    // is zero.
    const QColor light = QColor::fromRgb(look.light);
    const QColor dark = QColor::fromRgb(look.dark);
    const QColor border = QColor::fromRgb(look.border);
    const QColor text = QColor::fromRgb(look.text);
    const QColor hot = QColor::fromRgb(look.hot);
    const QColor down = QColor::fromRgb(look.down);
    const QColor checked = QColor::fromRgb(look.checked);
    const QColor panel = QColor::fromRgb(look.panel);
    const QColor form = QColor::fromRgb(look.form);
    const QColor captionText = QColor::fromRgb(look.captionText);
    // The values follow the field order of ControlColours. The five optional colours after checked
    // stay invalid, which readers take as "not given".
    const ControlColours bar{light, dark, border, text, hot, down, checked};

    StyleScheme scheme(QString::fromUtf8(look.name));
    scheme.setColours(ControlKind::Caption, {light, dark, border, captionText, hot, down, checked});
    // The tab strip is flat and the selected tab takes the light colour, where the page's gradient
    // starts. A white caption colour marks a look with a dark frame: Obsidian gets white tab text
    // here instead of its 0x464646.
    scheme.setColours(ControlKind::RibbonTabs,
                      {dark, dark, border, captionText == Qt::white ? Qt::white : text, hot, down, light});
    scheme.setColours(ControlKind::RibbonPage, {light, panel, border, text, hot, down, checked});
    scheme.setColours(ControlKind::RibbonGroup, {light, dark, border, text, hot, down, checked});
    scheme.setColours(ControlKind::RibbonGroupCaption, {dark, dark, border, text, hot, down, checked});
    // Transparent at rest, so whatever lies behind the button shows through.
    scheme.setColours(ControlKind::Button, {Qt::transparent, Qt::transparent, border, text, hot, down, checked});
    scheme.setColours(ControlKind::QuickBar, bar);
    scheme.setColours(ControlKind::NavigationPane, bar);
    scheme.setColours(ControlKind::TabSet, {light, dark, border, text, hot, down, checked});
    scheme.setColours(ControlKind::Panel, {panel, panel, border, text, hot, down, checked});
    scheme.setColours(ControlKind::GlowButton, bar);
    scheme.setColours(ControlKind::ToolBar, bar);
    scheme.setColours(ControlKind::ToolBarButton, {Qt::transparent, Qt::transparent, border, text, hot, down, checked});
    scheme.setColours(ControlKind::ToolBarCaption, {light, dark, border, captionText, hot, down, checked});
    scheme.setColours(ControlKind::DockBackground, {panel, dark, border, text, hot, down, checked});
    scheme.setColours(ControlKind::PagerTabs, {light, dark, border, text, hot, down, checked});
    scheme.setColours(ControlKind::PagerPage, {light, light, border, text, hot, down, checked});
    scheme.setColours(ControlKind::Form, {form, form, border, text, hot, down, checked});
    return scheme;
}

} // namespace

StyleScheme StyleLooks::scheme(Look look)
{
    // The index is not checked, so each Look needs its row: Look::Windows7 is 9 and takes the
    // tenth row, "Windows 7".
    return build(kLooks[int(look)]);
}

} // namespace ui
