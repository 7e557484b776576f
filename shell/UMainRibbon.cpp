/*
 * Builds the whole ribbon once, in the constructor: each page builder adds a page, then its
 * groups, then buttons tied to actions looked up by name in m_actions. The add helpers also enter
 * named parts in hashes keyed by object name, which page(), group(), menu() and button() read
 * later. Actions are shared, not copied, so acIndiv is one and the same action on the three pages
 * that show it. The quick-access buttons are built last and start hidden.
 */
#include "shell/UMainRibbon.h"

#include "shell/UMainActions.h"

#include "platform/ui/menu_images.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/ribbon_group.h"
#include "platform/ui/ribbon_page.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

constexpr int kMoreImage = 176;

// Pages and buttons without a picture pass -1 and get an empty icon, so the image list is not
// asked for a negative index.
QIcon image(int index)
{
    return index < 0 ? QIcon() : ui::MenuImages::instance().icon(index);
}

// A menu item with a caption of its own that is shown, enabled and run as the action it stands for.
QAction* shownAs(QAction* action, const QString& caption, QObject* owner)
{
    // The icon is taken once here; follow copies only visibility and enabled state, so a later
    // change of the action's icon does not reach the item.
    auto* item = new QAction(action->icon(), caption, owner);
    item->setObjectName(action->objectName() + QStringLiteral("Item"));
    auto follow = [item, action] {
        item->setVisible(action->isVisible());
        item->setEnabled(action->isEnabled());
    };
    // changed() reports later changes only, so the present state has to be copied once by hand.
    follow();
    // The item is the context object, so Qt drops this connection when the item is deleted and
    // follow cannot touch a dead item.
    QObject::connect(action, &QAction::changed, item, follow);
    // Triggering the action itself runs whatever is connected to it; the item needs no handler of
    // its own.
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    return item;
}

} // namespace

TMainRibbon::TMainRibbon(ui::Ribbon* ribbon, TMainActions& actions) : m_ribbon(ribbon), m_actions(actions)
{
    m_ribbon->setObjectName(QStringLiteral("MainPager"));
    buildIndiv();
    buildAgenda();
    buildVentes();
    buildOutils();
    buildPerso();
    buildAdmin();
    buildQuickBar();
    // This has to follow buildIndiv(), because page() returns null for a name not yet in the hash.
    m_ribbon->setCurrentPage(page(QStringLiteral("pgIndiv")));
}

ui::RibbonPage* TMainRibbon::addPage(const char* name, const char* caption, int imageIndex)
{
    // Captions hold accented letters as UTF-8; read as Latin-1, the two bytes of an "é" would show
    // as two characters.
    ui::RibbonPage* page = m_ribbon->addPage(QString::fromUtf8(name), QString::fromUtf8(caption), image(imageIndex));
    m_pages.insert(page->objectName(), page);
    return page;
}

ui::RibbonGroup* TMainRibbon::addGroup(ui::RibbonPage* page, const char* name, const char* caption)
{
    ui::RibbonGroup* group = page->addGroup(QString::fromUtf8(name), QString::fromUtf8(caption));
    // One hash serves the groups of all pages, so a name used twice would replace the earlier
    // entry; hence tbTiers, tbAgendaTiers and tbVentesTiers for three groups with the same
    // caption.
    m_groups.insert(group->objectName(), group);
    return group;
}

void TMainRibbon::addLarge(ui::RibbonGroup* group, const char* action)
{
    group->addLargeButton(m_actions.action(QString::fromLatin1(action)));
}

QMenu* TMainRibbon::addMenu(const char* name)
{
    // The ribbon is the parent and deletes the menu with itself.
    auto* menu = new QMenu(m_ribbon);
    menu->setObjectName(QString::fromUtf8(name));
    // Nameless menus stay out of the hash, where they would overwrite one another under the empty
    // key; menu() cannot find them, so their content has to be complete when built.
    if (!menu->objectName().isEmpty())
        m_menus.insert(menu->objectName(), menu);
    return menu;
}

QMenu* TMainRibbon::actionMenu(std::initializer_list<const char*> items, const char* name)
{
    QMenu* menu = addMenu(name);
    for (const char* item : items) {
        // Tests the first character, so "" is a separator: {"acStatRUO", "", "acCubeGere"} gives
        // an action, a line and an action.
        if (!*item)
            menu->addSeparator();
        else
            menu->addAction(m_actions.action(QString::fromLatin1(item)));
    }
    return menu;
}

QToolButton* TMainRibbon::addMenuButton(ui::RibbonGroup* group, const char* name, const char* caption, int imageIndex,
                                        QMenu* menu)
{
    QToolButton* button =
        group->addMenuButton(QString::fromUtf8(name), QString::fromUtf8(caption), image(imageIndex), menu);
    // As with menus, a button without a name works but cannot be fetched through button().
    if (!button->objectName().isEmpty())
        m_buttons.insert(button->objectName(), button);
    return button;
}

void TMainRibbon::buildIndiv()
{
    ui::RibbonPage* pg = addPage("pgIndiv", "I&nterlocuteurs", 145);
    ui::RibbonGroup* prospection = addGroup(pg, "tbProspection", "Prospection");
    addLarge(prospection, "acCourrier");
    addLarge(prospection, "acPubli");
    ui::RibbonGroup* tiers = addGroup(pg, "tbTiers", "Tiers");
    addLarge(tiers, "acIndiv");
    addMenuButton(tiers, "", "Plus...", kMoreImage, actionMenu({"acArchive"}));
    ui::RibbonGroup* contact = addGroup(pg, "tbContact", "Contacts");
    // popContact starts empty, as do popAttribV3 and popSuiviV3 below; code that fills them has to
    // find them by these exact names.
    addMenuButton(contact, "btmnContact", "Fiches contact", 95, addMenu("popContact"));
    ui::RibbonGroup* dossier = addGroup(pg, "tbDossier", "Dossiers d'affaire");
    addMenuButton(dossier, "mnDonnee", "Données ", 168, addMenu("popAttribV3"));
    addMenuButton(dossier, "mnSUivi", "Suivis", 63, addMenu("popSuiviV3"));
    // The dossiers' documents and deadlines under the names this menu gives them.
    QMenu* more = addMenu("");
    more->addAction(
        shownAs(m_actions.action(QStringLiteral("acSuiviDoc")), QStringLiteral("Documents des suivis"), more));
    more->addAction(
        shownAs(m_actions.action(QStringLiteral("acSuiviEch")), QStringLiteral("Echéancier des suivis"), more));
    addMenuButton(dossier, "", "Plus...", kMoreImage, more);
    ui::RibbonGroup* application = addGroup(pg, "tbApplication", "Application");
    addLarge(application, "Quitter");
}

void TMainRibbon::buildAgenda()
{
    ui::RibbonPage* pg = addPage("pgAgenda", "Agenda", 80);
    ui::RibbonGroup* agenda = addGroup(pg, "tbAgendaAgenda", "Agenda");
    for (const char* action : {"acAlertes", "acTaches", "acPlanning", "acPrevisionnel"})
        addLarge(agenda, action);
    addMenuButton(agenda, "btmnPlanningListes", "Plus...", kMoreImage,
                  actionMenu({"acPlanningListe", "acPlanningListeAll"}, "popPlanningListes"));
    addLarge(addGroup(pg, "tbAgendaTiers", "Tiers"), "acIndiv");
    addLarge(addGroup(pg, "tbAgendaGestion", "Gestion"), "acRessources");
}

void TMainRibbon::buildVentes()
{
    ui::RibbonPage* pg = addPage("pgVentes", "Ventes", -1);
    addLarge(addGroup(pg, "tbVentesTiers", "Tiers"), "acIndiv");
    ui::RibbonGroup* advanced = addGroup(pg, "tbVentesExport", "Avancé");
    addLarge(advanced, "acExportFac");
    addLarge(advanced, "acRefFacture");
    ui::RibbonGroup* invoicing = addGroup(pg, "tbVenteFacture", "Facturation");
    for (const char* action : {"acFactures", "acStock", "acInventaire"})
        addLarge(invoicing, action);
}

void TMainRibbon::buildOutils()
{
    ui::RibbonPage* pg = addPage("pgOutils", "Decisionnel", -1);
    ui::RibbonGroup* analysis = addGroup(pg, "tbDeciAnalyse", "Analyse des données");
    addMenuButton(analysis, "", "Tableaux de bord", 77, addMenu("popTableaux"));
    // acCubeGere also stands in the settings menu of the administration page; disabling the action
    // greys both entries.
    addMenuButton(analysis, "", "Analyse", 158, actionMenu({"acStatRUO", "", "acCubeGere"}, "popAnalyseurs"));
    ui::RibbonGroup* plugins = addGroup(pg, "tbDeciPlugin", "Plugins");
    addMenuButton(plugins, "btPluginUSER", "Suppléments", 159, addMenu("popPluginUSER"));
    ui::RibbonGroup* reports = addGroup(pg, "tbDeciFastReport", "Etats");
    addMenuButton(reports, "", "Fast-Report", 24,
                  actionMenu({"AcEditFR3EC", "acEditFR3", "", "acFRWizard", "", "acDoc", "acOpenEtat3"}));
    ui::RibbonGroup* knowledge = addGroup(pg, "tbDeciConnaissance", "Connaissances");
    addMenuButton(knowledge, "", "Base de connaissance", 140, actionMenu({"acFindCon", "", "acConnaissance"}));
}

void TMainRibbon::buildPerso()
{
    ui::RibbonPage* pg = addPage("pgPerso", "Personnel", -1);
    ui::RibbonGroup* options = addGroup(pg, "tbPersoOptions", "Options personnelles");
    // Its caption is the style in use, which the style routine writes.
    addMenuButton(
        options, "btStyle", "2007 Luna", -1,
        actionMenu({"acStyleClassic", "acStyleGG", "", "acStyleOfficeblue", "acStyleOfficeOlive", "acStyleOfficeSilver",
                    "acStyleOfficeClassic", "", "acStyleOfficeLuna", "acStyleOfficeObsidian", "acStyleOffice07Silver",
                    "", "acStyle2010Black", "acStyle2010Blue", "acStyle2010Silver", "", "acStyleVista", "acStyleSeven",
                    "acStyleMetro"},
                   "popStyle"));
    addLarge(options, "acCons");
    ui::RibbonGroup* help = addGroup(pg, "tbPersoAide", "Aide");
    // The closing "" leaves a separator at the end, so entries appended to popDocuments at run
    // time stand below the fixed ones.
    addMenuButton(help, "", "Documentation", 2, actionMenu({"acPropos", "acAide", ""}, "popDocuments"));
}

void TMainRibbon::buildAdmin()
{
    ui::RibbonPage* pg = addPage("pgAdmin", "Administration", -1);
    ui::RibbonGroup* settings = addGroup(pg, "tbAdminParam", "Paramétrage && Agents");
    addMenuButton(settings, "", "Paramétrage", 13,
                  actionMenu({"acRefSimple", "acParamAct", "", "acSuiviModele", "acSuiviVueRegion", "", "acCubeGere",
                              "acConnaissance", "", "acRefCommune", "acCommuneInter", "", "acEntreprise"}));
    addLarge(settings, "acGesGroup");
    addLarge(settings, "acGesCons");
    ui::RibbonGroup* database = addGroup(pg, "tbAdminBdd", "Base de données");
    addMenuButton(database, "", "Plus...", kMoreImage,
                  actionMenu({"acAdminFastScript", "acIBOConsole", "", "acJournalCons", "acVerrou"}));
    addMenuButton(database, "btImportExport", "Import / Export", 115,
                  actionMenu({"acImportGenerique", "acDumpRMA", "acRMAConsult", "acExportHILDA", "", "acExportFac"}));
    addLarge(database, "acBackup");
    ui::RibbonGroup* plugins = addGroup(pg, "tbAdminPlugin", "Plugins");
    // Same layout as popDocuments: the fixed entry, then a separator ahead of whatever is appended
    // later.
    addMenuButton(plugins, "btPluginADMIN", "Suppléments", 159, actionMenu({"acPluginList", ""}, "popPluginADMIN"));
}

void TMainRibbon::buildQuickBar()
{
    QToolButton* saving =
        m_ribbon->addQuickButton(QStringLiteral("btSaveEnCours"), QStringLiteral("Sauvegarde en cours..."), image(189));
    QToolButton* alerts = m_ribbon->addQuickButton(
        QStringLiteral("btnAlertes"), QStringLiteral("Vous n'avez pas d'alertes actuellement"), image(156));
    // Its own button, so that it is hidden until an update is found while the action stays usable.
    QToolButton* newVersion = m_ribbon->addQuickButton(QStringLiteral("btNewVersion"),
                                                       QStringLiteral("Mise à jour disponible !"), image(173));
    // The default action makes a click run acGetNewVersion; Qt also puts the action's text, icon,
    // tooltip and enabled state on the button, over those given at creation.
    newVersion->setDefaultAction(m_actions.action(QStringLiteral("acGetNewVersion")));
    // The name has to be right before the loop below, which registers each button under its object
    // name.
    newVersion->setObjectName(QStringLiteral("btNewVersion"));
    for (QToolButton* button : {saving, alerts, newVersion}) {
        // Qt keeps an explicitly hidden widget hidden when its parent is shown, so each of these
        // needs its own show call.
        button->hide();
        m_buttons.insert(button->objectName(), button);
    }
    // The ribbon already has this button, so it is only dressed here and not entered in m_buttons:
    // button("AdvShapeButton1") returns null.
    m_ribbon->applicationButton()->setObjectName(QStringLiteral("AdvShapeButton1"));
    m_ribbon->applicationButton()->setIcon(image(165));
    m_ribbon->applicationButton()->setToolTip(QStringLiteral("Accueil"));
}
