/*
 * Turns condition rows, whose cells hold French labels, into SQL text, and supplies the
 * catalogues, operator lists and value queries that fill those cells. For each row the label is
 * resolved to a column, the operator is checked against the same list the grid offers, and the
 * value is checked or looked up before it becomes a fragment. A fragment is written, dropped in
 * silence or marked invalid, and invalid rows are reported by their 1-based number in the Result.
 * The wizard also collects joins with aliases shared between rows, while the assistant uses fixed
 * joins. Functions here keep no state between calls.
 */
#include "modules/dossiers/UConditionSql.h"

#include "platform/db/sql_quoting.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

// These texts are both shown in the cells and compared with them, so a row is recognised only
// while its cell holds exactly the same spelling.
const QString TConditionSql::Individu = QStringLiteral("Individu");
const QString TConditionSql::Zone = QStringLiteral("Zone");
const QString TConditionSql::Libelle = QStringLiteral("Libellé");
const QString TConditionSql::Quand = QStringLiteral("Quand");
const QString TConditionSql::Et = QStringLiteral("et");
const QString TConditionSql::Ou = QStringLiteral("ou");
const QString TConditionSql::AnneeEgal = QStringLiteral("Année =");

namespace {

// The labels of the follow-up's own columns. The catalogues, the operator lists and both SQL
// builders compare with them, so they have to stay one definition.
const QString kDateDeb = QStringLiteral("Date de début de suivi");
const QString kDateFin = QStringLiteral("Date de fin de suivi");
const QString kConseiller = QStringLiteral("Conseiller");
const QString kNumAdm = QStringLiteral("Numéro administratif du suivi");
const QString kMotif = QStringLiteral("Motif de fin de suivi");

// Values of Item::kind, not labels. kKindConseiller has the same text as kConseiller, but one is
// compared with an item's kind and the other with the label in a cell.
const QString kTexte = QStringLiteral("Texte");
const QString kDate = QStringLiteral("Date");
const QString kOuiNon = QStringLiteral("Oui/Non");
const QString kTableau = QStringLiteral("Tableau");
const QString kKindConseiller = QStringLiteral("Conseiller");
const QString kKindIndividu = QStringLiteral("Individu");
const QString kKindReferentiel = QStringLiteral("Référentiel");

const QString kWizardColumns =
    QStringLiteral("SELECT DISTINCT SOCIETE_ADR,NUM_ADR,ADRESSE1_ADR,ADRESSE2_ADR,ADRESSE3_ADR,ADRESSE4_ADR,"
                   "ADRESSE5_ADR,ADRESSE6_ADR,MAIL_ADR,NUM_TEL_ADR,NUM_FAX_ADR,NUM_PORT_ADR,ADRESSE_POSTAL_ADR");

QString num(qint64 value)
{
    return QString::number(value);
}

// For these kinds the wizard's cell holds a readable label while the condition compares a numeric
// key, so attributeFragment sends the value through one of the Lookups first.
bool isLookupKind(const QString& kind)
{
    return kind == kKindConseiller || kind == kKindIndividu || kind == kKindReferentiel;
}

// The table and item labels of a table item: "<table> - <item>".
QString tableItemLabel(const TConditionSql::Type& type, const TConditionSql::Item& item)
{
    // The parent is searched in the unfiltered items, because sortedItems leaves out the table
    // entries. A parent that is not in the type gives an empty label.
    for (const TConditionSql::Item& table : type.items)
        if (table.number == item.parent)
            return table.label + QStringLiteral(" - ") + item.label;
    return QString();
}

// Gives either the items with parent 0 or those inside tables. The table entries themselves are
// skipped, as they hold no value to compare.
QList<TConditionSql::Item> sortedItems(const TConditionSql::Type& type, bool topLevel)
{
    QList<TConditionSql::Item> items;
    for (const TConditionSql::Item& item : type.items)
        if ((item.parent == 0) == topLevel && item.kind != kTableau)
            items << item;
    // Items inside tables are grouped by the number of their table, then follow their order; items
    // of equal order keep their place in the type. Label searches take the first match of this
    // sequence.
    std::stable_sort(items.begin(), items.end(), [](const TConditionSql::Item& a, const TConditionSql::Item& b) {
        if (a.parent != b.parent)
            return a.parent < b.parent;
        return a.order < b.order;
    });
    return items;
}

// A value checked for its kind, or none: the kinds the text compares
// unquoted take only what they hold.
std::optional<QString> typedValue(const QString& kind, const QString& value)
{
    // "Oui" becomes 1 for a yes/no item, while any other kind has to read as a number. The result
    // goes into the SQL without quotes, which is why nothing unchecked may leave this function.
    if (kind == kOuiNon)
        return TConditionSql::yesNoValue(value);
    return TConditionSql::numberValue(value);
}

} // namespace

// These labels take precedence over an item of the same name: wizardWhere and wizardValueStatement
// test them before searching the type's items.
const QStringList& TConditionSql::headerLabels()
{
    static const QStringList labels{kDateDeb, kDateFin, kConseiller, kNumAdm, kMotif};
    return labels;
}

// Pairs the label shown with the column behind it. The label is the key that wizardWhere and
// wizardValueStatement search for, so changing one leaves rows holding the former text without a
// column; the order is the order of the drop-down list.
const QList<QPair<QString, QString>>& TConditionSql::individualFields()
{
    static const QList<QPair<QString, QString>> fields{
        {QStringLiteral("Code site"), QStringLiteral("COD_SIT_INDIV")},
        {QStringLiteral("N° RUO"), QStringLiteral("NUM_INDIV")},
        {QStringLiteral("Nom"), QStringLiteral("NOM_INDIV")},
        {QStringLiteral("Prénom"), QStringLiteral("PNOM_INDIV")},
        {QStringLiteral("Date de création"), QStringLiteral("DAT_CRE_INDIV")},
        {QStringLiteral("Date de dernière modification"), QStringLiteral("DAT_MOD_INDIV")},
        {QStringLiteral("Conseiller"), QStringLiteral("CONS_MOD_INDIV")},
        {QStringLiteral("N° Pacage"), QStringLiteral("NUM_PAC_INDIV")},
        {QStringLiteral("Code APE"), QStringLiteral("APE_INDIV")},
        {QStringLiteral("N° SIRET"), QStringLiteral("SIRET_INDIV")},
        {QStringLiteral("N° Rue"), QStringLiteral("NUM_RUE_INDIV")},
        {QStringLiteral("Cplt n° rue"), QStringLiteral("CPLT_NUM_RUE_INDIV")},
        {QStringLiteral("rue"), QStringLiteral("RUE_INDIV")},
        {QStringLiteral("Cplt. adresse"), QStringLiteral("LIEU_DIT_INDIV")},
        {QStringLiteral("Code postale"), QStringLiteral("COD_POS_INDIV")},
        {QStringLiteral("N° insee commune"), QStringLiteral("NUM_INSEE_COMMUNE_INDIV")},
        {QStringLiteral("Commune"), QStringLiteral("COMMUNE_INDIV")},
        {QStringLiteral("N° tél"), QStringLiteral("NUM_TEL_INDIV")},
        {QStringLiteral("N° port."), QStringLiteral("NUM_PORT_INDIV")},
        {QStringLiteral("Fax"), QStringLiteral("NUM_FAX_INDIV")},
        {QStringLiteral("mail"), QStringLiteral("MAIL_INDIV")},
        {QStringLiteral("Sexe"), QStringLiteral("SEXE_INDIV")},
        {QStringLiteral("Titre"), QStringLiteral("TITRE_INDIV")},
        {QStringLiteral("Est une société"), QStringLiteral("EST_SOC")},
        {QStringLiteral("Date de naissance"), QStringLiteral("DATE_NAISS_INDIV")},
        {QStringLiteral("Age"), QStringLiteral("AGE_INDIV")},
        {QStringLiteral("Patronyme"), QStringLiteral("NOM_PAT_INDIV")},
        {QStringLiteral("Date d'installation"), QStringLiteral("DATE_INSTALL_INDIV")},
        {QStringLiteral("Diplôme agricole"), QStringLiteral("DIPLOME_INDIV")},
        {QStringLiteral("Diplôme général"), QStringLiteral("LIB_DIPLOME_GEN_INDIV")},
        {QStringLiteral("Détail diplôme"), QStringLiteral("DETAIL_DIPLOME_GEN_INDIV")},
        {QStringLiteral("Commune de naissance"), QStringLiteral("COM_NAISS_INDIV")},
        {QStringLiteral("RIB code étab."), QStringLiteral("RIB_CODE_ET_INDIV")},
        {QStringLiteral("RIB code guichet"), QStringLiteral("RIB_CODE_GUICHET_INDIV")},
        {QStringLiteral("RIB compte"), QStringLiteral("RIB_COMPTE_INDIV")},
        {QStringLiteral("RIB clef"), QStringLiteral("RIB_CLEF_INDIV")},
        {QStringLiteral("RIB Dimiciliation"), QStringLiteral("RIB_DOM_INDIV")},
        {QStringLiteral("N° sécu"), QStringLiteral("NUM_SS_INDIV")},
        {QStringLiteral("Clef sécu"), QStringLiteral("CLEF_SS_INDIV")},
        {QStringLiteral("Nationalité"), QStringLiteral("LIB_NAT_INDIV")},
        {QStringLiteral("Situatin familiale"), QStringLiteral("LIB_SITFAM_INDIV")},
        {QStringLiteral("Observation"), QStringLiteral("COMMENT_INDIV")},
        {QStringLiteral("Profession du conjoint"), QStringLiteral("PROFESSION_CONJ_INDIV")},
        {QStringLiteral("Code couleur"), QStringLiteral("COD_COLOR_INDIV")},
        {QStringLiteral("Statut actel"), QStringLiteral("LIB_STAT_ACT_INDIV")},
        {QStringLiteral("Individu d'origine agricole"), QStringLiteral("ORIGIN_AGRI_INDIV")},
        {QStringLiteral("Titre - nom - prénom"), QStringLiteral("ADRESSE1_INDIV")},
        {QStringLiteral("Adresse"), QStringLiteral("ADRESSE2_INDIV")},
        {QStringLiteral("Code postal - commune"), QStringLiteral("ADRESSE4_INDIV")},
        {QStringLiteral("Nom complet"), QStringLiteral("FULL_NOM_INDIV")},
        {QStringLiteral("Nombre d'exploitation"), QStringLiteral("NB_EXPLOIT_INDIV")},
        {QStringLiteral("Formule juridique"), QStringLiteral("LIB_FORMJUR_INDIV")},
        {QStringLiteral("Type d'installation"), QStringLiteral("LIB_TYP_INSTALL_INDIV")},
        {QStringLiteral("Est une entreprise agricole"), QStringLiteral("EST_ENTREP_AGRI_INDIV")},
        {QStringLiteral("UID"), QStringLiteral("UID_INDIV")},
        {QStringLiteral("Code compta"), QStringLiteral("CODE_COMPTA_INDIV")},
        {QStringLiteral("A validé"), QStringLiteral("A_VALID_INDIV")},
    };
    return fields;
}

// withAdviser decides whether the adviser is offered. Code that asks whether a label is a fixed
// one passes true, so that an item called "Conseiller" is not mistaken for the adviser or the
// reverse.
QStringList TConditionSql::assistantFixedLabels(bool withAdviser)
{
    QStringList labels{QStringLiteral("Nom individu/société"),
                       QStringLiteral("Age"),
                       QStringLiteral("Code postal"),
                       QStringLiteral("Commune"),
                       QStringLiteral("N° INSEE commune"),
                       QStringLiteral("Canton"),
                       QStringLiteral("Petite région agricole"),
                       QStringLiteral("Département"),
                       kDateDeb,
                       kDateFin};
    if (withAdviser)
        labels << kConseiller;
    labels << kNumAdm << kMotif;
    return labels;
}

// ---------------------------------------------------------------- values

QString TConditionSql::quoteValue(const QString& value)
{
    return db::quoteLiteral(value);
}

// Accepts two digits, two digits and four digits, with slashes or points, and returns the dotted
// form: "05/03/2021" gives "05.03.2021". "5/3/2021" is refused for its missing digits.
std::optional<QString> TConditionSql::dateValue(const QString& value)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{2})[/.](\\d{2})[/.](\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(value.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern alone would let "31/02/2021" through; building the date refuses days that do not
    // exist.
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return match.captured(1) + u'.' + match.captured(2) + u'.' + match.captured(3);
}

// Returns the trimmed text with a decimal point, ready to stand unquoted in SQL: "1,5" gives
// "1.5", and "5." or ".5" are accepted. An exponent, a blank inside or a second separator is
// refused.
std::optional<QString> TConditionSql::numberValue(const QString& value)
{
    static const QRegularExpression pattern(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    QString text = value.trimmed();
    text.replace(u',', u'.');
    // The size limit bounds the literal sent to the server; it counts the sign and the point as
    // well as the digits.
    if (text.size() > 40 || !pattern.match(text).hasMatch())
        return std::nullopt;
    return text;
}

// Eighteen digits at most, so that an accepted number fits a signed 64-bit integer. No separator
// is allowed: "2021,0" is refused.
std::optional<QString> TConditionSql::integerValue(const QString& value)
{
    static const QRegularExpression pattern(QStringLiteral("^[-+]?\\d{1,18}$"));
    const QString text = value.trimmed();
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return text;
}

// Takes both the stored digit and the word shown to the user, the word in any case: "oui" and "1"
// both give "1". An empty text is neither and gives nothing.
std::optional<QString> TConditionSql::yesNoValue(const QString& value)
{
    const QString text = value.trimmed();
    if (text == u"1" || text.compare(QStringLiteral("Oui"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (text == u"0" || text.compare(QStringLiteral("Non"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    return std::nullopt;
}

std::optional<QString> TConditionSql::inseeValue(const QString& value)
{
    // Always quoted: the columns are text, and an unquoted number would make
    // the server read every stored code as a number, failing on "2A004".
    static const QRegularExpression code(QStringLiteral("^[0-9A-Za-z]{1,10}$"));
    // Letters and digits only, ten at most, are let through before quoting; an empty cell is
    // therefore refused.
    const QString text = value.trimmed();
    if (code.match(text).hasMatch())
        return quoteValue(text);
    return std::nullopt;
}

// Reads the number from the last word of the value, with or without parentheses: "Nord (12)" gives
// "(12)", then 12. Without a blank the whole text is read. Anything that is not an integer gives
// -1.
int TConditionSql::zoneNumber(const QString& value)
{
    QString text = value.mid(value.lastIndexOf(u' ') + 1);
    const int open = text.indexOf(u'(');
    if (open >= 0)
        text.remove(open, 1);
    const int close = text.indexOf(u')');
    if (close >= 0)
        text.remove(close, 1);
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number : -1;
}

// The word operators carry their own blanks because some fragments join column and operator
// directly; without them "NUM_ADM_SUIV" and "IS NULL" would run together. The signs come back
// bare, as SQL needs no blank around them.
std::optional<QString> TConditionSql::operatorSql(const QString& label)
{
    if (label == u"Commence par")
        return QStringLiteral(" STARTING WITH ");
    if (label == u"Contient")
        return QStringLiteral(" CONTAINING ");
    if (label == u"like")
        return QStringLiteral(" LIKE ");
    if (label == u"Est vide")
        return QStringLiteral(" IS NULL ");
    if (label == u"N'est pas vide")
        return QStringLiteral(" IS NOT NULL ");
    static const QStringList plain{QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                   QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
    if (plain.contains(label))
        return label;
    // "Année =" ends here too, since it is a comparison of the year and no SQL operator;
    // wizardWhere handles it before calling.
    return std::nullopt;
}

bool TConditionSql::isNullOperator(const QString& sql)
{
    // Compares with the exact texts of operatorSql, blanks included; a change of spacing there has
    // to be repeated here.
    return sql == u" IS NULL " || sql == u" IS NOT NULL ";
}

// The blanks belong to the connectors: a wizard fragment may begin directly with its column. A
// text other than the three connectors gives nothing, and wizardWhere marks such a row invalid.
std::optional<QString> TConditionSql::connectorSql(const QString& condition)
{
    if (condition == Quand)
        return QStringLiteral("WHERE ");
    if (condition == Et)
        return QStringLiteral(" AND ");
    if (condition == Ou)
        return QStringLiteral(" OR ");
    return std::nullopt;
}

// ---------------------------------------------------------------- catalogues

QStringList TConditionSql::wizardCatalogue(const Type& type)
{
    // Header labels first, then the type's own items, then the items inside tables under "<table>
    // - <item>". itemOfLabel reads these labels back, so both have to build them with
    // tableItemLabel.
    QStringList labels = headerLabels();
    for (const Item& item : sortedItems(type, true))
        labels << item.label;
    for (const Item& item : sortedItems(type, false))
        labels << tableItemLabel(type, item);
    return labels;
}

// The two special sources are tested before the types, so a type labelled like one of them cannot
// be reached. An unknown or empty source gives an empty list.
QStringList TConditionSql::wizardCatalogueOf(const QString& suivi, const QList<Type>& types)
{
    if (suivi == Individu) {
        QStringList labels;
        for (const auto& field : individualFields())
            labels << field.first;
        return labels;
    }
    if (suivi == Zone)
        return {Libelle};
    if (const Type* type = typeOfLabel(types, suivi))
        return wizardCatalogue(*type);
    return {};
}

// Only items outside tables are offered, because the assistant's SQL joins the main attribute
// table alone.
QStringList TConditionSql::assistantCatalogue(const Type& type, bool withAdviser)
{
    QStringList labels = assistantFixedLabels(withAdviser);
    QList<Item> items;
    for (const Item& item : type.items)
        if (item.parent == 0 && item.kind != kTableau)
            items << item;
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
    for (const Item& item : items)
        labels << item.label;
    return labels;
}

// When two items share a label, the one with the lower order is returned, as sortedItems puts it
// first.
std::optional<TConditionSql::Item> TConditionSql::topLevelItemOfLabel(const Type& type, const QString& label)
{
    for (const Item& item : sortedItems(type, true))
        if (item.label == label)
            return item;
    return std::nullopt;
}

std::optional<TConditionSql::Item> TConditionSql::itemOfLabel(const Type& type, const QString& label)
{
    // An item outside tables wins over a table item whose composed label happens to be the same.
    if (std::optional<Item> item = topLevelItemOfLabel(type, label))
        return item;
    for (const Item& item : sortedItems(type, false))
        if (tableItemLabel(type, item) == label)
            return item;
    return std::nullopt;
}

// The label counts as well as the kind, so that header and individual fields without an item are
// recognised: "Date de naissance" is date-like by its first four letters. An item of another kind
// whose label starts that way is date-like too.
bool TConditionSql::isDateLike(const QString& label, const std::optional<Item>& item)
{
    if (item && item->kind == kDate)
        return true;
    return label.left(4).toUpper() == u"DATE";
}

// The pointer leads into the list passed in and is valid only as long as that list lives
// unchanged. An empty label finds nothing, even if a type has no label.
const TConditionSql::Type* TConditionSql::typeOfLabel(const QList<Type>& types, const QString& label)
{
    if (label.isEmpty())
        return nullptr;
    for (const Type& type : types)
        if (type.label == label)
            return &type;
    return nullptr;
}

// ---------------------------------------------------------------- lists

QStringList TConditionSql::wizardOperators(const QString& suivi, const QString& label, const std::optional<Item>& item)
{
    // These values are chosen from a list and, apart from the individual's own fields, compared as
    // keys, where order or partial text would mean nothing. Only equality and the null tests are
    // offered.
    if (label == kConseiller || label == kMotif || suivi == Zone || (item && isLookupKind(item->kind)))
        return {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("Est vide"),
                QStringLiteral("N'est pas vide")};
    // Tested before the date rule, so a text item whose label begins with "Date" still gets the
    // text operators.
    if (item && item->parent == 0 && item->kind == kTexte)
        return {QStringLiteral("="),
                QStringLiteral("<>"),
                QStringLiteral("Commence par"),
                QStringLiteral("Contient"),
                QStringLiteral("like"),
                QStringLiteral("Est vide"),
                QStringLiteral("N'est pas vide")};
    // This is the one list that contains "Année =". wizardWhere refuses an operator missing from
    // the row's list, so the year form can be reached only from here.
    if (isDateLike(label, item))
        return {QStringLiteral("="),
                QStringLiteral("<"),
                QStringLiteral(">"),
                QStringLiteral("<="),
                QStringLiteral(">="),
                QStringLiteral("<>"),
                AnneeEgal,
                QStringLiteral("Est vide"),
                QStringLiteral("N'est pas vide")};
    return {QStringLiteral("="),
            QStringLiteral("<"),
            QStringLiteral(">"),
            QStringLiteral("<="),
            QStringLiteral(">="),
            QStringLiteral("<>"),
            QStringLiteral("Commence par"),
            QStringLiteral("Contient"),
            QStringLiteral("like"),
            QStringLiteral("Est vide"),
            QStringLiteral("N'est pas vide")};
}

// Also used by assistantFragment to refuse an operator that does not suit the row, for instance
// after a stored row was read back. An operator added here therefore needs a form of SQL there.
QStringList TConditionSql::assistantOperators(const QString& label, const std::optional<Item>& item)
{
    if (label == kConseiller || label == kMotif)
        return {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("Est vide"),
                QStringLiteral("N'est pas vide")};
    // Both columns are compared with the value directly, without UPPER, so the partial text
    // operators are not offered.
    if (label == u"N° INSEE commune" || label == u"Age")
        return {
            QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),        QStringLiteral(">"),
            QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("Est vide"), QStringLiteral("N'est pas vide")};
    if (item && item->kind == kTexte)
        return {QStringLiteral("="),
                QStringLiteral("<>"),
                QStringLiteral("Commence par"),
                QStringLiteral("Contient"),
                QStringLiteral("like"),
                QStringLiteral("Est vide"),
                QStringLiteral("N'est pas vide")};
    // Dates are recognised by kind or by the two header labels, not by the beginning of the label
    // as in the wizard, and the year comparison is left out.
    if ((item && item->kind == kDate) || label == kDateDeb || label == kDateFin)
        return {
            QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),        QStringLiteral("<="),
            QStringLiteral(">="), QStringLiteral("<>"), QStringLiteral("Est vide"), QStringLiteral("N'est pas vide")};
    return {QStringLiteral("="),
            QStringLiteral("<"),
            QStringLiteral(">"),
            QStringLiteral("<="),
            QStringLiteral(">="),
            QStringLiteral("<>"),
            QStringLiteral("Commence par"),
            QStringLiteral("Contient"),
            QStringLiteral("like"),
            QStringLiteral("Est vide"),
            QStringLiteral("N'est pas vide")};
}

QString TConditionSql::attributeTable(int type)
{
    return db::quoteIdentifier(QStringLiteral("ATTR_") + num(type));
}

// The values of a table item live in a table of their own: type 12 and table item 7 give the name
// ATTR_12_C_7, and item 9 of it is the column C_9.
QString TConditionSql::attributeChildTable(int type, int tableItem)
{
    return db::quoteIdentifier(QStringLiteral("ATTR_%1_C_%2").arg(type).arg(tableItem));
}

QString TConditionSql::attributeColumn(int item)
{
    return db::quoteIdentifier(QStringLiteral("C_") + num(item));
}

// Lists the labels of the reference entries actually used in the item's column, in the order set
// for the category, so that the user is not offered a value that would find nothing.
QString TConditionSql::referenceValueStatement(int category, const QString& table, int item)
{
    const QString column = attributeColumn(item);
    // Category 41 is resolved two levels down: the inner select takes the categories whose master
    // is 41, the outer one the categories below those. Any other category is compared directly.
    QString categories = category == 41
        ? QStringLiteral("num_cat_ref_sp in (select c.num_cat from ref_categorie_sp c where "
                         "c.master_cat in (select m.num_cat from ref_categorie_sp m where "
                         "m.master_cat = 41))")
        : QStringLiteral("num_cat_ref_sp = ") + num(category);
    return QStringLiteral("select libelle_ref_sp from ref_sp where ") + categories
        + QStringLiteral(" and num_ref_sp in (select distinct ") + column + QStringLiteral(" from ") + table
        + QStringLiteral(") order by order_ref_sp,libelle_ref_sp");
}

// The inverse step, from label to key. It has to resolve category 41 exactly as
// referenceValueStatement does, or a label taken from the list would not be found again. "first 1"
// settles for one entry when a label occurs more than once.
QString TConditionSql::referenceLookupStatement(int category)
{
    if (category == 41)
        return QStringLiteral(
            "select first 1 num_ref_sp from ref_sp where libelle_ref_sp = :LABEL and num_cat_ref_sp in "
            "(select c.num_cat from ref_categorie_sp c where c.master_cat in "
            "(select m.num_cat from ref_categorie_sp m where m.master_cat = 41))");
    return QStringLiteral("select first 1 num_ref_sp from ref_sp where libelle_ref_sp = :LABEL and num_cat_ref_sp = ")
        + num(category);
}

namespace {

// Advisers, individuals and reference entries are listed by label because the item's column holds
// keys; for the other kinds the column's distinct values are the list. The null test keeps an
// empty line out of it.
QString attributeListStatement(const TConditionSql::Item& item, const QString& table)
{
    if (item.kind == kKindConseiller)
        return QStringLiteral("select FULL_NOM_CONS from V_GEN_CONSEILLER ORDER BY FULL_NOM_CONS");
    if (item.kind == kKindIndividu)
        return QStringLiteral("select distinct FULL_NOM_INDIV from v_gen_indiv_soc_all where seq_indiv = 0 and "
                              "est_soc != 2 ORDER BY FULL_NOM_INDIV");
    if (item.kind == kKindReferentiel)
        return TConditionSql::referenceValueStatement(item.refCategory, table, item.number);
    const QString column = TConditionSql::attributeColumn(item.number);
    return QStringLiteral("select distinct ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where ")
        + column + QStringLiteral(" is not null ORDER BY ") + column;
}

} // namespace

QString TConditionSql::wizardValueStatement(const QString& suivi, const QString& label, const QList<Type>& types)
{
    if (suivi == Zone)
        return QStringLiteral("select num_icom,libelle_icom from ref_com_inter ORDER BY libelle_icom");
    if (suivi == Individu) {
        // Date fields get no list; the value is typed or picked as a date.
        if (isDateLike(label, std::nullopt))
            return QString();
        for (const auto& field : individualFields())
            if (field.first == label)
                return QStringLiteral(
                           "SELECT DISTINCT %1 FROM V_GEN_INDIV_SOC_ALL WHERE SEQ_INDIV = 0 AND EST_SOC != 2 "
                           "ORDER BY %1")
                    .arg(field.second);
        // An empty statement means that there is nothing to offer, here because the label is no
        // field of the individual.
        return QString();
    }
    const Type* type = typeOfLabel(types, suivi);
    if (!type)
        return QString();
    // The end reason and the adviser have to be tested before the general header test below, which
    // would otherwise answer them with no list.
    if (label == kMotif)
        return QStringLiteral("select LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP=910 ORDER BY LIBELLE_REF_SP");
    if (label == kConseiller)
        return QStringLiteral("select FULL_NOM_CONS from V_GEN_CONSEILLER ORDER BY FULL_NOM_CONS");
    if (headerLabels().contains(label))
        return QString();
    const std::optional<Item> item = itemOfLabel(*type, label);
    if (!item || item->kind == kDate)
        return QString();
    // An item inside a table is read from its child table, the others from the main attribute
    // table of the type.
    const QString table =
        item->parent == 0 ? attributeTable(type->number) : attributeChildTable(type->number, item->parent);
    return attributeListStatement(*item, table);
}

// Answers the assistant's fixed labels first and searches the type's items last. The remaining
// fixed labels, the two dates and the administrative number, have no list and are typed.
QString TConditionSql::assistantValueStatement(const Type& type, const QString& label)
{
    static const QList<QPair<QString, QString>> fixed{
        {kConseiller, QStringLiteral("select FULL_NOM_CONS from V_GEN_CONSEILLER where VISU_LOGGIN_CONS=1")},
        {kMotif, QStringLiteral("select LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP=910")},
        {QStringLiteral("Nom individu/société"), QStringLiteral("select distinct NOM_INDIV from GEN_INDIV")},
        {QStringLiteral("Code postal"), QStringLiteral("select distinct cod_pos_indiv from GEN_INDIV")},
        {QStringLiteral("Commune"), QStringLiteral("select distinct commune_indiv from v_GEN_INDIV_soc_all")},
        {QStringLiteral("N° INSEE commune"), QStringLiteral("select distinct num_insee_commune_indiv from GEN_INDIV")},
        {QStringLiteral("Canton"), QStringLiteral("select distinct CANTON from v_ref_commune_codpost_all")},
        {QStringLiteral("Petite région agricole"),
         QStringLiteral("select distinct P_REGION_AGR from v_ref_commune_codpost_all")},
        {QStringLiteral("Age"), QStringLiteral("select distinct AGE_INDIV from V_GEN_INDIV_SOC_ALL")},
        {QStringLiteral("Département"), QStringLiteral("select distinct LIBELLE_DEPT from REF_DEPARTEMENT")},
    };
    for (const auto& entry : fixed)
        if (entry.first == label)
            return entry.second;
    // Passing true keeps the adviser a fixed label even where it is not offered, so an item of the
    // same name does not take its place.
    if (assistantFixedLabels(true).contains(label))
        return QString();
    const std::optional<Item> item = topLevelItemOfLabel(type, label);
    if (!item || item->kind == kDate)
        return QString();
    // Unlike the wizard's lists, this one shows the stored values for all item kinds but dates,
    // keys included, which is the form assistantFragment then expects in the cell.
    const QString column = attributeColumn(item->number);
    return QStringLiteral("select distinct ") + column + QStringLiteral(" from ") + attributeTable(type.number)
        + QStringLiteral(" where ") + column + QStringLiteral(" is not null");
}

// ---------------------------------------------------------------- wizard

namespace {

struct Fragment {
    // None drops the row without a word, Written carries SQL, Invalid makes the caller report the
    // row. A default Fragment is None, which is what a row with an unknown or missing item ends up
    // with.
    enum State { None, Written, Invalid } state = None;
    QString body; // the fragment after its connector
};

Fragment invalid()
{
    return {Fragment::Invalid, {}};
}

Fragment written(const QString& body)
{
    return {Fragment::Written, body};
}

// "<a>.<column> <op> '<d>'", the year form, or the null form of a date-like row.
Fragment dateFragment(const QString& column, const QString& opLabel, const QString& op, const QString& value,
                      bool blankBeforeOp, bool allowYear)
{
    // Controls only the blank between column and operator: with it the result is "
    // G0.DATE_DEB_SUIV >= '05.03.2021'", without it " G0.DATE_FIN_SUIV>= '05.03.2021'".
    const QString sep = blankBeforeOp ? QStringLiteral(" ") : QString();
    // The null test comes first, because the value cell of such a row is empty and would fail the
    // date check.
    if (TConditionSql::isNullOperator(op))
        return written(QStringLiteral(" ") + column + sep + op);
    if (opLabel == TConditionSql::AnneeEgal) {
        if (!allowYear)
            return invalid();
        // The year has to be an integer: "2021" gives ExtractYear(column) = '2021'. A full date in
        // the cell makes the row invalid.
        const std::optional<QString> year = TConditionSql::integerValue(value);
        if (!year)
            return invalid();
        return written(QStringLiteral(" ExtractYear(") + column + QStringLiteral(") = ")
                       + TConditionSql::quoteValue(*year));
    }
    // The date is written from the checked form, digits and points alone, so it can be put between
    // quotes directly.
    const std::optional<QString> date = TConditionSql::dateValue(value);
    if (!date)
        return invalid();
    return written(QStringLiteral(" ") + column + sep + op + QStringLiteral(" '") + *date + u'\'');
}

Fragment lookupFragment(const QString& column, const QString& op, bool nullOp, bool blankAroundOp,
                        const std::function<std::optional<qint64>()>& lookup)
{
    const QString sep = blankAroundOp ? QStringLiteral(" ") : QString();
    // A null test needs no key, so the lookup, which may query the database, is not run for it.
    if (nullOp)
        return written(QStringLiteral(" ") + column + op);
    // A lookup that is not set counts like a label that is not found; neither marks the row
    // invalid.
    const std::optional<qint64> key = lookup ? lookup() : std::nullopt;
    if (!key)
        return {}; // none found: the Part drops the fragment
    return written(QStringLiteral(" ") + column + sep + op + sep + QString::number(*key));
}

// Chooses the form of a wizard condition by the item's kind: dates, text compared without regard
// to case, keys found by label, then values compared unquoted. The alias is the one wizardWhere
// gave to the joined attribute table.
Fragment attributeFragment(const QString& alias, const TConditionSql::Item& item, const QString& opLabel,
                           const QString& op, const QString& value, const TConditionSql::Lookups& lookups)
{
    const QString column = alias + u'.' + TConditionSql::attributeColumn(item.number);
    const bool nullOp = TConditionSql::isNullOperator(op);
    if (item.kind == kDate)
        return dateFragment(column, opLabel, op, value, true, true);
    // Possible although the item is no date: an item labelled "Date..." of another kind is offered
    // the year operator by its label. It has no year to extract, so the row is reported.
    if (opLabel == TConditionSql::AnneeEgal)
        return invalid();
    if (item.kind == kTexte) {
        if (nullOp)
            return written(QStringLiteral(" ") + column + op);
        // UPPER on both sides makes the comparison independent of case, and the quoted value is
        // the only place where the user's text enters the SQL.
        return written(QStringLiteral(" UPPER(") + column + QStringLiteral(") ") + op + QStringLiteral(" UPPER(")
                       + TConditionSql::quoteValue(value) + QStringLiteral(") "));
    }
    if (item.kind == kKindConseiller)
        return lookupFragment(column, op, nullOp, true,
                              [&] { return lookups.adviser ? lookups.adviser(value) : std::nullopt; });
    if (item.kind == kKindIndividu)
        return lookupFragment(column, op, nullOp, true,
                              [&] { return lookups.individual ? lookups.individual(value) : std::nullopt; });
    if (item.kind == kKindReferentiel)
        return lookupFragment(column, op, nullOp, true, [&] {
            // The category goes along with the label, since the same label may stand for different
            // entries in different categories.
            return lookups.reference ? lookups.reference(item.refCategory, value) : std::nullopt;
        });
    if (nullOp)
        return written(column + QStringLiteral(" ") + op);
    // The value goes in unquoted, so it is reduced to a checked number or 0/1 first; "Oui" for a
    // yes/no item ends as "= 1".
    const std::optional<QString> typed = typedValue(item.kind, value);
    if (!typed)
        return invalid();
    return written(column + QStringLiteral(" ") + op + QStringLiteral(" ") + *typed);
}

} // namespace

// Walks the rows once, building the joins and the where text together. The joins are handed out
// separately because they belong into the from clause; joinsOut may be null when they are not
// needed.
TConditionSql::Result TConditionSql::wizardWhere(const QList<WizardRow>& rows, const QList<Type>& types,
                                                 const Lookups& lookups, QString* joinsOut)
{
    Result result;
    // Without a source in the first row there is no query at all; written stays false, which
    // wizardSql passes on instead of building a statement.
    if (rows.isEmpty() || rows.first().suivi.isEmpty())
        return result;
    result.written = true;
    // Remembers which table is already joined, by source label, type number or child table. Two
    // rows on the same follow-up type share one alias and so restrict the same follow-up record,
    // not two independent ones.
    QList<QPair<QString, QString>> aliases; // key, alias
    const auto aliasOf = [&aliases](const QString& key) -> QString {
        for (const auto& entry : aliases)
            if (entry.first == key)
                return entry.second;
        return QString();
    };
    QString joins;
    QString where;
    for (int i = 0; i < rows.size(); ++i) {
        const WizardRow& row = rows.at(i);
        const QString index = QString::number(i);
        Fragment fragment;
        // "Année =" is no SQL operator: its fragments compare the year.
        const std::optional<QString> opSql =
            row.operateur == AnneeEgal ? std::optional<QString>(QString()) : operatorSql(row.operateur);
        const bool hasItem = !row.donnee.isEmpty();
        // opSql may be empty, and op is then an empty text; the branches below test opSql or
        // opAllowed before they write a fragment with it.
        const bool nullOp = opSql && isNullOperator(*opSql);
        const QString op = opSql.value_or(QString());
        if (row.suivi == Individu) {
            // The join is added when the source is first used, even if the row then yields no
            // condition. As a left join it does not remove addresses by itself.
            if (aliasOf(Individu).isEmpty()) {
                aliases.append({Individu, QStringLiteral("I")});
                joins +=
                    QStringLiteral("LEFT JOIN V_GEN_INDIV_SOC_ALL I ON I.NUM_INDIV = NUM_ADR AND I.SEQ_INDIV = 0 ");
            }
            QString field;
            for (const auto& entry : individualFields())
                if (entry.first == row.donnee)
                    field = entry.second;
            if (!field.isEmpty()) {
                const QString column = QStringLiteral("I.") + field;
                // The operator has to be one the grid would offer for this field, which keeps, for
                // example, "Contient" away from a date even when the row was not filled in by
                // hand.
                if (!opSql || !wizardOperators(row.suivi, row.donnee, std::nullopt).contains(row.operateur))
                    fragment = invalid();
                else if (isDateLike(row.donnee, std::nullopt))
                    fragment = dateFragment(column, row.operateur, op, row.valeur, true, true);
                else if (nullOp)
                    fragment = written(QStringLiteral(" ") + column + u' ' + op);
                else
                    fragment = written(QStringLiteral(" UPPER(") + column + QStringLiteral(") ") + op
                                       + QStringLiteral(" UPPER(") + quoteValue(row.valeur) + u')');
            }
        } else if (row.suivi == Zone) {
            if (aliasOf(Zone).isEmpty()) {
                aliases.append({Zone, QStringLiteral("LZ")});
                joins +=
                    QStringLiteral("LEFT JOIN LIA_COM_INTER LZ ON LZ.NUM_INSEE_COM_LIA = PVGA.NUM_INSEE_COMMUNE_ADR ");
            }
            // A zone is stored by number, so the number is taken out of the chosen text. A value
            // without a readable number is compared as -1 and not reported.
            if (hasItem) {
                if (!opSql || !wizardOperators(row.suivi, row.donnee, std::nullopt).contains(row.operateur))
                    fragment = invalid();
                else if (nullOp)
                    fragment = written(QStringLiteral(" LZ.NUM_ICOM_LIA ") + op);
                else
                    fragment = written(QStringLiteral(" LZ.NUM_ICOM_LIA ") + op + u' '
                                       + QString::number(zoneNumber(row.valeur)));
            }
        } else if (const Type* type = typeOfLabel(types, row.suivi)) {
            QString g = aliasOf(type->label);
            if (g.isEmpty()) {
                // The alias carries the index of the row that first needed it, which keeps aliases
                // apart: a type first met in the third row becomes G2.
                g = QStringLiteral("G") + index;
                aliases.append({type->label, g});
                joins += QStringLiteral("LEFT JOIN GEN_SUIVI_INDIV %1 ON %1.NUM_INDIV_SUIV = NUM_ADR AND "
                                        "%1.SEQ_INDIV_SUIV = 0 AND %1.NUM_ACT_SUIV = %2 ")
                             .arg(g, num(type->number));
            }
            // A header label hides an item of the same name, in line with wizardValueStatement.
            const std::optional<Item> item =
                headerLabels().contains(row.donnee) ? std::nullopt : itemOfLabel(*type, row.donnee);
            const bool known = headerLabels().contains(row.donnee) || item.has_value();
            const bool opAllowed = opSql && wizardOperators(row.suivi, row.donnee, item).contains(row.operateur);
            // A row whose item is missing or unknown to the type is not invalid; it falls through
            // all branches and writes nothing.
            if (known && !opAllowed) {
                fragment = invalid();
            } else if (row.donnee == kDateDeb) {
                fragment =
                    dateFragment(g + QStringLiteral(".DATE_DEB_SUIV"), row.operateur, op, row.valeur, true, true);
            } else if (row.donnee == kDateFin) {
                fragment =
                    dateFragment(g + QStringLiteral(".DATE_FIN_SUIV"), row.operateur, op, row.valeur, false, true);
            } else if (row.donnee == kNumAdm) {
                // The column and the operator stand side by side here, which works because the
                // word operators bring their own blanks.
                fragment = nullOp ? written(QStringLiteral(" ") + g + QStringLiteral(".NUM_ADM_SUIV") + op)
                                  : written(QStringLiteral(" UPPER(") + g + QStringLiteral(".NUM_ADM_SUIV)") + op
                                            + QStringLiteral(" UPPER(") + quoteValue(row.valeur) + u')');
            } else if (row.donnee == kConseiller) {
                fragment = lookupFragment(g + QStringLiteral(".NUM_CONS_SUIV"), op, nullOp, false,
                                          [&] { return lookups.adviser ? lookups.adviser(row.valeur) : std::nullopt; });
            } else if (row.donnee == kMotif) {
                fragment = lookupFragment(g + QStringLiteral(".NUM_MOTIF_FIN_SUIV"), op, nullOp, false, [&] {
                    return lookups.endReason ? lookups.endReason(row.valeur) : std::nullopt;
                });
            } else if (item) {
                // For type 12, an item outside tables has the key "12" and an item of table 7 the
                // key "12_C_7", so each child table is joined once and apart from the main one.
                const QString key = item->parent == 0 ? num(type->number)
                                                      : QStringLiteral("%1_C_%2").arg(type->number).arg(item->parent);
                QString alias = aliasOf(key);
                if (alias.isEmpty()) {
                    alias = (item->parent == 0 ? QStringLiteral("A") : QStringLiteral("T")) + index;
                    aliases.append({key, alias});
                    const QString table = item->parent == 0 ? attributeTable(type->number)
                                                            : attributeChildTable(type->number, item->parent);
                    // This join refers to the alias g, so it has to come after the join of
                    // GEN_SUIVI_INDIV, which was added above or by an earlier row. For a table
                    // item first used in row index 3 it reads LEFT JOIN ATTR_12_C_7 T3 ON
                    // T3.NUM_SUIV = G0.NUM_SUIV, the type having been joined by the first row.
                    joins += QStringLiteral("LEFT JOIN %1 %2 ON %2.NUM_SUIV = %3.NUM_SUIV ").arg(table, alias, g);
                }
                fragment = attributeFragment(alias, *item, row.operateur, op, row.valeur, lookups);
            }
        }
        if (fragment.state == Fragment::Invalid) {
            // Numbered from 1, as the message to the user counts conditions.
            result.invalidRows << i + 1;
            continue;
        }
        if (fragment.state != Fragment::Written)
            continue;
        // The first condition written opens the where text, whatever its
        // row's connector: a leading " AND " would not run.
        const std::optional<QString> connector =
            i == 0 ? std::optional<QString>(QStringLiteral("WHERE ")) : connectorSql(row.condition);
        // Reached by a later row whose connector is empty or unknown; joining it by guess could
        // change what the query selects.
        if (!connector) {
            result.invalidRows << i + 1;
            continue;
        }
        where += (where.isEmpty() ? QStringLiteral("WHERE ") : *connector) + fragment.body;
    }
    if (joinsOut)
        *joinsOut = joins;
    result.text = where;
    return result;
}

// Wraps the where text into the complete mailing query. The parameter pcat_adr is left in the
// text, so it has to be bound before the query runs.
TConditionSql::Result TConditionSql::wizardSql(const QList<WizardRow>& rows, const QList<Type>& types,
                                               const Lookups& lookups)
{
    QString joins;
    Result result = wizardWhere(rows, types, lookups, &joins);
    // Passes on the empty result, so a caller can tell "no condition chosen yet" from a query
    // without restriction.
    if (!result.written)
        return result;
    // The test on societe_adr is present in both cases; when no condition was written it opens the
    // where clause itself.
    const QString where = result.text.isEmpty() ? QStringLiteral("where societe_adr != 2")
                                                : result.text + QStringLiteral(" and societe_adr != 2");
    const QStringList lines{kWizardColumns, QStringLiteral("FROM P_V_GEN_ADRESSE(:pcat_adr) PVGA ") + joins, where,
                            QStringLiteral("ORDER BY NOM_ADR")};
    // Lower-casing reaches the quoted values too. Text conditions are not affected, because they
    // compare UPPER of both sides, and the other values are digits and separators.
    result.text = lines.join(u'\n').toLower();
    return result;
}

// ---------------------------------------------------------------- assistant

namespace {

// The condition of an assistant row after its "and", or an invalid mark.
// follow-up list variant: view is the current view, and only header and
// attribute items write a condition.
Fragment assistantFragment(const TConditionSql::AssistantRow& row, const TConditionSql::Type& type,
                           const TConditionSql::Lookups* lookups, const QString& view)
{
    // A view name switches to the follow-up list. lookups is null for that variant, so it may be
    // read only where listVariant is known to be false.
    const bool listVariant = !view.isEmpty();
    const QString suivi = listVariant ? view : QStringLiteral("GEN_SUIVI_INDIV");
    // Fixed labels are excluded from the item search, so an item with the same name does not
    // replace them.
    const std::optional<TConditionSql::Item> item = TConditionSql::assistantFixedLabels(true).contains(row.donnee)
        ? std::nullopt
        : TConditionSql::topLevelItemOfLabel(type, row.donnee);
    const bool fixed = TConditionSql::assistantFixedLabels(true).contains(row.donnee);
    // An empty row or an item that is not in this type is dropped without being reported.
    if (!fixed && !item)
        return {};
    const std::optional<QString> opSql = TConditionSql::operatorSql(row.operateur);
    // Refuses "Année =" as well, which operatorSql does not know.
    if (!opSql || !TConditionSql::assistantOperators(row.donnee, item).contains(row.operateur))
        return invalid();
    const QString op = *opSql;
    const bool nullOp = TConditionSql::isNullOperator(op);
    const QString& value = row.valeur;
    // The form for text columns: " UPPER(column)= UPPER('value')", or the column with its null
    // test. The leading blank matters, since the callers put a bare "and" in front of the body.
    const auto textForm = [&](const QString& column) {
        return nullOp ? written(QStringLiteral(" ") + column + op)
                      : written(QStringLiteral(" UPPER(") + column + QStringLiteral(")") + op
                                + QStringLiteral(" UPPER(") + TConditionSql::quoteValue(value) + u')');
    };
    // Written apart from dateFragment, which would place a second blank before " IS NULL ".
    if (row.donnee == kDateDeb && nullOp && !listVariant)
        return written(QStringLiteral(" GEN_SUIVI_INDIV.DATE_DEB_SUIV") + op);
    if (row.donnee == kDateDeb)
        return dateFragment(suivi + QStringLiteral(".DATE_DEB_SUIV"), row.operateur, op, value, true, false);
    if (row.donnee == kDateFin)
        return dateFragment(suivi + QStringLiteral(".DATE_FIN_SUIV"), row.operateur, op, value, false, false);
    if (row.donnee == kNumAdm)
        return textForm(suivi + QStringLiteral(".NUM_ADM_SUIV"));
    if (row.donnee == kMotif) {
        // The view shows the end reason as text, so the label is compared as it stands and no key
        // has to be found.
        if (listVariant)
            return nullOp ? written(QStringLiteral(" ") + view + QStringLiteral(".LIB_MOTIF_FIN_SUIV") + op)
                          : written(QStringLiteral(" ") + view + QStringLiteral(".LIB_MOTIF_FIN_SUIV") + op
                                    + TConditionSql::quoteValue(value));
        return lookupFragment(QStringLiteral("GEN_SUIVI_INDIV.NUM_MOTIF_FIN_SUIV"), op, nullOp, false,
                              [&] { return lookups->endReason ? lookups->endReason(value) : std::nullopt; });
    }
    if (item) {
        // Both statements that receive these conditions join the type's attribute table under the
        // alias attr.
        const QString column = QStringLiteral("attr.") + TConditionSql::attributeColumn(item->number);
        if (item->kind == kDate)
            return dateFragment(column, row.operateur, op, value, true, false);
        if (item->kind == kTexte)
            return nullOp
                ? written(QStringLiteral(" ") + column + op)
                : written(QStringLiteral(" UPPER(") + column + QStringLiteral(") ") + op + QStringLiteral(" UPPER(")
                          + TConditionSql::quoteValue(value) + QStringLiteral(") "));
        if (nullOp)
            return written(QStringLiteral(" ") + column + QStringLiteral(" ") + op);
        // Applies to all remaining kinds, so a key is compared as the number in the cell and is
        // not looked up by label as in the wizard.
        const std::optional<QString> typed = typedValue(item->kind, value);
        if (!typed)
            return invalid();
        return written(QStringLiteral(" ") + column + QStringLiteral(" ") + op + QStringLiteral(" ") + *typed);
    }
    // This return also protects the adviser branch below from the null lookups.
    if (listVariant)
        return {}; // the other items have no column in the follow-up list
    if (row.donnee == kConseiller)
        return lookupFragment(QStringLiteral("GEN_SUIVI_INDIV.NUM_CONS_SUIV"), op, nullOp, false,
                              [&] { return lookups->adviser ? lookups->adviser(value) : std::nullopt; });
    if (row.donnee == u"Nom individu/société")
        return textForm(QStringLiteral("NOM_INDIV"));
    if (row.donnee == u"Code postal")
        return textForm(QStringLiteral("cod_pos_indiv"));
    if (row.donnee == u"Commune")
        return textForm(QStringLiteral("libelle"));
    if (row.donnee == u"Canton")
        return textForm(QStringLiteral("CANTON"));
    if (row.donnee == u"Petite région agricole")
        return textForm(QStringLiteral("P_REGION_AGR"));
    if (row.donnee == u"Département")
        return textForm(QStringLiteral("LIBELLE_DEPT"));
    if (row.donnee == u"N° INSEE commune" || row.donnee == u"Age") {
        const QString column =
            row.donnee == u"Age" ? QStringLiteral("AGE_INDIV") : QStringLiteral("NUM_INSEE_COMMUNE_INDIV");
        if (nullOp)
            return written(QStringLiteral(" ") + column + op);
        // The age goes in as a bare integer, the commune code as a quoted text, so "2A004" is
        // accepted for the code and refused for the age.
        const std::optional<QString> typed =
            row.donnee == u"Age" ? TConditionSql::integerValue(value) : TConditionSql::inseeValue(value);
        if (!typed)
            return invalid();
        return written(QStringLiteral(" ") + column + op + *typed);
    }
    return {};
}

} // namespace

// Builds the statement that selects the individuals having a follow-up of the type, with one line
// per condition. The inner joins demand the follow-up and its attributes; the left joins keep
// individuals whose commune or department is not found.
TConditionSql::Result TConditionSql::assistantIndividualsSql(const QList<AssistantRow>& rows, const Type& type,
                                                             const Lookups& lookups)
{
    Result result;
    result.written = true;
    QStringList lines{QStringLiteral("select distinct NUM_INDIV, EST_SOC as EST_SOC_INDIV"),
                      QStringLiteral("from v_gen_indiv_soc_all"),
                      QStringLiteral("inner join gen_suivi_indiv"),
                      QStringLiteral("on gen_suivi_indiv.num_indiv_suiv=num_indiv"),
                      QStringLiteral("and gen_suivi_indiv.seq_indiv_suiv=0"),
                      QStringLiteral("inner join ") + attributeTable(type.number) + QStringLiteral(" attr"),
                      QStringLiteral("on attr.num_suiv=gen_suivi_indiv.num_suiv"),
                      QStringLiteral("left join v_ref_commune_codpost_all com"),
                      QStringLiteral("on com.num_insee=num_insee_commune_indiv"),
                      QStringLiteral("left join ref_departement depart"),
                      QStringLiteral("on depart.num_insee_dept=com.dept"),
                      QStringLiteral("where SEQ_INDIV=0 ")};
    for (int i = 0; i < rows.size(); ++i) {
        // An empty view selects the variant for individuals, where the lookups are needed.
        const Fragment fragment = assistantFragment(rows.at(i), type, &lookups, QString());
        if (fragment.state == Fragment::Invalid)
            result.invalidRows << i + 1;
        else if (fragment.state == Fragment::Written)
            lines << QStringLiteral("and") + fragment.body;
    }
    // The empty last line makes the text end with a line break.
    lines << QString();
    result.text = lines.join(u'\n');
    return result;
}

// Gives the filter of the follow-up list, not a full statement. With no condition written the text
// stays "WHERE ", which followUpListStatement takes as no filter.
TConditionSql::Result TConditionSql::assistantFollowUpSql(const QList<AssistantRow>& rows, const Type& type,
                                                          const QString& view)
{
    Result result;
    result.written = true;
    QString text = QStringLiteral("WHERE ");
    for (int i = 0; i < rows.size(); ++i) {
        // No lookups are passed: the list's view carries labels, and the branches that need a key
        // are not reached with a view.
        const Fragment fragment = assistantFragment(rows.at(i), type, nullptr, view);
        if (fragment.state == Fragment::Invalid)
            result.invalidRows << i + 1;
        else if (fragment.state == Fragment::Written)
            text += QStringLiteral(" and") + fragment.body;
    }
    // The first condition follows "WHERE " without its "and"; that "and" is
    // the first one of the text, since "WHERE " holds none.
    const int first = text.indexOf(QStringLiteral("and"));
    if (first >= 0)
        text.remove(first, 3);
    result.text = text;
    return result;
}

// The statement before any condition is chosen. It joins the follow-up and the attribute table of
// the type but not the commune and department tables, and it ends inside its where clause.
QString TConditionSql::assistantStartingSql(int type)
{
    return QStringList{QStringLiteral("select distinct NUM_INDIV, EST_SOC_INDIV"),
                       QStringLiteral("from gen_indiv"),
                       QStringLiteral("inner join gen_suivi_indiv"),
                       QStringLiteral("on gen_suivi_indiv.num_indiv_suiv=gen_indiv.num_indiv"),
                       QStringLiteral("and gen_suivi_indiv.seq_indiv_suiv=0"),
                       QStringLiteral("inner join ") + attributeTable(type) + QStringLiteral(" attr"),
                       QStringLiteral("on attr.num_suiv=gen_suivi_indiv.num_suiv"),
                       QStringLiteral("where SEQ_INDIV=0 ")}
        .join(u'\n');
}

// Joins the view to the attribute table of the type under ATTR, the alias that conditions from
// assistantFragment use. The filter has to stand between the join and the order by.
QString TConditionSql::followUpListStatement(const QString& view, int type, const QString& filter)
{
    const QString name = db::quoteIdentifier(view);
    QStringList lines{QStringLiteral("select * from ") + name + QStringLiteral(" inner join  ") + attributeTable(type)
                      + QStringLiteral(" ATTR on ") + name + QStringLiteral(".NUM_SUIV_ET=ATTR.NUM_SUIV")};
    // A filter without condition ("WHERE " alone) would not run: it filters nothing.
    if (!filter.trimmed().isEmpty() && filter.trimmed().compare(QStringLiteral("WHERE"), Qt::CaseInsensitive) != 0)
        lines << filter;
    lines << QStringLiteral("ORDER BY NOM_INDIV_SUIV");
    return lines.join(u'\n');
}

// Tells the user about a source that is neither special nor a known type, as when a stored row
// names a type that is not in the list; wizardWhere drops such a row without reporting it. An
// empty source is no error.
QString TConditionSql::sourceError(const QString& suivi, const QList<Type>& types)
{
    if (suivi.isEmpty() || suivi == Individu || suivi == Zone || typeOfLabel(types, suivi))
        return QString();
    return suivi + QStringLiteral(" n'est pas un suivi");
}

// Names the first invalid row alone, so the user corrects them one at a time; rows 3 and 5 give
// "condition n°3". An empty text means that there is nothing to correct.
QString TConditionSql::invalidRowMessage(const QList<int>& invalidRows)
{
    if (invalidRows.isEmpty())
        return QString();
    return QStringLiteral("La valeur de la condition n°") + QString::number(invalidRows.first())
        + QStringLiteral(" n'est pas valide : corrigez-la pour continuer.");
}
