// The captions the activity cube shows for the columns of its five domains'
// views, one table per domain (the planning block is common to the time,
// expense and booking domains).
#include "modules/analysis/UAM022B.h"

namespace {

// Plain character pointers keep the tables constant data; no QString is made until add() copies a
// table into a list.
struct Caption {
    // Column name of the view, in plain ASCII, which is why add() can read it as Latin-1.
    const char* key;
    // Text shown to the user, with accents and the degree sign, so this source has to stay encoded
    // in UTF-8.
    const char* caption;
};

// Columns of the planning view, placed first in the three ACT domains, so a caption changed here
// changes in all of them. DATE_TIME_DEB_PLAN_TPS and NUM_CONS_TPS are also the columns buildQuery
// filters on for time and expenses: "Date début" is the date the period applies to, and "N°Agent"
// the user outside company mode.
const Caption kPlanning[] = {
    {"NUM_PLAN_TPS", "Numéro"},
    {"DATE_TIME_DEB_PLAN_TPS", "Date début"},
    {"DATE_TIME_FIN_PLAN_TPS", "Date fin"},
    {"NUM_CONS_TPS", "N°Agent"},
    {"FULL_NOM_CONS_TPS", "Agent"},
    {"LIBELLE_PLAN_TPS", "Libellé Rendez-vous"},
    {"NUM_REEL_TPS_PLAN_TPS", "N°Action Suiv. sélectionnée"},
    {"NUM_SUIV_TPS_PLAN_TPS", "N° de suivi des temps"},
    {"LIB_SUIV_TPS_PLAN_TPS", "Libellé suivi des temps"},
    {"NUM_ACT_TPS_PLAN_TPS", "N°Action Suivi"},
    {"LIB_ACT_TPS_PLAN_TPS", "Libellé Action Suivi"},
    {"NUM_TAC_TPS_PLAN_TPS", "N° Tache Suivi"},
    {"LIB_TAC_TPS_PLAN_TPS", "Libellé Tâche Suivi"},
    {"NUM_REEL_PRG_PLAN_TSP", "N° Prog. I sélectionné"},
    {"NUM_PRG_PLAN_TPS", "N° Prog. I"},
    {"LIB_PRG_PLAN_TPS", "Libellé Progr. I"},
    {"NUM_ACT_PRG_PLAN_TPS", "N° Action Prog. I"},
    {"LIB_ACT_PRG_PLAN_TPS", "Libellé Action Prog. I"},
    {"NUM_TAC_PRG_PLAN_TPS", "N° Tâche Prog I"},
    {"LIB_TAC_PRG_PLAN_TPS", "Libellé Tâche Prog. I"},
    {"NUM_FISCAL_PRG_PLAN_TPS", "N° Fiscal Prog. I"},
    {"LIB_FISCAL_PRG_PLAN_TPS", "Libellé Fiscal Prog. I"},
    {"TEMPS_TPS", "Temps"},
    {"TPS_ALLOUE_PLAN_TPS", "Temps Alloué"},
    {"TPS_VALID_PLAN_TPS", "Temps est validé"},
    {"COUT_REEL_PLAN_TPS", "Coût réel"},
    {"COUT_FACT_SUIV_TPS", "Coût facturé Suivi"},
    {"COUT_FACT_PRG_TPS", "Coût Facturé Prog. I"},
    {"COUT_FACT_PRG2_TPS", "Coût Facturé Prog. II"},
    {"NUM_ACTION_PLAN_TPS", "N° Action de planning"},
    {"LIB_ACTION_PLAN_TPS", "Libellé Action de planning"},
    {"NUM_FISCAL_TPS_PLAN_TPS", "N°Fiscal Suivi"},
    {"LIB_FISCAL_TPS_PLAN_TPS", "Libellé Fiscal Suivi"},
    {"NUM_INDIV_PLAN_TPS", "N° Individu"},
    {"SEQ_INDIV_PLAN_TPS", "Séquence Individu"},
    {"NOM_INDIV_PLAN_TPS", "Nom Individu"},
    {"PNOM_INDIV_PLAN_TPS", "Prénom Individu"},
    {"CODE_POSTAL_INDIV_PLAN_TPS", "Code Postal Individu"},
    {"LIB_COMMUNE_INDIV_PLAN_TPS", "Commune Individu"},
    {"TEL_INDIV_PLAN_TPS", "Telephone Individu"},
    {"PORT_INDIV_PLAN_TPS", "Portable Individu"},
    {"CODE_COULEUR_TPS", "Code Couleur Individu"},
    {"RDV_EXT_PLAN_TPS", "Rendez-Vous Extérieur"},
    {"NUM_REEL_PRG2_PLAN_TPS", "N° Prog. II sélectionné"},
    {"NUM_PRG2_PLAN_TPS", "N° Prog. II"},
    {"LIB_PRG2_PLAN_TPS", "Libellé Prog. II"},
    {"NUM_ACT_PRG2_PLAN_TPS", "N° Action Prog. II"},
    {"LIB_ACT_PRG2_PLAN_TPS", "Libellé Action Prog. II"},
    {"NUM_TAC_PRG2_PLAN_TPS", "N° Tâche Prog. II"},
    {"LIB_TAC_PRG2_PLAN_TPS", "Libellé Tâche Prog. II"},
    {"NUM_FISCAL_PRG2_PLAN_TPS", "N° Fiscal Prog. II"},
    {"LIB_FISCAL_PRG2_PLAN_TPS", "Libellé Fiscal Prog. II"},
    {"ID_SUIV_TPS_PLAN_TPS", "Code Suivi"},
    {"ID_SUIV_PRG_PLAN_TPS", "Code Prog. I"},
    {"ID_SUIV_PRG2_PLAN_TPS", "Code Prog. II"},
    {"FULL_NOM_INDIV_TPS", "Nom individu"},
};

// Follows the planning block for time and for bookings, whose query joins the same planning view.
// It is kept apart from that block because the expense domain captions TOTAL_FRAIS differently:
// "Total Frais" here, "Montant Frais" there.
const Caption kTime[] = {
    {"TOTAL_FRAIS_ENT_TPS", "Total Frais Entreprise"},
    {"TOTAL_FRAIS_ANGENT_TPS", "Total Frais Agent"},
    {"TOTAL_FRAIS", "Total Frais"},
    {"NUM_ADM_FOR_SES_TPS", "Formation N°Admin."},
    {"LIBELLE_FOR_STG_TPS", "Formation Libellé"},
    {"LIBELLE_FOR_THM_TPS", "Formation Thème"},
};

// Added to the planning block for expenses only. It must not be combined with kTime: both hold
// TOTAL_FRAIS, and RunCube puts the pairs into a hash, where the later caption would replace the
// earlier one.
const Caption kExpense[] = {
    {"NUM_CHARGE_FRAIS", "N° Charge de frais"},
    {"LIB_CHARGE_FRAIS", "Libellé charge de frais"},
    {"NUM_TYPE_FRAIS", "N° Type de frais"},
    {"LIB_TYPE_FRAIS", "Libellé Type de frais"},
    {"OBS_TYPE_FRAIS", "Observation Type de Frais"},
    {"ORDER_TYPE_FRAIS", "Ordre Frais"},
    {"OBS_FRAIS", "Observation frais"},
    {"VAL_FRAIS", "Valeur Frais"},
    {"COEF_FRAIS", "Coefficient Frais"},
    {"TOTAL_FRAIS", "Montant Frais"},
};

// Booking columns appear beside the planning columns of the joined row, and the leading asterisk
// tells the two apart: "N°Agent" is the planning agent, "* N° Agent Résa." the one of the booking.
// TEMPS_RES is the one entry without it. The period and the user filter of this domain apply to
// DATE_DEB_PLAN_RES and NUM_CONS_RES, not to their planning counterparts.
const Caption kBooking[] = {
    {"NUM_PLAN_RES", "* N° elt. planning ressources"},
    {"NUM_GEN_RES", "* N° de ressource"},
    {"LIB_RES", "* Libellé de ressource"},
    {"NUM_TYPE_RES", "* N° de type d'usage"},
    {"LIB_NUM_TYPE_RES", "* Libellé de type d'usage"},
    {"OBS_NUM_TYPE_RES", "* Observation du type d'usage"},
    {"DATE_DEB_PLAN_RES", "* Date début résa"},
    {"DATE_FIN_PLAN_RES", "* Date fin résa."},
    {"OBS_PLAN_RES", "* Observation planning réservation"},
    {"NUM_CONS_RES", "* N° Agent Résa."},
    {"FULL_NOM_CONS_RES", "* Nom agent résa"},
    {"NUM_INDIV_RES", "* N° indiv. résa"},
    {"FULL_NOM_INDIV_RES", "* Nom indiv. résa."},
    {"NUM_CONS_MODIF_RES", "* N° Agent modif. résa."},
    {"FULL_NOM_CONS_MODIF_RES", "* Nom agent modif. résa."},
    {"TYPE_RES", "* N° type de ressource"},
    {"LIB_TYPE_RES", "* Libellé type de ressource"},
    {"NUM_PLAN_INDIV_RES", "* N° de planning indiv"},
    {"LIB_PLAN_INDIV_RES", "* Libellé planning indiv"},
    {"DATE_CRE_RES", "* Date de création"},
    {"DATE_MOD_RES", "* Date de modification"},
    {"NUM_STATUT_RESERVATION_RES", "* N° de statut de résa."},
    {"LIB_STATUT_RESERVATION_RES", "* Libellé statut de la résa."},
    {"DATE_DEB_RES", "* Date mise en service ressource"},
    {"DATE_FIN_RES", "* Date fin de service ressource"},
    {"NUM_RESP_RES", "* N° responsable ressource"},
    {"FULL_NOM_CONS_RESP_RES", "* Nom agent responsable ressource"},
    {"NUM_ANTENNE_RES", "* N° Antenne"},
    {"NOM_ANTENNE_RES", "* Libellé antenne"},
    {"TEMPS_RES", "Temps résa."},
};

// Document columns, used alone for sales and ahead of the line columns for sales lines. Of the
// many dates listed, the period selects on DATE_EMI_COM, shown as "Date émission"; a document with
// a "Date commande" inside the period but issued outside it is not read.
const Caption kSales[] = {
    {"NUM_COM", "N°RUO de pièce"},
    {"NUM_ADM_COM", "N° Administratif de pièce"},
    {"LIBELLE_COM", "Libellé"},
    {"TYPE_COM", "N° de type de pièce"},
    {"LIB_TYPE_COM", "Type de pièce"},
    {"DATE_COM", "Date commande"},
    {"DATE_REGL_COM", "Date réglement"},
    {"MODE_REGL_COM", "N° Mode de réglement"},
    {"LIB_MODE_REGL_COM", "Mode de réglement"},
    {"DATE_EDIT_COM", "Date édition"},
    {"NUM_INDIV_COM", "N° Indiv"},
    {"SEQ_INDIV_COM", "Séquence Indiv."},
    {"FULL_NOM_INDIV_COM", "Nom indiv complet"},
    {"ADRESSE1_INDIV_COM", "Adresse 1"},
    {"ADRESSE2_INDIV_COM", "Adresse 2"},
    {"ADRESSE3_INDIV_COM", "Adresse 3"},
    {"ADRESSE4_INDIV_COM", "Adresse 4"},
    {"NUM_SUIVI_COM", "N° suivi"},
    {"LIB_SUIVI_COM", "Suivi"},
    {"NUM_ACT_SUIVI_COM", "N° Type de suivi"},
    {"LIB_ACT_SUIVI_COM", "Type de suivi"},
    {"OBS_COM", "Observation"},
    {"TOTAL_HT_BRUT", "Total HT Brut"},
    {"TOTAL_HT_NET", "Total HT net"},
    {"TOTAL_TVA", "Total TVA"},
    {"TOTAL_TTC", "Total TTC"},
    {"NUM_CONS_COM", "N° Conseiller"},
    {"FULL_NOM_CONS_COM", "Conseiller"},
    {"DATE_CRE_COM", "Date création"},
    {"DATE_MOD_COM", "Date Modification"},
    {"CONS_MOD_COM", "Conseiller modification"},
    {"DATE_EMI_COM", "Date émission"},
    {"DATE_RELANC_COM", "Date prochaine relance"},
    {"OBS_RELANC_COM", "Observation prochaine relance"},
    {"NUM_REEL_TPS_COM", "Prog : N° Affecté"},
    {"NUM_SUIV_TPS_COM", "Suivi act. : N° Suivi"},
    {"LIB_SUIV_TPS_COM", "Suivi act.: Suivi"},
    {"NUM_ACT_TPS_COM", "Suivi act.: N° action"},
    {"LIB_ACT_TPS_COM", "Suivi act.: Action"},
    {"NUM_TAC_TPS_COM", "Suivi act.: N° tâche"},
    {"LIB_TAC_TPS_COM", "Suivi act. : Tâche"},
    {"NUM_FISCAL_TPS_COM", "Suivi act.: N° Fiscal"},
    {"LIB_FISCAL_TPS_COM", "Suivi act.: Fiscal"},
    {"NUM_REEL_PRG_COM", "Prog.: N° affecté"},
    {"NUM_PRG_COM", "Prog.: N° Programme"},
    {"LIB_PRG_COM", "Prog.: Programme"},
    {"NUM_ACT_PRG_COM", "Prog.: N° action"},
    {"LIB_ACT_PRG_COM", "Prog.: Action"},
    {"NUM_TAC_PRG_COM", "Prog.: N° tâche"},
    {"LIB_TAC_PRG_COM", "Prog.: Tâche"},
    {"NUM_FISCAL_PRG_COM", "Prog.: N°Fiscal"},
    {"LIB_FISCAL_PRG_COM", "Prog.: Fiscal"},
    {"DATE_ECH_COM", "Date échéance"},
    {"ID_REGL_COM", "Identifiant réglement"},
    {"DATE_EXPORT_COM", "Date exportation"},
    {"INFO_STATUT_AVC_COM", "Avancement : Observation"},
    {"NUM_STATUT_AVC_COM", "Avancement : N° Statut"},
    {"LIB_STATUT_AVC_COM", "Avancement: Statut"},
    {"PERCENT_STATUT_AVC_COM", "Avancement : %"},
    {"DATE_STATUT_AVC_COM", "Avancement : Date Statut"},
    {"NUM_FOR_SES_COM", "Formation : N°"},
    {"LIB_FOR_SES_COM", "Formation : Libellé"},
    {"NATURE_TYP_COM", "Nature de pièce : N°"},
    {"LIB_NATURE_TYP_COM", "Nature"},
    {"INFO_REGL_COM", "Information réglement"},
};

// Columns of a single document line, added after the document columns. The "Article:" prefix
// separates a line's own amounts from those of its document, for example "Article: Montant HT"
// from "Total HT net".
const Caption kSalesLines[] = {
    {"NUM_LINE_ART_COM", "Article: N° de ligne"},
    {"LIBELLE_ART_COM", "Article: Libellé"},
    {"NB_ART_COM", "Article: Nombres"},
    {"M_UNIT_HT_ART_COM", "Article: Montant unitaire HT"},
    {"M_TOTAL_HT_ART_COM", "Article: Montant HT"},
    {"TVA_ART_COM", "Article: TVA"},
    {"OBS_ART_COM", "Article: Observation"},
    {"UNITE_ART_COM", "Article: Unité"},
    {"NUM_ART_COM", "Article: Code"},
    {"ORDER_ART_COM", "Article: Ordre"},
    {"CODE_CPT_GEST_ART_COM", "Article: Code compte de gestion"},
    {"CODE_CPT_TVA_ART_COM", "Article: Code compte de TVA"},
};

// Appends a whole table to the list, so the order of the calls is the order of the captions.
// Taking the array by reference lets the compiler deduce its length, 6 for kTime or 12 for
// kSalesLines, and a table can grow without a count to maintain. A plain pointer would not be
// accepted.
template <size_t N>
void add(QList<QPair<QString, QString>>& to, const Caption (&table)[N])
{
    // The two conversions are not interchangeable. The é of "Numéro" is two bytes in UTF-8, and
    // reading the caption as Latin-1 would show two wrong characters in its place.
    for (const Caption& entry : table)
        to.append({QString::fromLatin1(entry.key), QString::fromUtf8(entry.caption)});
}

} // namespace

// Chooses the tables by domain alone and ignores the mode; buildQuery is what refuses the sales
// domains outside company mode. RunCube asks it first, so a domain without a query never gets as
// far as its captions. A domain added to buildQuery needs its branch here as well.
QList<QPair<QString, QString>> TFAM022B::captionTable(const QString& mDomain)
{
    QList<QPair<QString, QString>> table;
    if (mDomain == DomainTime) {
        add(table, kPlanning);
        add(table, kTime);
    } else if (mDomain == DomainExpenses) {
        add(table, kPlanning);
        add(table, kExpense);
    } else if (mDomain == DomainBookings) {
        // Three tables, because a booking row carries its own columns and those of the planning
        // view joined to it. kTime belongs here since the join reads the same view as the time
        // domain.
        add(table, kPlanning);
        add(table, kTime);
        add(table, kBooking);
    } else if (mDomain == DomainSales) {
        add(table, kSales);
    } else if (mDomain == DomainSalesLines) {
        // The document block comes first, then the line block, so both sales domains begin with
        // the same captions.
        add(table, kSales);
        add(table, kSalesLines);
    }
    // An unknown domain matches no branch and gives an empty list rather than an error.
    return table;
}
