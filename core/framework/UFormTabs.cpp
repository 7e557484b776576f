/*
 * Ties each tab to its window by the window's address, stored as a number in the tab's data and
 * used as the key of m_tabImages. The number is compared and never turned back into a pointer, so
 * it may outlast the window. CreateTabForm adds the tab and the clean-up for the window's end; the
 * setters find it again through TabIndex and do nothing without one.
 */
#include "core/framework/UFormTabs.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UMainWindowInterface.h"
#include "platform/ui/menu_images.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>

namespace {

TMainWindowInterface* mainWindow()
{
    return TFormEnvironment::current().mainWindow;
}

QTabBar* tabBar()
{
    TMainWindowInterface* main = mainWindow();
    return main ? main->MDITabSet() : nullptr;
}

// Only a window still shown in the MDI area is brought forward: the tab may
// outlive it for the moment its destruction takes.
void showWindowAt(quintptr address)
{
    TMainWindowInterface* main = mainWindow();
    QMdiArea* area = main ? main->mdiArea() : nullptr;
    if (!area)
        return;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* window = sub->widget();
        if (quintptr(window) != address)
            continue;
        sub->show();
        area->setActiveSubWindow(sub);
        sub->raise();
        window->raise();
        return;
    }
}

} // namespace

TFormTabs& TFormTabs::instance()
{
    static TFormTabs tabs;
    return tabs;
}

// A caption of 17 characters stays whole; one of 18 is cut to 17 and, with the dots, takes up 20.
QString TFormTabs::TabText(const QString& mCaption)
{
    return mCaption.size() < 18 ? mCaption : mCaption.left(17) + QStringLiteral("...");
}

// Searched anew at each call because removing a tab shifts the indexes after it. Returns -1
// without a tab bar or a matching tab.
int TFormTabs::TabIndex(const QWidget* form) const
{
    QTabBar* tabs = tabBar();
    if (!tabs)
        return -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).value<quintptr>() == quintptr(form))
            return i;
    return -1;
}

void TFormTabs::wireTabBar()
{
    QTabBar* tabs = tabBar();
    if (!tabs || tabs->property("tamroTabsWired").toBool())
        return;
    // The mark sits on the bar itself, so repeated calls connect once while another tab bar would
    // still be wired.
    tabs->setProperty("tamroTabsWired", true);
    // tabBarClicked also fires for the tab that is already current, so its window can be brought
    // forward again.
    connect(tabs, &QTabBar::tabBarClicked, this,
            [tabs](int index) { showWindowAt(tabs->tabData(index).value<quintptr>()); });
}

void TFormTabs::CreateTabForm(QWidget* Sender, const QString& mCaption, int mImg)
{
    QTabBar* tabs = tabBar();
    if (!tabs || !Sender)
        return;
    wireTabBar();
    int index = TabIndex(Sender);
    if (index < 0) {
        index = tabs->addTab(TabText(mCaption));
        tabs->setTabData(index, QVariant::fromValue(quintptr(Sender)));
        const quintptr key = quintptr(Sender);
        // Captures the address as a number because the window is already being destroyed when this
        // runs. With tabs as the context object, the connection ends with the bar.
        connect(Sender, &QObject::destroyed, tabs, [this, tabs, key] {
            m_tabImages.remove(key);
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabData(i).value<quintptr>() == key) {
                    tabs->removeTab(i);
                    return;
                }
        });
    } else {
        tabs->setTabText(index, TabText(mCaption));
    }
    // The tool tip keeps the full caption that TabText may have cut.
    tabs->setTabToolTip(index, mCaption);
    tabs->setTabIcon(index, ui::MenuImages::instance().icon(mImg));
    m_tabImages.insert(quintptr(Sender), mImg);
}

void TFormTabs::SetTabCaption(QWidget* form, const QString& mCaption)
{
    const int index = TabIndex(form);
    if (index < 0)
        return;
    // An index of 0 or more proves that tabBar() is not null.
    tabBar()->setTabText(index, TabText(mCaption));
    tabBar()->setTabToolTip(index, mCaption);
}

void TFormTabs::SetTabImage(QWidget* form, int mImg)
{
    const int index = TabIndex(form);
    if (index < 0)
        return;
    // Recorded just for a window with a tab; TabImage gives -1 for the others.
    m_tabImages.insert(quintptr(form), mImg);
    tabBar()->setTabIcon(index, ui::MenuImages::instance().icon(mImg));
}
