/*
 * Keeps the colours of one part of a look and applies them to the attached widgets, through a
 * scheme, a style sheet or a palette according to the widget's class. attach() records the widget
 * here and leaves a pointer back to the styler in a property of the widget. take(), setColours()
 * and setActive() only store their values; refresh() must follow for widgets already attached to
 * show them. Nothing is painted while the styler is inactive.
 */
#include "platform/ui/styler.h"

#include "platform/ui/mdi_tab_set.h"
#include "platform/ui/navigation_pane.h"
#include "platform/ui/ribbon.h"

#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

namespace ui {

namespace {

// attach() writes this property and stylerOf() reads it; a widget has one value for it, hence one
// styler.
constexpr const char* kStylerProperty = "uiStyler";

// Without a valid bottom colour the gradient is flat, since both stops get the top colour.
QString gradient(const QColor& top, const QColor& bottom)
{
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
        .arg(top.name(QColor::HexArgb), (bottom.isValid() ? bottom : top).name(QColor::HexArgb));
}

// Only an invalid colour counts as missing; Qt::transparent is valid and is kept.
QColor or_(const QColor& colour, const QColor& fallback)
{
    return colour.isValid() ? colour : fallback;
}

// A tab that is neither selected nor hot: its mirror colour when the look
// gives one, otherwise the strip shows through.
QColor tabColour(const ControlColours& tabs)
{
    return or_(tabs.mirror, Qt::transparent);
}

} // namespace

// Starts with the default colours, so colours() has entries for the part before any look is given.
Styler::Styler(Part part, QObject* parent) : QObject(parent), m_part(part)
{
    take(StyleScheme::defaultScheme());
}

// Decides what take() copies. A kind outside the part can still be asked for, but its colours then
// come from the default scheme unless setColours() stored some.
QList<ControlKind> Styler::kindsOf(Part part)
{
    switch (part) {
    case Part::Panel: return {ControlKind::Panel};
    case Part::PanelButton: return {ControlKind::Panel, ControlKind::GlowButton};
    case Part::Bar:
        return {ControlKind::ToolBar,        ControlKind::ToolBarButton, ControlKind::ToolBarCaption,
                ControlKind::DockBackground, ControlKind::GlowButton,    ControlKind::NavigationPane,
                ControlKind::QuickBar};
    case Part::Pager:
        return {ControlKind::Caption,     ControlKind::RibbonTabs,         ControlKind::RibbonPage,
                ControlKind::RibbonGroup, ControlKind::RibbonGroupCaption, ControlKind::Button,
                ControlKind::PagerTabs,   ControlKind::PagerPage,          ControlKind::GlowButton};
    case Part::TabSet: return {ControlKind::TabSet, ControlKind::GlowButton};
    }
    // Reached only for a value outside the enum.
    return {};
}

void Styler::setColours(ControlKind kind, const ControlColours& colours)
{
    m_scheme.setColours(kind, colours);
}

void Styler::take(const StyleScheme& scheme)
{
    // Starting from an empty scheme drops earlier setColours() entries, including those for kinds
    // outside the part.
    m_scheme = StyleScheme(scheme.name());
    // scheme.colours() resolves the source's own gaps, so kinds it lacks are copied here with the
    // default colours.
    for (ControlKind kind : kindsOf(m_part))
        m_scheme.setColours(kind, scheme.colours(kind));
    m_custom = false;
}

void Styler::attach(QWidget* widget)
{
    if (!widget)
        return;
    // The previous styler must forget the widget, or its next refresh() would paint over this
    // one's colours.
    if (Styler* previous = stylerOf(widget); previous && previous != this)
        previous->m_widgets.removeAll(widget);
    widget->setProperty(kStylerProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    // Attaching the same widget again adds no second entry, but still paints it.
    if (!m_widgets.contains(widget))
        m_widgets << widget;
    if (m_active)
        paint(widget);
}

// A destroyed widget leaves a null QPointer in the list, which is skipped here. The result is a
// separate list, so the caller can attach widgets while going through it.
QList<QWidget*> Styler::widgets() const
{
    QList<QWidget*> alive;
    for (const QPointer<QWidget>& widget : m_widgets)
        if (widget)
            alive << widget;
    return alive;
}

// Null for a widget that was never attached: the missing property reads as a null QObject pointer,
// which qobject_cast passes on.
Styler* Styler::stylerOf(const QWidget* widget)
{
    return qobject_cast<Styler*>(widget->property(kStylerProperty).value<QObject*>());
}

void Styler::refresh()
{
    if (!m_active)
        return;
    for (QWidget* widget : widgets())
        paint(widget);
}

// The widget's class, not the part, chooses the branch. A plain widget given to a Bar styler is
// therefore painted with Panel colours, which that part does not hold and takes from the default
// scheme.
void Styler::paint(QWidget* widget) const
{
    // Our own widgets paint themselves from a scheme.
    if (auto* ribbon = qobject_cast<Ribbon*>(widget))
        ribbon->setStyleScheme(m_scheme);
    else if (auto* pane = qobject_cast<NavigationPane*>(widget))
        pane->setStyleScheme(m_scheme);
    else if (auto* tabs = qobject_cast<MdiTabSet*>(widget))
        tabs->setStyleScheme(m_scheme);
    else if (qobject_cast<QToolBar*>(widget))
        widget->setStyleSheet(toolBarSheet());
    else if (qobject_cast<QTabWidget*>(widget))
        widget->setStyleSheet(pagerSheet());
    else if (qobject_cast<QTabBar*>(widget))
        widget->setStyleSheet(tabBarSheet(ControlKind::TabSet));
    else
        paintPanel(widget);
    widget->update();
}

void Styler::paintPanel(QWidget* widget) const
{
    const ControlColours panel = colours(ControlKind::Panel);
    // Starting from the widget's own palette keeps the roles that are not set here.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, panel.background);
    palette.setColor(QPalette::WindowText, panel.text);
    widget->setPalette(palette);
    // Without this a plain child widget would not fill itself with the Window colour.
    widget->setAutoFillBackground(true);
}

QString Styler::toolBarSheet() const
{
    const ControlColours bar = colours(ControlKind::ToolBar);
    const ControlColours button = colours(ControlKind::ToolBarButton);
    // A look may leave the state border out; the ordinary border then serves for hover, pressed
    // and checked alike.
    const QColor stateBorder = or_(button.stateBorder, button.border);
    return QStringLiteral("QToolBar { background: %1; border: none; }\n"
                          "QToolBar QToolButton { background: %2; color: %3; border: 1px solid transparent; "
                          "padding: 2px; }\n"
                          "QToolBar QToolButton:hover { background: %4; border-color: %5; }\n"
                          "QToolBar QToolButton:pressed { background: %6; border-color: %5; }\n"
                          "QToolBar QToolButton:checked { background: %7; border-color: %5; }\n")
        .arg(gradient(bar.background, bar.backgroundEnd), gradient(button.background, button.backgroundEnd),
             button.text.name(), gradient(button.hot, or_(button.hotEnd, button.hot)), stateBorder.name(),
             gradient(button.down, or_(button.downEnd, button.down)), button.checked.name());
}

QString Styler::tabBarSheet(ControlKind kind) const
{
    const ControlColours tabs = colours(kind);
    const QColor stateBorder = or_(tabs.stateBorder, tabs.border);
    // The resting tab is written with its alpha, so a transparent one lets the strip show.
    // Excluding :selected from the hover rule keeps the selected tab's colour under the mouse.
    return QStringLiteral("QTabBar { background: %1; }\n"
                          "QTabBar::tab { background: %2; color: %3; border: 1px solid %4; padding: 2px 8px; }\n"
                          "QTabBar::tab:selected { background: %5; border-color: %6; }\n"
                          "QTabBar::tab:hover:!selected { background: %7; border-color: %6; }\n"
                          "QTabBar::tab:disabled { color: %8; }\n")
        .arg(gradient(tabs.background, tabs.backgroundEnd), tabColour(tabs).name(QColor::HexArgb), tabs.text.name(),
             tabs.border.name(), tabs.checked.name(), stateBorder.name(), tabs.hot.name(),
             or_(tabs.disabled, Qt::gray).name());
}

QString Styler::pagerSheet() const
{
    const ControlColours page = colours(ControlKind::PagerPage);
    QString sheet = QStringLiteral("QTabWidget::pane { background: %1; border: 1px solid %2; }\n")
                        .arg(gradient(page.background, page.backgroundEnd), page.border.name());
    const ControlColours tabs = colours(ControlKind::PagerTabs);
    const QColor stateBorder = or_(tabs.stateBorder, tabs.border);
    // A separate arg() call, so the numbering starts again at %1. The child selector limits the
    // rules to a tab widget's own bar; a free-standing QTabBar inside a page is not matched.
    sheet += QStringLiteral("QTabWidget > QTabBar::tab { background: %1; color: %2; border: 1px solid %3; "
                            "padding: 2px 8px; }\n"
                            "QTabWidget > QTabBar::tab:selected { background: %4; border-color: %5; }\n"
                            "QTabWidget > QTabBar::tab:hover:!selected { background: %6; border-color: %5; }\n")
                 .arg(tabColour(tabs).name(QColor::HexArgb), tabs.text.name(), tabs.border.name(), tabs.checked.name(),
                      stateBorder.name(), tabs.hot.name());
    return sheet;
}

} // namespace ui
