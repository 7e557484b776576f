// The ribbon fitted to a user's rights and the organisation's modules, on a
// real database: a user in a group of their own whose rights each case sets,
// and APP_MODULE's switches. Each case gives the whole state as the list of
// what is hidden or disabled; the rules that only hide are followed through
// a script of calls, and the collapsed ribbon through the user's option.

#include "shell_test_support.h"

#include "shell/UMainActions.h"
#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"

#include "platform/ui/action_link.h"
#include "platform/ui/mdi_tab_set.h"
#include "platform/ui/navigation_pane.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/ribbon_group.h"
#include "platform/ui/ribbon_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

namespace {

using shelltest::ShellEnvironment;

// The constructor takes this user out of the groups the database gives them, so no right from
// elsewhere mixes with those a case sets.
constexpr int kUser = 3;
// Inserted as a new group by the constructor, so the number must be one the test database does not
// use yet.
constexpr int kGroup = 900;

// Cases start from this list and take rights away. setRights grants exactly what it is given, so a
// right missing here would count as refused even in "everything allowed".
const QStringList kAllRights = {"ADMIN",     "FIC_FACTURE", "ADMIN_FR",     "ADMIN_TPS", "ADMIN_QUERY",
                                "FIC_INDIV", "FIC_APPEL",   "FIC_COURRIER", "FIC_BCN",   "FIC_RESSOURCE"};
// Also the list setModules walks: a module not named here keeps whatever switch the database has.
const QStringList kAllModules = {"ID_AGENDA", "ID_CONTACT", "ID_DECIS", "ID_PROSPE", "ID_SUIVIS", "ID_VENTE"};

// Hidden or disabled whatever the rights: the plug-in groups until plug-ins
// add actions, and the actions no window of this version offers.
const QStringList kAlwaysOff = {"group:tbAdminPlugin", "group:tbDeciPlugin", "hidden:acAdminFastScript",
                                "hidden:acNoteFrais", "hidden:acPlanRdv"};

// Works on its own copy, so the shared lists stay whole. A name that is not in the list is ignored
// silently, so a misspelt one would leave the list complete and the case would test nothing.
QStringList without(QStringList list, const QStringList& removed)
{
    for (const QString& item : removed)
        list.removeAll(item);
    return list;
}

// Each test gets its own environment and a user whose group has no rights until setRights is
// called. Rights and modules have to be written before HideMenus runs; offState then reads the
// outcome back from the window's own pages, groups, actions and panels.
class HideMenusTest : public ::testing::Test {
protected:
    HideMenusTest()
    {
        Session::current().userNumber = kUser;
        env.functions->setConsOptUser(kUser);
        env.execute("delete from LIA_CONS_GRP where NUM_CONS_LIA = ?", {kUser});
        env.execute("insert into GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) values (?, 'Essai du ruban')", {kGroup});
        env.execute("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (?, ?)", {kUser, kGroup});
    }
    ~HideMenusTest() override { window.reset(); }

    // Rights at level 1 only (seen, not changed nor deleted).
    void setRights(const QStringList& rights)
    {
        // Removing the old rows first makes each call replace the whole set; an empty list leaves
        // the group with no right at all.
        env.execute("delete from GEN_CONS_GRP_DROITS where NUM_GROUP_DR = ?", {kGroup});
        for (const QString& right : rights)
            env.execute("insert into GEN_CONS_GRP_DROITS (NUM_GROUP_DR, ID_GROUP_DR, VOIR_GROUP_DR) values (?, ?, 1)",
                        {kGroup, right});
    }
    void setModules(const QStringList& active)
    {
        // Both values are written, so a module that an earlier case switched off comes back on
        // when it is in the new list.
        for (const QString& module : kAllModules)
            env.execute("update APP_MODULE set ACTIVE_MOD = ? where ID_MOD = ?",
                        {active.contains(module) ? 1 : 0, module});
    }
    TFMainRUO& newWindow()
    {
        // The old window is destroyed before the new one is built, so the fixture never holds two
        // main windows side by side. References and pages taken from the earlier window are
        // dangling from here on.
        window.reset();
        window = std::make_unique<TFMainRUO>();
        window->setTerminator([](int) {});
        return *window;
    }

    // Everything hidden or disabled, in a fixed order.
    QString offState() const
    {
        QStringList off;
        // Groups are read by their own flag, also on a page whose tab is hidden: "no ADMIN"
        // expects page:pgAdmin and no group beyond those of kAlwaysOff.
        for (ui::RibbonPage* page : window->MainPager->pages()) {
            if (!window->MainPager->isPageTabVisible(page))
                off << "page:" + page->objectName();
            for (ui::RibbonGroup* group : page->groups())
                if (!group->isGroupVisible())
                    off << "group:" + group->objectName();
        }
        for (QAction* action : window->MainManager->actions()) {
            // A hidden action also reads as disabled: only the visible ones tell it.
            if (!action->isVisible())
                off << "hidden:" + action->objectName();
            else if (!action->isEnabled())
                off << "disabled:" + action->objectName();
        }
        for (int i = 0; i < window->PanLeft->count(); ++i)
            if (!window->PanLeft->isPanelVisible(i))
                off << "panel:" + window->PanLeft->panel(i)->objectName();
        off.sort();
        return off.join(u' ');
    }

    ShellEnvironment env;
    std::unique_ptr<TFMainRUO> window;
};

// Each case gets a new window, since a page hidden by one HideMenus call does not come back with
// the next; on a shared window the result would depend on the order of the cases.
TEST_F(HideMenusTest, RightsAndModulesGiveTheWholeState)
{
    struct Case {
        const char* what;
        QStringList rights;
        QStringList modules;
        QStringList off; // besides kAlwaysOff
    };
    // Losing FIC_COURRIER hides tbProspection and both mail actions, while switching off ID_PROSPE
    // hides the group alone. Losing ADMIN_TPS leaves three actions visible but disabled. pgVentes
    // goes when either FIC_FACTURE or ID_VENTE is missing. pgOutils appears only in the last case,
    // since no single loss above it is enough to hide that page.
    const QList<Case> cases = {
        {"everything allowed", kAllRights, kAllModules, {}},
        {"no ADMIN", without(kAllRights, {"ADMIN"}), kAllModules, {"page:pgAdmin"}},
        {"no FIC_FACTURE", without(kAllRights, {"FIC_FACTURE"}), kAllModules, {"page:pgVentes"}},
        {"ID_VENTE off", kAllRights, without(kAllModules, {"ID_VENTE"}), {"page:pgVentes"}},
        {"FIC_COURRIER with ID_PROSPE off", kAllRights, without(kAllModules, {"ID_PROSPE"}), {"group:tbProspection"}},
        {"no FIC_COURRIER",
         without(kAllRights, {"FIC_COURRIER"}),
         kAllModules,
         {"group:tbProspection", "hidden:acCourrier", "hidden:acPubli"}},
        {"no FIC_INDIV",
         without(kAllRights, {"FIC_INDIV"}),
         kAllModules,
         {"group:tbTiers", "group:tbAgendaTiers", "hidden:acIndiv", "hidden:acArchive"}},
        {"ID_AGENDA off", kAllRights, without(kAllModules, {"ID_AGENDA"}), {"page:pgAgenda", "panel:BarPanelAgenda"}},
        {"no ADMIN_TPS",
         without(kAllRights, {"ADMIN_TPS"}),
         kAllModules,
         {"disabled:acCubeGere", "disabled:acTimeCube", "disabled:acTimeOld"}},
        {"no FIC_RESSOURCE",
         without(kAllRights, {"FIC_RESSOURCE"}),
         kAllModules,
         {"group:tbAgendaGestion", "hidden:acRessources"}},
        {"ID_CONTACT and ID_SUIVIS off",
         kAllRights,
         without(kAllModules, {"ID_CONTACT", "ID_SUIVIS"}),
         {"group:tbContact", "group:tbDossier"}},
        {"no ADMIN_FR, ADMIN_QUERY, FIC_APPEL, FIC_BCN",
         without(kAllRights, {"ADMIN_FR", "ADMIN_QUERY", "FIC_APPEL", "FIC_BCN"}),
         kAllModules,
         {"group:tbDeciFastReport", "hidden:acStatRUO", "hidden:acTel", "hidden:acConnaissance"}},
        {"nothing at all", {}, {}, {"page:pgAdmin",        "page:pgVentes",          "page:pgAgenda",
                                    "page:pgOutils",       "group:tbDeciFastReport", "group:tbTiers",
                                    "group:tbAgendaTiers", "group:tbProspection",    "group:tbContact",
                                    "group:tbDossier",     "group:tbAgendaGestion",  "hidden:acStatRUO",
                                    "hidden:acIndiv",      "hidden:acArchive",       "hidden:acTel",
                                    "hidden:acCourrier",   "hidden:acPubli",         "hidden:acConnaissance",
                                    "hidden:acRessources", "disabled:acCubeGere",    "disabled:acTimeCube",
                                    "disabled:acTimeOld",  "panel:BarPanelAgenda"}},
    };
    for (const Case& c : cases) {
        setRights(c.rights);
        setModules(c.modules);
        TFMainRUO& main = newWindow();
        main.HideMenus();
        // For "no ADMIN" the sorted text is "group:tbAdminPlugin group:tbDeciPlugin
        // hidden:acAdminFastScript hidden:acNoteFrais hidden:acPlanRdv page:pgAdmin". Comparing
        // the whole text also catches something hidden that the case does not expect.
        QStringList expected = c.off + kAlwaysOff;
        expected.sort();
        EXPECT_EQ(offState().toStdString(), expected.join(u' ').toStdString()) << c.what;
        EXPECT_EQ(static_cast<ui::MdiTabSet*>(main.MDITabSet())->tabHeight(), 26) << c.what;
    }
}

// Buttons of another form are linked to two ribbon actions, to tell hiding the group, which leaves
// the actions alone, from hiding the actions, which reaches the linked buttons too.
TEST_F(HideMenusTest, ActionsStayVisibleOnOtherFormsWhenOnlyTheirGroupIsHidden)
{
    setRights(kAllRights);
    setModules(without(kAllModules, {"ID_PROSPE"}));
    TFMainRUO& main = newWindow();
    QWidget form;
    auto* mail = new QPushButton(QStringLiteral("Courrier"), &form);
    auto* mailing = new QPushButton(QStringLiteral("Publipostage"), &form);
    ui::ActionLink::link(mail, main.actionByName("acCourrier"));
    ui::ActionLink::link(mailing, main.actionByName("acPubli"));
    main.HideMenus();
    EXPECT_FALSE(main.ribbonParts().group("tbProspection")->isGroupVisible());
    // The form is never shown, so isVisible would be false for its buttons in any case; isHidden
    // tells whether the button itself was hidden.
    EXPECT_FALSE(mail->isHidden());
    EXPECT_FALSE(mailing->isHidden());

    // The same window and links are kept: a second HideMenus must pass the loss of the right on to
    // buttons already linked.
    setRights(without(kAllRights, {"FIC_COURRIER"}));
    main.HideMenus();
    EXPECT_TRUE(mail->isHidden()) << "a hidden action hides the buttons of other forms";
    EXPECT_TRUE(mailing->isHidden());
}

// Taking two rights away and giving them back on one window separates the page rule, which works
// one way, from the rules for acIndiv and tbTiers, which follow the rights in both directions.
TEST_F(HideMenusTest, PagesOnceHiddenStayHiddenUntilTheWindowIsBuiltAgain)
{
    setModules(kAllModules);
    setRights(without(kAllRights, {"ADMIN", "FIC_INDIV"}));
    TFMainRUO& main = newWindow();
    main.HideMenus();
    ui::RibbonPage* admin = main.ribbonParts().page("pgAdmin");
    EXPECT_FALSE(main.MainPager->isPageTabVisible(admin));
    EXPECT_FALSE(main.actionByName("acIndiv")->isVisible());

    setRights(kAllRights);
    main.HideMenus();
    EXPECT_FALSE(main.MainPager->isPageTabVisible(admin)) << "only hidden, never shown again";
    EXPECT_TRUE(main.actionByName("acIndiv")->isVisible()) << "set both ways";
    EXPECT_TRUE(main.ribbonParts().group("tbTiers")->isGroupVisible());

    // newWindow destroys the first window, so main and admin must not be used after this line.
    TFMainRUO& rebuilt = newWindow();
    rebuilt.HideMenus();
    EXPECT_TRUE(rebuilt.MainPager->isPageTabVisible(rebuilt.ribbonParts().page("pgAdmin")));
}

// setRights is not called: user 1 is expected to see what a holder of all the rights sees, with
// only kAlwaysOff left out.
TEST_F(HideMenusTest, SupervisorSeesEverything)
{
    Session::current().userNumber = 1;
    setModules(kAllModules);
    newWindow().HideMenus();
    QStringList expected = kAlwaysOff;
    expected.sort();
    EXPECT_EQ(offState().toStdString(), expected.join(u' ').toStdString());
}

TEST_F(HideMenusTest, CollapsingIsStoredAndANewWindowStartsCollapsed)
{
    TFMainRUO& main = newWindow();
    main.ApplyRibbonState();
    EXPECT_FALSE(main.MainPager->isCollapsed());
    main.MainPager->setCollapsed(true);
    // The query selects the option itself, so 1 here and 0 below are its stored values and not
    // numbers of rows.
    EXPECT_EQ(env.count("select OPT_COLLAPS_MENU_CONS from GEN_CONSEILLER where NUM_CONS = ?", {kUser}), 1);

    TFMainRUO& next = newWindow();
    // A new window starts expanded; the stored option takes effect only once ApplyRibbonState is
    // called.
    EXPECT_FALSE(next.MainPager->isCollapsed());
    next.ApplyRibbonState();
    EXPECT_TRUE(next.MainPager->isCollapsed());
    next.MainPager->setCollapsed(false);
    EXPECT_EQ(env.count("select OPT_COLLAPS_MENU_CONS from GEN_CONSEILLER where NUM_CONS = ?", {kUser}), 0);
}

} // namespace
