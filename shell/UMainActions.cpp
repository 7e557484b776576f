/*
 * Turns constant tables into the main window's QActions and answers, from an action's name, which
 * window or dialog belongs to it. The constructor runs through kActions and has add create one
 * QAction per row, which is then reachable by name through a hash and in table order through a
 * list. What an action opens is not stored on it: listWindow and modalClass look the name up in
 * two separate static tables. The name string is the only link between the three tables, so a
 * renamed action must be renamed in the table that opens it as well.
 */
#include "shell/UMainActions.h"

#include "platform/ui/menu_images.h"

#include <QAction>

namespace {

// Marks a row without a picture. It is negative because pictures are numbered from zero upwards,
// and add tests for it before asking the image list for an icon.
constexpr int kNoImage = -1;

// One row of kActions, filled by position. The name becomes the object name and the lookup key,
// compared with case: "AcEditFR3EC" with its capital A is not found as "acEditFR3EC". Several rows
// may share a picture, as acIndiv and acGesGroup do with 145.
struct ActionText {
    const char* name;
    const char* caption;
    int image;
};

// Every action with its caption ("&" marks the accelerator, "&&" one
// ampersand) and its picture in the menu image list.
const ActionText kActions[] = {
    // List windows.
    {"acIndiv", "&Interlocuteurs", 145},
    {"acContact", "Mes interlocuteurs", 139},
    {"acArchive", "Archives interlocuteurs", 37},
    {"acCourrier", "Courrier", 27},
    {"acPubli", "&Publipostage", 33},
    {"acTel", "Consulter mes fiches de contact", 95},
    {"acSuiviEch", "Echéancier des dossiers", 57},
    {"acSuiviDoc", "Documents des dossiers", 17},
    {"acAlertes", "Mes alertes", 78},
    {"acTaches", "Tâches", 60},
    {"acPlanningListe", "Liste de mon planning", 15},
    {"acPlanningListeAll", "Liste du planning", 15},
    {"acPrevisionnel", "Prévisionnel", 182},
    {"acRessources", "Ressources", 81},
    {"acNoteFrais", "Notes de frais", 131},
    {"acPlanRdv", "Planifier une réunion", kNoImage},
    {"acFactures", "Factures && Commandes", 146},
    {"acStock", "Articles et prestations", 150},
    {"acInventaire", "Inventaire", 147},
    {"acStatRUO", "Moteur de requêtes", 54},
    {"acTimeCube", "Analyseur de l'entreprise", 158},
    {"acFindCon", "Rechercher dans la base de connaissances", 4},
    {"acConnaissance", "Modifier la base de connaissances", kNoImage},
    {"acRefCommune", "Communes", 70},
    {"acCommuneInter", "Intercommunalités && territoires", kNoImage},
    {"acGesCons", "Agents", 43},
    {"acGesGroup", "Groupes", 145},
    {"acJournalCons", "Journal des connexions", 15},
    // Modal dialogs.
    {"acRefSimple", "Référentiel général", 8},
    {"acParamAct", "Référentiel des temps de travaux", 101},
    {"acSuiviModele", "Définition des Suivis", 128},
    {"acSuiviVueRegion", "Vues attributaires", 6},
    {"acCubeGere", "Créer ou modifier des domaines d'analyse...", 132},
    {"acEntreprise", "Coordonnées de l'Entreprise", kNoImage},
    {"acVerrou", "Verrous", 42},
    {"acAdminFastScript", "Fast Script", 104},
    {"acImportGenerique", "Importation générique", 108},
    {"acDumpRMA", "Importation RMA", 108},
    {"acRMAConsult", "Prestations RMA", 15},
    {"acExportHILDA", "Exportation HILDA", 75},
    {"acExportFac", "Exportation", 75},
    {"acRefFacture", "Paramétrage", 188},
    {"acFRWizard", "Assistant création d'états", 161},
    {"acPropos", "A propos...", 76},
    {"acMesFavoris", "Mes favoris", 119},
    {"acGereFavoris", "Gérer les favoris internet", 119},
    {"acBackup", "Sauvergarder", 189},
    // The looks of the style menu (TMainStyles gives their numbers).
    {"acStyleXP", "Classique XP", kNoImage},
    {"acStyleClassic", "Classique RUO", kNoImage},
    {"acStyleGG", "GO-Global && Terminal Server", kNoImage},
    {"acStyleOfficeblue", "2003 Bleu", kNoImage},
    {"acStyleOfficeOlive", "2003 Olive", kNoImage},
    {"acStyleOfficeSilver", "2003 Silver", kNoImage},
    {"acStyleOfficeClassic", "2003 Classic", kNoImage},
    {"acStyleOfficeLuna", "2007 Luna", kNoImage},
    {"acStyleOfficeObsidian", "2007 Obsidian", kNoImage},
    {"acStyleOffice07Silver", "2007 Silver", kNoImage},
    {"acStyle2010Black", "2010 Noir", kNoImage},
    {"acStyle2010Blue", "2010 Bleu", kNoImage},
    {"acStyle2010Silver", "2010 Silver", kNoImage},
    {"acStyleVista", "Vista", kNoImage},
    {"acStyleSeven", "Seven", kNoImage},
    {"acStyleMetro", "Metro Windows 8", kNoImage},
    // Actions with their own behaviour.
    {"acPlanning", "Planning", 80},
    {"acSuivListe", "Tout les dossiers...", 63},
    {"acTimeOld", "Temps de travaux simplifiés", 118},
    {"acCons", "Ma Fiche agent", 43},
    {"acEditFR3", "Editeur Fast-Report 4", 132},
    {"AcEditFR3EC", "Modifier le modèle en cours...", 24},
    {"acDoc", "&Lancer un état indépendant", 68},
    {"acOpenEtat3", "Ouvrir un fichier aperçu avant impression", 39},
    {"acIBOConsole", "IBOConsole", 102},
    {"acAide", "Aide en ligne du logiciel", 140},
    {"acGetNewVersion", "Mise à jour disponible !", 173},
    {"acNavInternet", "Internet", 83},
    // Placed here, done by the start-up and the plug-in host.
    {"Quitter", "&Quitter", 124},
    {"acPluginList", "Liste des composants additionnels chargés", 130},
};

// One row per action that opens a list window. The picture and caption here are the window's own
// and may differ from the action's: acIndiv shows 145 in the menu but carries 15 here. Two actions
// may share a class if their window names differ, as acPlanningListe and acPlanningListeAll do
// with FAM030E1 and FAM030E2. Captions contain accented letters, so they have to be decoded as
// UTF-8, as add does for the menu captions.
const QList<TMainActions::ListWindow> kListWindows = {
    {"acIndiv", "TFAM009A", "FAM009A", "AM009-A:Individus", 15, true},
    {"acContact", "TFAM009B", "FAM009B", "AM009-B: Mes interlocuteurs", 139, true},
    {"acArchive", "TFAM019A", "FAM019A", "AM019-A: Archives interlocuteurs", 15, true},
    {"acCourrier", "TFAM006A", "FAM006A", "AM006-A:Courrier", 15, true},
    {"acPubli", "TFAM018B", "FAM018B", "AM018-B:Publipostage", 15, true},
    {"acTel", "TFAM016A", "FAM016A", "AM016-A: Contacts", 15, true},
    {"acSuiviEch", "TFAM024B", "FAM024B", "AM024-B:Echéances", 15, true},
    {"acSuiviDoc", "TFAM024I", "FAM024I", "AM024-I:Documents", 17, true},
    {"acAlertes", "TFAM039A", "FAM039A", "AM039-A: Alertes", 78, true},
    {"acTaches", "TFAM030N", "FAM030N", "AM030-N:Tâches", 60, true},
    {"acPlanningListe", "TFAM030E", "FAM030E1", "AM030-E:Liste de mon planning", 15, true},
    {"acPlanningListeAll", "TFAM030E", "FAM030E2", "AM030-E:Liste du planning", 15, true},
    {"acPrevisionnel", "TFAM040A", "FAM040A", "AM040-A:Prévisionnel", 182, true},
    {"acRessources", "TFAM038A", "FAM038A", "AM038-A: Ressources", 81, true},
    {"acNoteFrais", "TFAM031A", "FAM031A", "AM031-A: Notes de frais", 131, true},
    {"acPlanRdv", "TFAM030L", "FAM030L", "AM030-L:Planifier une réunion", 80, true},
    {"acFactures", "TFAM002A", "FAM002A", "AM002-A : Liste des factures", 146, true},
    {"acStock", "TFAM002F", "FAM002F", "AM002-F : Articles", 150, true},
    {"acInventaire", "TFAM002I", "FAM002I", "AM002-I : Inventaires", 147, true},
    {"acStatRUO", "TFAM023A", "FAM023A", "AM023-A:Stat. Tamro", 53, true},
    {"acTimeCube", "TFAM022B", "FAM022B1", "AM022-B: Activité Entreprise", 101, true},
    {"acFindCon", "TFAM035C", "FAM035C", "AM035-C: Recherche dans la base de connaissance", 4, true},
    {"acConnaissance", "TFAM035A", "FAM035A", "AM035-A: Base de connaissance", 2, true},
    {"acRefCommune", "TFAM021A", "FAM021A", "AM021-A:Communes", 15, true},
    {"acCommuneInter", "TFAM021C", "FAM021C", "AM021-C:InterCommunalités", 70, true},
    {"acGesCons", "TFAM012B", "FAM012B", "AM012-B:Agents", 15, true},
    {"acGesGroup", "TFAM012E", "FAM012E", "AM012-E: Groupes", 15, true},
    {"acJournalCons", "TFAM012D", "FAM012D", "AM012-D:Journal des connexions", 15, true},
    {"acRMAConsult", "TFAM027F", "FAM027F", "AM027-F:Prestations RMA", 15, true},
};

// A modal dialog needs only its class name here, so the row has no window name, caption or picture
// as ListWindow has.
struct ModalDialog {
    const char* action;
    const char* className;
};

// An action stands either here or in kListWindows, not in both. acRMAConsult is listed among the
// dialogs in kActions, yet its row is in kListWindows, so it opens as a list window and modalClass
// returns an empty string for it.
const ModalDialog kModalDialogs[] = {
    {"acRefSimple", "TFAM011A"},      {"acParamAct", "TFAM030F"},        {"acSuiviModele", "TFAM024A"},
    {"acSuiviVueRegion", "TFAM024J"}, {"acCubeGere", "TFAM022D"},        {"acEntreprise", "TFAM005A"},
    {"acVerrou", "TFAM013A"},         {"acAdminFastScript", "TFAM007B"}, {"acImportGenerique", "TFAM027D"},
    {"acExportFac", "TFAM002D"},      {"acRefFacture", "TFAM002C"},      {"acFRWizard", "TFAM001B"},
    {"acPropos", "TFAbout"},          {"acMesFavoris", "TFAM015C"},      {"acGereFavoris", "TFAM015D"},
    {"acBackup", "TFAM003A"},         {"acExportHILDA", "TFAM027H"},     {"acDumpRMA", "TFAM027E"},
};

} // namespace

// The table must be loaded before the adjustments below it, because they use the result of
// action() without a null check. Removing Quitter, acNoteFrais, acAdminFastScript or acPlanRdv
// from kActions would therefore crash the start-up here.
TMainActions::TMainActions(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("MainManager"));
    // Table order becomes the order of actions(), so moving a row in kActions moves it for whoever
    // walks that list.
    for (const ActionText& text : kActions)
        add(text.name, text.caption, text.image);
    // Without a tooltip of its own a QAction offers its caption as one, here just "Quitter"; the
    // longer sentence replaces it.
    action(QStringLiteral("Quitter"))->setStatusTip(QStringLiteral("Quitter l'application"));
    action(QStringLiteral("Quitter"))->setToolTip(QStringLiteral("Quitter l'application"));
    // Offered by no window of this version; what links them stays hidden.
    action(QStringLiteral("acNoteFrais"))->setVisible(false);
    action(QStringLiteral("acAdminFastScript"))->setVisible(false);
    action(QStringLiteral("acPlanRdv"))->setVisible(false);
    // Disabled as well as hidden: a later setVisible(true) alone would bring the action back
    // greyed, and it would still not trigger.
    action(QStringLiteral("acPlanRdv"))->setEnabled(false);
}

// Creates one action and enters it in both containers. The action is a child of this object, which
// deletes it; the hash and the list hold plain pointers. Names must be unique: with a duplicate,
// the hash would keep only the later action while the list held both.
QAction* TMainActions::add(const char* name, const char* caption, int image)
{
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromUtf8(name));
    if (image != kNoImage) {
        // The number is kept as a property because it cannot be read back from the icon. An action
        // without a picture has no such property, and reading it gives an invalid QVariant whose
        // toInt() is 0, not -1, so test isValid() first.
        action->setProperty("imageIndex", image);
        action->setIcon(ui::MenuImages::instance().icon(image));
    }
    // The hash serves lookups by name but has no stable order, which is why the list is filled
    // beside it.
    m_actions.insert(action->objectName(), action);
    m_ordered << action;
    return action;
}

// Hands out the static table itself, not a copy, for callers that walk through the rows.
const QList<TMainActions::ListWindow>& TMainActions::listWindows()
{
    return kListWindows;
}

// Scans the table for an exact name. "acStock" gives the row of TFAM002F, while "acRefSimple", a
// modal dialog, gives null, so the result must be tested before use. The pointer leads into the
// constant table: it stays valid while the program runs and must not be deleted.
const TMainActions::ListWindow* TMainActions::listWindow(const QString& action)
{
    for (const ListWindow& window : kListWindows)
        if (action == QLatin1String(window.action))
            return &window;
    return nullptr;
}

// "acPropos" gives "TFAbout"; a name without a modal dialog, such as "acStock", gives an empty
// string, which tells the caller that there is no class to create.
QString TMainActions::modalClass(const QString& action)
{
    for (const ModalDialog& dialog : kModalDialogs)
        if (action == QLatin1String(dialog.action))
            return QString::fromLatin1(dialog.className);
    return {};
}
