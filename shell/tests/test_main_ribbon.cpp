// The ribbon's layout as users know it: the pages and their groups in order
// with their captions, the buttons other parts of the program find by name,
// the pop-up menus with their fixed items, the quick-access bar hidden at
// start, and the actions that start hidden.

#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"

#include "platform/ui/ribbon.h"
#include "platform/ui/ribbon_group.h"
#include "platform/ui/ribbon_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

namespace {

// Flattens a menu into one string so that order and separators are compared together: a separator
// becomes "-", another entry its object name, joined by single spaces. An empty menu gives an
// empty string, and an entry without a name shows merely as a doubled space. The actions
// acStatRUO, separator, acCubeGere give "acStatRUO - acCubeGere".
QString menuItems(const QMenu* menu)
{
    QStringList items;
    for (QAction* action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return items.join(u' ');
}

TEST(MainRibbon, PagesAndGroupsInTheirOrder)
{
    TFMainRUO window;
    QStringList layout;
    for (ui::RibbonPage* page : window.MainPager->pages()) {
        QStringList groups;
        for (ui::RibbonGroup* group : page->groups())
            groups << group->objectName() + u'=' + group->caption();
        layout << page->objectName() + u'=' + page->caption() + QStringLiteral(": ") + groups.join(u',');
    }
    // Each page is one string, its groups listed after the colon, so a moved page changes the
    // order of the list while a moved group changes a single entry. Captions are compared raw: "&"
    // marks the shortcut letter and "&&" stands for one visible ampersand.
    EXPECT_EQ(layout,
              QStringList({
                  "pgIndiv=I&nterlocuteurs: tbProspection=Prospection,tbTiers=Tiers,tbContact=Contacts,"
                  "tbDossier=Dossiers d'affaire,tbApplication=Application",
                  "pgAgenda=Agenda: tbAgendaAgenda=Agenda,tbAgendaTiers=Tiers,tbAgendaGestion=Gestion",
                  "pgVentes=Ventes: tbVentesTiers=Tiers,tbVentesExport=Avancé,tbVenteFacture=Facturation",
                  "pgOutils=Decisionnel: tbDeciAnalyse=Analyse des données,tbDeciPlugin=Plugins,"
                  "tbDeciFastReport=Etats,tbDeciConnaissance=Connaissances",
                  "pgPerso=Personnel: tbPersoOptions=Options personnelles,tbPersoAide=Aide",
                  "pgAdmin=Administration: tbAdminParam=Paramétrage && Agents,tbAdminBdd=Base de données,"
                  "tbAdminPlugin=Plugins",
              }));
    // The tab bar holds its own copy of the text, so it is checked apart from the page's caption;
    // the shortcut mark must reach it too.
    EXPECT_EQ(window.MainPager->tabBar()->tabText(0), QStringLiteral("I&nterlocuteurs"));
}

TEST(MainRibbon, ButtonsOfEachGroupLeftToRight)
{
    TFMainRUO window;
    // Names the buttons of a group from left to right. A button bound to an action is listed by
    // the action's object name, another by its own text, so "acIndiv,Plus..." means an action
    // button followed by one that has no default action.
    auto buttons = [&window](const char* group) {
        QStringList names;
        for (QToolButton* button : window.ribbonParts().group(QString::fromLatin1(group))->buttons())
            names << (button->defaultAction() ? button->defaultAction()->objectName() : button->text());
        return names.join(u',');
    };
    EXPECT_EQ(buttons("tbProspection"), QStringLiteral("acCourrier,acPubli"));
    EXPECT_EQ(buttons("tbTiers"), QStringLiteral("acIndiv,Plus..."));
    EXPECT_EQ(buttons("tbContact"), QStringLiteral("Fiches contact"));
    // The space after "Données" belongs to the caption; the comparison is exact and fails without
    // it.
    EXPECT_EQ(buttons("tbDossier"), QStringLiteral("Données ,Suivis,Plus..."));
    EXPECT_EQ(buttons("tbApplication"), QStringLiteral("Quitter"));
    EXPECT_EQ(buttons("tbAgendaAgenda"), QStringLiteral("acAlertes,acTaches,acPlanning,acPrevisionnel,Plus..."));
    EXPECT_EQ(buttons("tbAgendaTiers"), QStringLiteral("acIndiv"));
    EXPECT_EQ(buttons("tbAgendaGestion"), QStringLiteral("acRessources"));
    EXPECT_EQ(buttons("tbVentesTiers"), QStringLiteral("acIndiv"));
    EXPECT_EQ(buttons("tbVentesExport"), QStringLiteral("acExportFac,acRefFacture"));
    EXPECT_EQ(buttons("tbVenteFacture"), QStringLiteral("acFactures,acStock,acInventaire"));
    EXPECT_EQ(buttons("tbDeciAnalyse"), QStringLiteral("Tableaux de bord,Analyse"));
    EXPECT_EQ(buttons("tbDeciPlugin"), QStringLiteral("Suppléments"));
    EXPECT_EQ(buttons("tbDeciFastReport"), QStringLiteral("Fast-Report"));
    EXPECT_EQ(buttons("tbDeciConnaissance"), QStringLiteral("Base de connaissance"));
    // No style is set in this test, so "2007 Luna" is the caption that a newly built window
    // already carries.
    EXPECT_EQ(buttons("tbPersoOptions"), QStringLiteral("2007 Luna,acCons"));
    EXPECT_EQ(buttons("tbPersoAide"), QStringLiteral("Documentation"));
    EXPECT_EQ(buttons("tbAdminParam"), QStringLiteral("Paramétrage,acGesGroup,acGesCons"));
    EXPECT_EQ(buttons("tbAdminBdd"), QStringLiteral("Plus...,Import / Export,acBackup"));
    EXPECT_EQ(buttons("tbAdminPlugin"), QStringLiteral("Suppléments"));
    // findChild searches the whole tree under the window by name and class, so these names may
    // move to another group but must stay unchanged and stay on a QToolButton.
    for (const char* name :
         {"btmnContact", "mnDonnee", "mnSUivi", "btPluginUSER", "btStyle", "btImportExport", "btPluginADMIN"})
        EXPECT_NE(window.findChild<QToolButton*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(MainRibbon, MenusHoldTheirFixedItemsOnly)
{
    TFMainRUO window;
    // An empty items string still demands that the menu exists, but with no entry in it. A "-" at
    // the end, as in popDocuments, is a real separator that closes the fixed items and must be
    // there.
    struct Case {
        const char* menu;
        const char* items;
    } cases[] = {{"popContact", ""},
                 {"popAttribV3", ""},
                 {"popSuiviV3", ""},
                 {"popTableaux", ""},
                 {"popAnalyseurs", "acStatRUO - acCubeGere"},
                 {"popDocuments", "acPropos acAide -"},
                 {"popPluginUSER", ""},
                 {"popPluginADMIN", "acPluginList -"},
                 {"popStyle",
                  "acStyleClassic acStyleGG - acStyleOfficeblue acStyleOfficeOlive acStyleOfficeSilver "
                  "acStyleOfficeClassic - acStyleOfficeLuna acStyleOfficeObsidian acStyleOffice07Silver - "
                  "acStyle2010Black acStyle2010Blue acStyle2010Silver - acStyleVista acStyleSeven "
                  "acStyleMetro"}};
    for (const Case& c : cases) {
        const QMenu* menu = window.findChild<QMenu*>(QString::fromLatin1(c.menu));
        // An assertion that stops the test, because the menu is dereferenced right after; the
        // remaining cases are then not run.
        ASSERT_NE(menu, nullptr) << c.menu;
        EXPECT_EQ(menuItems(menu), QString::fromLatin1(c.items)) << c.menu;
    }
    // Reaches a menu by the position of its button, counted from 0 within the group: for
    // tbAdminBdd, 0 is "Plus..." and 1 is "Import / Export". A button inserted before one of these
    // shifts the numbers used below.
    auto menuOf = [&window](const char* group, int button) {
        return window.ribbonParts().group(QString::fromLatin1(group))->buttons().at(button)->menu();
    };
    EXPECT_EQ(menuItems(menuOf("tbDeciFastReport", 0)),
              QStringLiteral("AcEditFR3EC acEditFR3 - acFRWizard - acDoc acOpenEtat3"));
    EXPECT_EQ(menuItems(menuOf("tbDeciConnaissance", 0)), QStringLiteral("acFindCon - acConnaissance"));
    EXPECT_EQ(menuItems(menuOf("tbAdminParam", 0)),
              QStringLiteral("acRefSimple acParamAct - acSuiviModele acSuiviVueRegion - acCubeGere acConnaissance - "
                             "acRefCommune acCommuneInter - acEntreprise"));
    EXPECT_EQ(menuItems(menuOf("tbAdminBdd", 0)),
              QStringLiteral("acAdminFastScript acIBOConsole - acJournalCons acVerrou"));
    EXPECT_EQ(menuItems(menuOf("tbAdminBdd", 1)),
              QStringLiteral("acImportGenerique acDumpRMA acRMAConsult acExportHILDA - acExportFac"));
    EXPECT_EQ(menuItems(menuOf("tbTiers", 1)), QStringLiteral("acArchive"));
    EXPECT_EQ(menuItems(menuOf("tbAgendaAgenda", 4)), QStringLiteral("acPlanningListe acPlanningListeAll"));
    // Position 2 is the "Plus..." button of tbDossier. The size is asserted first since both
    // entries are then read by index.
    QMenu* dossiers = menuOf("tbDossier", 2);
    ASSERT_EQ(dossiers->actions().size(), 2);
    EXPECT_EQ(dossiers->actions().at(0)->text(), QStringLiteral("Documents des suivis"));
    EXPECT_EQ(dossiers->actions().at(1)->text(), QStringLiteral("Echéancier des suivis"));
    // Only the action is hidden here, never the menu entry, so the entry must take its visibility
    // from acSuiviDoc.
    window.actionByName("acSuiviDoc")->setVisible(false);
    EXPECT_FALSE(dossiers->actions().at(0)->isVisible()) << "the item follows the action it stands for";
}

TEST(MainRibbon, QuickBarAndPluginGroupsStartHidden)
{
    TFMainRUO window;
    for (const char* name : {"btSaveEnCours", "btnAlertes", "btNewVersion"}) {
        QToolButton* button = window.findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        // The window is never shown, so isVisible() would be false for every button in it.
        // isHidden() tells a button that is itself hidden from one that merely waits for its
        // window.
        EXPECT_TRUE(button->isHidden()) << name;
    }
    EXPECT_EQ(window.findChild<QToolButton*>("btSaveEnCours")->toolTip(), QStringLiteral("Sauvegarde en cours..."));
    EXPECT_EQ(window.findChild<QToolButton*>("btnAlertes")->toolTip(),
              QStringLiteral("Vous n'avez pas d'alertes actuellement"));
    EXPECT_EQ(window.findChild<QToolButton*>("btNewVersion")->defaultAction(), window.actionByName("acGetNewVersion"));
    // Hidden groups are still built and can be looked up by name; their buttons and menus exist
    // all the same.
    EXPECT_FALSE(window.ribbonParts().group("tbDeciPlugin")->isGroupVisible());
    EXPECT_FALSE(window.ribbonParts().group("tbAdminPlugin")->isGroupVisible());
    // An action's visibility is its own flag, so unlike the buttons above it can be read without a
    // shown window.
    EXPECT_FALSE(window.actionByName("acNoteFrais")->isVisible());
    EXPECT_FALSE(window.actionByName("acAdminFastScript")->isVisible());
    EXPECT_FALSE(window.actionByName("acPlanRdv")->isVisible());
    EXPECT_EQ(window.actionByName("acPropos")->text(), QStringLiteral("A propos..."));
    // A name that no action bears gives null instead of an error. The about entry is acPropos, and
    // nothing may answer to acAbout.
    EXPECT_EQ(window.actionByName("acAbout"), nullptr);
    EXPECT_EQ(window.MainPager->applicationButton()->objectName(), QStringLiteral("AdvShapeButton1"));
}

} // namespace
