#pragma once
// The tab bar over an MDI area whose windows are shown maximised: one tab per
// window, whose data is the window's address (quintptr of the widget the
// sub-window shows). A tab click brings its window forward, a window brought
// forward selects its tab, and a window that goes takes its tab with it. The
// tab height is settable; each tab is as wide as its text.

#include "platform/ui/style_scheme.h"

#include <QMdiArea>
#include <QPointer>
#include <QTabBar>

class QMdiSubWindow;

namespace ui {

class MdiTabSet : public QTabBar {
    Q_OBJECT
public:
    explicit MdiTabSet(QWidget* parent = nullptr);

    void setMdiArea(QMdiArea* area);
    QMdiArea* mdiArea() const { return m_area; }

    // Adds a tab for a window shown in the area (or renews its texts).
    int addWindowTab(QWidget* window, const QIcon& icon, const QString& text, const QString& toolTip);
    int indexOfWindow(const QWidget* window) const;
    QWidget* windowAt(int index) const;

    void setTabHeight(int height);
    int tabHeight() const { return m_tabHeight; }

    void setStyleScheme(const StyleScheme& scheme);
    // The tab background's colours, which the panels beside the tab set take.
    QColor tabBackground() const { return m_background; }
    QColor tabBackgroundEnd() const { return m_backgroundEnd; }

protected:
    QSize tabSizeHint(int index) const override;

private:
    void windowActivated(QMdiSubWindow* sub);
    void activateTab(int index);
    void watchWindow(QWidget* window);

    QPointer<QMdiArea> m_area;
    int m_tabHeight = 0;
    QColor m_background;
    QColor m_backgroundEnd;
};

} // namespace ui
