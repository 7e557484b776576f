#pragma once
// Fits the main window's commands to the logged-in user's rights and to the
// organisation's active modules: page tabs, groups and actions hidden or
// disabled, the agenda's side panel with its page. Some rules only ever hide
// (a page or group hidden stays hidden until the window is built again); the
// others set the state both ways, so the filtering can run again after the
// module switches change.

#include <QString>

#include <functional>

class TMainActions;
class TMainRibbon;

namespace ui {
class MdiTabSet;
class NavigationPane;
} // namespace ui

class THideMenus {
public:
    struct Rights {
        std::function<bool(const QString& mFunction, int mNiveau)> allowAccess;
        std::function<bool(const QString& mModule)> allowModule;
    };

    THideMenus(TMainRibbon& ribbon, TMainActions& actions, ui::MdiTabSet* tabs, ui::NavigationPane* navigation,
               int agendaPanel);

    void apply(const Rights& rights);

    static constexpr int kTabHeight = 26;

private:
    void setActionVisible(const char* action, bool visible);
    void setActionEnabled(const char* action, bool enabled);
    bool actionVisible(const char* action) const;
    void setGroupVisible(const char* group, bool visible);
    void hidePage(const char* page);
    void hideGroup(const char* group);

    TMainRibbon& m_ribbon;
    TMainActions& m_actions;
    ui::MdiTabSet* m_tabs;
    ui::NavigationPane* m_navigation;
    int m_agendaPanel;
};
