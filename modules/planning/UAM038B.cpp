/*
 * Edits one row of GEN_RESSOURCE on a set of tabs, together with its log book, the groups excluded
 * from validation and its reservation history. SetData opens the lists of choices and then lets
 * the base load the record; each opening of QDetail runs afterRecordOpen, which binds the
 * dependent queries to the resource's number. m_typeLink follows TYPE_RES and shows or hides the
 * log book tab, while a tab chosen by the user must first pass ChangePage. Rows of the log book
 * and of the excluded groups take their resource number from recordNumber, which posts a new
 * resource when it has none yet. The queries created here share trDetail.
 */
#include "modules/planning/UAM038B.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainData.h"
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
#include "platform/ui/component_list.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The columns handed to upDetail for writing. QDetail reads "select *", so a control bound to a
// column left out of this list would still show its value, but the column would not be among those
// given to upDetail.
const QStringList kColumns{QStringLiteral("NUM_RES"),
                           QStringLiteral("LIBELLE_RES"),
                           QStringLiteral("NUM_SERIE_RES"),
                           QStringLiteral("OBS_RES"),
                           QStringLiteral("TYPE_RES"),
                           QStringLiteral("NUM_RESP_RES"),
                           QStringLiteral("NUM_ANTENNE_RES"),
                           QStringLiteral("DATE_DEB_RES"),
                           QStringLiteral("DATE_FIN_RES"),
                           QStringLiteral("MONTANT_ACHAT_RES"),
                           QStringLiteral("MONTANT_VENTE_RES"),
                           QStringLiteral("RESERVATION_RES"),
                           QStringLiteral("RESA_RESP_ALERT_RES"),
                           QStringLiteral("RESA_RESP_VALID_RES")};

// LIB_TYPE_ENT is left out on purpose: it is a lookup field added to QCarnet, not a column of
// GEN_VEHICULE_ENTRETIEN.
const QStringList kLogbookColumns{
    QStringLiteral("NUM_ENT"),     QStringLiteral("NUM_RES_ENT"),  QStringLiteral("DATE_ENT"),
    QStringLiteral("TYPE_ENT"),    QStringLiteral("KM_ENT"),       QStringLiteral("CARBURANT_ENT"),
    QStringLiteral("MONTANT_ENT"), QStringLiteral("CHEQUE_N_ENT"), QStringLiteral("OBS_ENT")};

// The lists the window opens itself, after the record (the framework's
// reloading of every list passes them by).
constexpr int kOpenedByWindow = 125;

// The category goes straight into the SQL text, which leaves these lists without a parameter to
// bind before they open. Entries with the same order_ref_sp fall back to the order of their
// labels.
QStringList referenceSql(int category)
{
    return {QStringLiteral("select *"), QStringLiteral("from ref_sp"),
            QStringLiteral("where num_cat_ref_sp=%1").arg(category),
            QStringLiteral("order by order_ref_sp, libelle_ref_sp")};
}

// Columns are appended in the order given, which is the order on screen. Titles pass through
// fromUtf8 because they hold accents; field names are plain Latin-1.
void addColumns(TBMDBGrid* grid, std::initializer_list<std::pair<const char*, const char*>> columns)
{
    for (const auto& [field, title] : columns) {
        TDBGColumn* added = grid->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
}

} // namespace

TFAM038B::TFAM038B(QWidget* parent) : TFMainDetData(parent)
{
    // The data comes first: the pages built below bind their controls to DSType, DSCons,
    // DSAntenne, DSCarnet, DSNoResa and DSHisto, which must exist by then.
    buildData();
    pgCTRL = own(new QTabWidget(panForm));
    pgCTRL->setObjectName(QStringLiteral("pgCTRL"));
    tsRessource = buildResourcePage();
    pgCTRL->addTab(tsRessource, QStringLiteral("Ressource"));
    tsDetail = buildDetailPage();
    pgCTRL->addTab(tsDetail, QStringLiteral("Détail"));
    tsCarnet = buildLogbookPage();
    pgCTRL->addTab(tsCarnet, LogbookCaption);
    tsReservations = buildReservationPage();
    pgCTRL->addTab(tsReservations, QStringLiteral("Réservations"));
    tsHistorique = buildHistoryPage();
    pgCTRL->addTab(tsHistorique, QStringLiteral("Historique"));
    // The log book starts hidden, until a record of the vehicle type is loaded. Both this and the
    // adding of tabs come before the connect below, so tab changes made during construction do not
    // reach pageChanging and its ChangePage.
    pgCTRL->setTabVisible(pgCTRL->indexOf(tsCarnet), false);
    connect(pgCTRL, &QTabWidget::currentChanged, this, [this](int index) { pageChanging(index); });
    (new QVBoxLayout(panForm))->addWidget(pgCTRL);

    // Linked last because showLogbookForType uses pgCTRL and tsCarnet. The two callbacks cover a
    // change in the record's data, such as another type being chosen, and the opening or closing
    // of the record.
    m_typeLink.setDataSource(dsDetail);
    m_typeLink.setFieldName(QStringLiteral("TYPE_RES"));
    m_typeLink.onDataChange = [this] { showLogbookForType(); };
    m_typeLink.onActiveChange = [this] { showLogbookForType(); };
    resize(720, 520);
}

void TFAM038B::buildData()
{
    const TFormKit kit(this);
    QDetail->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from GEN_RESSOURCE"),
                                QStringLiteral("where NUM_RES=:pNUM_RES")});
    QDetail->setKeyFields(QStringLiteral("NUM_RES"));
    // The number is drawn only when the record is posted, so NUM_RES stays null on a new resource
    // until then. afterRecordOpen and recordNumber both have to deal with that null.
    QDetail->setGenerator(QStringLiteral("NUM_RES"), QStringLiteral("INC_NUM_RES"), db::GeneratorMode::OnPost);
    upDetail->setTableStatements(QStringLiteral("GEN_RESSOURCE"), {QStringLiteral("NUM_RES")}, kColumns);
    TFormKit::addHandler(QDetail->events.beforePost, [this](db::DataSet&) { beforeRecordPost(); });
    TFormKit::addHandler(QDetail->events.afterOpen, [this](db::DataSet&) { afterRecordOpen(); });

    // No SQL is set here: the text depends on the record's responsible and is supplied by
    // reopenResponsibles. The tag keeps the framework's reloading from opening the query before
    // that.
    QCons = kit.query(QStringLiteral("QCons"), trDetail);
    ui::ComponentList::setTag(QCons, kOpenedByWindow);
    QCons->setReadOnly(true);
    DSCons = kit.dataSource(QStringLiteral("DSCons"), QCons);
    QType = kit.query(QStringLiteral("QType"), trDetail);
    QType->setSql(referenceSql(927));
    QType->setReadOnly(true);
    DSType = kit.dataSource(QStringLiteral("DSType"), QType);
    QAntenne = kit.query(QStringLiteral("QAntenne"), trDetail);
    QAntenne->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from APP_ENTREPRISE_ANTENNE"),
                                 QStringLiteral("order by ORDER_ANT,NOM_ANT")});
    QAntenne->setReadOnly(true);
    DSAntenne = kit.dataSource(QStringLiteral("DSAntenne"), QAntenne);

    QTypeEnt = kit.query(QStringLiteral("QTypeEnt"), trDetail);
    QTypeEnt->setSql(referenceSql(940));
    QTypeEnt->setReadOnly(true);
    // The log book: its rows are written at once in the window's
    // transaction, which the record's save commits.
    QCarnet = kit.query(QStringLiteral("QCarnet"), trDetail);
    ui::ComponentList::setTag(QCarnet, kOpenedByWindow);
    // The parameter is called NUM_RES here, in QNoResa and in QHisto, although each compares it
    // with a column of another name. That shared name lets afterRecordOpen bind the three in one
    // loop.
    QCarnet->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from GEN_VEHICULE_ENTRETIEN"),
                                QStringLiteral("where NUM_RES_ENT=:NUM_RES"), QStringLiteral("order by DATE_ENT")});
    QCarnet->setKeyFields(QStringLiteral("NUM_ENT"));
    QCarnet->setGenerator(QStringLiteral("NUM_ENT"), QStringLiteral("INC_NUM_VEH_ENT"), db::GeneratorMode::OnPost);
    upCarnet = kit.updateSql(QStringLiteral("upCarnet"));
    upCarnet->setTableStatements(QStringLiteral("GEN_VEHICULE_ENTRETIEN"), {QStringLiteral("NUM_ENT")},
                                 kLogbookColumns);
    QCarnet->setUpdateObject(upCarnet);
    QCarnet->setCachedUpdates(true);
    QCarnet->setApplyEachChange(true);
    // Shows the label of the maintenance type: TYPE_ENT is looked up in QTypeEnt by NUM_REF_SP and
    // LIBELLE_REF_SP is returned. QTypeEnt therefore has to be open before the rows are shown,
    // which SetData sees to.
    QCarnet->addField(QStringLiteral("LIB_TYPE_ENT"), db::FieldType::String, 50, db::FieldKind::Lookup)
        ->setLookup(QTypeEnt, QStringLiteral("TYPE_ENT"), QStringLiteral("NUM_REF_SP"),
                    QStringLiteral("LIBELLE_REF_SP"));
    // Set at each opening rather than once, since QCarnet is closed and opened again whenever the
    // record is.
    TFormKit::addHandler(QCarnet->events.afterOpen, [](db::DataSet& rows) {
        rows.fieldByName(QStringLiteral("KM_ENT"))->setDisplayFormat(QStringLiteral("# ### ### Km"));
        rows.fieldByName(QStringLiteral("CARBURANT_ENT"))->setDisplayFormat(QStringLiteral("# ### ### L"));
        rows.fieldByName(QStringLiteral("MONTANT_ENT"))->setDisplayFormat(QStringLiteral("# ### ##0.00 €"));
    });
    // The text check comes before recordNumber because the latter may post the resource itself.
    // NUM_RES_ENT is filled in here, at the last moment, so that a row entered under a new
    // resource still gets a real number.
    TFormKit::addHandler(QCarnet->events.beforePost, [this](db::DataSet& rows) {
        planning::refuseLongTexts(rows, {{"OBS_ENT", "Observations"}});
        rows.fieldByName(QStringLiteral("NUM_RES_ENT"))->setValue(recordNumber());
    });
    DSCarnet = kit.dataSource(QStringLiteral("DSCarnet"), QCarnet);

    QGroup = kit.query(QStringLiteral("QGroup"), trDetail);
    QGroup->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONS_GROUP"),
                               QStringLiteral("order by LIBELLE_GRP")});
    QGroup->setReadOnly(true);
    QNoResa = kit.query(QStringLiteral("QNoResa"), trDetail);
    ui::ComponentList::setTag(QNoResa, kOpenedByWindow);
    QNoResa->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from GEN_RESSOURCE_NORESA"),
                                QStringLiteral("where NUM_RES_NRS=:NUM_RES")});
    // The resource and the group together form the key, and they are also the only columns
    // written: a row says no more than that this group is excluded for this resource. That is why
    // there is no generator here, unlike the log book.
    QNoResa->setKeyFields(QStringLiteral("NUM_RES_NRS;NUM_GRP_NRS"));
    upNoResa = kit.updateSql(QStringLiteral("upNoResa"));
    upNoResa->setTableStatements(QStringLiteral("GEN_RESSOURCE_NORESA"),
                                 {QStringLiteral("NUM_RES_NRS"), QStringLiteral("NUM_GRP_NRS")},
                                 {QStringLiteral("NUM_RES_NRS"), QStringLiteral("NUM_GRP_NRS")});
    QNoResa->setUpdateObject(upNoResa);
    QNoResa->setCachedUpdates(true);
    QNoResa->setApplyEachChange(true);
    QNoResa->addField(QStringLiteral("LIBELLE_GRP"), db::FieldType::String, 50, db::FieldKind::Lookup)
        ->setLookup(QGroup, QStringLiteral("NUM_GRP_NRS"), QStringLiteral("NUM_GRP"), QStringLiteral("LIBELLE_GRP"));
    // The user picks only the group; the resource's half of the key is added at post, through the
    // same recordNumber that the log book uses.
    TFormKit::addHandler(QNoResa->events.beforePost, [this](db::DataSet& rows) {
        rows.fieldByName(QStringLiteral("NUM_RES_NRS"))->setValue(recordNumber());
    });
    DSNoResa = kit.dataSource(QStringLiteral("DSNoResa"), QNoResa);

    QHisto = kit.query(QStringLiteral("QHisto"), trDetail);
    ui::ComponentList::setTag(QHisto, kOpenedByWindow);
    // Latest action first. The rows come from a view and are only displayed, so this query has no
    // key, generator or update object.
    QHisto->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_PLAN_RESSOURCE_HISTO"),
                               QStringLiteral("where NUM_RES_HISTO=:NUM_RES"),
                               QStringLiteral("order by DATE_ACTION_HISTO DESC")});
    QHisto->setReadOnly(true);
    DSHisto = kit.dataSource(QStringLiteral("DSHisto"), QHisto);
}

QWidget* TFAM038B::buildResourcePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsRessource"));
    const auto edit = [&](const QString& name, const QString& column) {
        auto* control = own(new ui::DBEdit(page));
        control->setObjectName(name);
        control->setDataSource(dsDetail);
        control->setDataField(column);
        return control;
    };
    // Binds a list on both sides: the key of the chosen entry is stored in the record's column,
    // while the shown field of the list is what the user reads. For cbSite, NUM_ANT goes into
    // NUM_ANTENNE_RES and NOM_ANT is displayed.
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
    edNum = edit(QStringLiteral("edNum"), QStringLiteral("NUM_RES"));
    // Not for typing: the generator supplies the number at post.
    edNum->setReadOnly(true);
    edLibelle = edit(QStringLiteral("edLibelle"), QStringLiteral("LIBELLE_RES"));
    edSerie = edit(QStringLiteral("edSerie"), QStringLiteral("NUM_SERIE_RES"));
    edObs = own(new ui::DBMemo(page));
    edObs->setObjectName(QStringLiteral("edObs"));
    edObs->setDataSource(dsDetail);
    edObs->setDataField(QStringLiteral("OBS_RES"));
    // Choosing another type here changes TYPE_RES, the field m_typeLink watches, so the log book
    // tab can appear or vanish while the record is still being edited.
    cbType = lookup(QStringLiteral("cbType"), DSType, QStringLiteral("NUM_REF_SP"), QStringLiteral("LIBELLE_REF_SP"),
                    QStringLiteral("TYPE_RES"));
    cbResp = lookup(QStringLiteral("cbResp"), DSCons, QStringLiteral("NUM_CONS"), QStringLiteral("FULL_NOM_CONS"),
                    QStringLiteral("NUM_RESP_RES"));
    cbSite = lookup(QStringLiteral("cbSite"), DSAntenne, QStringLiteral("NUM_ANT"), QStringLiteral("NOM_ANT"),
                    QStringLiteral("NUM_ANTENNE_RES"));
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("N°RUO"), edNum);
    form->addRow(QStringLiteral("Désignation"), edLibelle);
    form->addRow(QStringLiteral("N° de série - Immatriculation"), edSerie);
    form->addRow(QStringLiteral("Type de ressource"), cbType);
    form->addRow(QStringLiteral("Agent responsable"), cbResp);
    form->addRow(QStringLiteral("Site d'affectation"), cbSite);
    form->addRow(QStringLiteral("Observations"), edObs);
    return page;
}

QWidget* TFAM038B::buildDetailPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsDetail"));
    // The controls are created as children of the group box, not of the page, because the form
    // layout that places them belongs to the group.
    auto* group = new QGroupBox(QStringLiteral(" Mise en service "), page);
    const auto date = [&](const QString& name, const QString& column) {
        auto* control = own(new ui::DBDateEdit(group));
        control->setObjectName(name);
        control->setDataSource(dsDetail);
        control->setDataField(column);
        return control;
    };
    const auto amount = [&](const QString& name, const QString& column) {
        auto* control = own(new ui::DBEdit(group));
        control->setObjectName(name);
        control->setDataSource(dsDetail);
        control->setDataField(column);
        return control;
    };
    edDateDeb = date(QStringLiteral("edDateDeb"), QStringLiteral("DATE_DEB_RES"));
    edDateFin = date(QStringLiteral("edDateFin"), QStringLiteral("DATE_FIN_RES"));
    edAchat = amount(QStringLiteral("edAchat"), QStringLiteral("MONTANT_ACHAT_RES"));
    edVente = amount(QStringLiteral("edVente"), QStringLiteral("MONTANT_VENTE_RES"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Date de mise en service"), edDateDeb);
    form->addRow(QStringLiteral("Retrait de service"), edDateFin);
    form->addRow(QStringLiteral("Montant Achat"), edAchat);
    form->addRow(QStringLiteral("Montant Vente"), edVente);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

QWidget* TFAM038B::buildLogbookPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsCarnet"));
    gridCarnet = own(new TBMDBGrid(page));
    gridCarnet->setObjectName(QStringLiteral("gridCarnet"));
    // LIB_TYPE_ENT is the lookup field added in buildData, so the grid shows the type's label
    // instead of the number held in TYPE_ENT. The grid is not set read-only: entries of the log
    // book are made in it.
    addColumns(gridCarnet,
               {{"DATE_ENT", "Date"},
                {"LIB_TYPE_ENT", "Type d'entretien"},
                {"KM_ENT", "Kilométrage"},
                {"CARBURANT_ENT", "Carburant"},
                {"MONTANT_ENT", "Montant"},
                {"CHEQUE_N_ENT", "N° chéque"},
                {"OBS_ENT", "Observations"}});
    gridCarnet->SetDataSource(DSCarnet);
    (new QVBoxLayout(page))->addWidget(gridCarnet);
    return page;
}

QWidget* TFAM038B::buildReservationPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsReservations"));
    auto* group = new QGroupBox(QStringLiteral(" Réservation des ressources"), page);
    // The three boxes write the flags that the resource list draws as pictures. Nothing here ties
    // them together: ticking one neither sets, clears nor disables another.
    const auto box = [&](const QString& name, const QString& text, const QString& column) {
        auto* control = own(new ui::DBCheckBox(text, group));
        control->setObjectName(name);
        control->setDataSource(dsDetail);
        control->setDataField(column);
        return control;
    };
    ckReservation = box(QStringLiteral("ckReservation"),
                        QStringLiteral("réservation soumise à validation par le groupe habilité à la gestion des "
                                       "ressources ou par le responsable"),
                        QStringLiteral("RESERVATION_RES"));
    ckAlertResp =
        box(QStringLiteral("ckAlertResp"), QStringLiteral("Alerte de demande de réservation au responsable uniquement"),
            QStringLiteral("RESA_RESP_ALERT_RES"));
    ckValidResp = box(QStringLiteral("ckValidResp"), QStringLiteral("Seul le responsable peut valider la réservation"),
                      QStringLiteral("RESA_RESP_VALID_RES"));
    gridNoResa = own(new TBMDBGrid(group));
    gridNoResa->setObjectName(QStringLiteral("gridNoResa"));
    // The single column is the lookup on QGroup; the resource's number is not shown because
    // QNoResa fills it in by itself.
    addColumns(gridNoResa, {{"LIBELLE_GRP", "Groupe"}});
    gridNoResa->SetDataSource(DSNoResa);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(ckReservation);
    layout->addWidget(ckAlertResp);
    layout->addWidget(ckValidResp);
    layout->addWidget(new QLabel(QStringLiteral("Exclure de la validation les groupes suivants :"), group));
    layout->addWidget(gridNoResa, 1);
    (new QVBoxLayout(page))->addWidget(group);
    return page;
}

QWidget* TFAM038B::buildHistoryPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsHistorique"));
    gridHisto = own(new TBMDBGrid(page));
    gridHisto->setObjectName(QStringLiteral("gridHisto"));
    addColumns(gridHisto,
               {{"LIB_HISTO", "Action"},
                {"DATE_ACTION_HISTO", "Date action"},
                {"LIB_STATUT_RESERVATION_HISTO", "Statut résa"},
                {"DATE_DEB_PLAN_RES_HISTO", "Début résa"},
                {"DATE_FIN_PLAN_RES_HISTO", "Fin résa"},
                {"FULL_NOM_CONS_RES_HISTO", "Agent résa"},
                {"FULL_NOM_CONS_MODIF_HISTO", "Agent modif"}});
    // The query behind this grid is read-only as well, so the history cannot be changed from this
    // tab.
    gridHisto->SetReadOnly(true);
    gridHisto->setProperty(TRUOForm::RowsFixedProperty, true);
    gridHisto->SetDataSource(DSHisto);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Historique des actions de réservations sur cette ressource"), page));
    layout->addWidget(gridHisto, 1);
    return page;
}

// Lists still open are kept as they are, so a second call reads again only those that were closed.
// QCons is not among them: its SQL depends on the responsible of the record, known only once the
// base has opened it, and afterRecordOpen takes care of it.
void TFAM038B::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    // The choices first, so that the record and its rows show their names;
    // a save's commit closed them.
    for (db::Query* list : {QType, QAntenne, QTypeEnt, QGroup})
        if (!list->active())
            list->open();
    // The base takes a new resource's own lock after its first save.
    TFMainDetData::SetData(mMode, mKey, mParentForm);
}

void TFAM038B::afterRecordOpen()
{
    const QVariant number = QDetail->fieldByName(QStringLiteral("NUM_RES"))->value();
    // A new record has no number yet: its lists are empty until it is saved.
    const QVariant bound = number.isNull() ? QVariant(-1) : number;
    // Each query is closed before its parameter changes, so that it runs again with the new number
    // instead of keeping the rows of the previous record. Resource 12 binds 12 in all three; a
    // resource not yet saved binds -1.
    for (db::Query* detail : {QCarnet, QNoResa, QHisto}) {
        detail->close();
        detail->setParam(QStringLiteral("NUM_RES"), bound);
        detail->open();
    }
    // Both calls read QDetail, so they belong after its opening: one takes NUM_RESP_RES to build
    // the list of responsibles, the other TYPE_RES to decide on the log book tab.
    reopenResponsibles();
    showLogbookForType();
}

void TFAM038B::reopenResponsibles()
{
    // Passes the number of the record's present responsible to GetSQLCons, or 0 when the column is
    // null or the record is closed. The query is opened only after its text has been set, then
    // read to the end at once.
    const QVariant responsible =
        QDetail->active() ? QDetail->fieldByName(QStringLiteral("NUM_RESP_RES"))->value() : QVariant();
    TMainData::GetSQLCons(QCons, QStringLiteral("FIC_RESSOURCE"), responsible.isNull() ? 0 : responsible.toInt());
    QCons->open();
    QCons->fetchAll();
}

void TFAM038B::showLogbookForType()
{
    // A closed record counts as no vehicle, so the tab is hidden then too. TYPE_RES is read only
    // when QDetail is active.
    const bool vehicle =
        QDetail->active() && QDetail->fieldByName(QStringLiteral("TYPE_RES"))->asInteger() == kVehicleType;
    // Hiding a tab leaves its index unchanged, so indexOf finds the page whether it is visible or
    // not. When the tab is already in the wanted state nothing is touched, which matters because
    // m_typeLink calls this for changes that have nothing to do with the type.
    const int index = pgCTRL->indexOf(tsCarnet);
    if (pgCTRL->isTabVisible(index) == vehicle)
        return;
    // Hiding the page shown moves to another one: no saving for that.
    m_turning = true;
    pgCTRL->setTabVisible(index, vehicle);
    // Qt may have moved to another tab, and pageChanging ignored that move because of m_turning.
    // The page is therefore read back here; otherwise a later refusal in pageChanging would return
    // to the tab just hidden.
    m_page = pgCTRL->currentIndex();
    m_turning = false;
}

bool TFAM038B::logbookShown() const
{
    return pgCTRL->isTabVisible(pgCTRL->indexOf(tsCarnet));
}

void TFAM038B::showLogbookPage()
{
    // Brings the tab's visibility up to date first, then moves to it only if it is shown. For a
    // resource that is not a vehicle the current page stays. The move goes through pageChanging
    // like a click, so ChangePage can still refuse it.
    showLogbookForType();
    if (logbookShown())
        pgCTRL->setCurrentWidget(tsCarnet);
}

void TFAM038B::pageChanging(int index)
{
    if (m_turning)
        return;
    // currentChanged arrives once the tab has already turned, so a refusal means going back. With
    // m_page at 0 and a click on tab 3, an accepted change sets m_page to 3; a refused one puts
    // tab 0 back. m_turning is raised around that return, or its own signal would call ChangePage
    // a second time.
    if (ChangePage()) {
        m_page = index;
        return;
    }
    m_turning = true;
    pgCTRL->setCurrentIndex(m_page);
    m_turning = false;
}

QVariant TFAM038B::recordNumber()
{
    // Posting draws the generated number, without which a dependent row would be stored with no
    // resource. It happens only while the record is being edited and has no number; an existing
    // resource under edit is not posted here. The post also runs beforeRecordPost, so the
    // resource's own text checks apply before the dependent row goes on.
    if (QDetail->isEditing() && QDetail->fieldByName(QStringLiteral("NUM_RES"))->isNull())
        QDetail->post();
    return QDetail->fieldByName(QStringLiteral("NUM_RES"))->value();
}

void TFAM038B::beforeRecordPost()
{
    // The second text of each pair repeats the caption of the control on the resource page, so the
    // two should be changed together.
    planning::refuseLongTexts(*QDetail,
                              {{"LIBELLE_RES", "Désignation"},
                               {"NUM_SERIE_RES", "N° de série - Immatriculation"},
                               {"OBS_RES", "Observations"}});
}

void TFAM038B::FormShow()
{
    TFMainDetData::FormShow();
    TFormServices* s = TFormKit::services();
    // The rights are applied once per window, however often it is shown. The flag is set only
    // after services have been found, so a showing without them leaves the check for the next one.
    if (!s || m_rightsChecked)
        return;
    m_rightsChecked = true;
    // Level 1 is tested first: without it the data is hidden and level 2 is not asked. With level
    // 1 but not level 2 the record stays visible and is locked. These are the levels the list uses
    // for its panel and its add button.
    if (!s->AllowAccess(QStringLiteral("FIC_RESSOURCE"), 1))
        HideData(true);
    else if (!s->AllowAccess(QStringLiteral("FIC_RESSOURCE"), 2))
        LockData(true);
}
