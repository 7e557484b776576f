/*
 * Lays out one framed group: a row of large buttons above a centred caption. Both ways of adding a
 * button start from newButton, which sets the common look, appends to the row and records the
 * button in m_buttons. They then attach an action or a menu, and connect the button's triggered
 * signal to commandRun, so a listener hears of a command whichever button it came from.
 */
#include "platform/ui/ribbon_group.h"

#include "platform/ui/action_link.h"
#include "platform/ui/ribbon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int kLargeIcon = 32;

} // namespace

RibbonGroup::RibbonGroup(const QString& name, const QString& caption, QWidget* parent)
    : QFrame(parent),
      m_caption(caption)
{
    setObjectName(name);
    // The ribbon's style sheet selects groups, captions and buttons by this property, not by class
    // or name.
    setProperty("ribbonPart", QStringLiteral("group"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(3, 2, 3, 1);
    column->setSpacing(1);
    m_row = new QHBoxLayout;
    m_row->setSpacing(2);
    // The stretch gives the row all spare height, and the buttons' expanding vertical policy lets
    // them fill it.
    column->addLayout(m_row, 1);
    m_captionLabel = new QLabel(Ribbon::plainText(caption), this);
    m_captionLabel->setObjectName(name + QStringLiteral("Caption"));
    m_captionLabel->setProperty("ribbonPart", QStringLiteral("groupCaption"));
    m_captionLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_captionLabel);
}

QToolButton* RibbonGroup::newButton()
{
    auto* button = new QToolButton(this);
    button->setProperty("ribbonPart", QStringLiteral("button"));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(kLargeIcon, kLargeIcon));
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_row->addWidget(button);
    m_buttons << button;
    return button;
}

QToolButton* RibbonGroup::addLargeButton(QAction* action)
{
    QToolButton* button = newButton();
    button->setObjectName(QStringLiteral("bt") + action->objectName());
    button->setDefaultAction(action);
    ActionLink::follow(button, action);
    connect(button, &QToolButton::triggered, this, &RibbonGroup::commandRun);
    return button;
}

// With an action of its own the button is split: the main part runs the action, the arrow opens
// the menu, and caption and icon are unused. Without one, a press anywhere opens the menu.
QToolButton* RibbonGroup::addMenuButton(const QString& name, const QString& caption, const QIcon& icon, QMenu* menu,
                                        QAction* own)
{
    QToolButton* button = newButton();
    if (own) {
        button->setDefaultAction(own);
        ActionLink::follow(button, own);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    } else {
        button->setText(caption);
        button->setIcon(icon);
        button->setPopupMode(QToolButton::InstantPopup);
        // The style draws the menu's arrow in the bottom right corner, over
        // the text of a caption as wide as the button: room for it on both
        // sides keeps the centred text clear of it.
        const int arrow = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
        // A caption 60 pixels wide with a 12 pixel arrow gives 60 + 24 + 8 = 92. The text is
        // measured without its accelerator marks.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(Ribbon::plainText(caption)) + 2 * arrow + 8);
    }
    if (!name.isEmpty())
        button->setObjectName(name);
    // The button does not take ownership, so the menu must be owned elsewhere.
    button->setMenu(menu);
    // QToolButton emits triggered for its default action and for its menu's actions, so this
    // covers both kinds of button.
    connect(button, &QToolButton::triggered, this, &RibbonGroup::commandRun);
    return button;
}

} // namespace ui
