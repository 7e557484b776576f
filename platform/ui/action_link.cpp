/*
 * Mirrors an action's visible and enabled flags onto a widget, at once and after each change;
 * link() adds the click.
 */
#include "platform/ui/action_link.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

namespace ui {

void ActionLink::follow(QWidget* widget, QAction* action)
{
    if (!widget || !action)
        return;
    auto apply = [widget, action] {
        widget->setVisible(action->isVisible());
        widget->setEnabled(action->isEnabled());
    };
    apply();
    // With the widget as context, Qt ends the connection when either object dies, before apply
    // could use a dead pointer.
    QObject::connect(action, &QAction::changed, widget, apply);
}

void ActionLink::link(QAbstractButton* button, QAction* action)
{
    if (!button || !action)
        return;
    follow(button, action);
    QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}

} // namespace ui
