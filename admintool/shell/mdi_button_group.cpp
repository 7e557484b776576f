/*
 * Keeps a bar of buttons in step with the children of an MDI area. AddButton ties a button to a
 * child through the item's Data pointer, and the lookups go through that pointer. Activation in
 * the area selects the matching button, destruction of a child removes its button, and a chosen
 * button activates its child; these paths report through OnChange.
 */
#include "admintool/shell/mdi_button_group.h"

#include "admintool/common/wyn_error.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWheelEvent>

namespace wyn {

namespace {

// Runs while the base class argument is evaluated, so a refused owner throws before the new bar
// becomes its child. For the same reason the search for an existing bar cannot find the one being
// built.
QWidget* checkedOwner(QWidget* owner, QMdiArea* area)
{
    if (!owner || !owner->isWindow())
        throw WynError(QStringLiteral("MDIButtonGroup can be put only on Form."));
    if (!area || area->window() != owner)
        throw WynError(QStringLiteral("MDIButtonGroup can be put only on MDIForm."));
    if (!owner->findChildren<TMDIButtonGroup*>().isEmpty())
        throw WynError(QStringLiteral("Only one MDIButtonGroup can be put on MDIForm."));
    return owner;
}

} // namespace

TMDIButtonGroup::TMDIButtonGroup(QWidget* owner, QMdiArea* area)
    : TButtonGroupEx(checkedOwner(owner, area)),
      m_area(area)
{
    setObjectName(QStringLiteral("mdibg"));
    setButtonSize({100, 22});
    connect(m_area, &QMdiArea::subWindowActivated, this, &TMDIButtonGroup::childActivated);
}

void TMDIButtonGroup::AddButton(QMdiSubWindow* child, int imageIndex, const QString& hint)
{
    if (!child || GetChildIndex(child) >= 0)
        return;
    Item button;
    button.Caption = child->windowTitle();
    button.Hint = hint;
    button.ImageIndex = imageIndex;
    // Stored as a QObject pointer because childDestroyed receives one, at a time when the child
    // can no longer be used as a sub-window.
    button.Data = QVariant::fromValue(static_cast<QObject*>(child));
    const int index = addItem(button);
    child->setToolTip(hint);
    connect(child, &QObject::destroyed, this, &TMDIButtonGroup::childDestroyed);
    setItemIndex(index);
}

int TMDIButtonGroup::GetChildIndex(const QMdiSubWindow* child) const
{
    for (int i = 0; i < count(); ++i)
        if (item(i).Data.value<QObject*>() == child)
            return i;
    return -1;
}

QMdiSubWindow* TMDIButtonGroup::GetChild(int index) const
{
    return index >= 0 && index < count() ? qobject_cast<QMdiSubWindow*>(item(index).Data.value<QObject*>()) : nullptr;
}

QString TMDIButtonGroup::GetCaption(int index) const
{
    return index >= 0 && index < count() ? item(index).Caption : QString();
}

int TMDIButtonGroup::GetGlyph(int index) const
{
    return index >= 0 && index < count() ? item(index).ImageIndex : -1;
}

QString TMDIButtonGroup::GetHint(int index) const
{
    return index >= 0 && index < count() ? item(index).Hint : QString();
}

void TMDIButtonGroup::SetCaption(int index, const QString& value)
{
    if (index >= 0 && index < count()) {
        item(index).Caption = value;
        update();
    }
}

void TMDIButtonGroup::SetGlyph(int index, int value)
{
    if (index >= 0 && index < count()) {
        item(index).ImageIndex = value;
        update();
    }
}

void TMDIButtonGroup::SetHint(int index, const QString& value)
{
    if (index >= 0 && index < count())
        item(index).Hint = value;
}

int TMDIButtonGroup::MDIChildCount() const
{
    // Counts the buttons that lead to a child, whereas MinimizedCount asks the area and so
    // includes children without a button.
    int children = 0;
    for (int i = 0; i < count(); ++i)
        if (GetChild(i))
            ++children;
    return children;
}

int TMDIButtonGroup::MinimizedCount() const
{
    int minimized = 0;
    for (QMdiSubWindow* child : m_area->subWindowList())
        if (child->isMinimized())
            ++minimized;
    return minimized;
}

void TMDIButtonGroup::CloseAll()
{
    // A copy of the list is walked, since closing children can change the area's own list on the
    // way.
    const QList<QMdiSubWindow*> children = m_area->subWindowList();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->close();
}

void TMDIButtonGroup::DestroyAll()
{
    // Each delete reaches childDestroyed, so the buttons disappear one by one and OnChange reports
    // mdiClose for each.
    const QList<QMdiSubWindow*> children = m_area->subWindowList();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        delete *it;
}

void TMDIButtonGroup::MinimizeAll()
{
    for (QMdiSubWindow* child : m_area->subWindowList())
        child->showMinimized();
}

void TMDIButtonGroup::childActivated(QMdiSubWindow* child)
{
    // Remembered even when the child has no button or is null, because childDestroyed selects by
    // it afterwards.
    m_activeChild = child;
    const int index = GetChildIndex(child);
    if (index < 0)
        return;
    setItemIndex(index);
    if (OnChange)
        OnChange(this, TMDIAction::mdiOpen);
}

void TMDIButtonGroup::childDestroyed(QObject* child)
{
    int index = -1;
    for (int i = 0; i < count(); ++i)
        if (item(i).Data.value<QObject*>() == child)
            index = i;
    if (index < 0)
        return;
    removeItem(index);
    // The area itself may be going: its active child is the one it last reported.
    const QObject* active = m_activeChild == child ? nullptr : m_activeChild.data();
    // Searched only after the removal, since later buttons have moved up: with button 1 gone, an
    // active child at 3 is now at 2. With no active child left, -1 clears the selection.
    int activeIndex = -1;
    for (int i = 0; active && i < count(); ++i)
        if (item(i).Data.value<QObject*>() == active)
            activeIndex = i;
    setItemIndex(activeIndex);
    if (OnChange)
        OnChange(this, TMDIAction::mdiClose);
}

void TMDIButtonGroup::buttonChosen(int index)
{
    TMDIAction action = TMDIAction::mdiActivate;
    // The handler gets index and action by reference: it may redirect the choice to another
    // button, or set mdiNone to cancel it before anything changes.
    if (OnBeforeChange)
        OnBeforeChange(this, index, action);
    if (action == TMDIAction::mdiNone)
        return;
    setItemIndex(index);
    if (QMdiSubWindow* child = GetChild(index)) {
        if (child->isMinimized())
            child->showNormal();
        child->show();
        // When this changes the active child, childActivated can run from here, so OnChange may
        // report mdiOpen before the mdiActivate below.
        m_area->setActiveSubWindow(child);
        child->raise();
    }
    if (OnChange)
        OnChange(this, TMDIAction::mdiActivate);
}

void TMDIButtonGroup::wheelEvent(QWheelEvent* event)
{
    // Accepted without calling the base class, so the wheel does nothing on the bar and the event
    // does not travel on to the parent.
    event->accept();
}

} // namespace wyn
