/*
 * Edits one planning element in a modal dialog, together with its expenses, contact and
 * invitations. The constructor creates the queries first and then the pages bound to them;
 * OpenElement starts trPlanner, reads the element into QPlan and opens the lists with the values
 * found there. Handlers change fields of QPlan after calling edit, beforePlanPost completes each
 * post, btOKClick commits, and btAnnulerClick and done roll back what is left. LockData sets
 * m_locked when the element may only be read, and the handlers that write test it first. Menu
 * items carry a letter and a number in their object name, which is all FavClick needs to act on
 * them.
 */
#include "modules/planning/UAM030B.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/URecordKey.h"
#include "core/framework/UGlobalData.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/planning/UTextLimits.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"
#include "platform/ui/tree_lookup_combo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The columns the editor writes.
const QStringList kWritten{QStringLiteral("NUM_CONS_PLAN"),
                           QStringLiteral("DATE_TIME_DEB_PLAN"),
                           QStringLiteral("DATE_TIME_FIN_PLAN"),
                           QStringLiteral("NUM_ACTION_PLAN"),
                           QStringLiteral("NUM_TYP_ABSENT_PLAN"),
                           QStringLiteral("LIBELLE_PLAN"),
                           QStringLiteral("OBS_PLAN"),
                           QStringLiteral("NUM_INDIV_PLAN"),
                           QStringLiteral("SEQ_INDIV_PLAN"),
                           QStringLiteral("NUM_SUIV_PLAN"),
                           QStringLiteral("NUM_ACTION_TPS_PLAN"),
                           QStringLiteral("NUM_ACTION_PRG_PLAN"),
                           QStringLiteral("NUM_ACTION_PRG2_PLAN"),
                           QStringLiteral("RDV_EXT_PLAN"),
                           QStringLiteral("RDV_EXT_LIEU_PLAN"),
                           QStringLiteral("VEH_PLAN"),
                           QStringLiteral("NUM_RES_VEH_PLAN"),
                           QStringLiteral("PRIVEE_PLAN"),
                           QStringLiteral("VERROU_PLAN"),
                           QStringLiteral("ALERTE_PLAN"),
                           QStringLiteral("TIME_ALERTE_PLAN"),
                           QStringLiteral("LIBELLE_INVIT_PLAN"),
                           QStringLiteral("TPS_ALLOUE_PLAN"),
                           QStringLiteral("NUM_CONS_MODIF_PLAN"),
                           QStringLiteral("DATE_SYNCHRO_PLAN")};

// A left join, so an element nobody has modified yet is still returned, with the adviser's columns
// null. The opening and the refresh both build on this text and therefore return the same columns,
// FULL_NOM_CONS among them.
const QStringList kPlanSelect{QStringLiteral("select *"), QStringLiteral("from GEN_PLANNING"),
                              QStringLiteral("left join V_GEN_CONSEILLER"),
                              QStringLiteral("on GEN_PLANNING.NUM_CONS_MODIF_PLAN=V_GEN_CONSEILLER.NUM_CONS")};

// The current choice, its parent and its grandparent stay offered although archived.
QStringList keptChoice(const char* table, const char* suffix)
{
    const QString t = QString::fromLatin1(table);
    const QString s = QString::fromLatin1(suffix);
    // The two pieces close one parenthesis more than they open: the caller has to open it, as "and
    // (archive_prg = 0" does. For the suffix prg the columns become num_action_prg and
    // master_action_prg. The second piece climbs two levels, so an archived grandparent stays and
    // the chosen row keeps its place in the tree. Every occurrence of pNumAction is filled by
    // setting that one parameter.
    return {QStringLiteral("or ((num_action_%2 = :pNumAction) or (num_action_%2=(select master_action_%2 from %1 "
                           "where num_action_%2 = :pNumAction))")
                .arg(t, s),
            QStringLiteral("or (num_action_%2=(select master_action_%2 from %1 where num_action_%2=(select "
                           "master_action_%2 from %1 where num_action_%2 = :pNumAction)))))")
                .arg(t, s)};
}

// Offers the rows of the level asked for and those of level 0, which appear in both lists.
// Archived rows drop out except the current choice and its ancestors; with a null pNumAction those
// comparisons are never true, so only unarchived rows remain.
QStringList programmeSql(int level)
{
    QStringList sql{QStringLiteral("select *"), QStringLiteral("from REF_PLAN_TPS_PRG"),
                    QStringLiteral("where (NIVEAU_PRG=%1 or NIVEAU_PRG=0)").arg(level),
                    QStringLiteral("and (archive_prg = 0")};
    sql << keptChoice("ref_plan_tps_prg", "prg");
    sql << QStringLiteral("order by LIBELLE_PRG");
    return sql;
}

QString asText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// The numbers are days: 0.021 day is 30.24 minutes and 0.042 day 60.48 minutes, while 73000 days
// are 200 years. showAlertChoice recognises a stored lead time by its number, so changing one here
// leaves elements saved with the old value without a matching choice.
const QList<QPair<QString, double>>& TFAM030B::alertChoices()
{
    static const QList<QPair<QString, double>> choices{{QStringLiteral("Trentes minutes avant"), 0.021},
                                                       {QStringLiteral("Une heure avant"), 0.042},
                                                       {QStringLiteral("Un jour avant"), 1},
                                                       {QStringLiteral("Deux jours avant"), 2},
                                                       {QStringLiteral("Une semaine à l'avance"), 7},
                                                       {QStringLiteral("Quinze jours avant"), 15},
                                                       {QStringLiteral("Un mois à l'avance"), 30},
                                                       {QStringLiteral("Tous le temps"), 73000}};
    return choices;
}

// Builds the dialog without opening a query; it shows nothing useful until OpenElement has run.
TFAM030B::TFAM030B(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM030B"));
    setWindowTitle(QStringLiteral("FAM030-B : Edition élément du planning"));
    setModal(true);
    // Has to come before the header and the pages: they hand the data sources created here to
    // their controls.
    buildData();
    const TFormKit kit(this);

    auto* header = new QWidget(this);
    auto* headerLayout = new QGridLayout(header);
    buildHeader(header, headerLayout);

    // Created before the pages because each page builder uses it as its parent.
    pgElement = own(new QTabWidget(this));
    pgElement->setObjectName(QStringLiteral("pgElement"));
    pgElement->addTab(buildActionPage(), QStringLiteral("Action"));
    pgElement->addTab(buildDetailsPage(), QStringLiteral("Détails"));
    pgElement->addTab(buildTravelPage(), QStringLiteral("Déplacement"));
    pgElement->addTab(buildExpensesPage(), QStringLiteral("Frais"));
    pgElement->addTab(buildInvitationsPage(), QStringLiteral("Invitations"));
    pgElement->addTab(buildResourcesPage(), QStringLiteral("Ressources"));
    pgElement->addTab(buildSpecialPage(), QStringLiteral("Spécial"));

    imgLock = new QLabel(this);
    imgLock->setObjectName(QStringLiteral("imgLock"));
    imgLock->setPixmap(ui::MenuImages::instance().icon(65).pixmap(24, 24));
    imgLock->setToolTip(QStringLiteral("Lecture seule"));
    imgLock->setVisible(false);
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    btOK = kit.button(this, QStringLiteral("btOK"), QStringLiteral("&OK"), 120);
    btOK->setDefault(true);
    connect(btAnnuler, &QPushButton::clicked, this, [this] { btAnnulerClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(imgLock);
    bottom->addStretch(1);
    bottom->addWidget(btAnnuler);
    bottom->addWidget(btOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(pgElement, 1);
    layout->addLayout(bottom);
    resize(720, 560);
}

// Tidies up in an order that matters: stop watching, take down the layout, give back the element's
// lock, then end the transactions.
TFAM030B::~TFAM030B()
{
    // The pickers outlive this part of the window while it is destroyed.
    cbAction->removeEventFilter(this);
    cbIndiv->removeEventFilter(this);
    // The window's layout goes while the grid and pickers it holds, which
    // watch the window, still exist.
    delete layout();
    // Does nothing when done has already released the lock; it covers a dialog destroyed without
    // having been closed.
    releaseLock();
    if (trSuivi->active())
        trSuivi->commit();
    // Drops whatever was neither saved nor cancelled. After a successful save trPlanner is no
    // longer active and this does nothing.
    rollBack();
}

// Defines transactions, queries, update statements and their hooks. Nothing is opened here: most
// parameters are values of the element, known only in OpenElement.
void TFAM030B::buildData()
{
    const TFormKit kit(this);
    trPlanner = kit.transaction(QStringLiteral("trPlanner"));
    // Another workstation's pending change makes a save fail at once rather
    // than freeze the editor.
    trPlanner->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    QPlan = kit.query(QStringLiteral("QPlan"), trPlanner);
    QPlan->setSql(kPlanSelect + QStringList{QStringLiteral("where NUM_PLAN=:pNUM_PLAN")});
    QPlan->setKeyFields(QStringLiteral("NUM_PLAN"));
    upPlanner = kit.updateSql(QStringLiteral("upPlanner"));
    QStringList sets, values;
    // Each column gives one assignment, such as "LIBELLE_PLAN = :LIBELLE_PLAN", and one value for
    // the insert. A column absent from kWritten is never sent by a save, however its field
    // changes: that holds for TPS_VALID_PLAN and for the two stamps DATE_CRE_PLAN and
    // DATE_MODIF_PLAN.
    for (const QString& column : kWritten) {
        sets << QStringLiteral("  ") + column + QStringLiteral(" = :") + column;
        values << u':' + column;
    }
    upPlanner->setModifySQL(QStringLiteral("update GEN_PLANNING set\n%1\nwhere\n  NUM_PLAN = :OLD_NUM_PLAN")
                                .arg(sets.join(QStringLiteral(",\n"))));
    // The same select as the opening, keyed by the field's own name instead of pNUM_PLAN, so a row
    // read again keeps the joined columns shown on the special page.
    upPlanner->setRefreshSQL((kPlanSelect + QStringList{QStringLiteral("where NUM_PLAN=:NUM_PLAN")}).join(u'\n'));
    // Present as on every element update object, never run: the editor
    // neither creates nor deletes an element.
    upPlanner->setInsertSQL(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, %1) values (:NUM_PLAN, %2)")
                                .arg(kWritten.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    upPlanner->setDeleteSQL(QStringLiteral("delete from GEN_PLANNING where NUM_PLAN = :OLD_NUM_PLAN"));
    // A save compares what it read: another user's change since the opening
    // is refused in French, the edits kept.
    upPlanner->setCheckOldValues(true);
    QPlan->setUpdateObject(upPlanner);
    DSPlan = kit.dataSource(QStringLiteral("DSPlan"), QPlan);
    // Every post of QPlan passes through beforePlanPost, whether it comes from OK, from Cancel or
    // from another method, so the rules kept there need no repeating by the callers.
    TFormKit::addHandler(QPlan->events.beforePost, [this](db::DataSet&) { beforePlanPost(); });
    TFormKit::addHandler(QPlan->events.afterOpen, [](db::DataSet& element) {
        for (const char* stamp : {"DATE_CRE_PLAN", "DATE_MODIF_PLAN"})
            if (db::Field* field = element.findField(QLatin1String(stamp)))
                field->setDisplayFormat(QStringLiteral("dd/mm/yy hh:mm:ss"));
        // Shown, never typed: a data-aware edit follows its field's read-only
        // state, so the field itself says it.
        for (const char* shown : {"NUM_PLAN", "DATE_CRE_PLAN", "DATE_MODIF_PLAN", "FULL_NOM_CONS"})
            if (db::Field* field = element.findField(QLatin1String(shown)))
                field->setReadOnly(true);
    });

    // Lists one category's visible entries plus the one the element already uses, so that a
    // retired entry still shows its name. The parameter bears the name of the element's column on
    // purpose: OpenElement fills it by looking up the field of that name.
    const auto reference = [&](const QString& name, int category, const QString& kept) {
        db::Query* query = kit.query(name, trPlanner);
        query->setSql({QStringLiteral("select *"), QStringLiteral("from REF_SP"),
                       QStringLiteral("where NUM_CAT_REF_SP=%1").arg(category),
                       QStringLiteral("AND (VUE_REF_SP = 1 OR NUM_REF_SP = :%1)").arg(kept),
                       QStringLiteral("order by ORDER_REF_SP,LIBELLE_REF_SP")});
        query->setReadOnly(true);
        return query;
    };
    QRefAction = reference(QStringLiteral("QRefAction"), 920, QStringLiteral("NUM_ACTION_PLAN"));
    DSRefAction = kit.dataSource(QStringLiteral("DSRefAction"), QRefAction);
    QRefAbsence = reference(QStringLiteral("QRefAbsence"), 921, QStringLiteral("NUM_TYP_ABSENT_PLAN"));
    DSRefAbsence = kit.dataSource(QStringLiteral("DSRefAbsence"), QRefAbsence);
    QRefIndiv = kit.query(QStringLiteral("QRefIndiv"), trPlanner);
    // Returns just the contact of the element, not the whole address list, which keeps the opening
    // light; typing in cbIndiv is what asks for more.
    QRefIndiv->setSql({QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                       QStringLiteral("where num_adr = :num_indiv_plan"), QStringLiteral("order by NOM_ADR")});
    QRefIndiv->setReadOnly(true);
    DSRefIndiv = kit.dataSource(QStringLiteral("DSRefIndiv"), QRefIndiv);

    // A transaction of its own, because reopenDossiers commits and restarts it at each change of
    // contact. Doing that on trPlanner would commit the unsaved element.
    trSuivi = kit.transaction(QStringLiteral("trSuivi"));
    QRefSuivi = kit.query(QStringLiteral("QRefSuivi"), trSuivi);
    QRefSuivi->setSql({QStringLiteral("select *"), QStringLiteral("from V_GEN_SUIV_ALL"),
                       QStringLiteral("where NUM_INDIV_SUIV=:pNUM_INDIV_SUIV"), QStringLiteral("and SEQ_INDIV_SUIV=0"),
                       QStringLiteral("order by DATE_DEB_SUIV DESC")});
    QRefSuivi->setReadOnly(true);
    DSRefSuivi = kit.dataSource(QStringLiteral("DSRefSuivi"), QRefSuivi);
    // Finds the type of the chosen dossier, on which rebuildFollowUpActions filters the actions
    // offered.
    QTypSuivi = kit.query(QStringLiteral("QTypSuivi"), trPlanner);
    QTypSuivi->setSql({QStringLiteral("select NUM_ACT_SUIV"), QStringLiteral("from V_GEN_SUIV_ALL"),
                       QStringLiteral("where NUM_SUIV=:NUM_SUIV_PLAN")});
    QTypSuivi->setReadOnly(true);
    // Has no statement yet: rebuildFollowUpActions writes one each time, since the filter depends
    // on whether a dossier is chosen.
    QRefSuiviTPS = kit.query(QStringLiteral("QRefSuiviTPS"), trPlanner);
    QRefSuiviTPS->setReadOnly(true);
    QRefSuiviPRG = kit.query(QStringLiteral("QRefSuiviPRG"), trPlanner);
    QRefSuiviPRG->setSql(programmeSql(1));
    QRefSuiviPRG->setReadOnly(true);
    DSRefSuiviPRG = kit.dataSource(QStringLiteral("DSRefSuiviPRG"), QRefSuiviPRG);
    QRefSuiviPRG2 = kit.query(QStringLiteral("QRefSuiviPRG2"), trPlanner);
    QRefSuiviPRG2->setSql(programmeSql(2));
    QRefSuiviPRG2->setReadOnly(true);
    DSRefSuiviPRG2 = kit.dataSource(QStringLiteral("DSRefSuiviPRG2"), QRefSuiviPRG2);
    QRefCons = kit.query(QStringLiteral("QRefCons"), trPlanner);
    QRefCons->setSql({QStringLiteral("select * from V_GEN_CONSEILLER"), QStringLiteral("where VISU_PLAN_CONS=1"),
                      QStringLiteral("order by NOM_CONS,PNOM_CONS")});
    QRefCons->setReadOnly(true);
    // The name shown in cbCons, composed per record as surname, space, first name. Being
    // calculated it exists only in the client and cannot be used in the statement's where or
    // order.
    QRefCons->addField(QStringLiteral("calc_NOM"), db::FieldType::String, 81, db::FieldKind::Calculated);
    QRefCons->events.onCalcFields = [](db::DataSet& advisers) {
        advisers.fieldByName(QStringLiteral("calc_NOM"))
            ->setValue(advisers.fieldByName(QStringLiteral("NOM_CONS"))->asString() + u' '
                       + advisers.fieldByName(QStringLiteral("PNOM_CONS"))->asString());
    };
    DSRefCons = kit.dataSource(QStringLiteral("DSRefCons"), QRefCons);

    // Offers the visible entries plus those the element's expense lines already use. The column
    // named is the one of the expense table that holds this kind of entry, so old lines keep the
    // name of a retired type or charge.
    const auto expenseReference = [&](const QString& name, int category, const char* column) {
        db::Query* query = kit.query(name, trPlanner);
        query->setSql({QStringLiteral("select * from "), QStringLiteral("ref_sp"),
                       QStringLiteral("where num_cat_ref_sp=%1").arg(category),
                       QStringLiteral("and (vue_ref_sp=1 or num_ref_sp in (select %1 from GEN_PLANNING_FRAIS where "
                                      "NUM_PLAN_FRAIS=:NUM_PLAN_FRAIS))")
                           .arg(QLatin1String(column)),
                       QStringLiteral("order by order_ref_sp,libelle_ref_sp")});
        query->setReadOnly(true);
        return query;
    };
    QRefTypFrais = expenseReference(QStringLiteral("QRefTypFrais"), 923, "NUM_TYPE_FRAIS");
    DSRefTypFrais = kit.dataSource(QStringLiteral("DSRefTypFrais"), QRefTypFrais);
    QRefCharge = expenseReference(QStringLiteral("QRefCharge"), 925, "NUM_CHARGE_FRAIS");
    DSRefCharge = kit.dataSource(QStringLiteral("DSRefCharge"), QRefCharge);
    // The agent's coefficients in force at the element's start. An open-ended coefficient has a
    // null end, which COALESCE turns into the year 2200; compared with null, the between would
    // never be true and the current coefficient would be missed.
    QRefCoefFrais = kit.query(QStringLiteral("QRefCoefFrais"), trPlanner);
    QRefCoefFrais->setSql({QStringLiteral("select * from "), QStringLiteral("V_REF_PLAN_FRAIS_CONS"),
                           QStringLiteral("where NUM_CONS_PFC=:NUM_CONS_PLAN"),
                           QStringLiteral("and :DATE_TIME_DEB_PLAN between DATE_DEB_PFC and "
                                          "COALESCE(DATE_FIN_PFC,'01/01/2200')")});
    QRefCoefFrais->setReadOnly(true);
    QAuthFrais = kit.query(QStringLiteral("QAuthFrais"), trPlanner);
    QAuthFrais->setSql({QStringLiteral("select VALUE_PARAM"), QStringLiteral("from APP_PARAM"),
                        QStringLiteral("where ID_PARAM = 'BLOQUE_FRAIS'")});
    QAuthFrais->setReadOnly(true);

    QFrais = kit.query(QStringLiteral("QFrais"), trPlanner);
    QFrais->setSql({QStringLiteral("select *"), QStringLiteral("from GEN_PLANNING_FRAIS"),
                    QStringLiteral("where NUM_PLAN_FRAIS=:NUM_PLAN")});
    // One line of expenses is identified by element, type and charge together, so the same type
    // may appear twice only under different charges.
    QFrais->setKeyFields(QStringLiteral("NUM_PLAN_FRAIS;NUM_TYPE_FRAIS;NUM_CHARGE_FRAIS"));
    QFrais->addField(QStringLiteral("calc_UniteFrais"), db::FieldType::String, 255, db::FieldKind::Calculated);
    QFrais->addField(QStringLiteral("calc_TOTALFRAIS"), db::FieldType::Float, 0, db::FieldKind::Calculated);
    // Computes what the grid shows but the table does not hold: the unit, taken from the remark of
    // the expense type, and the total. A value of 120 with a coefficient of 0.3 gives 36; if
    // either is null the total stays blank rather than 0. The lookup moves the current record of
    // QRefTypFrais, so no other code should count on that position.
    QFrais->events.onCalcFields = [this](db::DataSet& expenses) {
        const QVariant type = expenses.fieldByName(QStringLiteral("NUM_TYPE_FRAIS"))->value();
        if (!type.isNull() && QRefTypFrais->active() && QRefTypFrais->locate(QStringLiteral("NUM_REF_SP"), type))
            expenses.fieldByName(QStringLiteral("calc_UniteFrais"))
                ->setValue(QRefTypFrais->fieldByName(QStringLiteral("OBS_REF_SP"))->value());
        const db::Field* value = expenses.fieldByName(QStringLiteral("VAL_FRAIS"));
        const db::Field* coefficient = expenses.fieldByName(QStringLiteral("COEF_FRAIS"));
        if (!value->isNull() && !coefficient->isNull())
            expenses.fieldByName(QStringLiteral("calc_TOTALFRAIS"))
                ->setValue(value->value().toDouble() * coefficient->value().toDouble());
    };
    // The grid shows and picks the charge and the type by name; the key
    // columns stay the ones written.
    QFrais->addField(QStringLiteral("LIB_CHARGE_FRAIS"), db::FieldType::String, 50, db::FieldKind::Lookup)
        ->setLookup(QRefCharge, QStringLiteral("NUM_CHARGE_FRAIS"), QStringLiteral("NUM_REF_SP"),
                    QStringLiteral("LIBELLE_REF_SP"));
    QFrais->addField(QStringLiteral("LIB_TYPE_FRAIS"), db::FieldType::String, 50, db::FieldKind::Lookup)
        ->setLookup(QRefTypFrais, QStringLiteral("NUM_TYPE_FRAIS"), QStringLiteral("NUM_REF_SP"),
                    QStringLiteral("LIBELLE_REF_SP"));
    upFrais = kit.updateSql(QStringLiteral("upFrais"));
    const QStringList expenseColumns{QStringLiteral("NUM_PLAN_FRAIS"),   QStringLiteral("NUM_TYPE_FRAIS"),
                                     QStringLiteral("NUM_CHARGE_FRAIS"), QStringLiteral("VAL_FRAIS"),
                                     QStringLiteral("COEF_FRAIS"),       QStringLiteral("DATE_DEB_COEF_FRAIS"),
                                     QStringLiteral("OBS_FRAIS")};
    QStringList expenseSets, expenseValues;
    for (const QString& column : expenseColumns) {
        expenseSets << column + QStringLiteral(" = :") + column;
        expenseValues << u':' + column;
    }
    // The three key columns are themselves among those written, so the row is found by the values
    // it had when read. Changing the type of a line is thus an update of that line and not a miss.
    const QString expenseKey = QStringLiteral("NUM_PLAN_FRAIS = :OLD_NUM_PLAN_FRAIS and NUM_TYPE_FRAIS = "
                                              ":OLD_NUM_TYPE_FRAIS and NUM_CHARGE_FRAIS = :OLD_NUM_CHARGE_FRAIS");
    upFrais->setModifySQL(QStringLiteral("update GEN_PLANNING_FRAIS set %1 where %2")
                              .arg(expenseSets.join(QStringLiteral(", ")), expenseKey));
    upFrais->setInsertSQL(
        QStringLiteral("insert into GEN_PLANNING_FRAIS (%1) values (%2)")
            .arg(expenseColumns.join(QStringLiteral(", ")), expenseValues.join(QStringLiteral(", "))));
    upFrais->setDeleteSQL(QStringLiteral("delete from GEN_PLANNING_FRAIS where %1").arg(expenseKey));
    QFrais->setUpdateObject(upFrais);
    DSFrais = kit.dataSource(QStringLiteral("DSFrais"), QFrais);
    // Completes a line before it is written. The element's number comes from QPlan, so the user
    // never enters it. A charge left empty gets the default one: it is part of the key, and a null
    // there would never match the update's or delete's where.
    TFormKit::addHandler(QFrais->events.beforePost, [this](db::DataSet& expenses) {
        expenses.fieldByName(QStringLiteral("NUM_PLAN_FRAIS"))
            ->setValue(QPlan->fieldByName(QStringLiteral("NUM_PLAN"))->value());
        if (expenses.fieldByName(QStringLiteral("NUM_CHARGE_FRAIS"))->isNull())
            expenses.fieldByName(QStringLiteral("NUM_CHARGE_FRAIS"))->setValue(kDefaultCharge);
        planning::refuseLongTexts(expenses, {{"OBS_FRAIS", "Observations éventuelles"}});
    });
    TFormKit::addHandler(QFrais->events.afterOpen, [this](db::DataSet& expenses) {
        // The handlers hang on the type and the value only. They set the coefficient, which has no
        // handler, so one change does not set off another.
        expenses.fieldByName(QStringLiteral("NUM_TYPE_FRAIS"))->onChange = [this](db::Field&) { expenseTypeChanged(); };
        expenses.fieldByName(QStringLiteral("VAL_FRAIS"))->onChange = [this](db::Field&) { expenseValueChanged(); };
        expenses.fieldByName(QStringLiteral("DATE_DEB_COEF_FRAIS"))->setReadOnly(true);
        // Names and remarks sized so that the whole line fits the page.
        for (const auto& [column, width] : {std::pair{"LIB_CHARGE_FRAIS", 18}, std::pair{"LIB_TYPE_FRAIS", 22},
                                            std::pair{"calc_UniteFrais", 8}, std::pair{"OBS_FRAIS", 30}})
            expenses.fieldByName(QLatin1String(column))->setDisplayWidth(width);
        // A value typed that is no number is refused naming the column as the grid shows it.
        expenses.fieldByName(QStringLiteral("VAL_FRAIS"))->setDisplayLabel(QStringLiteral("Valeur ou montant"));
        expenses.fieldByName(QStringLiteral("COEF_FRAIS"))->setDisplayLabel(QStringLiteral("Coefficient Euros"));
    });

    // The agent's favourite programmes of one level, with those of level 0 in both menus. Archived
    // programmes are left out here even when the element uses one: the menu offers new choices,
    // while the tree keeps the present one.
    const auto favourites = [&](const QString& name, int level) {
        db::Query* query = kit.query(name, trPlanner);
        query->setSql(
            {QStringLiteral("select PRG.num_action_prg, PRG.id_libelle_prg, PRG.id_libelle_prg_small"),
             QStringLiteral("from GEN_CONS_PRG_FAV FAV"), QStringLiteral("inner join v_ref_plan_tps_prg  PRG"),
             QStringLiteral("on FAV.num_tac_prg_fav=PRG.num_action_prg"),
             QStringLiteral("and(PRG.NIVEAU_PRG=%1 or PRG. NIVEAU_PRG=0)").arg(level),
             QStringLiteral("and PRG.ARCHIVE_PRG<>1"), QStringLiteral("where FAV.num_cons_prg_fav=:NUM_CONS_PLAN"),
             QStringLiteral("order by PRG.id_libelle_prg")});
        query->setReadOnly(true);
        return query;
    };
    QRefPrgFav = favourites(QStringLiteral("QRefPrgFav"), 1);
    QRefPrgFav2 = favourites(QStringLiteral("QRefPrgFav2"), 2);
    // The favourites come without a filter on archive or dossier type; addFollowUpFavourites
    // applies both by keeping just those present in QRefSuiviTPS.
    QRefSuivFav = kit.query(QStringLiteral("QRefSuivFav"), trPlanner);
    QRefSuivFav->setSql(
        {QStringLiteral("select TPS.num_action_tps, TPS.id_libelle_tps, TPS.id_libelle_tps_small"),
         QStringLiteral("from GEN_CONS_SUIV_FAV FAV"), QStringLiteral("inner join v_ref_plan_tps_suivi TPS"),
         QStringLiteral("on FAV.num_tac_suiv_fav=TPS.num_action_tps"),
         QStringLiteral("where FAV.num_cons_suiv_fav=:NUM_CONS_PLAN"), QStringLiteral("order by TPS.id_libelle_tps")});
    QRefSuivFav->setReadOnly(true);
    QRefIndivFav = kit.query(QStringLiteral("QRefIndivFav"), trPlanner);
    QRefIndivFav->setSql({QStringLiteral("select *"), QStringLiteral("from V_GEN_CONS_INDIV_FAV"),
                          QStringLiteral("where NUM_CONS_INDIV_FAV=:NUM_CONS_PLAN"),
                          QStringLiteral("and EST_FAVORIS_FAV=1"), QStringLiteral("order by FULL_NOM_INDIV_FAV")});
    QRefIndivFav->setReadOnly(true);

    // A stored procedure read like a table, which yields one allocated time from the real hours,
    // the follow-up action and the programme. btOKClick runs it and treats -1 as no answer.
    StoredProc = kit.query(QStringLiteral("StoredProc"), trPlanner);
    StoredProc->setSql(QStringLiteral("select TPS_ALLOUE from P_PLAN_TPS_ALLOUE(:TPS_REEL, :NUM_SUIV, :NUM_PRG)"));
    StoredProc->setReadOnly(true);

    buildInvitationData();
    buildResourceData();
}

void TFAM030B::buildHeader(QWidget* parent, QGridLayout* layout)
{
    edNumPlan = own(new ui::DBEdit(parent));
    edNumPlan->setObjectName(QStringLiteral("edNumPlan"));
    edNumPlan->setDataSource(DSPlan);
    edNumPlan->setDataField(QStringLiteral("NUM_PLAN"));
    edNumPlan->setReadOnly(true);
    // Stores the adviser's number and shows the name. The choice reaches further than this field:
    // the favourites menus read NUM_CONS_PLAN each time they open and so follow the agent selected
    // here.
    cbCons = own(new ui::DBLookupComboBox(parent));
    cbCons->setObjectName(QStringLiteral("cbCons"));
    cbCons->setListSource(DSRefCons);
    cbCons->setKeyField(QStringLiteral("NUM_CONS"));
    cbCons->setListField(QStringLiteral("calc_NOM"));
    cbCons->setDataSource(DSPlan);
    cbCons->setDataField(QStringLiteral("NUM_CONS_PLAN"));
    edDebut = own(new ui::DBEdit(parent));
    edDebut->setObjectName(QStringLiteral("edDebut"));
    edDebut->setDataSource(DSPlan);
    edDebut->setDataField(QStringLiteral("DATE_TIME_DEB_PLAN"));
    // An end that is empty or too close to the start is not refused while typing; beforePlanPost
    // corrects it when the element is posted.
    edFin = own(new ui::DBEdit(parent));
    edFin->setObjectName(QStringLiteral("edFin"));
    edFin->setDataSource(DSPlan);
    edFin->setDataField(QStringLiteral("DATE_TIME_FIN_PLAN"));
    layout->addWidget(new QLabel(QStringLiteral("N°RUO"), parent), 0, 0);
    layout->addWidget(edNumPlan, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Conseiller"), parent), 0, 2);
    layout->addWidget(cbCons, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("Date Heure début"), parent), 1, 0);
    layout->addWidget(edDebut, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Date Heure fin"), parent), 1, 2);
    layout->addWidget(edFin, 1, 3);
    layout->setColumnStretch(3, 1);
}

QWidget* TFAM030B::buildActionPage()
{
    auto* page = new QWidget(pgElement);
    cbAction = own(new ui::DBLookupComboBox(page));
    cbAction->setObjectName(QStringLiteral("cbAction"));
    cbAction->setListSource(DSRefAction);
    cbAction->setKeyField(QStringLiteral("NUM_REF_SP"));
    cbAction->setListField(QStringLiteral("LIBELLE_REF_SP"));
    cbAction->setDataSource(DSPlan);
    cbAction->setDataField(QStringLiteral("NUM_ACTION_PLAN"));
    // The filter reports the moment the picker gains the focus. actionEnter has to see the label
    // and the action as they are before the choice, which is too late to learn when the list
    // closes.
    cbAction->installEventFilter(this);
    // Runs when the list closes rather than at each change of the field, so filling the picker
    // from the record does not rewrite the label.
    cbAction->onCloseUp = [this](ui::DBLookupComboBox&) { actionChosen(); };
    // Created like the other controls but shown for one action only; showAbsence decides, and
    // treats the caption and the picker together.
    lbAbsence = new QLabel(QStringLiteral("Type d'absence"), page);
    cbAbsence = own(new ui::DBLookupComboBox(page));
    cbAbsence->setObjectName(QStringLiteral("cbAbsence"));
    cbAbsence->setListSource(DSRefAbsence);
    cbAbsence->setKeyField(QStringLiteral("NUM_REF_SP"));
    cbAbsence->setListField(QStringLiteral("LIBELLE_REF_SP"));
    cbAbsence->setDataSource(DSPlan);
    cbAbsence->setDataField(QStringLiteral("NUM_TYP_ABSENT_PLAN"));
    cbAbsence->onCloseUp = [this](ui::DBLookupComboBox&) { absenceChosen(); };
    auto* label = new QGroupBox(QStringLiteral(" Libellé "), page);
    edLibelle = own(new ui::DBEdit(label));
    edLibelle->setObjectName(QStringLiteral("edLibelle"));
    edLibelle->setDataSource(DSPlan);
    edLibelle->setDataField(QStringLiteral("LIBELLE_PLAN"));
    (new QVBoxLayout(label))->addWidget(edLibelle);
    edObs = own(new ui::DBMemo(page));
    edObs->setObjectName(QStringLiteral("edObs"));
    edObs->setDataSource(DSPlan);
    edObs->setDataField(QStringLiteral("OBS_PLAN"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Action de planning"), cbAction);
    form->addRow(lbAbsence, cbAbsence);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(label);
    layout->addWidget(new QLabel(QStringLiteral("Observations"), page));
    layout->addWidget(edObs, 1);
    return page;
}

QWidget* TFAM030B::buildDetailsPage()
{
    auto* page = new QWidget(pgElement);
    gbProgrammes = new QGroupBox(QStringLiteral("Programmes d'action - temps de travaux "), page);
    auto* programmes = new QGridLayout(gbProgrammes);
    // Builds one row of controls for a programme level and returns them through the references, so
    // the two calls below set ten members. Level 1 takes grid row 0 and level 2 row 1.
    const auto picker = [&](int level, ui::TreeLookupCombo*& combo, QLabel*& label, QToolButton*& favourites,
                            QToolButton*& clear, QLabel*& icon) {
        const QString suffix = QString::number(level);
        label = new QLabel(level == 1 ? QStringLiteral("Programme I") : QStringLiteral("Programme II"), gbProgrammes);
        combo = new ui::TreeLookupCombo(gbProgrammes);
        combo->setObjectName(QStringLiteral("cbPrg") + suffix);
        combo->setListSource(level == 1 ? DSRefSuiviPRG : DSRefSuiviPRG2);
        combo->setKeyField(QStringLiteral("NUM_ACTION_PRG"));
        // The tree comes from a flat list: each row names its parent in MASTER_ACTION_PRG. This is
        // why the statement keeps the ancestors of an archived choice, without which its branch
        // would have no root.
        combo->setParentField(QStringLiteral("MASTER_ACTION_PRG"));
        combo->setListField(QStringLiteral("LIBELLE_PRG"));
        combo->setImageField(QStringLiteral("ICON_PRG"));
        combo->setTopValue(1);
        combo->setIconForIndex([](int index) { return ui::MenuImages::instance().icon(index); });
        combo->setDataSource(DSPlan);
        combo->setDataField(level == 1 ? QStringLiteral("NUM_ACTION_PRG_PLAN")
                                       : QStringLiteral("NUM_ACTION_PRG2_PLAN"));
        favourites = new QToolButton(gbProgrammes);
        favourites->setObjectName(QStringLiteral("btFavPrg") + suffix);
        favourites->setText(QStringLiteral("Favoris"));
        auto* menu = new QMenu(favourites);
        menu->setObjectName(level == 1 ? QStringLiteral("popProgFav") : QStringLiteral("popProgFav2"));
        (level == 1 ? popProgFav : popProgFav2) = menu;
        // The menu is filled just before it shows, so it reflects the agent and the dossier of
        // that moment rather than those of the opening.
        connect(menu, &QMenu::aboutToShow, this, [this, level] { buildProgrammeMenu(level); });
        favourites->setMenu(menu);
        favourites->setPopupMode(QToolButton::InstantPopup);
        clear = new QToolButton(gbProgrammes);
        clear->setObjectName(QStringLiteral("btClearPrg") + suffix);
        clear->setText(QStringLiteral("Déselectionner la tâche"));
        clear->setIcon(ui::MenuImages::instance().icon(125));
        clear->setToolTip(clear->text());
        connect(clear, &QToolButton::clicked, this, [this, level] { clearProgramme(level); });
        icon = new QLabel(gbProgrammes);
        icon->setObjectName(QStringLiteral("imgPrg") + suffix);
        icon->setFixedSize(18, 18);
        const int row = level - 1;
        programmes->addWidget(label, row, 0);
        programmes->addWidget(icon, row, 1);
        programmes->addWidget(combo, row, 2);
        programmes->addWidget(favourites, row, 3);
        programmes->addWidget(clear, row, 4);
    };
    picker(1, cbPrg1, lbPrg1, btFavPrg1, btClearPrg1, imgPrg1);
    picker(2, cbPrg2, lbPrg2, btFavPrg2, btClearPrg2, imgPrg2);
    programmes->setColumnStretch(2, 1);

    auto* contactPages = new QTabWidget(page);
    auto* contact = new QWidget(contactPages);
    contact->setObjectName(QStringLiteral("tsInterlocuteur"));
    cbIndiv = own(new ui::DBLookupComboBox(contact));
    cbIndiv->setObjectName(QStringLiteral("cbIndiv"));
    cbIndiv->setListSource(DSRefIndiv);
    cbIndiv->setKeyField(QStringLiteral("NUM_ADR"));
    cbIndiv->setListField(QStringLiteral("NOM_ADR;ADRESSE4_ADR"));
    cbIndiv->setDataSource(DSPlan);
    cbIndiv->setDataField(QStringLiteral("NUM_INDIV_PLAN"));
    cbIndiv->setDropDownRows(24);
    // The list behind the picker holds only the current contact, so an empty picker tells the user
    // that typing a letter is what fills it.
    cbIndiv->setEmptyValue(QStringLiteral("Saisir la première lettre pour charger la liste"));
    cbIndiv->installEventFilter(this);
    // The order counts: ListIndivCloseUp deals with the list first, then contactChosen reads the
    // contact from the element and reloads the dossiers depending on it.
    cbIndiv->onCloseUp = [this](ui::DBLookupComboBox& combo) {
        ListIndivCloseUp(&combo);
        contactChosen();
    };
    cbSuivi = own(new ui::DBLookupComboBox(contact));
    cbSuivi->setObjectName(QStringLiteral("cbSuivi"));
    cbSuivi->setListSource(DSRefSuivi);
    cbSuivi->setKeyField(QStringLiteral("NUM_SUIV"));
    cbSuivi->setListField(QStringLiteral("LIB_ACT_SUIV;NUM_ADM_SUIV;DATE_DEB_SUIV"));
    cbSuivi->setDataSource(DSPlan);
    cbSuivi->setDataField(QStringLiteral("NUM_SUIV_PLAN"));
    cbSuivi->onCloseUp = [this](ui::DBLookupComboBox&) { dossierChanged(); };
    btFavIndiv = new QToolButton(contact);
    btFavIndiv->setObjectName(QStringLiteral("btFavIndiv"));
    btFavIndiv->setText(QStringLiteral("Favoris"));
    btFavIndiv->setToolTip(QStringLiteral("Mes interlocuteurs favoris"));
    popIndivFav = new QMenu(btFavIndiv);
    popIndivFav->setObjectName(QStringLiteral("popIndivFav"));
    connect(popIndivFav, &QMenu::aboutToShow, this, [this] { buildContactMenu(); });
    btFavIndiv->setMenu(popIndivFav);
    btFavIndiv->setPopupMode(QToolButton::InstantPopup);
    auto* contactForm = new QGridLayout(contact);
    contactForm->addWidget(new QLabel(QStringLiteral("Interlocuteur concerné"), contact), 0, 0);
    contactForm->addWidget(cbIndiv, 0, 1);
    contactForm->addWidget(btFavIndiv, 0, 2);
    contactForm->addWidget(new QLabel(QStringLiteral("Suivi concerné"), contact), 1, 0);
    contactForm->addWidget(cbSuivi, 1, 1, 1, 2);
    contactForm->setRowStretch(2, 1);
    contactForm->setColumnStretch(1, 1);
    contactPages->addTab(contact, QStringLiteral("Interlocuteur"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(gbProgrammes);
    layout->addWidget(contactPages, 1);
    return page;
}

QWidget* TFAM030B::buildTravelPage()
{
    auto* page = new QWidget(pgElement);
    auto* place = new QGroupBox(QStringLiteral("Lieu "), page);
    cbExt = own(new ui::DBCheckBox(QStringLiteral("A l'extérieur, lieu :"), place));
    cbExt->setObjectName(QStringLiteral("cbExt"));
    cbExt->setDataSource(DSPlan);
    cbExt->setDataField(QStringLiteral("RDV_EXT_PLAN"));
    // The signal clicked comes from the user alone, not from a box checked by code. Showing a
    // record therefore does not call travelChanged, which is why afterPlanOpen calls it
    // explicitly.
    connect(cbExt, &QCheckBox::clicked, this, [this] { travelChanged(); });
    edLieu = own(new ui::DBEdit(place));
    edLieu->setObjectName(QStringLiteral("edLieu"));
    edLieu->setDataSource(DSPlan);
    edLieu->setDataField(QStringLiteral("RDV_EXT_LIEU_PLAN"));
    cbVeh = own(new ui::DBCheckBox(QStringLiteral("Utilisation d'un véhicule de service"), place));
    cbVeh->setObjectName(QStringLiteral("cbVeh"));
    cbVeh->setDataSource(DSPlan);
    cbVeh->setDataField(QStringLiteral("VEH_PLAN"));
    connect(cbVeh, &QCheckBox::clicked, this, [this] { travelChanged(); });
    // The vehicles offered over the element's period, read again at each drop-down.
    cbVehicule = own(periodLookup(place, [this] { reopenVehicleChooser(); }));
    cbVehicule->setObjectName(QStringLiteral("cbVehicule"));
    cbVehicule->setListSource(DSRefVeh);
    cbVehicule->setKeyField(QStringLiteral("NUM_RES"));
    cbVehicule->setListField(QStringLiteral("LIBELLE_RES;DISPO_RES"));
    cbVehicule->setDataSource(DSPlan);
    cbVehicule->setDataField(QStringLiteral("NUM_RES_VEH_PLAN"));
    btReserverVeh = new QPushButton(QStringLiteral("Réserver le véhicule"), place);
    btReserverVeh->setObjectName(QStringLiteral("btReserverVeh"));
    connect(btReserverVeh, &QPushButton::clicked, this, [this] { btReserverVehClick(); });
    btCarnet = new QPushButton(QStringLiteral("Accéder au carnet de bord..."), place);
    btCarnet->setObjectName(QStringLiteral("btCarnet"));
    connect(btCarnet, &QPushButton::clicked, this, [this] { btCarnetClick(); });
    auto* vehicleButtons = new QHBoxLayout;
    vehicleButtons->addWidget(btReserverVeh);
    vehicleButtons->addWidget(btCarnet);
    vehicleButtons->addStretch(1);
    auto* layout = new QGridLayout(place);
    layout->addWidget(cbExt, 0, 0);
    layout->addWidget(edLieu, 0, 1);
    layout->addWidget(cbVeh, 1, 0);
    layout->addWidget(cbVehicule, 1, 1);
    layout->addLayout(vehicleButtons, 2, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1);
    (new QVBoxLayout(page))->addWidget(place);
    return page;
}

QWidget* TFAM030B::buildExpensesPage()
{
    auto* page = new QWidget(pgElement);
    gridFrais = new TBMDBGrid(page);
    gridFrais->setObjectName(QStringLiteral("gridFrais"));
    struct Column {
        const char* field;
        const char* title;
    };
    // The order is the order on screen. Charge and type are shown through their lookup names and
    // not their key columns; the two calc_ columns are computed in the hook of QFrais. The titles
    // hold accented letters, hence the conversion from UTF-8 below.
    const Column columns[] = {{"LIB_CHARGE_FRAIS", "Charge"},      {"LIB_TYPE_FRAIS", "Type de frais"},
                              {"VAL_FRAIS", "Valeur ou montant"},  {"calc_UniteFrais", "Unité"},
                              {"COEF_FRAIS", "Coefficient Euros"}, {"DATE_DEB_COEF_FRAIS", "Date Coef."},
                              {"calc_TOTALFRAIS", "Total"},        {"OBS_FRAIS", "Observations éventuelles"}};
    for (const Column& column : columns) {
        TDBGColumn* added = gridFrais->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
    }
    gridFrais->SetDataSource(DSFrais);
    (new QVBoxLayout(page))->addWidget(gridFrais);
    return page;
}

QWidget* TFAM030B::buildSpecialPage()
{
    auto* page = new QWidget(pgElement);
    auto* group = new QGroupBox(QStringLiteral(" Comportement de l'élément "), page);
    // Binds one yes-or-no column of the element to a check box with its hint. No handler is
    // needed: the box writes its own field.
    const auto box = [&](const QString& name, const QString& text, const QString& hint, const QString& column) {
        auto* check = own(new ui::DBCheckBox(text, group));
        check->setObjectName(name);
        check->setToolTip(hint);
        check->setDataSource(DSPlan);
        check->setDataField(column);
        return check;
    };
    cbPrive = box(QStringLiteral("cbPrive"), QStringLiteral("Rendre privé"),
                  QStringLiteral("le RDV n'est visible que par le conseiller concerné"), QStringLiteral("PRIVEE_PLAN"));
    cbVerrou =
        box(QStringLiteral("cbVerrou"), QStringLiteral("Verrouiller"),
            QStringLiteral("Seul le conseiller concerné peut modifier l'élément"), QStringLiteral("VERROU_PLAN"));
    cbAlerte = box(QStringLiteral("cbAlerte"), QStringLiteral("Alerter"),
                   QStringLiteral("Le conseiller est alerté de ce rendez-vous"), QStringLiteral("ALERTE_PLAN"));
    // An ordinary combo box, not tied to a field: each text carries its lead time in days as item
    // data. showAlertChoice brings the stored value to the screen and the handler below takes the
    // choice back to the field.
    cbTimeAlerte = new QComboBox(group);
    cbTimeAlerte->setObjectName(QStringLiteral("cbTimeAlerte"));
    for (const auto& [text, days] : alertChoices())
        cbTimeAlerte->addItem(text, days);
    // The signal activated is sent for a choice of the user, even of the entry already shown, and
    // not for an index set by code. A read-only element or a closed query is left alone.
    connect(cbTimeAlerte, &QComboBox::activated, this, [this](int index) {
        if (m_showing || m_locked || !QPlan->active())
            return;
        edit();
        QPlan->fieldByName(QStringLiteral("TIME_ALERTE_PLAN"))->setValue(cbTimeAlerte->itemData(index));
    });
    auto* layout = new QGridLayout(group);
    layout->addWidget(cbPrive, 0, 0);
    layout->addWidget(cbVerrou, 1, 0);
    layout->addWidget(cbAlerte, 2, 0);
    layout->addWidget(cbTimeAlerte, 2, 1);
    layout->setColumnStretch(2, 1);

    // Who touched the element last and when, read only: the database and
    // every save stamp these, never the user.
    gbModif = new QGroupBox(QStringLiteral(" Modification de l'élément "), page);
    gbModif->setObjectName(QStringLiteral("gbModif"));
    // The three controls share a builder because they only display. None of their columns is in
    // kWritten, so a save would not send them either.
    const auto stamp = [&](const QString& name, const QString& column) {
        auto* edit = own(new ui::DBEdit(gbModif));
        edit->setObjectName(name);
        edit->setDataSource(DSPlan);
        edit->setDataField(column);
        edit->setReadOnly(true);
        return edit;
    };
    edDateCre = stamp(QStringLiteral("edDateCre"), QStringLiteral("DATE_CRE_PLAN"));
    edDateModif = stamp(QStringLiteral("edDateModif"), QStringLiteral("DATE_MODIF_PLAN"));
    edModifPar = stamp(QStringLiteral("edModifPar"), QStringLiteral("FULL_NOM_CONS"));
    auto* stamps = new QGridLayout(gbModif);
    stamps->addWidget(new QLabel(QStringLiteral("Créé le "), gbModif), 0, 0);
    stamps->addWidget(edDateCre, 0, 1);
    stamps->addWidget(new QLabel(QStringLiteral("Modifié le"), gbModif), 0, 2);
    stamps->addWidget(edDateModif, 0, 3);
    stamps->addWidget(new QLabel(QStringLiteral("Par"), gbModif), 1, 0);
    stamps->addWidget(edModifPar, 1, 1, 1, 3);
    stamps->setColumnStretch(1, 1);
    stamps->setColumnStretch(3, 1);
    auto* column = new QVBoxLayout(page);
    column->addWidget(group);
    column->addWidget(gbModif);
    column->addStretch(1);
    return page;
}

// Loads an element into the dialog. The element comes first because nearly every list takes its
// parameters from it; resources and invitations follow, and the question whether it may be edited
// is settled at the end.
void TFAM030B::OpenElement(int numPlan)
{
    AllowLibelleChange = true;
    QPlan->setParam(QStringLiteral("pNUM_PLAN"), numPlan);
    // Started by hand, and only if idle, so that an element can be opened again within the
    // transaction in progress.
    if (!trPlanner->active())
        trPlanner->start();
    if (QPlan->active())
        QPlan->close();
    QPlan->open();
    // Reopens a list with the element's values: every parameter that has a field of the same name
    // in QPlan receives it. NUM_ACTION_PLAN in QRefAction is one such case. A parameter without
    // such a field keeps its last value, so new lists should name their parameters after the
    // columns.
    const auto byElement = [this](db::Query* query) {
        if (query->active())
            query->close();
        for (const QString& name : query->paramNames())
            if (db::Field* field = QPlan->findField(name))
                query->setParam(name, field->value());
        query->open();
    };
    byElement(QTypSuivi);
    byElement(QRefAction);
    byElement(QRefIndiv);
    byElement(QRefAbsence);
    QRefCons->open();
    // The expense lists name their parameter after the expense table's column, so the element's
    // number is given directly and not through byElement.
    QRefTypFrais->setParam(QStringLiteral("NUM_PLAN_FRAIS"), numPlan);
    QRefTypFrais->open();
    QRefCharge->setParam(QStringLiteral("NUM_PLAN_FRAIS"), numPlan);
    QRefCharge->open();
    byElement(QRefCoefFrais);
    // The programmes, follow-up actions and dossiers are opened by their own methods because a
    // later choice has to reopen them alone, without reloading the element.
    openProgrammes();
    rebuildFollowUpActions();
    showAbsence();
    reopenDossiers();
    QFrais->setParam(QStringLiteral("NUM_PLAN"), numPlan);
    QFrais->open();
    // The coefficient may be typed only if the parameter exists and says exactly NON, that is,
    // expenses are not blocked. A missing row or another value keeps it closed.
    QAuthFrais->open();
    // The coefficient is the organisation's unless it allows typing it.
    m_coefEditable = !QAuthFrais->isEmpty()
        && QAuthFrais->fieldByName(QStringLiteral("VALUE_PARAM"))->asString() == QLatin1String("NON");
    QAuthFrais->close();
    // The fields are available only once QFrais is open, so this cannot move up. Both the field
    // and the grid's column are set, which keeps the rule whichever way a value arrives.
    QFrais->fieldByName(QStringLiteral("COEF_FRAIS"))->setReadOnly(!m_coefEditable);
    // A locked coefficient is painted like a button so that nobody tries typing it.
    for (int index = 0; index < gridFrais->Columns().Count(); ++index) {
        // The column is found by its field name, so the order of the columns in buildExpensesPage
        // can change without touching this loop.
        TDBGColumn* column = gridFrais->Columns().Items(index);
        if (column->FieldName() != QLatin1String("COEF_FRAIS"))
            continue;
        column->SetReadOnly(!m_coefEditable);
        if (!m_coefEditable)
            column->setColor(gridFrais->palette().color(QPalette::Button));
    }
    if (GlobalData) {
        lbPrg1->setText(GlobalData->GetParam(QStringLiteral("PLAN_LABEL_PRGI")));
        lbPrg2->setText(GlobalData->GetParam(QStringLiteral("PLAN_LABEL_PRGII")));
    }
    openResources();
    enterInvitations();
    pgElement->setCurrentIndex(0);
    // Comes last so that a lock found here applies to queries and buttons already set up.
    afterPlanOpen();
}

// Finishes the display and decides whether the element may be edited. There are two ways to become
// read-only: its agent has locked it, or another workstation has it open.
void TFAM030B::afterPlanOpen()
{
    travelChanged();
    showAlertChoice();
    const int user = Session::current().userNumber;
    // An element locked by agent 12 opens read-only for user 7, but stays editable for agent 12
    // and for user 1. The early return matters: someone who can only read takes no workstation
    // lock and so keeps nobody else out.
    if (QPlan->fieldByName(QStringLiteral("VERROU_PLAN"))->asInteger() == 1
        && QPlan->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->asInteger() != user && user != 1) {
        ui::messages().warning(LockedText);
        LockData();
        return;
    }
    // Two workstations on one element: the second one is told who holds it
    // and reads it only. The lock row goes with the holder's attachment, so a
    // workstation that dies releases it.
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    // Without a main window there is nobody to keep the locks, and the element is edited without
    // one.
    if (!main)
        return;
    // The name is unique per element: number 4512 gives AM030B4512. It is kept in m_heldLock
    // exactly as taken, since releaseLock has to give back the same text.
    const QString lock = QStringLiteral("AM030B") + QPlan->fieldByName(QStringLiteral("NUM_PLAN"))->asString();
    // Read again after a save (reserving a resource): the lock is ours already.
    if (m_heldLock == lock)
        return;
    // An empty answer means the lock is now ours. Anything else means another holder, and
    // m_heldLock stays empty so that closing this dialog cannot release a lock belonging to
    // someone else.
    if (main->Lock(lock, QString(), true).isEmpty())
        m_heldLock = lock;
    else
        LockData();
}

// May be called any number of times: done and the destructor both call it, and the second finds
// the name cleared.
void TFAM030B::releaseLock()
{
    if (m_heldLock.isEmpty())
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->UnLock(m_heldLock, QString());
    m_heldLock.clear();
}

// Makes the whole dialog read-only at the source, by disarming the queries, and then disables the
// controls that are not tied to a field.
void TFAM030B::LockData()
{
    const TFormKit::CursorOverride busy;
    // Every query among the form's components loses its update statements and turns read-only, so
    // a control forgotten below still has no way to write. A query added later is covered without
    // a change here.
    components().walk([](QObject* component) {
        if (auto* query = qobject_cast<db::Query*>(component)) {
            query->setUpdateObject(nullptr);
            query->setReadOnly(true);
        }
    });
    // The handlers set fields from code and ask this flag first; disabling the controls would not
    // be enough, as menus and list closings still call them.
    m_locked = true;
    imgLock->setVisible(true);
    cbTimeAlerte->setEnabled(false);
    btClearPrg1->setEnabled(false);
    btClearPrg2->setEnabled(false);
    // Nothing is invited or reserved from a read-only element.
    btAjouter->setEnabled(false);
    dbgInvit->SetReadOnly(true);
    btReserver->setEnabled(false);
    btReserverVeh->setEnabled(false);
}

// Observes the two pickers and consumes nothing: the event always goes on to the base class, so
// the pickers still react to it themselves.
bool TFAM030B::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbAction && event->type() == QEvent::FocusIn)
        actionEnter();
    if (watched == cbIndiv && event->type() == QEvent::KeyPress) {
        // Arrow keys produce no text, and Backspace or Return produce control characters, so only
        // a printable character loads contacts.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (!typed.isEmpty() && typed.at(0).isPrint())
            ListIndivKeyPress(cbIndiv, typed.at(0));
    }
    return TRUOForm::eventFilter(watched, event);
}

// Puts the element in edit mode if it is not already. Handlers call it before setting a field, so
// each can run first or after another.
void TFAM030B::edit()
{
    if (!QPlan->isEditing())
        QPlan->edit();
}

// Notes whether the label is still the action's own name, in which case a new action may replace
// it. With the action "Réunion", the label "Réunion" will follow the choice, while "Réunion
// budget" was typed by someone and is kept. Without an action an empty label counts as untouched.
void TFAM030B::actionEnter()
{
    if (!QPlan->active())
        return;
    const QVariant action = QPlan->fieldByName(QStringLiteral("NUM_ACTION_PLAN"))->value();
    QString shown;
    if (!action.isNull() && QRefAction->locate(QStringLiteral("NUM_REF_SP"), action))
        shown = QRefAction->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString();
    AllowLibelleChange = QPlan->fieldByName(QStringLiteral("LIBELLE_PLAN"))->asString() == shown;
}

// Applies the consequences of a new action. The label follows only if actionEnter allowed it, and
// that permission holds for several choices in a row until the picker gains the focus again.
void TFAM030B::actionChosen()
{
    if (m_locked || !QPlan->active())
        return;
    edit();
    const QVariant action = QPlan->fieldByName(QStringLiteral("NUM_ACTION_PLAN"))->value();
    if (AllowLibelleChange && !action.isNull() && QRefAction->locate(QStringLiteral("NUM_REF_SP"), action))
        QPlan->fieldByName(QStringLiteral("LIBELLE_PLAN"))
            ->setValue(QRefAction->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->value());
    // The type of absence described the previous action and would otherwise be saved unseen, since
    // showAbsence may hide its picker in the next step.
    QPlan->fieldByName(QStringLiteral("NUM_TYP_ABSENT_PLAN"))->clear();
    showAbsence();
}

// Here the label is replaced without asking AllowLibelleChange: the type of absence is the more
// precise name and wins over the one set by the action.
void TFAM030B::absenceChosen()
{
    if (m_locked || !QPlan->active())
        return;
    edit();
    const QVariant absence = QPlan->fieldByName(QStringLiteral("NUM_TYP_ABSENT_PLAN"))->value();
    if (!absence.isNull() && QRefAbsence->locate(QStringLiteral("NUM_REF_SP"), absence))
        QPlan->fieldByName(QStringLiteral("LIBELLE_PLAN"))
            ->setValue(QRefAbsence->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->value());
}

// Hides or shows the controls without touching the field, so it can be called on an element merely
// being read.
void TFAM030B::showAbsence()
{
    const bool absence = QPlan->fieldByName(QStringLiteral("NUM_ACTION_PLAN"))->asInteger() == kAbsenceAction;
    lbAbsence->setVisible(absence);
    cbAbsence->setVisible(absence);
}

// Reloads the dossiers of the current contact in a new transaction, which also brings in those
// committed by others since the last load. Without a contact -1 is asked for instead of null.
void TFAM030B::reopenDossiers()
{
    if (trSuivi->active())
        trSuivi->commit();
    QRefSuivi->close();
    const QVariant contact = QPlan->fieldByName(QStringLiteral("NUM_INDIV_PLAN"))->value();
    QRefSuivi->setParam(QStringLiteral("pNUM_INDIV_SUIV"), contact.isNull() ? QVariant(-1) : contact);
    trSuivi->start();
    QRefSuivi->open();
}

// A dossier belongs to a contact, so a new contact empties it. That happens before the two reloads
// at the end: rebuildFollowUpActions reads the dossier from the element and would otherwise filter
// on the old one.
void TFAM030B::contactChosen()
{
    if (m_locked || !QPlan->active())
        return;
    edit();
    QPlan->fieldByName(QStringLiteral("NUM_SUIV_PLAN"))->clear();
    QRefIndiv->close();
    QRefIndiv->setParam(QStringLiteral("num_indiv_plan"),
                        QPlan->fieldByName(QStringLiteral("NUM_INDIV_PLAN"))->value());
    QRefIndiv->open();
    reopenDossiers();
    rebuildFollowUpActions();
}

// Has no test on m_locked because reloading the list only reads, and rebuildFollowUpActions stops
// on a locked element before it writes.
void TFAM030B::dossierChanged()
{
    if (!QPlan->active())
        return;
    rebuildFollowUpActions();
}

// Writes the statement of the follow-up actions anew, in one of two forms. With a dossier the list
// is limited to the dossier's type; without one it is limited to the activities the user may see.
void TFAM030B::rebuildFollowUpActions()
{
    // Built from numbers only: the dossier's type is an integer read back.
    const QVariant dossier = QPlan->fieldByName(QStringLiteral("NUM_SUIV_PLAN"))->value();
    QRefSuiviTPS->close();
    QStringList sql;
    int dossierType = 0;
    // A dossier number of 0 is taken as no dossier, just like null.
    if (!dossier.isNull() && dossier.toInt() != 0) {
        QTypSuivi->close();
        QTypSuivi->setParam(QStringLiteral("NUM_SUIV_PLAN"), dossier);
        QTypSuivi->open();
        // A dossier that can no longer be found gives type 0, so the statement stays valid.
        dossierType = QTypSuivi->isEmpty() ? 0 : QTypSuivi->fieldByName(QStringLiteral("NUM_ACT_SUIV"))->asInteger();
        sql << QStringLiteral("select * from REF_PLAN_TPS_SUIVI where NUM_ACTIVITE_TPS=") + QString::number(dossierType)
            << QStringLiteral("and (archive_tps = 0") << keptChoice("ref_plan_tps_suivi", "tps")
            << QStringLiteral("order by LIBELLE_TPS");
        FlagFiltre = true;
    } else {
        // An activity is offered if it is visible in ref_sp and the user holds the right named
        // after it: activity 12 needs SUIV_12. keptChoice appears twice because each of the two
        // conditions would otherwise exclude the element's present action. Each use closes the
        // parenthesis left open just before it.
        sql << QStringLiteral("select * from REF_PLAN_TPS_SUIVI")
            << QStringLiteral("where (((select VUE_REF_SP from ref_sp where num_ref_sp = num_activite_tps)=1 and "
                              "(select voir_dr from v_gen_cons_droits where num_cons_dr = :pNumConseiller and "
                              "ID_DR='SUIV_'||num_activite_tps)=1)")
            << keptChoice("ref_plan_tps_suivi", "tps") << QStringLiteral("and (archive_tps = 0")
            << keptChoice("ref_plan_tps_suivi", "tps") << QStringLiteral("order by LIBELLE_TPS");
        FlagFiltre = false;
    }
    QRefSuiviTPS->setSql(sql);
    // Only the form without a dossier contains this parameter. It is the current user's number,
    // not the agent's: the rights are those of the person at the screen.
    if (!FlagFiltre)
        QRefSuiviTPS->setParam(QStringLiteral("pNumConseiller"), Session::current().userNumber);
    QRefSuiviTPS->setParam(QStringLiteral("pNumAction"),
                           QPlan->fieldByName(QStringLiteral("NUM_ACTION_TPS_PLAN"))->value());
    QRefSuiviTPS->open();
    if (!FlagFiltre || m_locked)
        return;
    const QVariant action = QPlan->fieldByName(QStringLiteral("NUM_ACTION_TPS_PLAN"))->value();
    if (!action.isNull() && QRefSuiviTPS->locate(QStringLiteral("NUM_ACTION_TPS"), action)
        && QRefSuiviTPS->fieldByName(QStringLiteral("NUM_ACTIVITE_TPS"))->asInteger() != dossierType) {
        edit();
        QPlan->fieldByName(QStringLiteral("NUM_ACTION_TPS_PLAN"))->clear();
        QPlan->post();
    }
}

// The lists have to be reopened and not just searched, since their statements depend on the
// present choice to keep an archived programme. The icons come last because they are looked up in
// these lists.
void TFAM030B::openProgrammes()
{
    QRefSuiviPRG->close();
    QRefSuiviPRG->setParam(QStringLiteral("pNumAction"),
                           QPlan->fieldByName(QStringLiteral("NUM_ACTION_PRG_PLAN"))->value());
    QRefSuiviPRG->open();
    QRefSuiviPRG2->close();
    QRefSuiviPRG2->setParam(QStringLiteral("pNumAction"),
                            QPlan->fieldByName(QStringLiteral("NUM_ACTION_PRG2_PLAN"))->value());
    QRefSuiviPRG2->open();
    showProgrammeIcons();
}

void TFAM030B::showProgrammeIcons()
{
    // The icon is cleared first, so an empty choice, or one the list does not contain, leaves no
    // picture of the previous programme.
    const auto show = [](QLabel* icon, db::Query* list, const QVariant& item) {
        icon->clear();
        if (!item.isNull() && list->locate(QStringLiteral("NUM_ACTION_PRG"), item))
            icon->setPixmap(ui::MenuImages::instance()
                                .icon(list->fieldByName(QStringLiteral("ICON_PRG"))->asInteger())
                                .pixmap(16, 16));
    };
    show(imgPrg1, QRefSuiviPRG, QPlan->fieldByName(QStringLiteral("NUM_ACTION_PRG_PLAN"))->value());
    show(imgPrg2, QRefSuiviPRG2, QPlan->fieldByName(QStringLiteral("NUM_ACTION_PRG2_PLAN"))->value());
}

// Empties the field of one level. The lists stay open as they are: clearing adds no programme they
// would have to contain.
void TFAM030B::clearProgramme(int level)
{
    if (m_locked || !QPlan->active())
        return;
    edit();
    QPlan->fieldByName(level == 1 ? QStringLiteral("NUM_ACTION_PRG_PLAN") : QStringLiteral("NUM_ACTION_PRG2_PLAN"))
        ->clear();
    showProgrammeIcons();
}

namespace {

QAction* favouriteItem(QMenu* menu, const QString& name, const QString& text, const QString& hint = {}, int image = -1)
{
    QAction* item = menu->addAction(text);
    item->setObjectName(name);
    item->setToolTip(hint);
    if (image >= 0)
        item->setIcon(ui::MenuImages::instance().icon(image));
    return item;
}

void separator(QMenu* menu, const QString& name)
{
    menu->addSeparator()->setObjectName(name);
}

} // namespace

void TFAM030B::buildProgrammeMenu(int level)
{
    // The names do not tell the level: P12 can stand in either menu. The level is therefore
    // remembered as the menu opens, and FavClick uses it to choose the field.
    FlagNivPrg = level;
    QMenu* menu = level == 1 ? popProgFav : popProgFav2;
    db::Query* list = level == 1 ? QRefPrgFav : QRefPrgFav2;
    // Emptied before the test, so that a menu opened without an element shows nothing instead of
    // the last element's favourites.
    menu->clear();
    if (!QPlan->active())
        return;
    // The element agent's favourites, not the current user's.
    list->close();
    list->setParam(QStringLiteral("NUM_CONS_PLAN"), QPlan->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->value());
    list->open();
    // Each item shows the short label and keeps the full one as its hint. The clicked item is
    // known through sender(), which works because the lambda is connected with this form as its
    // receiver.
    for (list->first(); !list->eof(); list->next())
        connect(favouriteItem(menu,
                              QStringLiteral("P") + list->fieldByName(QStringLiteral("NUM_ACTION_PRG"))->asString(),
                              list->fieldByName(QStringLiteral("ID_LIBELLE_PRG_SMALL"))->asString(),
                              list->fieldByName(QStringLiteral("ID_LIBELLE_PRG"))->asString()),
                &QAction::triggered, this, [this] { FavClick(sender()); });
    list->close();
    separator(menu, QStringLiteral("S1"));
    connect(favouriteItem(menu, QStringLiteral("M1"), QStringLiteral("Modifier mes actions favoris"), {}, 66),
            &QAction::triggered, this, [this] { FavClick(sender()); });
    addFollowUpFavourites(menu);
}

void TFAM030B::addFollowUpFavourites(QMenu* menu)
{
    // The agent's favourite follow-up actions, only those the follow-up
    // action list offers: one outside it (another dossier type, a hidden
    // activity) would contradict the dossier chosen.
    QRefSuivFav->close();
    QRefSuivFav->setParam(QStringLiteral("NUM_CONS_PLAN"),
                          QPlan->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->value());
    QRefSuivFav->open();
    for (QRefSuivFav->first(); !QRefSuivFav->eof(); QRefSuivFav->next()) {
        // For instance favourite 31 becomes item T31 if QRefSuiviTPS contains action 31, and is
        // skipped otherwise. With that list closed no follow-up favourite is offered. The search
        // moves the list's current record, not the element's value.
        const QVariant action = QRefSuivFav->fieldByName(QStringLiteral("NUM_ACTION_TPS"))->value();
        if (!QRefSuiviTPS->active() || !QRefSuiviTPS->locate(QStringLiteral("NUM_ACTION_TPS"), action))
            continue;
        connect(favouriteItem(menu, QStringLiteral("T") + QString::number(action.toInt()),
                              QRefSuivFav->fieldByName(QStringLiteral("ID_LIBELLE_TPS_SMALL"))->asString(),
                              QRefSuivFav->fieldByName(QStringLiteral("ID_LIBELLE_TPS"))->asString()),
                &QAction::triggered, this, [this] { FavClick(sender()); });
    }
    QRefSuivFav->close();
    separator(menu, QStringLiteral("S2"));
    connect(favouriteItem(menu, QStringLiteral("M2"), QStringLiteral("Modifier mes actions favoris"), {}, 66),
            &QAction::triggered, this, [this] { FavClick(sender()); });
}

void TFAM030B::buildContactMenu()
{
    // The level is read for P items only, and this menu contains none.
    FlagNivPrg = 1;
    popIndivFav->clear();
    if (!QPlan->active())
        return;
    QRefIndivFav->close();
    QRefIndivFav->setParam(QStringLiteral("NUM_CONS_PLAN"),
                           QPlan->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->value());
    QRefIndivFav->open();
    // The item carries the contact's number, as in I845, and FavClick loads the address from it;
    // the name shown here is display only.
    for (QRefIndivFav->first(); !QRefIndivFav->eof(); QRefIndivFav->next())
        connect(
            favouriteItem(popIndivFav,
                          QStringLiteral("I") + QRefIndivFav->fieldByName(QStringLiteral("NUM_INDIV_FAV"))->asString(),
                          QRefIndivFav->fieldByName(QStringLiteral("FULL_NOM_INDIV_FAV"))->asString()),
            &QAction::triggered, this, [this] { FavClick(sender()); });
    QRefIndivFav->close();
    separator(popIndivFav, QStringLiteral("S3"));
    connect(favouriteItem(popIndivFav, QStringLiteral("M3"), QStringLiteral("Modifier mes individus favoris"), {}, 66),
            &QAction::triggered, this, [this] { FavClick(sender()); });
}

// Carries out a click in any of the favourites menus. The object name is split into its letter and
// its number, so P123 means programme 123.
void TFAM030B::FavClick(QObject* Sender)
{
    if (!Sender || !QPlan->active())
        return;
    const QString name = Sender->objectName();
    if (name.isEmpty())
        return;
    const QChar letter = name.at(0);
    bool numbered = false;
    const int number = name.mid(1).toInt(&numbered);
    // Handled before the test on m_locked, because editing one's own favourites does not change
    // the element. btOKClick then simply closes a read-only element without writing.
    if (letter == u'M') {
        const int user = Session::current().userNumber;
        // Only one's own favourites can be edited from here: on another agent's element the user
        // gets a message and the dialog stays open.
        if (QPlan->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->asInteger() != user) {
            ui::messages().information(OtherAgentFavouritesText);
            return;
        }
        if (!ui::messages().confirm(EditFavouritesQuestion))
            return;
        // Saves and closes before the agent's record opens, as this dialog is modal and would keep
        // the user from reaching it. If the save throws, the record is not opened. What follows
        // works on local copies only, so it no longer depends on the dialog or on the clicked
        // item.
        btOKClick();
        TFMainMDI* record = TFormFactory::instance().CreateDetData(
            QStringLiteral("TFAM012C"), TRecordKey(QStringLiteral("NUM_CONS"), user), nullptr, QStringLiteral("AM012C"),
            QStringLiteral("AM012-C:Agent N°") + QString::number(user), 17);
        if (record) {
            // The named page may sit inside a page of the tab widget (the
            // favourites' own tabs within the works page): the page holding it is shown.
            const auto select = [record](const char* pages, const char* page) {
                // The pages are looked up by object name at any depth. If the name of either is
                // not found, the record simply stays on the page it opened with.
                auto* tabs = record->findChild<QTabWidget*>(QLatin1String(pages));
                auto* tab = record->findChild<QWidget*>(QLatin1String(page));
                if (!tabs || !tab)
                    return;
                for (int index = 0; index < tabs->count(); ++index)
                    if (tabs->widget(index) == tab || tabs->widget(index)->isAncestorOf(tab))
                        tabs->setCurrentIndex(index);
            };
            if (name == QLatin1String("M3")) {
                select("pgCons", "tsContact");
            } else {
                // Two steps, from the outside in: the works page of the record, then the
                // favourites tab inside it.
                select("pgCons", "TsPlan");
                select("pgPlan", "pgFavTPS");
            }
        }
        return;
    }
    // From here on the click changes the element, so a read-only one stops, and so does a name
    // without a number.
    if (m_locked || !numbered)
        return;
    edit();
    if (letter == u'I') {
        QPlan->fieldByName(QStringLiteral("NUM_INDIV_PLAN"))->setValue(number);
        QRefIndiv->close();
        QRefIndiv->setParam(QStringLiteral("num_indiv_plan"), number);
        QRefIndiv->open();
        // The dossier belonged to the previous contact; it is cleared before reopenDossiers loads
        // those of the new one.
        QPlan->fieldByName(QStringLiteral("NUM_SUIV_PLAN"))->clear();
        reopenDossiers();
    } else if (letter == u'P') {
        QPlan
            ->fieldByName(FlagNivPrg == 2 ? QStringLiteral("NUM_ACTION_PRG2_PLAN")
                                          : QStringLiteral("NUM_ACTION_PRG_PLAN"))
            ->setValue(number);
        // Reopened after the field is set, because the lists keep an ancestor or archived row
        // according to the new value, and the icon follows it.
        openProgrammes();
    } else if (letter == u'T') {
        QPlan->fieldByName(QStringLiteral("NUM_ACTION_TPS_PLAN"))->setValue(number);
    }
}

void TFAM030B::travelChanged()
{
    // What is visible follows the boxes as they stand on screen. It is applied before the tests
    // below, so it also holds for a read-only element.
    const bool vehicle = cbVeh->isChecked();
    cbVehicule->setVisible(vehicle);
    btReserverVeh->setVisible(vehicle);
    btCarnet->setVisible(vehicle);
    edLieu->setVisible(cbExt->isChecked());
    // The agent's favourite vehicle is proposed when none is chosen yet (a
    // vehicle chosen is the user's and stays).
    if (!vehicle || m_locked || !QPlan->active() || !QPlan->fieldByName(QStringLiteral("NUM_RES_VEH_PLAN"))->isNull())
        return;
    const QVariant agent = QPlan->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->value();
    // The favourite vehicle is a column of the adviser's record. An agent who is not in QRefCons,
    // which lists only those shown in the planning, gets no proposal.
    if (agent.isNull() || !QRefCons->active() || !QRefCons->locate(QStringLiteral("NUM_CONS"), agent))
        return;
    const db::Field* favourite = QRefCons->findField(QStringLiteral("NUM_VEHICULE_FAV_CONS"));
    // A vehicle number of 0 means none, as null does; writing it would fill the field, and this
    // method would then take it for the user's choice.
    if (!favourite || favourite->isNull() || favourite->asInteger() == 0)
        return;
    edit();
    QPlan->fieldByName(QStringLiteral("NUM_RES_VEH_PLAN"))->setValue(favourite->value());
}

void TFAM030B::showAlertChoice()
{
    // Announces that the index is being set by code, which the combo's handler respects.
    m_showing = true;
    const db::Field* lead = QPlan->fieldByName(QStringLiteral("TIME_ALERTE_PLAN"));
    int found = -1;
    // Compares the numbers within a tiny margin, as lead times such as 0.021 are fractions a
    // double cannot hold exactly. A null or unlisted value, say 0.5 day, leaves the index at -1:
    // the combo is blank and the stored value is not altered.
    for (int index = 0; index < cbTimeAlerte->count() && !lead->isNull(); ++index)
        if (qAbs(cbTimeAlerte->itemData(index).toDouble() - lead->value().toDouble()) < 1e-9)
            found = index;
    cbTimeAlerte->setCurrentIndex(found);
    m_showing = false;
}

// A new type brings its own coefficient, even over one typed earlier, since that one belonged to
// another type. The coefficient's start date is copied to the line as a record of which rate was
// applied. A type without a rate for this agent gets 1, so the total equals the value.
void TFAM030B::expenseTypeChanged()
{
    const QVariant type = QFrais->fieldByName(QStringLiteral("NUM_TYPE_FRAIS"))->value();
    if (!type.isNull() && QRefCoefFrais->active() && QRefCoefFrais->locate(QStringLiteral("NUM_FRAIS_PFC"), type)) {
        QFrais->fieldByName(QStringLiteral("COEF_FRAIS"))
            ->setValue(QRefCoefFrais->fieldByName(QStringLiteral("DEFAULT_PFC"))->value());
        QFrais->fieldByName(QStringLiteral("DATE_DEB_COEF_FRAIS"))
            ->setValue(QRefCoefFrais->fieldByName(QStringLiteral("DATE_DEB_PFC"))->value());
    } else {
        QFrais->fieldByName(QStringLiteral("COEF_FRAIS"))->setValue(1);
    }
}

// Covers the value entered before the type. A line with the value 25 and no type gets coefficient
// 1 and shows a total of 25; choosing the type later replaces the coefficient through
// expenseTypeChanged. One already present is left as it is.
void TFAM030B::expenseValueChanged()
{
    if (!QFrais->fieldByName(QStringLiteral("COEF_FRAIS"))->isNull())
        return;
    const QVariant type = QFrais->fieldByName(QStringLiteral("NUM_TYPE_FRAIS"))->value();
    if (!type.isNull() && QRefCoefFrais->active() && QRefCoefFrais->locate(QStringLiteral("NUM_FRAIS_PFC"), type))
        QFrais->fieldByName(QStringLiteral("COEF_FRAIS"))
            ->setValue(QRefCoefFrais->fieldByName(QStringLiteral("DEFAULT_PFC"))->value());
    else
        QFrais->fieldByName(QStringLiteral("COEF_FRAIS"))->setValue(1);
}

// Completes and corrects the element just before it is written. The lengths are checked first, so
// a refused text stops the post before any field has been stamped.
void TFAM030B::beforePlanPost()
{
    planning::refuseLongTexts(*QPlan,
                              {{"LIBELLE_PLAN", "Libellé"},
                               {"OBS_PLAN", "Observations"},
                               {"RDV_EXT_LIEU_PLAN", "Lieu"},
                               {"LIBELLE_INVIT_PLAN", "Message d'invitation"}});
    // Set at each post, even if nothing else changed, so that a post always has something to
    // write.
    QPlan->fieldByName(QStringLiteral("DATE_SYNCHRO_PLAN"))->setValue(QDateTime::currentDateTime());
    // QRefSuivi lists only dossiers with sequence 0, and the contact is stored with the same
    // sequence.
    if (!QPlan->fieldByName(QStringLiteral("NUM_INDIV_PLAN"))->isNull())
        QPlan->fieldByName(QStringLiteral("SEQ_INDIV_PLAN"))->setValue(0);
    QPlan->fieldByName(QStringLiteral("NUM_CONS_MODIF_PLAN"))->setValue(Session::current().userNumber);
    // An element lasts at least one minute. With a start at 09:00, an end at 08:30, 09:00 or
    // 09:00:30, or none at all, becomes 09:01, while 09:01 is kept. Without a valid start nothing
    // can be derived and the end is left alone.
    const QDateTime start = QPlan->fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))->asDateTime();
    const QDateTime end = QPlan->fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"))->asDateTime();
    if (start.isValid() && (!end.isValid() || end < start.addSecs(60)))
        QPlan->fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"))->setValue(start.addSecs(60));
    // A place typed and then hidden by unticking the box would otherwise be saved although nobody
    // sees it.
    if (QPlan->fieldByName(QStringLiteral("RDV_EXT_PLAN"))->asInteger() != 1)
        QPlan->fieldByName(QStringLiteral("RDV_EXT_LIEU_PLAN"))->clear();
}

// Saves everything in one transaction: the open edits are posted, the allocated time is worked
// out, then trPlanner is committed. If a step throws, neither the commit nor the closing is
// reached, so the dialog stays open.
void TFAM030B::btOKClick()
{
    Trav = QPlan->active() && QPlan->fieldByName(QStringLiteral("NUM_ACTION_PLAN"))->asInteger() == kWorksAction;
    if (m_locked) {
        // Nothing could be edited: nothing to write.
        rollBack();
        accept();
        return;
    }
    // The element goes first and its lines after it. Posting now also makes the two dates final,
    // which the calculation below reads.
    if (QPlan->isEditing())
        QPlan->post();
    if (QFrais->active() && QFrais->isEditing())
        QFrais->post();
    if (QInvit->active() && QInvit->isEditing())
        QInvit->post();
    // Once its time is validated, an element keeps the allocated time it has.
    if (QPlan->fieldByName(QStringLiteral("TPS_VALID_PLAN"))->asInteger() != 1) {
        const QDateTime start = QPlan->fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))->asDateTime();
        const QDateTime end = QPlan->fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"))->asDateTime();
        StoredProc->close();
        // The real time in hours: from 09:00 to 10:30 are 5400 seconds, hence 1.5. The end has
        // already been through beforePlanPost, so it is not earlier than the start.
        StoredProc->setParam(QStringLiteral("TPS_REEL"), start.secsTo(end) / 3600.0);
        StoredProc->setParam(QStringLiteral("NUM_SUIV"),
                             QPlan->fieldByName(QStringLiteral("NUM_ACTION_TPS_PLAN"))->value());
        StoredProc->setParam(QStringLiteral("NUM_PRG"),
                             QPlan->fieldByName(QStringLiteral("NUM_ACTION_PRG_PLAN"))->value());
        StoredProc->open();
        const double allocated = StoredProc->fieldByName(QStringLiteral("TPS_ALLOUE"))->value().toDouble();
        StoredProc->close();
        // The procedure answers -1 when it has no figure, and the element then keeps its allocated
        // time. Otherwise a second post is needed, the first having closed the edit.
        if (allocated != -1) {
            edit();
            QPlan->fieldByName(QStringLiteral("TPS_ALLOUE_PLAN"))->setValue(allocated);
            QPlan->post();
        }
    }
    // After this trPlanner is inactive, so the rollback that done performs when accept closes the
    // dialog undoes nothing.
    if (trPlanner->active())
        trPlanner->commit();
    accept();
}

// Drops every change, then writes the element once more as the database has it. On a read-only
// element it only closes.
void TFAM030B::btAnnulerClick()
{
    if (!m_locked && QPlan->active()) {
        // Read before the rollback, since the element's number is needed to open it again
        // afterwards.
        const int element = QPlan->fieldByName(QStringLiteral("NUM_PLAN"))->asInteger();
        rollBack();
        trPlanner->start();
        // Opened afresh in the new transaction, so the edit that follows starts from the stored
        // values and not from those just abandoned.
        QPlan->close();
        QPlan->setParam(QStringLiteral("pNUM_PLAN"), element);
        QPlan->open();
        // Posted unchanged, so that the element's stamps move.
        QPlan->edit();
        QPlan->post();
        if (trPlanner->active())
            trPlanner->commit();
    }
    reject();
}

// Without effect when no transaction is running, so the closing paths can call it after a commit
// without checking.
void TFAM030B::rollBack()
{
    if (trPlanner->active())
        trPlanner->rollback();
}

// The common end of accept and reject, and so the place for what every closing has to do.
void TFAM030B::done(int result)
{
    // The reservation lists only read.
    if (trResa->active())
        trResa->commit();
    rollBack();
    // Released after trPlanner has ended: the next workstation to take the element then meets no
    // change of ours still pending.
    releaseLock();
    TRUOForm::done(result);
}
