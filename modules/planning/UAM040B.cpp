/*
 * Edits one job sheet on four pages: its own fields, the individual sheets gathered in a group,
 * the hours planned per action, and a chart of planned against achieved hours. SetData loads the
 * record, then reopenConsultants and rebuildQueries write the SQL that depends on it, and
 * openPageData opens just the queries that the page shown needs. The sheet type steers much of
 * this: a group has members and reads its hours without editing them, an individual sheet is the
 * reverse. The queries made in buildData share the transaction trDetail, and sheetNumber ties the
 * rows to the sheet.
 */
#include "modules/planning/UAM040B.h"

#include "core/framework/Session.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/planning/UAM040C.h"
#include "modules/planning/UTextLimits.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/bar_chart.h"
#include "platform/ui/component_list.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Both values repeat those of TFAM040A, and the SQL of QCandidats spells out 970001 once more, so
// these places must change together.
constexpr int kIndividualType = 970001;
constexpr int kGroupType = 970002;
// Queries the window opens itself, page by page.
constexpr int kOpenedByWindow = 125;

// The database works out the current user when the query runs, so the SQL that uses this text
// needs no parameter for it.
const QString CurrentUser = QStringLiteral("CAST(RDB$GET_CONTEXT('USER_SESSION', 'NUM_CONS') AS INTEGER)");

// Columns handed to upDetail for writing to GEN_CONS_PREVI. The view read by QDetail has others,
// such as DATE_CREATE_PREVI and FULL_NOM_CONS_MODIF_PREVI, which are shown read-only and kept out
// of this list.
const QStringList SheetColumns{QStringLiteral("NUM_PREVI"),      QStringLiteral("NUM_CONS_PREVI"),
                               QStringLiteral("DATE_DEB_PREVI"), QStringLiteral("DATE_FIN_PREVI"),
                               QStringLiteral("LIBELLE_PREVI"),  QStringLiteral("OBS_PREVI"),
                               QStringLiteral("NUM_TYPE_PREVI")};

// The values are tab positions in pgPrevi, so their order must follow the addTab calls in the
// constructor; openPageData chooses by them.
enum Page { PageSheet, PageGroup, PageAssign, PageAnalysis };

} // namespace

TFAM040B::TFAM040B(QWidget* parent) : TFMainDetData(parent)
{
    // The data objects come first because the page builders bind their controls to DSCons, DSType,
    // DSMembres, DSPrevi and DSAnalyse.
    buildData();
    pgPrevi = own(new QTabWidget(panForm));
    pgPrevi->setObjectName(QStringLiteral("pgPrevi"));
    pgPrevi->setTabPosition(QTabWidget::West);
    pgPrevi->addTab(tsFiche = buildSheetPage(), QStringLiteral("Fiche de poste"));
    pgPrevi->addTab(tsRegroup = buildGroupPage(), QStringLiteral("Regroupement"));
    pgPrevi->addTab(tsAffect = buildAssignPage(), QStringLiteral("Affectation"));
    pgPrevi->addTab(tsAnalyse = buildAnalysisPage(), QStringLiteral("Analyse"));
    (new QVBoxLayout(panForm))->addWidget(pgPrevi);
    // Connected once the tabs are in place: Qt makes the first added tab current and signals it,
    // which would otherwise run pageChanging, and with it the save check, while the window is
    // still being built.
    connect(pgPrevi, &QTabWidget::currentChanged, this, [this](int index) { pageChanging(index); });
    resize(760, 520);
}

// Creates the queries, their write statements and their event handlers, but opens nothing. QCons,
// QAction, QPrevi and QAnalyse get their SQL later, from reopenConsultants and rebuildQueries,
// because it depends on the user's rights, the sheet type or the level tab.
void TFAM040B::buildData()
{
    const TFormKit kit(this);
    QDetail->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONS_PREVI"),
                                QStringLiteral("where NUM_PREVI=:NUM_PREVI")});
    // The number is drawn at post, so a new sheet has a null NUM_PREVI until it is saved;
    // sheetNumber reports that as -1.
    QDetail->setGenerator(QStringLiteral("NUM_PREVI"), QStringLiteral("INC_NUM_PREVI"), db::GeneratorMode::OnPost);
    upDetail->setTableStatements(QStringLiteral("GEN_CONS_PREVI"), {QStringLiteral("NUM_PREVI")}, SheetColumns);
    TFormKit::addHandler(QDetail->events.beforePost, [](db::DataSet& sheet) {
        // An empty type is an individual sheet, filled before the required check.
        if (sheet.fieldByName(QStringLiteral("NUM_TYPE_PREVI"))->isNull())
            sheet.fieldByName(QStringLiteral("NUM_TYPE_PREVI"))->setValue(kIndividualType);
        planning::refuseLongTexts(sheet, {{"LIBELLE_PREVI", "Désignation"}, {"OBS_PREVI", "Observations"}});
    });
    // The agent and both dates are made required. The type is not listed with them, since
    // beforePost fills an empty one.
    TFormKit::addHandler(QDetail->events.afterOpen, [](db::DataSet& sheet) {
        for (const char* name : {"NUM_PREVI", "DATE_CREATE_PREVI", "DATE_MODIF_PREVI", "FULL_NOM_CONS_MODIF_PREVI"})
            sheet.fieldByName(QLatin1String(name))->setReadOnly(true);
        for (const char* name : {"NUM_CONS_PREVI", "DATE_DEB_PREVI", "DATE_FIN_PREVI"})
            sheet.fieldByName(QLatin1String(name))->setRequired(true);
    });

    QCons = kit.query(QStringLiteral("QCons"), trDetail);
    ui::ComponentList::setTag(QCons, kOpenedByWindow);
    DSCons = kit.dataSource(QStringLiteral("DSCons"), QCons);
    // Unlike the other queries made here, QType is not tagged as opened by the window: its SQL is
    // fixed and takes nothing from the sheet.
    QType = kit.query(QStringLiteral("QType"), trDetail);
    QType->setSql(QStringList{QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP"),
                              QStringLiteral("where NUM_CAT_REF_SP=970 and VUE_REF_SP=1"),
                              QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
    DSType = kit.dataSource(QStringLiteral("DSType"), QType);

    QAction = kit.query(QStringLiteral("QAction"), trDetail);
    ui::ComponentList::setTag(QAction, kOpenedByWindow);
    DSAction = kit.dataSource(QStringLiteral("DSAction"), QAction);

    QPrevi = kit.query(QStringLiteral("QPrevi"), trDetail);
    ui::ComponentList::setTag(QPrevi, kOpenedByWindow);
    QPrevi->setKeyFields(QStringLiteral("NUM_PREVI_PRD;NUM_ACTION_PRD"));
    // The name of the action is not stored with the row: it is found in QAction by matching
    // NUM_ACTION_PRD with NUM_ACTION_PRG.
    QPrevi->addField(QStringLiteral("LIB_ACTION_PRD"), db::FieldType::String, 165, db::FieldKind::Lookup)
        ->setLookup(QAction, QStringLiteral("NUM_ACTION_PRD"), QStringLiteral("NUM_ACTION_PRG"),
                    QStringLiteral("FULL_LIBELLE_PRG"));
    // The update object is built here but attached in rebuildQueries, and only for an individual
    // sheet.
    upPrevi = kit.updateSql(QStringLiteral("upPrevi"));
    upPrevi->setTableStatements(QStringLiteral("GEN_CONS_PREVI_DETAIL"),
                                {QStringLiteral("NUM_PREVI_PRD"), QStringLiteral("NUM_ACTION_PRD")},
                                {QStringLiteral("NUM_PREVI_PRD"), QStringLiteral("NUM_ACTION_PRD"),
                                 QStringLiteral("TEMPS_ACTION_PRD"), QStringLiteral("OBS_PRD")});
    QPrevi->setCachedUpdates(true);
    QPrevi->setApplyEachChange(true);
    // Completes and checks a planned row before it is written. The sheet's number is filled in
    // here because the grid has no column for it; an empty time becomes 0, and a row without an
    // action is refused.
    TFormKit::addHandler(QPrevi->events.beforePost, [this](db::DataSet& rows) {
        rows.fieldByName(QStringLiteral("NUM_PREVI_PRD"))->setValue(sheetNumber());
        if (rows.fieldByName(QStringLiteral("TEMPS_ACTION_PRD"))->isNull())
            rows.fieldByName(QStringLiteral("TEMPS_ACTION_PRD"))->setValue(0);
        db::Field* item = rows.fieldByName(QStringLiteral("NUM_ACTION_PRD"));
        if (item->isNull())
            throw db::DatabaseError(QStringLiteral("Veuillez choisir l'action."));
        // An item planned twice on a sheet is refused here, in French, rather
        // than by the key's English error.
        if (rows.state() == db::DataSetState::Insert || item->oldValue() != item->value()) {
            // An unchanged action is not tested because the row would find itself: with action 12
            // already stored on the sheet, editing just its observation would count 1 and be
            // refused. For a new row or a changed action, a count above 0 means another row holds
            // that action. The count runs in trDetail, so it also sees rows written there and not
            // yet committed.
            db::Statement twice(QDetail->database(), trDetail);
            twice.prepare(QStringLiteral("select count(*) from GEN_CONS_PREVI_DETAIL where NUM_PREVI_PRD = "
                                         ":NUM_PREVI and NUM_ACTION_PRD = :NUM_ACTION"));
            twice.setParam(QStringLiteral("NUM_PREVI"), sheetNumber());
            twice.setParam(QStringLiteral("NUM_ACTION"), item->value());
            twice.execute();
            const bool planned = twice.fetch() && twice.value(0).toInt() > 0;
            // Closed before the possible throw, so the statement is finished with on both paths.
            twice.close();
            if (planned)
                throw db::DatabaseError(
                    alreadyPlannedText(rows.fieldByName(QStringLiteral("LIB_ACTION_PRD"))->asString()));
        }
        planning::refuseLongTexts(rows, {{"OBS_PRD", "Observation"}});
    });
    TFormKit::addHandler(QPrevi->events.afterOpen, [](db::DataSet& rows) {
        for (const char* name : {"TEMPS_ACTION_PRD", "TEMPS_CUMUL_ACTION_PRD"})
            rows.fieldByName(QLatin1String(name))->setDisplayFormat(QStringLiteral("# ##0.00 H"));
        // This column is not among those upPrevi writes, so a value typed into it would not be
        // stored.
        rows.fieldByName(QStringLiteral("TEMPS_CUMUL_ACTION_PRD"))->setReadOnly(true);
    });
    DSPrevi = kit.dataSource(QStringLiteral("DSPrevi"), QPrevi);

    QAnalyse = kit.query(QStringLiteral("QAnalyse"), trDetail);
    ui::ComponentList::setTag(QAnalyse, kOpenedByWindow);
    DSAnalyse = kit.dataSource(QStringLiteral("DSAnalyse"), QAnalyse);

    QMembres = kit.query(QStringLiteral("QMembres"), trDetail);
    ui::ComponentList::setTag(QMembres, kOpenedByWindow);
    // The link table is joined to the view, so one query gives both the pair of numbers that is
    // written and the agent, dates and texts that the grid shows.
    QMembres->setSql(
        QStringList{QStringLiteral("select R.NUM_PREVI_MAITRE_GRP, R.NUM_PREVI_POSTE_GRP, P.FULL_NOM_CONS_PREVI, "
                                   "P.DATE_DEB_PREVI, P.DATE_FIN_PREVI, P.LIBELLE_PREVI, P.OBS_PREVI"),
                    QStringLiteral("from GEN_CONS_PREVI_REGROUP R"),
                    QStringLiteral("join V_GEN_CONS_PREVI P on P.NUM_PREVI = R.NUM_PREVI_POSTE_GRP"),
                    QStringLiteral("where R.NUM_PREVI_MAITRE_GRP=:NUM_PREVI"),
                    QStringLiteral("order by P.FULL_NOM_CONS_PREVI, P.DATE_DEB_PREVI")});
    QMembres->setKeyFields(QStringLiteral("NUM_PREVI_MAITRE_GRP;NUM_PREVI_POSTE_GRP"));
    upMembres = kit.updateSql(QStringLiteral("upMembres"));
    // The insert and the delete touch the link table alone: adding a member stores one pair of
    // numbers, and removing it leaves the member's own sheet in place. No update statement is set,
    // as members are added or removed here and not edited.
    upMembres->setInsertSQL(
        QStringLiteral("insert into GEN_CONS_PREVI_REGROUP (NUM_PREVI_MAITRE_GRP, "
                       "NUM_PREVI_POSTE_GRP) values (:NUM_PREVI_MAITRE_GRP, :NUM_PREVI_POSTE_GRP)"));
    upMembres->setDeleteSQL(QStringLiteral("delete from GEN_CONS_PREVI_REGROUP where NUM_PREVI_MAITRE_GRP = "
                                           ":OLD_NUM_PREVI_MAITRE_GRP and NUM_PREVI_POSTE_GRP = "
                                           ":OLD_NUM_PREVI_POSTE_GRP"));
    QMembres->setUpdateObject(upMembres);
    QMembres->setCachedUpdates(true);
    QMembres->setApplyEachChange(true);
    // appendMember supplies the member's number and this handler the group's; the two together
    // make the key of the link.
    TFormKit::addHandler(QMembres->events.beforePost, [this](db::DataSet& rows) {
        rows.fieldByName(QStringLiteral("NUM_PREVI_MAITRE_GRP"))->setValue(sheetNumber());
    });
    DSMembres = kit.dataSource(QStringLiteral("DSMembres"), QMembres);

    QCandidats = kit.query(QStringLiteral("QCandidats"), trDetail);
    ui::ComponentList::setTag(QCandidats, kOpenedByWindow);
    // Offers individual sheets whose period lies wholly within the group's: for a group from 1 to
    // 31 March, a sheet from 5 to 20 March fits and one from 25 February to 10 March does not. The
    // user must be the sheet's agent, be responsible for that agent, or hold the right
    // FIC_PREVI_TOUS; the outer brackets around these three keep the or from undoing the type and
    // date tests. Sheets already linked to this group are left out, while a link to another group
    // does not matter.
    QCandidats->setSql(
        QStringList{QStringLiteral("select * from V_GEN_CONS_PREVI P"), QStringLiteral("where P.NUM_TYPE_PREVI=970001"),
                    QStringLiteral("and P.DATE_DEB_PREVI>=:DATE_DEB_PREVI and P.DATE_FIN_PREVI<=:DATE_FIN_PREVI"),
                    QStringLiteral("and (P.NUM_CONS_PREVI=") + CurrentUser
                        + QStringLiteral(" or P.NUM_CONS_PREVI in (select NUM_CONS from P_GEN_CONS_RESP(") + CurrentUser
                        + QStringLiteral("))"),
                    QStringLiteral(" or exists (select 1 from V_GEN_CONS_DROITS D where D.NUM_CONS_DR=") + CurrentUser
                        + QStringLiteral(" and D.ID_DR='FIC_PREVI_TOUS' and D.VOIR_DR=1))"),
                    QStringLiteral("and not exists (select 1 from GEN_CONS_PREVI_REGROUP R where "
                                   "R.NUM_PREVI_MAITRE_GRP=:NUM_PREVI and R.NUM_PREVI_POSTE_GRP=P.NUM_PREVI)"),
                    QStringLiteral("order by P.FULL_NOM_CONS_PREVI, P.DATE_DEB_PREVI")});
}

QWidget* TFAM040B::buildSheetPage()
{
    auto* page = new QWidget(this);
    // This helper and the two after it bind a control to dsDetail, the record being edited, so
    // what is entered goes into the sheet's fields and is saved with them.
    const auto edit = [&](const QString& name, const QString& column) {
        auto* control = own(new ui::DBEdit(page));
        control->setObjectName(name);
        control->setDataSource(dsDetail);
        control->setDataField(column);
        return control;
    };
    const auto date = [&](const QString& name, const QString& column) {
        auto* control = own(new ui::DBDateEdit(page));
        control->setObjectName(name);
        control->setDataSource(dsDetail);
        control->setDataField(column);
        return control;
    };
    // Two links meet here: the list source supplies the key and text of the choices, and the
    // chosen key goes into the sheet's column. For cbCons, NUM_CONS of the chosen row goes into
    // NUM_CONS_PREVI while FULL_NOM_CONS is displayed.
    const auto lookup = [&](const QString& name, db::DataSource* list, const QString& key, const QString& shown,
                            const QString& column) {
        auto* control = own(new ui::DBLookupComboBox(page));
        control->setObjectName(name);
        control->setListSource(list);
        control->setKeyField(key);
        control->setListField(shown);
        control->setDataSource(dsDetail);
        control->setDataField(column);
        return control;
    };
    edNum = edit(QStringLiteral("edNum"), QStringLiteral("NUM_PREVI"));
    edNum->setReadOnly(true);
    cbCons = lookup(QStringLiteral("cbCons"), DSCons, QStringLiteral("NUM_CONS"), QStringLiteral("FULL_NOM_CONS"),
                    QStringLiteral("NUM_CONS_PREVI"));
    edDateDeb = date(QStringLiteral("edDateDeb"), QStringLiteral("DATE_DEB_PREVI"));
    edDateFin = date(QStringLiteral("edDateFin"), QStringLiteral("DATE_FIN_PREVI"));
    edLibelle = edit(QStringLiteral("edLibelle"), QStringLiteral("LIBELLE_PREVI"));
    edObs = own(new ui::DBMemo(page));
    edObs->setObjectName(QStringLiteral("edObs"));
    edObs->setDataSource(dsDetail);
    edObs->setDataField(QStringLiteral("OBS_PREVI"));
    cbType = lookup(QStringLiteral("cbType"), DSType, QStringLiteral("NUM_REF_SP"), QStringLiteral("LIBELLE_REF_SP"),
                    QStringLiteral("NUM_TYPE_PREVI"));
    // Qt sends activated for a choice made by the user, not when code sets the index, so loading a
    // record does not run this; SetData calls rebuildQueries itself.
    connect(cbType, &QComboBox::activated, this, [this](int) { rebuildQueries(); });
    edCreate = edit(QStringLiteral("edCreate"), QStringLiteral("DATE_CREATE_PREVI"));
    edCreate->setReadOnly(true);
    edModif = edit(QStringLiteral("edModif"), QStringLiteral("DATE_MODIF_PREVI"));
    edModif->setReadOnly(true);
    auto* modifier = edit(QStringLiteral("edModifPar"), QStringLiteral("FULL_NOM_CONS_MODIF_PREVI"));
    modifier->setReadOnly(true);
    lbModifPar = new QLabel(QStringLiteral("Par"), page);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("N°RUO"), edNum);
    form->addRow(QStringLiteral("Agent"), cbCons);
    form->addRow(QStringLiteral("Début de période"), edDateDeb);
    form->addRow(QStringLiteral("Fin"), edDateFin);
    form->addRow(QStringLiteral("Désignation"), edLibelle);
    form->addRow(QStringLiteral("Type de fiche"), cbType);
    form->addRow(QStringLiteral("Observations"), edObs);
    auto* stamps = new QHBoxLayout;
    stamps->addWidget(new QLabel(QStringLiteral("Créé le "), page));
    stamps->addWidget(edCreate);
    stamps->addWidget(new QLabel(QStringLiteral("Modifié le"), page));
    stamps->addWidget(edModif);
    stamps->addWidget(lbModifPar);
    stamps->addWidget(modifier);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(stamps);
    layout->addStretch(1);
    return page;
}

QWidget* TFAM040B::buildGroupPage()
{
    auto* page = new QWidget(this);
    // The label and the group box below take turns: rebuildQueries shows the box for a group and
    // the label for an individual sheet.
    lbIndividuelle = new QLabel(NoGroupText, page);
    lbIndividuelle->setObjectName(QStringLiteral("lbIndividuelle"));
    panRegroup = new QGroupBox(QStringLiteral("Sélection de fiches individuelles"), page);
    panRegroup->setObjectName(QStringLiteral("panRegroup"));
    cbCandidat = own(new QComboBox(panRegroup));
    cbCandidat->setObjectName(QStringLiteral("cbCandidat"));
    cbCandidat->setMaxVisibleItems(20);
    btAjouter = own(new QPushButton(QStringLiteral("Ajouter"), panRegroup));
    btAjouter->setObjectName(QStringLiteral("btAjouter"));
    btAjouterTous = own(new QPushButton(QStringLiteral("Ajouter tous"), panRegroup));
    btAjouterTous->setObjectName(QStringLiteral("btAjouterTous"));
    btRetirer = own(new QPushButton(QStringLiteral("Retirer"), panRegroup));
    btRetirer->setObjectName(QStringLiteral("btRetirer"));
    connect(btAjouter, &QPushButton::clicked, this, [this] { btAjouterClick(); });
    connect(btAjouterTous, &QPushButton::clicked, this, [this] { btAjouterTousClick(); });
    connect(btRetirer, &QPushButton::clicked, this, [this] { btRetirerClick(); });
    gridMembres = own(new TBMDBGrid(panRegroup));
    gridMembres->setObjectName(QStringLiteral("gridMembres"));
    // These names must be columns in the select of QMembres, since the grid reads from DSMembres.
    const std::pair<const char*, const char*> columns[] = {{"FULL_NOM_CONS_PREVI", "Agent"},
                                                           {"DATE_DEB_PREVI", "Début"},
                                                           {"DATE_FIN_PREVI", "Fin"},
                                                           {"LIBELLE_PREVI", "Libellé de la fiche"},
                                                           {"OBS_PREVI", "Observation"}};
    for (const auto& [field, title] : columns) {
        TDBGColumn* added = gridMembres->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    // Members change through the buttons above the grid, which reload both the list and the
    // candidates afterwards.
    gridMembres->SetReadOnly(true);
    gridMembres->SetDataSource(DSMembres);
    auto* choose = new QHBoxLayout;
    choose->addWidget(cbCandidat, 1);
    choose->addWidget(btAjouter);
    choose->addWidget(btAjouterTous);
    choose->addWidget(btRetirer);
    auto* group = new QVBoxLayout(panRegroup);
    group->addLayout(choose);
    group->addWidget(gridMembres, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lbIndividuelle);
    layout->addWidget(panRegroup, 1);
    return page;
}

QWidget* TFAM040B::buildAssignPage()
{
    auto* page = new QWidget(this);
    lbAffect = new QLabel(IndividualText, page);
    lbAffect->setObjectName(QStringLiteral("lbAffect"));
    lbAffect->setWordWrap(true);
    tabAffect = own(new QTabBar(page));
    tabAffect->setObjectName(QStringLiteral("tabAffect"));
    // The two labels stand until FormShow puts the configured names in their place. The positions
    // matter: levelCondition turns the second tab into level 2.
    tabAffect->addTab(QStringLiteral("I"));
    tabAffect->addTab(QStringLiteral("II"));
    // Connected after both tabs are added, so filling the bar does not start a rebuild. The level
    // affects the list of actions as well as the planned rows, which is why the SQL is written
    // again and not just reopened.
    connect(tabAffect, &QTabBar::currentChanged, this, [this](int) { rebuildQueries(); });
    gridPrevi = own(new TBMDBGrid(page));
    gridPrevi->setObjectName(QStringLiteral("gridPrevi"));
    const std::pair<const char*, const char*> columns[] = {{"LIB_ACTION_PRD", "Action"},
                                                           {"TEMPS_ACTION_PRD", "Temps affecté (H)"},
                                                           {"TEMPS_CUMUL_ACTION_PRD", "Cumul affecté (H)"},
                                                           {"OBS_PRD", "Observation"}};
    for (const auto& [field, title] : columns) {
        TDBGColumn* added = gridPrevi->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
        if (qstrcmp(field, "LIB_ACTION_PRD") == 0)
            added->setDropDownRows(20);
    }
    gridPrevi->SetDataSource(DSPrevi);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lbAffect);
    layout->addWidget(tabAffect);
    layout->addWidget(gridPrevi, 1);
    return page;
}

QWidget* TFAM040B::buildAnalysisPage()
{
    auto* page = new QWidget(this);
    btGenerer = own(new QPushButton(QStringLiteral("Générer un tableau d'analyse"), page));
    btGenerer->setObjectName(QStringLiteral("btGenerer"));
    connect(btGenerer, &QPushButton::clicked, this, [this] { btGenererClick(); });
    tabAnalyse = own(new QTabBar(page));
    tabAnalyse->setObjectName(QStringLiteral("tabAnalyse"));
    tabAnalyse->addTab(QStringLiteral("I"));
    tabAnalyse->addTab(QStringLiteral("II"));
    // This bar is independent of tabAffect: it sets the level of QAnalyse, while the other sets
    // that of QAction and QPrevi.
    connect(tabAnalyse, &QTabBar::currentChanged, this, [this](int) { rebuildQueries(); });
    chart = own(new ui::BarChart(page));
    chart->setObjectName(QStringLiteral("chart"));
    chart->setLabelField(QStringLiteral("FULL_LIBELLE_ACTION_PRD"));
    // Both bars of an action come from the same row of QAnalyse, so the individual view and the
    // group view must both supply these columns.
    chart->setSeries({{QStringLiteral("TEMPS_CUMUL_ACTION_PRD"), QStringLiteral("Prévisionnel"), QColor(255, 128, 0)},
                      {QStringLiteral("TEMPS_CUMUL_ACTION_REAL_PRD"), QStringLiteral("Réalisé"), QColor(0, 128, 192)}});
    chart->setAxisTitles(QStringLiteral("Programme"), QStringLiteral("Temps (H)"));
    chart->setDataSource(DSAnalyse);
    auto* top = new QHBoxLayout;
    top->addWidget(btGenerer);
    top->addWidget(tabAnalyse, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(chart, 1);
    return page;
}

void TFAM040B::FormShow()
{
    TFMainDetData::FormShow();
    if (TFormServices* s = TFormKit::services()) {
        const QString first = s->GetParam(QStringLiteral("PLAN_LABEL_PRGI"));
        const QString second = s->GetParam(QStringLiteral("PLAN_LABEL_PRGII"));
        for (QTabBar* tabs : {tabAffect, tabAnalyse}) {
            tabs->setTabText(0, first);
            tabs->setTabText(1, second);
        }
    }
}

QString TFAM040B::alreadyPlannedText(const QString& item)
{
    return QStringLiteral("L'action « %1 » est déjà affectée sur cette fiche.").arg(item);
}

bool TFAM040B::isGroup() const
{
    // Gives false while no sheet is open, so callers then treat it as an individual one. The type
    // is read from the field of the open record, not from the table.
    return QDetail->active() && QDetail->fieldByName(QStringLiteral("NUM_TYPE_PREVI"))->asInteger() == kGroupType;
}

int TFAM040B::sheetNumber() const
{
    // With no sheet open, or one whose number is still null, the callers get -1, so the queries
    // run with a plain number instead of a null parameter.
    if (!QDetail->active() || QDetail->fieldByName(QStringLiteral("NUM_PREVI"))->isNull())
        return -1;
    return QDetail->fieldByName(QStringLiteral("NUM_PREVI"))->asInteger();
}

void TFAM040B::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    // The record must be loaded before the lines below read its type and agent. rebuildQueries
    // comes last because it ends by opening the queries of the page shown.
    TFMainDetData::SetData(mMode, mKey, mParentForm);
    RefreshAllDataset();
    // The type is chosen once, on a sheet that has none yet.
    cbType->setEnabled(QDetail->fieldByName(QStringLiteral("NUM_TYPE_PREVI"))->isNull());
    reopenConsultants();
    rebuildQueries();
}

void TFAM040B::SaveData(bool mStay)
{
    TFMainDetData::SaveData(mStay);
    // A first save can give the sheet the number that the page's queries filter on, so they are
    // read again when the window stays open. When it does not stay, the read is skipped.
    if (mStay)
        openPageData();
}

// Rebuilds the agent list for the loaded sheet. With the wider right it holds the agents marked
// VISU_PLAN_CONS=1 plus the current user; otherwise it is narrowed to the current user and those
// he is responsible for. In both cases the agent already on the sheet passes the VISU_PLAN_CONS
// test, so losing that mark does not by itself drop him from the list.
void TFAM040B::reopenConsultants()
{
    TFormServices* s = TFormKit::services();
    const bool everyone = s && s->AllowAccess(QStringLiteral("FIC_PREVI_TOUS"), 2);
    QCons->close();
    QStringList sql{QStringLiteral("select NUM_CONS, FULL_NOM_CONS, ORDER_CONS from V_GEN_CONSEILLER")};
    if (everyone) {
        sql << QStringLiteral("where (VISU_PLAN_CONS=1 or NUM_CONS=:NUM_CONS_PREVI or NUM_CONS=") + CurrentUser + u')';
    } else {
        sql << QStringLiteral("where (VISU_PLAN_CONS=1 or NUM_CONS=:NUM_CONS_PREVI)")
            << QStringLiteral("and (NUM_CONS=") + CurrentUser
                + QStringLiteral(" or NUM_CONS in (select NUM_CONS from P_GEN_CONS_RESP(") + CurrentUser
                + QStringLiteral(")))");
    }
    sql << QStringLiteral("order by ORDER_CONS, FULL_NOM_CONS");
    QCons->setSql(sql);
    QCons->setParam(QStringLiteral("NUM_CONS_PREVI"), QDetail->fieldByName(QStringLiteral("NUM_CONS_PREVI"))->value());
    QCons->open();
    // The drop-down is refilled after the open, because the query behind it was closed and given
    // new SQL.
    cbCons->reloadList();
}

QString TFAM040B::levelCondition(const QTabBar* tabs, const QString& field) const
{
    // Level 0 belongs to both tabs: the first gives "and NIVEAU_PRD in (0,1)", the second "and
    // NIVEAU_PRD in (0,2)". The text begins with "and", so it must follow an existing where
    // clause.
    return QStringLiteral("and %1 in (0,%2)").arg(field).arg(tabs->currentIndex() == 1 ? 2 : 1);
}

// Rewrites the three queries that depend on the sheet type or a level tab, adjusts the pages to
// the type, then lets openPageData reopen what the current page needs. Queries are closed before
// their SQL is replaced. Nothing happens until a sheet is loaded, as the tab bars can call this
// earlier.
void TFAM040B::rebuildQueries()
{
    if (!QDetail->active())
        return;
    QAction->close();
    // Archived actions are left out unless the sheet already uses them; without that exception the
    // lookup in QPrevi would find no name for such a row. The brackets keep the "or" apart from
    // the type and level tests that follow.
    QAction->setSql(QStringList{
        QStringLiteral("select *"), QStringLiteral("from V_REF_PLAN_TPS_PRG "), QStringLiteral("where (ARCHIVE_PRG=0 "),
        QStringLiteral("or NUM_ACTION_PRG in (select NUM_ACTION_PRD from GEN_CONS_PREVI_DETAIL where "
                       "NUM_PREVI_PRD=:NUM_PREVI))"),
        QStringLiteral("and TYPE_PRG<>'000' "), levelCondition(tabAffect, QStringLiteral("NIVEAU_PRG")),
        QStringLiteral("order by FULL_LIBELLE_PRG")});
    const bool group = isGroup();
    tsRegroup->setEnabled(true);
    panRegroup->setVisible(group);
    lbIndividuelle->setVisible(!group);
    lbAffect->setText(group ? GroupText : IndividualText);
    QPrevi->close();
    // A group reads its rows from a view of its own, so it gets no update object and its grid is
    // read-only. An individual sheet gets upPrevi back. Both settings are made on every rebuild
    // because the type can change while the window is open.
    QPrevi->setUpdateObject(group ? nullptr : upPrevi);
    gridPrevi->SetReadOnly(group);
    QPrevi->setSql(QStringList{
        QStringLiteral("select *"),
        group ? QStringLiteral("from V_GEN_CONS_PREVI_DETAIL_GROUP") : QStringLiteral("from V_GEN_CONS_PREVI_DETAIL"),
        QStringLiteral("where NUM_PREVI_PRD=:NUM_PREVI"), levelCondition(tabAffect, QStringLiteral("NIVEAU_PRD")),
        QStringLiteral("order by FULL_LIBELLE_ACTION_PRD")});
    QAnalyse->close();
    // btGenererClick hands this same text to the analysis table, so a change to the view or to the
    // parameter name reaches that window too.
    QAnalyse->setSql(QStringList{
        QStringLiteral("select *"),
        group ? QStringLiteral("from V_GEN_CONS_PREVI_ANALYSE_GROUP") : QStringLiteral("from V_GEN_CONS_PREVI_ANALYSE"),
        QStringLiteral("where NUM_PREVI_PRD=:NUM_PREVI"), levelCondition(tabAnalyse, QStringLiteral("NIVEAU_PRD")),
        QStringLiteral("order by FULL_LIBELLE_ACTION_PRD DESC")});
    openPageData();
}

void TFAM040B::openPageData()
{
    if (!QDetail->active())
        return;
    const int number = sheetNumber();
    // Closing first makes the open read the rows afresh with the current number.
    const auto openWithSheet = [number](db::Query* query) {
        query->close();
        query->setParam(QStringLiteral("NUM_PREVI"), number);
        query->open();
    };
    // The sheet page needs nothing opened here. Queries of pages not shown are left as they are,
    // which after a rebuild means closed until their page is chosen.
    switch (pgPrevi->currentIndex()) {
    case PageAnalysis:
        openWithSheet(QAnalyse);
        openWithSheet(QAction);
        break;
    case PageAssign:
        // QAction goes first because the action names in QPrevi are looked up in it.
        openWithSheet(QAction);
        openWithSheet(QPrevi);
        break;
    case PageGroup:
        // An individual sheet has no members, so its group page shows just the label and reads
        // nothing.
        if (isGroup())
            reopenMembers();
        break;
    default: break;
    }
}

// When Qt signals the change the new tab is already shown, so a refused change has to be undone.
// With m_page at 0 and a click on tab 2, a failed check sets the index back to 0; that fires this
// handler again, and m_changingPage makes the inner call return at once. m_page moves on after a
// successful check, so it names the last page accepted.
void TFAM040B::pageChanging(int index)
{
    if (m_changingPage)
        return;
    // The framework's check posts and saves; when it fails the page stays.
    if (!ChangePage()) {
        m_changingPage = true;
        pgPrevi->setCurrentIndex(m_page);
        m_changingPage = false;
        return;
    }
    m_page = index;
    openPageData();
}

void TFAM040B::reopenMembers()
{
    QMembres->close();
    QMembres->setParam(QStringLiteral("NUM_PREVI"), sheetNumber());
    QMembres->open();
    // The candidates come second because reopenCandidates looks at QMembres to decide whether
    // btRetirer is enabled.
    reopenCandidates();
}

// Reads the sheets that can still join the group and fills the combo with them. The period comes
// from the open record, so new dates on the sheet change the choice at the next call. An item
// shows agent, start, end and label joined by dashes, and carries NUM_PREVI as its data, which
// btAjouterClick reads back.
void TFAM040B::reopenCandidates()
{
    QCandidats->close();
    QCandidats->setParam(QStringLiteral("NUM_PREVI"), sheetNumber());
    QCandidats->setParam(QStringLiteral("DATE_DEB_PREVI"),
                         QDetail->fieldByName(QStringLiteral("DATE_DEB_PREVI"))->value());
    QCandidats->setParam(QStringLiteral("DATE_FIN_PREVI"),
                         QDetail->fieldByName(QStringLiteral("DATE_FIN_PREVI"))->value());
    QCandidats->open();
    cbCandidat->clear();
    for (QCandidats->first(); !QCandidats->eof(); QCandidats->next())
        cbCandidat->addItem(QStringList{QCandidats->fieldByName(QStringLiteral("FULL_NOM_CONS_PREVI"))->asString(),
                                        QCandidats->fieldByName(QStringLiteral("DATE_DEB_PREVI"))->displayText(),
                                        QCandidats->fieldByName(QStringLiteral("DATE_FIN_PREVI"))->displayText(),
                                        QCandidats->fieldByName(QStringLiteral("LIBELLE_PREVI"))->asString()}
                                .join(QStringLiteral(" - ")),
                            QCandidats->fieldByName(QStringLiteral("NUM_PREVI"))->value());
    // The add buttons follow the combo, while the remove button follows the member list.
    const bool hasMembers = QMembres->active() && !QMembres->isEmpty();
    btRetirer->setEnabled(hasMembers);
    btAjouter->setEnabled(cbCandidat->count() > 0);
    btAjouterTous->setEnabled(cbCandidat->count() > 0);
}

// Needs QMembres open. The post runs its beforePost handler, which adds the group's number to the
// row.
void TFAM040B::appendMember(const QVariant& member)
{
    QMembres->append();
    QMembres->fieldByName(QStringLiteral("NUM_PREVI_POSTE_GRP"))->setValue(member);
    QMembres->post();
}

void TFAM040B::btAjouterClick()
{
    // An empty combo has index -1, so no link is written without a member.
    if (!isGroup() || cbCandidat->currentIndex() < 0)
        return;
    appendMember(cbCandidat->currentData());
    // The reload moves the added sheet from the candidates to the members.
    reopenMembers();
}

void TFAM040B::btAjouterTousClick()
{
    if (!isGroup())
        return;
    // The numbers are copied out first, so the walk through QCandidats is over before rows are
    // added to QMembres.
    QVariantList candidates;
    for (QCandidats->first(); !QCandidats->eof(); QCandidats->next())
        candidates << QCandidats->fieldByName(QStringLiteral("NUM_PREVI"))->value();
    // A sheet found among the members is skipped, since adding it would repeat the same pair in
    // the link table.
    for (const QVariant& candidate : candidates)
        if (!QMembres->locate(QStringLiteral("NUM_PREVI_POSTE_GRP"), candidate))
            appendMember(candidate);
    reopenMembers();
}

void TFAM040B::btRetirerClick()
{
    if (!isGroup() || !QMembres->active() || QMembres->isEmpty())
        return;
    // Takes out the current row of QMembres, the one the grid stands on. After the reload the
    // sheet can appear among the candidates again if it still meets their conditions.
    QMembres->remove();
    reopenMembers();
}

TFAM040C* TFAM040B::btGenererClick()
{
    TFormFactory& factory = TFormFactory::instance();
    auto* table = qobject_cast<TFAM040C*>(
        factory.CreateLstData(QStringLiteral("TFAM040C"), QStringLiteral("FAM040C") + factory.NewFen(),
                              QStringLiteral("AM040-C: Analyse prévisonnelle"), kAnalysisImage, true, false, true));
    // The cast gives null if the factory returns no window or one of another class, and the caller
    // must allow for that. The table receives the SQL with :NUM_PREVI still a parameter and the
    // number beside it, so it starts from the sheet type and level chosen on the analysis page.
    if (table)
        table->showSheet(QAnalyse->sql(), sheetNumber());
    return table;
}
