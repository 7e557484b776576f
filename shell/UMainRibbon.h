#pragma once
// The main window's ribbon MainPager as users know it: six pages, their
// groups and buttons in a fixed order, each under the name other parts of
// the program find it by, and the pop-up menus that are filled at run time
// (created here with their fixed items only).

#include <QHash>
#include <QString>

class QMenu;
class QToolButton;
class TMainActions;

namespace ui {
class Ribbon;
class RibbonGroup;
class RibbonPage;
} // namespace ui

class TMainRibbon {
public:
    TMainRibbon(ui::Ribbon* ribbon, TMainActions& actions);

    ui::RibbonPage* page(const QString& name) const { return m_pages.value(name); }
    ui::RibbonGroup* group(const QString& name) const { return m_groups.value(name); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }
    QToolButton* button(const QString& name) const { return m_buttons.value(name); }

    ui::Ribbon* ribbon() const { return m_ribbon; }

private:
    void buildIndiv();
    void buildAgenda();
    void buildVentes();
    void buildOutils();
    void buildPerso();
    void buildAdmin();
    void buildQuickBar();

    ui::RibbonPage* addPage(const char* name, const char* caption, int image);
    ui::RibbonGroup* addGroup(ui::RibbonPage* page, const char* name, const char* caption);
    void addLarge(ui::RibbonGroup* group, const char* action);
    QMenu* addMenu(const char* name);
    // A menu of actions; an empty name in items is a separator.
    QMenu* actionMenu(std::initializer_list<const char*> items, const char* name = "");
    QToolButton* addMenuButton(ui::RibbonGroup* group, const char* name, const char* caption, int image, QMenu* menu);

    ui::Ribbon* m_ribbon;
    TMainActions& m_actions;
    QHash<QString, ui::RibbonPage*> m_pages;
    QHash<QString, ui::RibbonGroup*> m_groups;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QToolButton*> m_buttons;
};
