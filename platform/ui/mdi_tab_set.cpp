/*
 * Keeps a tab bar and an MDI area in step in both directions. A click runs activateTab, which
 * finds the tab's window among the area's sub-windows and activates it; an activation in the area
 * runs windowActivated, which selects the tab. The link between them is the window's address in
 * the tab data, used only for comparison and never turned back into a pointer.
 */
#include "platform/ui/mdi_tab_set.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace ui {

MdiTabSet::MdiTabSet(QWidget* parent) : QTabBar(parent)
{
    // One open window is not a strip across the whole window.
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setDocumentMode(true);
    // tabBarClicked also comes for the tab already selected, and not when code changes the current
    // tab, so windowActivated does not set off activateTab.
    connect(this, &QTabBar::tabBarClicked, this, &MdiTabSet::activateTab);
    setStyleScheme(StyleScheme::defaultScheme());
}

void MdiTabSet::setMdiArea(QMdiArea* area)
{
    // Only the link to the old area is cut; the tabs themselves stay.
    if (m_area)
        disconnect(m_area, nullptr, this, nullptr);
    m_area = area;
    if (area)
        connect(area, &QMdiArea::subWindowActivated, this, &MdiTabSet::windowActivated);
}

int MdiTabSet::indexOfWindow(const QWidget* window) const
{
    for (int i = 0; i < count(); ++i)
        if (tabData(i).value<quintptr>() == quintptr(window))
            return i;
    return -1;
}

QWidget* MdiTabSet::windowAt(int index) const
{
    if (!m_area || index < 0 || index >= count())
        return nullptr;
    const quintptr address = tabData(index).value<quintptr>();
    // The address is looked up among the sub-windows the area holds now, so a window no longer
    // there gives null.
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (quintptr(sub->widget()) == address)
            return sub->widget();
    return nullptr;
}

int MdiTabSet::addWindowTab(QWidget* window, const QIcon& icon, const QString& text, const QString& toolTip)
{
    int index = indexOfWindow(window);
    if (index < 0) {
        index = addTab(text);
        setTabData(index, QVariant::fromValue(quintptr(window)));
    } else {
        setTabText(index, text);
    }
    setTabIcon(index, icon);
    setTabToolTip(index, toolTip);
    watchWindow(window);
    return index;
}

void MdiTabSet::watchWindow(QWidget* window)
{
    // addWindowTab comes here on each renewal too; the mark on the window keeps a second
    // connection from being made.
    if (window->property("mdiTabSetWatched").toBool())
        return;
    window->setProperty("mdiTabSetWatched", true);
    // Kept as a number because the widget part is already gone when destroyed is emitted; the
    // address still identifies the tab.
    const quintptr address = quintptr(window);
    connect(window, &QObject::destroyed, this, [this, address] {
        for (int i = 0; i < count(); ++i)
            if (tabData(i).value<quintptr>() == address) {
                removeTab(i);
                return;
            }
    });
}

void MdiTabSet::windowActivated(QMdiSubWindow* sub)
{
    // Qt sends null when no sub-window is active any more; the selected tab then stays as it is.
    if (!sub)
        return;
    const int index = indexOfWindow(sub->widget());
    if (index >= 0 && index != currentIndex())
        setCurrentIndex(index);
}

void MdiTabSet::activateTab(int index)
{
    QWidget* window = windowAt(index);
    // A click beside the tabs arrives as index -1, for which windowAt gives null.
    if (!window || !m_area)
        return;
    for (QMdiSubWindow* sub : m_area->subWindowList())
        if (sub->widget() == window) {
            sub->show();
            m_area->setActiveSubWindow(sub);
            sub->raise();
            return;
        }
}

void MdiTabSet::setTabHeight(int height)
{
    m_tabHeight = height;
    updateGeometry();
    // The tabs' sizes are cached by the bar; renewing a text makes it ask again.
    for (int i = 0; i < count(); ++i)
        setTabText(i, tabText(i));
    adjustSize();
}

QSize MdiTabSet::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    // A height of 0, the initial value, keeps Qt's own; 28 would make each tab 28 high and leave
    // its width alone.
    if (m_tabHeight > 0)
        size.setHeight(m_tabHeight);
    return size;
}

void MdiTabSet::setStyleScheme(const StyleScheme& scheme)
{
    // The sheet is replaced as a whole, so a new scheme leaves nothing of the last one. The two
    // background colours are also kept, since they cannot be read back from the sheet.
    const ControlColours c = scheme.colours(ControlKind::TabSet);
    m_background = c.background;
    m_backgroundEnd = c.backgroundEnd;
    setStyleSheet(QStringLiteral("QTabBar::tab { color: %1; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 "
                                 "%2, stop:1 %3); border: 1px solid %4; padding: 0px 8px; }\n"
                                 "QTabBar::tab:selected { background: %5; }\n"
                                 "QTabBar::tab:hover:!selected { background: %6; }\n")
                      .arg(c.text.name(), c.background.name(), c.backgroundEnd.name(), c.border.name(),
                           c.checked.name(), c.hot.name()));
}

} // namespace ui
