#pragma once
// The window bar of the main window: one button per MDI child, following the
// children's activation and destruction through the MDI area, and choosing a
// button activates its child. The owner must be the main window that holds
// the MDI area, and only one bar may sit on it.

#include "admintool/shell/button_group_ex.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <functional>

class QMdiArea;

namespace wyn {

enum class TMDIAction { mdiNone, mdiOpen, mdiActivate, mdiClose };

class TMDIButtonGroup : public TButtonGroupEx {
    Q_OBJECT
public:
    // Raises WynError when the owner is not a window, holds no MDI area, or already has a bar.
    TMDIButtonGroup(QWidget* owner, QMdiArea* area);

    // A null child, or one that already has a button, changes nothing.
    void AddButton(QMdiSubWindow* child, int imageIndex, const QString& hint);
    // The last child first; a child may refuse.
    void CloseAll();
    void DestroyAll();
    void MinimizeAll();

    int GetChildIndex(const QMdiSubWindow* child) const;
    QMdiSubWindow* GetChild(int index) const;
    QString GetCaption(int index) const;
    int GetGlyph(int index) const;
    QString GetHint(int index) const;
    void SetCaption(int index, const QString& value);
    void SetGlyph(int index, int value);
    void SetHint(int index, const QString& value);

    QMdiSubWindow* ActiveMDIChild() const { return GetChild(ItemIndex()); }
    int MDIChildCount() const;
    int MinimizedCount() const;
    QMdiArea* area() const { return m_area; }

    std::function<void(TMDIButtonGroup*, TMDIAction)> OnChange;
    std::function<void(TMDIButtonGroup*, int& index, TMDIAction& action)> OnBeforeChange;

    // What a click on button index does; open for the tests.
    void chooseButton(int index) { buttonChosen(index); }

protected:
    void buttonChosen(int index) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void childActivated(QMdiSubWindow* child);
    void childDestroyed(QObject* child);

    QMdiArea* m_area;
    QPointer<QMdiSubWindow> m_activeChild;
};

} // namespace wyn
