/*
 * Shows, hides or disables the main window's commands according to the rights and modules it is
 * asked about. apply() does all the work in one pass, and its order matters: later rules read back
 * the visibility that earlier ones have set. The small helpers turn names into actions, groups and
 * pages, so the names here must match those of the ribbon and the action list.
 */
#include "shell/UHideMenus.h"

#include "shell/UMainActions.h"
#include "shell/UMainRibbon.h"

#include "platform/ui/mdi_tab_set.h"
#include "platform/ui/navigation_pane.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/ribbon_group.h"

#include <QAction>

// The tab set and the navigation pane may be null, and apply() then skips them. The ribbon and the
// actions are held by reference and must outlive this object.
THideMenus::THideMenus(TMainRibbon& ribbon, TMainActions& actions, ui::MdiTabSet* tabs, ui::NavigationPane* navigation,
                       int agendaPanel)
    : m_ribbon(ribbon),
      m_actions(actions),
      m_tabs(tabs),
      m_navigation(navigation),
      m_agendaPanel(agendaPanel)
{}

void THideMenus::setActionVisible(const char* action, bool visible)
{
    m_actions.action(QString::fromLatin1(action))->setVisible(visible);
}

void THideMenus::setActionEnabled(const char* action, bool enabled)
{
    m_actions.action(QString::fromLatin1(action))->setEnabled(enabled);
}

bool THideMenus::actionVisible(const char* action) const
{
    // QAction reports its own setting here, not whether a widget is on screen, so the answer holds
    // even before the window is shown.
    return m_actions.action(QString::fromLatin1(action))->isVisible();
}

void THideMenus::setGroupVisible(const char* group, bool visible)
{
    m_ribbon.group(QString::fromLatin1(group))->setVisible(visible);
}

void THideMenus::hidePage(const char* page)
{
    m_ribbon.ribbon()->setPageTabVisible(m_ribbon.page(QString::fromLatin1(page)), false);
}

void THideMenus::hideGroup(const char* group)
{
    setGroupVisible(group, false);
}

void THideMenus::apply(const Rights& rights)
{
    // Access is asked at level 1 throughout; the rules below differ only in the function name.
    auto access = [&rights](const char* function) { return rights.allowAccess(QString::fromLatin1(function), 1); };
    auto module = [&rights](const char* name) { return rights.allowModule(QString::fromLatin1(name)); };

    if (m_tabs)
        m_tabs->setTabHeight(kTabHeight);
    if (!access("ADMIN"))
        hidePage("pgAdmin");
    // The sales page has two conditions, this one and ID_VENTE further down. Both can only hide,
    // so failing either is enough and passing the second does not undo the first.
    if (!access("FIC_FACTURE"))
        hidePage("pgVentes");
    setGroupVisible("tbDeciFastReport", access("ADMIN_FR"));
    setActionEnabled("acCubeGere", access("ADMIN_TPS"));
    setActionEnabled("acTimeCube", access("ADMIN_TPS"));
    setActionEnabled("acTimeOld", access("ADMIN_TPS"));
    setActionVisible("acStatRUO", access("ADMIN_QUERY"));
    setActionVisible("acIndiv", access("FIC_INDIV"));
    setActionVisible("acArchive", access("FIC_INDIV"));
    // Reads the state set two lines above, so it must stay below it.
    setGroupVisible("tbTiers", actionVisible("acIndiv"));
    setGroupVisible("tbAgendaTiers", actionVisible("acIndiv"));
    setActionVisible("acTel", access("FIC_APPEL"));
    setActionVisible("acCourrier", access("FIC_COURRIER"));
    setActionVisible("acPubli", access("FIC_COURRIER"));
    // Needs one of the two mail actions and the module: with FIC_COURRIER granted but ID_PROSPE
    // off, the group is hidden.
    setGroupVisible("tbProspection", (actionVisible("acCourrier") || actionVisible("acPubli")) && module("ID_PROSPE"));
    setActionVisible("acConnaissance", access("FIC_BCN"));
    setActionVisible("acRessources", access("FIC_RESSOURCE"));
    if (!module("ID_CONTACT"))
        hideGroup("tbContact");
    if (!module("ID_SUIVIS"))
        hideGroup("tbDossier");
    if (!module("ID_AGENDA"))
        hidePage("pgAgenda");
    if (!module("ID_VENTE"))
        hidePage("pgVentes");
    if (!module("ID_DECIS"))
        hidePage("pgOutils");
    // Must follow the agenda rule above, since the side panel copies the state of the page tab.
    if (m_navigation)
        m_navigation->setPanelVisible(m_agendaPanel,
                                      m_ribbon.ribbon()->isPageTabVisible(m_ribbon.page(QStringLiteral("pgAgenda"))));
    setGroupVisible("tbAgendaGestion", actionVisible("acRessources"));
    // The planning lists go with the planning.
    setActionVisible("acPlanningListe", actionVisible("acPlanning"));
    // apply() does not set acPlanning itself; its visibility is taken as found.
    setActionVisible("acPlanningListeAll", actionVisible("acPlanning"));
}
