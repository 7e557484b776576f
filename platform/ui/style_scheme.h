#pragma once
// The colours the ribbon, the navigation pane and the window tab set paint
// with, per kind of control: background (with the end of its gradient),
// border, text, and the hot (under the mouse), down and checked states. One
// default scheme; the application's styles supply the others.

#include <QColor>
#include <QHash>
#include <QString>

namespace ui {

enum class ControlKind {
    Caption,
    RibbonTabs,
    RibbonPage,
    RibbonGroup,
    Button,
    QuickBar,
    NavigationPane,
    TabSet,
    // The parts the application's stylers dress on forms and frames.
    Panel,
    GlowButton,
    ToolBar,
    ToolBarButton,
    ToolBarCaption,
    DockBackground,
    RibbonGroupCaption,
    PagerTabs,
    PagerPage,
    Form
};

struct ControlColours {
    QColor background;
    QColor backgroundEnd;
    QColor border;
    QColor text;
    QColor hot;
    QColor down;
    QColor checked;
    // Where a look gives them: the ends of the hot and down gradients, the
    // border of the hot, down and checked states, the disabled colour and
    // the lower half (mirror) of a glow.
    QColor hotEnd{};
    QColor downEnd{};
    QColor stateBorder{};
    QColor disabled{};
    QColor mirror{};
};

class StyleScheme {
public:
    explicit StyleScheme(const QString& name = {});

    const QString& name() const { return m_name; }
    // The colours of a kind; the default scheme's when this one leaves it out.
    ControlColours colours(ControlKind kind) const;
    void setColours(ControlKind kind, const ControlColours& colours);

    // A blue two-tone look close to the desktop office suites users know.
    static const StyleScheme& defaultScheme();

    // A style sheet fragment painting widgets of the given selector in a kind's colours.
    QString backgroundSheet(ControlKind kind, const QString& selector) const;
    QString buttonSheet(ControlKind kind, const QString& selector) const;

private:
    QString m_name;
    QHash<int, ControlColours> m_colours;
};

} // namespace ui
