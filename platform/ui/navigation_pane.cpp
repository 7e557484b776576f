/*
 * Builds a side bar in which panels, buttons, visibility flags and captions sit in parallel lists
 * under one index, which is also the panel's page in the stack. Clicks, new panels and changes of
 * visibility all go through setCurrentIndex(), the one place that changes the shown panel. An
 * index of -1 means that no panel is shown.
 */
#include "platform/ui/navigation_pane.h"

#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

NavigationPane::NavigationPane(QWidget* parent) : QWidget(parent)
{
    // A QWidget subclass does not paint a style sheet's background without this attribute, and
    // setStyleScheme() relies on it.
    setAttribute(Qt::WA_StyledBackground);
    setProperty("navigationPart", QStringLiteral("pane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("navigationHeader"));
    m_header->setProperty("navigationPart", QStringLiteral("header"));
    m_header->setContentsMargins(6, 3, 6, 3);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    layout->addWidget(m_header);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    m_buttonColumn = new QVBoxLayout;
    m_buttonColumn->setSpacing(1);
    layout->addLayout(m_buttonColumn);
    setStyleScheme(StyleScheme::defaultScheme());
}

QWidget* NavigationPane::addPanel(const QString& name, const QString& caption, const QIcon& icon)
{
    auto* panel = new QWidget(m_stack);
    panel->setObjectName(name);
    auto* content = new QVBoxLayout(panel);
    content->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(panel);
    auto* button = new QToolButton(this);
    button->setObjectName(name + QStringLiteral("Button"));
    button->setProperty("navigationPart", QStringLiteral("button"));
    button->setText(caption);
    button->setIcon(icon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_buttonColumn->addWidget(button);
    // Taken before the lists grow, so it is the new panel's position in them and in the stack. The
    // click handler keeps it by value: removing or reordering panels would make buttons open the
    // wrong one.
    const int index = int(m_panels.size());
    m_panels << panel;
    m_buttons << button;
    m_visible << true;
    m_captions << caption;
    connect(button, &QToolButton::clicked, this, [this, index] { setCurrentIndex(index); });
    // Taken for the first panel, and for one added while all the others are hidden. The lists must
    // be filled by now, as setCurrentIndex() reads the flag and the caption.
    if (m_current < 0)
        setCurrentIndex(index);
    else
        button->setChecked(false);
    return panel;
}

int NavigationPane::indexOf(const QWidget* panel) const
{
    for (int i = 0; i < m_panels.size(); ++i)
        if (m_panels.at(i) == panel)
            return i;
    return -1;
}

QString NavigationPane::caption(int index) const
{
    return m_captions.value(index);
}

void NavigationPane::setPanelVisible(int index, bool visible)
{
    if (index < 0 || index >= m_panels.size())
        return;
    m_visible[index] = visible;
    m_buttons.at(index)->setVisible(visible);
    // The flag is already cleared here, so firstVisible() cannot return the panel being hidden.
    // With panels 0, 1 and 2 visible and 1 shown, hiding 1 shows 0; hiding the last visible one
    // gives -1.
    if (!visible && index == m_current)
        setCurrentIndex(firstVisible());
    else if (visible && m_current < 0)
        setCurrentIndex(index);
}

bool NavigationPane::isPanelVisible(int index) const
{
    // An index out of range counts as hidden, which is how setCurrentIndex() comes to refuse one
    // that is too large.
    return m_visible.value(index, false);
}

int NavigationPane::firstVisible() const
{
    for (int i = 0; i < m_visible.size(); ++i)
        if (m_visible.at(i))
            return i;
    return -1;
}

void NavigationPane::setCurrentIndex(int index)
{
    // A negative index gets through on purpose: it is how the pane is emptied.
    if (index >= 0 && !isPanelVisible(index))
        return;
    // Must run before the early return below: clicking the current panel's checkable button
    // unchecks it, and this loop checks it again.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setChecked(i == index);
    if (index == m_current)
        return;
    m_current = index;
    if (index >= 0) {
        m_stack->setCurrentIndex(index);
        m_stack->show();
        m_header->setText(m_captions.at(index));
    } else {
        m_stack->hide();
        m_header->clear();
    }
    // Emitted last, so that listeners find the index, page and header already changed.
    emit currentChanged(index);
}

void NavigationPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

void NavigationPane::setStyleScheme(const StyleScheme& scheme)
{
    const ControlColours pane = scheme.colours(ControlKind::NavigationPane);
    // arg() applies to the last literal alone, so a percent sign in the two sheets before it is
    // left as it is.
    setStyleSheet(scheme.backgroundSheet(ControlKind::NavigationPane, QStringLiteral("QLabel#navigationHeader"))
                  + scheme.buttonSheet(ControlKind::Button, QStringLiteral("QToolButton[navigationPart=\"button\"]"))
                  + QStringLiteral("QWidget[navigationPart=\"pane\"] { background: %1; border: 1px solid %2; }\n")
                        .arg(pane.background.name(), pane.border.name()));
}

} // namespace ui
