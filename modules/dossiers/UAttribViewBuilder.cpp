/*
 * Turns the codes and numbers of a follow-up type and its items into the CREATE VIEW and GRANT
 * texts of the attribute views. The two public builders follow the same path: settle the view's
 * name, derive the item columns with their label joins, put the header columns in front, then
 * assemble the statement. A refused code stops that path early and travels back in the outcome
 * instead of a view. Nothing is executed here and no state is kept between calls, apart from the
 * constant tables that both builders share.
 */
#include "modules/dossiers/UAttribViewBuilder.h"

#include "core/framework/UAttribCode.h"
#include "core/framework/UAttribKinds.h"

#include "platform/db/sql_quoting.h"

namespace {

using Builder = TAttribViewBuilder;

// Indexed by ViewKind, so the order must follow the enum: vtDEP, vtREG, vtNAT. The words are part
// of the stored view names, and isManagedViewName recognises views by them.
const char* const kKindWords[] = {"DEP", "REG", "NAT"};

// The fixed joins of every view, around the attribute table's own.
const char* const kJoinsBeforeAttributes[] = {
    "left join gen_conseiller CONS on gen_suivi_indiv.num_cons_suiv=CONS.num_cons",
    "left join ref_sp ACT on gen_suivi_indiv.num_act_suiv=ACT.num_ref_sp",
};
// INDIV must stay first, because the joins after it, MOTIF aside, take their keys from it. The
// aliases are the ones the header expressions use, so renaming one means changing headerColumns as
// well. They are left joins so that a follow-up with no contact, diploma or commune still has its
// row.
const char* const kJoinsAfterAttributes[] = {
    "left join gen_indiv INDIV on gen_suivi_indiv.num_indiv_suiv=INDIV.num_indiv and "
    "gen_suivi_indiv.seq_indiv_suiv=INDIV.seq_indiv",
    "left join ref_commune COM1 on INDIV.num_insee_commune_indiv=COM1.num_insee_com",
    "left join REF_SP DIP on INDIV.num_diplome_indiv=DIP.num_ref_sp",
    "left join REF_SP DIP_GEN on INDIV.num_diplome_gen_indiv=DIP_GEN.num_ref_sp",
    "left join ref_commune COM on INDIV.num_insee_com_naiss_indiv=COM.num_insee_com",
    "left join ref_sp NAT on INDIV.num_nat_indiv=NAT.num_ref_sp",
    "left join ref_sp TITRE on INDIV.num_titre_indiv=TITRE.num_ref_sp",
    "left join ref_sp SITFAM on INDIV.num_sitfam_indiv=SITFAM.num_ref_sp",
    "left join ref_sp MOTIF on gen_suivi_indiv.num_motif_fin_suiv=MOTIF.num_ref_sp",
    "left join REF_SP STAT_ACT on INDIV.NUM_STAT_ACT_INDIV = STAT_ACT.num_ref_sp",
    "left join REF_SP TYP_INST on INDIV.num_typ_install_indiv = TYP_INST.num_ref_sp",
    "left join ref_sp TYP_GRP on INDIV.typ_grp_indiv = TYP_GRP.num_ref_sp",
};

// A name made of fixed text and numbers only.
QString numberedName(const QString& name)
{
    return db::quoteIdentifier(name);
}

// A name that holds a checked code: quoted, upper case, the name an unquoted statement gives.
QString codedName(const QString& name)
{
    return db::delimitedIdentifier(name.toUpper());
}

// The same name in two forms: stored goes into View::name and is the base for longer names, while
// sql is the form placed in the CREATE and GRANT texts.
struct Name {
    QString stored;
    QString sql;
};

// The item's code for the kind: its normalized text, empty when none, or none when refused.
std::optional<QString> codeOf(const Builder::Codes& codes, Builder::ViewKind kind)
{
    // Trimming comes first so that a code made of blanks counts as no code, which selects the
    // numbered name instead of a refusal.
    const QString code = codes[kind].trimmed();
    if (code.isEmpty())
        return QString();
    return TAttribCode::normalized(code);
}

// names and expressions are parallel lists: entry i of one belongs to entry i of the other. joins
// is shorter, with one entry per labelled item. A non-empty invalidCode means the lists are
// partial and must not be used; the flag is reliable because codeOf does not refuse a blank code.
struct Columns {
    QStringList names;
    QStringList expressions;
    QStringList joins;
    QString invalidCode;
};

// The value and label columns of items, with the label joins; the join counter starts at 0 for each view.
Columns itemColumns(Builder::ViewKind kind, const QList<Builder::Item>& items)
{
    Columns columns;
    // Counts label joins, not items. With a plain item, then a "Conseiller", then a "Référentiel",
    // the aliases are cons_0 and ref_sp_1.
    int k = 0;
    for (const Builder::Item& item : items) {
        // A table item has its rows in a table of its own and gets its own view through
        // tableItemView. It is skipped before its code is checked, so a refused code on it does
        // not block the view being built here.
        if (TAttribKinds::isTableau(item.kind))
            continue;
        const std::optional<QString> code = codeOf(item.codes, kind);
        if (!code) {
            // The raw code is reported, as it was entered, and the first refusal ends the walk.
            columns.invalidCode = item.codes[kind];
            return columns;
        }
        // The code changes the view's column name, not where the value is read. Item 37 without a
        // code gives C_37_SUIV, and with a code normalized to SURF it gives SURF_SUIV; both read
        // storage column C_37.
        const QString base = code->isEmpty() ? QStringLiteral("C_") + QString::number(item.number) : *code;
        const QString valueName = base + QStringLiteral("_SUIV");
        const QString storage = QStringLiteral("C_") + QString::number(item.number);
        columns.names << (code->isEmpty() ? numberedName(valueName) : codedName(valueName));
        // The column is written without a table prefix, so its name has to stay unique among all
        // the joined tables.
        columns.expressions << storage;

        const QString n = QString::number(k);
        QString label;
        QString join;
        if (item.kind == QStringLiteral("Conseiller")) {
            // In SQL, joining text to a NULL gives NULL, so the coalesce keeps the surname when
            // the first name is missing. The space sits inside the coalesce and disappears with
            // it.
            label = QStringLiteral("cons_%1.nom_cons ||coalesce(' '||cons_%1.pnom_cons,'')").arg(n);
            join = QStringLiteral(" left join gen_conseiller cons_%1 on cons_%1.num_cons = %2").arg(n, storage);
        } else if (item.kind == QStringLiteral("Individu")) {
            label = QStringLiteral("indiv_%1.nom_indiv ||coalesce(' '||indiv_%1.pnom_indiv,'')").arg(n);
            // A contact is identified by number and sequence, as the INDIV join shows. Fixing the
            // sequence at 0 ties the item to a single version; without it, a contact with several
            // sequences would repeat the follow-up's row.
            join = QStringLiteral(" left join gen_indiv indiv_%1 on indiv_%1.num_indiv = %2 AND indiv_%1.seq_indiv = 0")
                       .arg(n, storage);
        } else if (item.kind == QStringLiteral("Exploitation")) {
            label = QStringLiteral("exploit_%1.nom_exp").arg(n);
            // Same restriction to sequence 0 as for a contact, for the same reason.
            join = QStringLiteral(
                       " left join gen_exploit exploit_%1 on exploit_%1.num_exp = %2 AND exploit_%1.seq_exp = 0")
                       .arg(n, storage);
        } else if (item.kind == QString::fromUtf8("Référentiel")) {
            label = QStringLiteral("ref_sp_%1.libelle_ref_sp").arg(n);
            join = QStringLiteral(" left join ref_sp ref_sp_%1 on ref_sp_%1.num_ref_sp = %2").arg(n, storage);
        }
        // The other kinds have their value column alone: no label, no join, and k stays where it
        // is.
        if (label.isEmpty())
            continue;
        // The label column comes right after its value column and is quoted the same way:
        // C_37_SUIV is followed by LIB_C_37_SUIV, and SURF_SUIV by LIB_SURF_SUIV.
        const QString labelName = QStringLiteral("LIB_") + valueName;
        columns.names << (code->isEmpty() ? numberedName(labelName) : codedName(labelName));
        columns.expressions << label;
        columns.joins << join;
        // Moves on only when a join was added, which keeps the aliases of two items of the same
        // kind distinct.
        ++k;
    }
    return columns;
}

// Type 12 in the regional kind is V_ATTR_REG_12 without a code and V_ATTR_REG_BIO with the code
// BIO. For a coded name, the sql form is put in upper case and the stored form is not, so both
// name the same view as long as the normalized code is already upper case. Gives none when the
// code is refused.
std::optional<Name> typeName(Builder::ViewKind kind, const Builder::Type& type)
{
    const std::optional<QString> code = codeOf(type.codes, kind);
    if (!code)
        return std::nullopt;
    const QString prefix = QStringLiteral("V_ATTR_") + QString::fromLatin1(kKindWords[kind]) + u'_';
    if (code->isEmpty()) {
        const QString stored = prefix + QString::number(type.number);
        return Name{stored, numberedName(stored)};
    }
    const QString stored = prefix + *code;
    return Name{stored, codedName(stored)};
}

// Extends the type's name, so a refused code on either the type or the item gives none. For type
// 12 without a code, item 37 gives V_ATTR_DEP_12_C_37, or V_ATTR_DEP_12_SURF when its code is
// SURF.
std::optional<Name> itemName(Builder::ViewKind kind, const Builder::Type& type, const Builder::Item& item)
{
    const std::optional<Name> base = typeName(kind, type);
    const std::optional<QString> code = codeOf(item.codes, kind);
    if (!base || !code)
        return std::nullopt;
    // A code in either part makes the whole name a coded one. The opening quote of the type's sql
    // form is taken as the sign that its part came from a code, since Name does not record it.
    const bool coded = !code->isEmpty() || base->sql.startsWith(u'"');
    const QString stored =
        base->stored + (code->isEmpty() ? QStringLiteral("_C_") + QString::number(item.number) : u'_' + *code);
    return Name{stored, coded ? codedName(stored) : numberedName(stored)};
}

// Takes the sql form of the name, so that the grants reach the view just as CREATE VIEW wrote it.
// The pre-login user is put in upper case before quoting because a quoted identifier is matched by
// exact case.
QStringList grants(const QString& viewSql, const QString& preLoginUser)
{
    const QString grant = QStringLiteral("GRANT SELECT ON ") + viewSql + QStringLiteral(" TO ");
    return {grant + QStringLiteral("PELMOR"), grant + db::quoteIdentifier(preLoginUser.toUpper()),
            grant + QStringLiteral("USERRUO")};
}

// names and expressions must have the same length, since the server pairs the column list with the
// select list by position.
QString assemble(const QString& viewSql, const QStringList& names, const QStringList& expressions,
                 const QString& attributeJoin, const QStringList& itemJoins, int type)
{
    QStringList from{QStringLiteral("GEN_SUIVI_INDIV")};
    for (const char* join : kJoinsBeforeAttributes)
        from << QString::fromLatin1(join);
    from << attributeJoin;
    for (const char* join : kJoinsAfterAttributes)
        from << QString::fromLatin1(join);
    // Item joins come last: their conditions read the C_ columns, which the attribute join has
    // brought in by then.
    from << itemJoins;
    // The attribute join is a left join and filters nothing out, so the final condition on
    // NUM_ACT_SUIV is what keeps follow-ups of other types out of the view.
    return QStringLiteral("CREATE VIEW ") + viewSql + QStringLiteral(" (\n") + names.join(QStringLiteral(",\n"))
        + QStringLiteral(")\nAS SELECT\n") + expressions.join(QStringLiteral(",\n")) + QStringLiteral("\nFROM ")
        + from.join(u'\n') + QStringLiteral("\nwhere GEN_SUIVI_INDIV.NUM_ACT_SUIV=") + QString::number(type);
}

} // namespace

// The kind indexes the table directly, so it must be one of the three enum values.
QString TAttribViewBuilder::kindWord(ViewKind kind)
{
    return QString::fromLatin1(kKindWords[kind]);
}

// NUM_SUIV must stay the first entry: tableItemView writes that column itself and starts from the
// second entry. The expressions depend on the aliases of the fixed joins, and those without a
// prefix on their column being unique among the joined tables. Adding, removing or moving an entry
// changes the columns of both sorts of view.
const std::vector<std::pair<const char*, const char*>>& TAttribViewBuilder::headerColumns()
{
    // Built on the first call and kept for the life of the program, so the returned reference and
    // its iterators stay valid.
    static const std::vector<std::pair<const char*, const char*>> columns{
        {"NUM_SUIV", "gen_suivi_indiv.NUM_SUIV"},
        {"DATE_DEB_SUIV", "DATE_DEB_SUIV"},
        {"DATE_FIN_SUIV", "DATE_FIN_SUIV"},
        {"NUM_CONS_SUIV", "NUM_CONS_SUIV"},
        {"PNOM_CONS_SUIV", "CONS.pnom_cons"},
        {"NOM_CONS_SUIV", "CONS.nom_cons"},
        {"FULL_NOM_CONS_SUIV", "COALESCE(CONS.PNOM_CONS || ' ','') || COALESCE(CONS.NOM_CONS,'')"},
        {"NUM_ACT_SUIV", "NUM_ACT_SUIV"},
        {"LIB_ACT", "ACT.libelle_ref_sp"},
        {"NUM_INDIV_SUIV", "INDIV.NUM_INDIV"},
        {"SEQ_INDIV_SUIV", "INDIV.SEQ_INDIV"},
        {"PELMOR_SUIV", "(select LOG_PELMOR FROM APP_VERSION WHERE LOG_NOM='Tamro')"},
        {"COD_SIT_INDIV_SUIV", "INDIV.COD_SIT_INDIV"},
        {"NOM_INDIV_SUIV", "UPPER(INDIV.NOM_INDIV)"},
        {"PNOM_INDIV_SUIV", "INDIV.PNOM_INDIV"},
        {"DAT_CRE_INDIV_SUIV", "INDIV.DAT_CRE_INDIV"},
        {"DAT_MOD_INDIV_SUIV", "INDIV.DAT_MOD_INDIV"},
        {"CONS_MOD_INDIV_SUIV", "INDIV.CONS_MOD_INDIV"},
        {"NUM_PAC_INDIV_SUIV", "INDIV.NUM_PAC_INDIV"},
        {"NUM_RUE_INDIV_SUIV", "INDIV.NUM_RUE_INDIV"},
        {"CPLT_NUM_RUE_INDIV_SUIV", "INDIV.CPLT_NUM_RUE_INDIV"},
        {"RUE_INDIV_SUIV", "INDIV.RUE_INDIV"},
        {"LIEU_DIT_INDIV_SUIV", "INDIV.LIEU_DIT_INDIV"},
        {"COD_POS_INDIV_SUIV", "INDIV.COD_POS_INDIV"},
        {"NUM_INSEE_COMMUNE_INDIV_SUIV", "INDIV.NUM_INSEE_COMMUNE_INDIV"},
        {"COMMUNE_INDIV_SUIV", "COM1.libelle_com"},
        {"NUM_TEL_INDIV_SUIV", "INDIV.NUM_TEL_INDIV"},
        {"NUM_PORT_INDIV_SUIV", "INDIV.NUM_PORT_INDIV"},
        {"NUM_FAX_INDIV_SUIV", "INDIV.NUM_FAX_INDIV"},
        {"MAIL_INDIV_SUIV", "INDIV.MAIL_INDIV"},
        {"SEXE_INDIV_SUIV", "indiv.SEXE_INDIV"},
        {"TITRE_INDIV_SUIV", "TITRE.libelle_ref_sp"},
        {"EST_SOC_SUIV", "indiv.est_soc_indiv"},
        {"DATE_NAISS_INDIV_SUIV", "indiv.dat_naiss_indiv"},
        {"AGE_INDIV_SUIV",
         "case WHEN indiv.dat_naiss_indiv is null THEN NULL ELSE "
         "DIV(daysbetween(indiv.dat_naiss_indiv,current_date),365)end"},
        {"NOM_PAT_INDIV_SUIV", "indiv.nom_pat_indiv"},
        {"DATE_INSTALL_INDIV_SUIV", "indiv.date_install_indiv"},
        {"DIPLOME_INDIV_SUIV", "DIP.LIBELLE_REF_SP"},
        {"DIPLOME_GEN_INDIV_SUIV", "DIP_GEN.LIBELLE_REF_SP"},
        {"COM_NAISS_INDIV_SUIV", "COM.LIBELLE_COM"},
        {"RIB_CODE_ET_INDIV_SUIV", "indiv.RIB_CODE_ET_INDIV"},
        {"RIB_CODE_GUICHET_INDIV_SUIV", "indiv.RIB_CODE_GUICHET_INDIV"},
        {"RIB_COMPTE_INDIV_SUIV", "indiv.RIB_COMPTE_INDIV"},
        {"RIB_CLEF_INDIV_SUIV", "indiv.RIB_CLEF_INDIV"},
        {"RIB_DOM_INDIV_SUIV", "indiv.RIB_DOM_INDIV"},
        {"NUM_SS_INDIV_SUIV", "indiv.NUM_SS_INDIV"},
        {"NUM_NAT_INDIV_SUIV", "indiv.NUM_NAT_INDIV"},
        {"LIB_NAT_INDIV_SUIV", "NAT.libelle_ref_sp"},
        {"SIRET_INDIV_SUIV", "indiv.SIRET_INDIV"},
        {"NUM_SITFAM_INDIV_SUIV", "indiv.NUM_SITFAM_INDIV"},
        {"LIB_SITFAM_INDIV_SUIV", "SITFAM.libelle_ref_sp"},
        {"COMMENT_INDIV_SUIV", "INDIV.comment_indiv"},
        {"PROFESSION_CONJ_INDIV_SUIV", "indiv.PROFESSION_CONJ_INDIV"},
        {"COD_COLOR_INDIV_SUIV", "indiv.COD_COLOR_INDIV"},
        {"CLEF_SS_INDIV_SUIV", "indiv.clef_ss_indiv"},
        {"NUM_STAT_ACT_INDIV_SUIV", "indiv.num_stat_act_indiv"},
        {"LIB_STAT_ACT_INDIV_SUIV", "STAT_ACT.libelle_ref_sp"},
        {"ORIGIN_AGRI_INDIV_SUIV", "indiv.origin_agri_indiv"},
        {"DATE_SEQ_INDIV_SUIV", "indiv.date_seq_indiv"},
        {"NUM_TYP_INSTALL_INDIV_SUIV", "indiv.num_typ_install_indiv"},
        {"LIB_TYP_INSTALL_INDIV_SUIV", "typ_inst.libelle_ref_sp"},
        {"TYP_GRP_INDIV_SUIV", "indiv.typ_grp_indiv"},
        {"LIB_TYP_GRP_INDIV_SUIV", "typ_grp.libelle_ref_sp"},
        {"EST_ENTREP_AGRI_INDIV_SUIV", "indiv.est_entrep_agri_indiv"},
        {"UID_INDIV_SUIV", "indiv.uid_indiv"},
        {"CODE_COMPTA_INDIV_SUIV", "indiv.code_compta_indiv"},
        {"COMMENTAIRE_1_SUIV", "COMMENTAIRE_1_SUIV"},
        {"COMMENTAIRE_2_SUIV", "COMMENTAIRE_2_SUIV"},
        {"COMMENTAIRE_3_SUIV", "COMMENTAIRE_3_SUIV"},
        {"COMMENTAIRE_4_SUIV", "COMMENTAIRE_4_SUIV"},
        {"COMMENTAIRE_5_SUIV", "COMMENTAIRE_5_SUIV"},
        {"COMMENTAIRE_6_SUIV", "COMMENTAIRE_6_SUIV"},
        {"COMMENTAIRE_7_SUIV", "COMMENTAIRE_7_SUIV"},
        {"COMMENTAIRE_8_SUIV", "COMMENTAIRE_8_SUIV"},
        {"COMMENTAIRE_9_SUIV", "COMMENTAIRE_9_SUIV"},
        {"COMMENTAIRE_10_SUIV", "COMMENTAIRE_10_SUIV"},
        {"ADRESSE1_INDIV_SUIV",
         "COALESCE(TITRE.libelle_ref_sp || ' ','') || indiv.NOM_INDIV || COALESCE(' ' || indiv.PNOM_INDIV,'')"},
        {"ADRESSE11_INDIV_SUIV", "indiv.IDENTIFICATION_ADR_INDIV"},
        {"ADRESSE12_INDIV_SUIV", "indiv.CPLT_IDENT_ADR_INDIV"},
        {"ADRESSE2_INDIV_SUIV", "COALESCE(indiv.RUE_INDIV,'')"},
        {"ADRESSE3_INDIV_SUIV", "COALESCE(indiv.LIEU_DIT_INDIV,'')"},
        {"ADRESSE4_INDIV_SUIV", "COALESCE(indiv.COD_POS_INDIV || ' ','') || COALESCE(COM1.libelle_com,'')"},
        {"ADRESSE_POSTAL_INDIV_SUIV", "(select padresse from p_adresse_postal(indiv.num_indiv,indiv.seq_indiv))"},
        {"FULL_NOM_INDIV_SUIV", "indiv.NOM_INDIV || COALESCE(' ' || indiv.PNOM_INDIV,'')"},
        {"NUM_ADM_SUIV", "NUM_ADM_SUIV"},
        {"OBS_SUIV", "OBS_SUIV"},
        {"NUM_MOTIF_FIN_SUIV", "NUM_MOTIF_FIN_SUIV"},
        {"LIB_MOTIF_FIN_SUIV", "MOTIF.libelle_ref_sp"},
        {"NUM_NEW_SUIV", "NUM_NEW_SUIV"},
    };
    return columns;
}

TAttribViewBuilder::Outcome TAttribViewBuilder::typeView(ViewKind kind, const Type& type, const QList<Item>& items,
                                                         const QString& preLoginUser)
{
    // The type's own code is checked before those of the items, so when several are refused it is
    // the one reported.
    const std::optional<Name> name = typeName(kind, type);
    if (!name)
        return {std::nullopt, type.codes[kind]};
    const Columns columns = itemColumns(kind, items);
    if (!columns.invalidCode.isEmpty())
        return {std::nullopt, columns.invalidCode};

    QStringList names;
    QStringList expressions;
    for (const auto& [column, expression] : headerColumns()) {
        names << QString::fromLatin1(column);
        expressions << QString::fromLatin1(expression);
    }
    // The attribute table is named by the type's number, ATTR_12 for type 12, whatever its codes
    // are. Changing a code therefore renames views and leaves the stored data in place.
    const QString table = numberedName(QStringLiteral("ATTR_") + QString::number(type.number));
    // A single arg call fills both places of %1, the joined table and the prefix in the condition.
    const QString attributeJoin = QStringLiteral("left join %1 on gen_suivi_indiv.num_suiv=%1.num_suiv").arg(table);
    // Header columns go before item columns in both lists; adding to one list in another order
    // would put values under the wrong names.
    const QString sql = assemble(name->sql, names + columns.names, expressions + columns.expressions, attributeJoin,
                                 columns.joins, type.number);
    return {View{name->stored, sql, grants(name->sql, preLoginUser)}, QString()};
}

TAttribViewBuilder::Outcome TAttribViewBuilder::tableItemView(ViewKind kind, const Type& type, const Item& tableItem,
                                                              const QList<Item>& children, const QString& preLoginUser)
{
    const std::optional<Name> name = itemName(kind, type, tableItem);
    // itemName fails for either of two codes without saying which. The type's code is tested
    // again: if it is accepted, the item's code is the refused one.
    if (!name)
        return {std::nullopt, codeOf(type.codes, kind) ? tableItem.codes[kind] : type.codes[kind]};
    const Columns columns = itemColumns(kind, children);
    if (!columns.invalidCode.isEmpty())
        return {std::nullopt, columns.invalidCode};

    // The join gives one row for each line of the item's table, so NUM_DON is needed beside
    // NUM_SUIV to tell the lines of a follow-up apart. A follow-up with no line still shows once,
    // with NUM_DON null.
    QStringList names{QStringLiteral("NUM_SUIV"), QStringLiteral("NUM_DON")};
    QStringList expressions{QStringLiteral("gen_suivi_indiv.NUM_SUIV"), QStringLiteral("tab_attr.num_don")};
    // Only the presence of a parent matters here; its number is not used.
    if (tableItem.parent) {
        names << QStringLiteral("NUM_DON_PARENT");
        expressions << QStringLiteral("tab_attr.NUM_DON_PARENT");
    }
    // Starts at the second entry because NUM_SUIV is already in the list, and a view cannot have
    // two columns of the same name.
    for (auto header = headerColumns().begin() + 1; header != headerColumns().end(); ++header) {
        names << QString::fromLatin1(header->first);
        expressions << QString::fromLatin1(header->second);
    }
    // Item 37 of type 12 has its rows in ATTR_12_C_37. The fixed alias tab_attr in the join lets
    // the leading expressions be written without knowing that name.
    const QString table = numberedName(QStringLiteral("ATTR_%1_C_%2").arg(tableItem.activite).arg(tableItem.number));
    const QString attributeJoin =
        QStringLiteral("left join %1 tab_attr on gen_suivi_indiv.num_suiv=tab_attr.num_suiv").arg(table);
    // The rows are filtered on the item's activite, as is the table name, while the type passed in
    // serves to name the view. The two have to refer to the same type.
    const QString sql = assemble(name->sql, names + columns.names, expressions + columns.expressions, attributeJoin,
                                 columns.joins, tableItem.activite);
    return {View{name->stored, sql, grants(name->sql, preLoginUser)}, QString()};
}

// Uses the same typeName as typeView, so a view can be looked up or dropped under exactly the name
// it was created with.
std::optional<QString> TAttribViewBuilder::typeViewName(ViewKind kind, const Type& type)
{
    const std::optional<Name> name = typeName(kind, type);
    return name ? std::optional<QString>(name->stored) : std::nullopt;
}

// Shares itemName with tableItemView for the same reason.
std::optional<QString> TAttribViewBuilder::tableItemViewName(ViewKind kind, const Type& type, const Item& tableItem)
{
    const std::optional<Name> name = itemName(kind, type, tableItem);
    return name ? std::optional<QString>(name->stored) : std::nullopt;
}

bool TAttribViewBuilder::isManagedViewName(const QString& name)
{
    // The closing underscore is part of the test and case counts: V_ATTR_REG_12 is accepted,
    // V_ATTR_REGION and v_attr_reg_12 are not.
    for (const char* word : kKindWords)
        if (name.startsWith(QStringLiteral("V_ATTR_") + QString::fromLatin1(word) + u'_'))
            return true;
    return false;
}
