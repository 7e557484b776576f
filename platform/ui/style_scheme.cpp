/*
 * Stores colours per kind of control and turns them into style sheet fragments. A lookup tries the
 * scheme's own entries first and then the default scheme, which is built once on first use. The
 * sheet methods read through the same lookup, so a scheme that sets only a few kinds still gives
 * usable fragments for the rest.
 */
#include "platform/ui/style_scheme.h"

namespace ui {

namespace {

// Must set every ControlKind, because the other schemes fall back on this one; a kind left out
// here would come back as a set of invalid colours.
StyleScheme makeDefaultScheme()
{
    StyleScheme scheme(QStringLiteral("Défaut"));
    const QColor border(0x8D, 0xB2, 0xE3);
    const QColor text(0x15, 0x42, 0x8B);
    const QColor hot(0xFF, 0xE7, 0xA2);
    const QColor down(0xFF, 0xB8, 0x6C);
    const QColor checked(0xFF, 0xD5, 0x8A);
    scheme.setColours(ControlKind::Caption,
                      {QColor(0xE3, 0xEF, 0xFF), QColor(0xC4, 0xDA, 0xFA), border, text, hot, down, checked});
    // The checked colour equals the top colour of the ribbon page below, so the selected tab runs
    // into its page.
    scheme.setColours(
        ControlKind::RibbonTabs,
        {QColor(0xBF, 0xDB, 0xFF), QColor(0xBF, 0xDB, 0xFF), border, text, hot, down, QColor(0xF3, 0xF8, 0xFF)});
    scheme.setColours(ControlKind::RibbonPage,
                      {QColor(0xF3, 0xF8, 0xFF), QColor(0xD5, 0xE5, 0xFA), border, text, hot, down, checked});
    scheme.setColours(
        ControlKind::RibbonGroup,
        {QColor(0xE8, 0xF1, 0xFD), QColor(0xC7, 0xD9, 0xF1), border, QColor(0x3E, 0x6A, 0xAA), hot, down, checked});
    scheme.setColours(ControlKind::Button,
                      {Qt::transparent, Qt::transparent, QColor(0xDB, 0xCE, 0x99), text, hot, down, checked});
    scheme.setColours(ControlKind::QuickBar,
                      {QColor(0xD7, 0xE6, 0xF9), QColor(0xC2, 0xD8, 0xF5), border, text, hot, down, checked});
    scheme.setColours(ControlKind::NavigationPane,
                      {QColor(0xE3, 0xEF, 0xFF), QColor(0xAD, 0xD1, 0xFF), border, text, hot, down, checked});
    scheme.setColours(
        ControlKind::TabSet,
        {QColor(0xBF, 0xDB, 0xFF), QColor(0x9E, 0xBE, 0xF5), border, text, hot, down, QColor(0xFF, 0xFF, 0xFF)});
    const QColor panel(0xDA, 0xE6, 0xF4);
    scheme.setColours(ControlKind::Panel, {panel, panel, border, text, hot, down, checked});
    scheme.setColours(ControlKind::GlowButton,
                      {QColor(0xE3, 0xEF, 0xFF), QColor(0xC4, 0xDA, 0xFA), border, text, hot, down, checked});
    scheme.setColours(ControlKind::ToolBar,
                      {QColor(0xE3, 0xEF, 0xFF), QColor(0xAD, 0xD1, 0xFF), border, text, hot, down, checked});
    scheme.setColours(ControlKind::ToolBarButton, {Qt::transparent, Qt::transparent, border, text, hot, down, checked});
    scheme.setColours(ControlKind::ToolBarCaption,
                      {QColor(0xE3, 0xEF, 0xFF), QColor(0xC4, 0xDA, 0xFA), border, text, hot, down, checked});
    scheme.setColours(ControlKind::DockBackground, {panel, QColor(0xBF, 0xDB, 0xFF), border, text, hot, down, checked});
    scheme.setColours(
        ControlKind::RibbonGroupCaption,
        {QColor(0xC2, 0xD8, 0xF1), QColor(0xC2, 0xD8, 0xF1), border, QColor(0x3E, 0x6A, 0xAA), hot, down, checked});
    // White for the selected tab matches the white pager page.
    scheme.setColours(ControlKind::PagerTabs,
                      {QColor(0xBF, 0xDB, 0xFF), QColor(0x9E, 0xBE, 0xF5), border, text, hot, down, Qt::white});
    scheme.setColours(ControlKind::PagerPage, {Qt::white, Qt::white, border, text, hot, down, checked});
    scheme.setColours(ControlKind::Form, {panel, panel, border, text, hot, down, checked});
    return scheme;
}

QString gradient(const ControlColours& c)
{
    // HexArgb keeps the alpha: Qt::transparent is written #00000000, while the plain name() would
    // give #000000, opaque black.
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
        .arg(c.background.name(QColor::HexArgb), c.backgroundEnd.name(QColor::HexArgb));
}

} // namespace

StyleScheme::StyleScheme(const QString& name) : m_name(name) {}

const StyleScheme& StyleScheme::defaultScheme()
{
    // A function static, so it exists whenever it is first asked for, whatever the order in which
    // other statics are set up. Its address also identifies it in colours().
    static const StyleScheme scheme = makeDefaultScheme();
    return scheme;
}

ControlColours StyleScheme::colours(ControlKind kind) const
{
    const auto found = m_colours.constFind(int(kind));
    if (found != m_colours.constEnd())
        return *found;
    // Ends the fallback: without this test the default scheme would call itself endlessly for a
    // kind it lacks. A copy of the default scheme has another address and falls back like any
    // other scheme.
    if (this == &defaultScheme())
        return {};
    return defaultScheme().colours(kind);
}

void StyleScheme::setColours(ControlKind kind, const ControlColours& colours)
{
    m_colours.insert(int(kind), colours);
}

// The fragment ends with a newline, so several can be joined into one sheet.
QString StyleScheme::backgroundSheet(ControlKind kind, const QString& selector) const
{
    const ControlColours c = colours(kind);
    return QStringLiteral("%1 { background: %2; color: %3; }\n").arg(selector, gradient(c), c.text.name());
}

// Ignores the kind's background colours: a button at rest is transparent. Its border is there from
// the start, also transparent, so the content does not shift when a state colours it. The state
// rules have equal weight and the last match wins, so a checked button keeps its checked colour
// under the mouse and while pressed.
QString StyleScheme::buttonSheet(ControlKind kind, const QString& selector) const
{
    const ControlColours c = colours(kind);
    return QStringLiteral("%1 { background: transparent; color: %2; border: 1px solid transparent; border-radius: 3px; "
                          "padding: 2px; }\n"
                          "%1:hover { background: %3; border-color: %4; }\n"
                          "%1:pressed { background: %5; border-color: %4; }\n"
                          "%1:checked { background: %6; border-color: %4; }\n"
                          "%1:disabled { color: gray; }\n")
        .arg(selector, c.text.name(), c.hot.name(), c.border.name(), c.down.name(), c.checked.name());
}

} // namespace ui
