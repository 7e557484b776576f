#pragma once
// Ties a control to an action shown elsewhere: the control is hidden while the
// action is hidden and greyed while it is disabled, so that one switch on the
// action reaches every button that offers it, in any window. A linked button
// also runs the action when clicked.

class QAbstractButton;
class QAction;
class QWidget;

namespace ui {

class ActionLink {
public:
    // Visibility and enablement of the widget follow the action for as long as both live.
    static void follow(QWidget* widget, QAction* action);
    // As follow(), and a click on the button triggers the action.
    static void link(QAbstractButton* button, QAction* action);
};

} // namespace ui
