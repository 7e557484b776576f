/*
 * Edits one letter (GEN_COURRIER) on three tabs: its main fields and sender, the contacts linked
 * to it, and its text body. The letter goes through QDetail and is written on post, while the
 * links in LIA_INDIV_COURRIER are written at once by separate statements that need the letter's
 * number. Leaving the first tab therefore goes through ChangePage, and adding a contact is refused
 * while numCou() gives -1. Contacts arrive from the pick box, by drag and drop, by expanding a
 * group, or in bulk from a mailing list through SetNewFromPub.
 */
#include "modules/contacts/UAM006B.h"

#include "modules/contacts/UContactListColumns.h"
#include "modules/contacts/UFrmRTF.h"
#include "modules/contacts/UPersonDrag.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainData.h"
#include "core/framework/UMainWindowInterface.h"
#include "core/framework/UStoredSelect.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/job/local_job.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_rich_edit.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The columns the update statements may write. The creation and modification dates are left out
// because the form shows them read-only, and FULL_NOM_CONS because it comes from the joined view
// and not from GEN_COURRIER. A new editable field must be added here to be stored.
const QStringList kWrittenColumns = {QStringLiteral("NUM_COU"),
                                     QStringLiteral("TYPE_COU"),
                                     QStringLiteral("DATE_COU"),
                                     QStringLiteral("NUM_CARNET_COU"),
                                     QStringLiteral("NUM_ADM_COU"),
                                     QStringLiteral("LIBELLE_COU"),
                                     QStringLiteral("OBSERVATION_COU"),
                                     QStringLiteral("NUM_CONS_COU"),
                                     QStringLiteral("COUT_COU"),
                                     QStringLiteral("NUM_EXPEDITEUR_COU"),
                                     QStringLiteral("SEQ_EXPEDITEUR_COU"),
                                     QStringLiteral("COURRIER_COU"),
                                     QStringLiteral("NUM_CONS_MODIF_COU")};

// Shared by linkContact and the bulk job of SetNewFromPub. SEQ_INDIV_COU is fixed at 0, and the
// delete in btDelIndivClick filters on the same 0, so the two statements must change together.
const QString kLinkInsert = QStringLiteral("INSERT INTO LIA_INDIV_COURRIER(NUM_COU, NUM_INDIV_COU, SEQ_INDIV_COU, "
                                           "NUM_SUIV_COU) VALUES (:NUM_COU, :NUM_INDIV_COU, 0, :NUM_SUIV_COU)");

QWidget* page(QTabWidget* pages, const QString& name, const QString& title)
{
    auto* made = new QWidget(pages);
    made->setObjectName(name);
    pages->addTab(made, title);
    return made;
}

} // namespace

// Read by QDetailBeforePost before each post. The labels repeat the captions on the first tab, so
// that the message names the field as the user sees it. The array size is part of the declaration,
// so a fourth limit needs the 3 changed there too.
const TFAM006B::TextLimit TFAM006B::kTextLimits[3] = {
    {"NUM_ADM_COU", "N°Administratif", 50},
    {"LIBELLE_COU", "Libellé", 50},
    {"OBSERVATION_COU", "Observations", 500},
};

// For the label "Libellé" and the limit 50 this gives "Le champ « Libellé » ne peut pas dépasser
// 50 caractères."
QString TFAM006B::tooLongMessage(const QString& label, int length)
{
    return QStringLiteral("Le champ « %1 » ne peut pas dépasser %2 caractères.").arg(label).arg(length);
}

QString TFAM006B::cancelledMessage(int links)
{
    return QStringLiteral("Création interrompue : le courrier est enregistré avec %1 interlocuteur(s).").arg(links);
}

// The queries must exist before the pages, because buildPages wraps them in data sources and binds
// the boxes and the grid to them.
TFAM006B::TFAM006B(QWidget* parent) : TFMainDetData(parent)
{
    buildData();
    buildPages();
    resize(720, 520);
}

TFAM006B::~TFAM006B() = default;

// Sets up the letter's statements and the lookup queries, without opening any of them. The lookups
// share trDetail with the letter, so they read inside the same transaction.
void TFAM006B::buildData()
{
    const TFormKit kit(this);
    QDetail->setSql(QStringList{
        QStringLiteral("select C.*, V.FULL_NOM_CONS"),
        QStringLiteral("from GEN_COURRIER C left join V_GEN_CONSEILLER V on V.NUM_CONS = C.NUM_CONS_MODIF_COU"),
        QStringLiteral("where C.NUM_COU=:pNUM_COU")});
    QDetail->setKeyFields(QStringLiteral("NUM_COU"));
    // The number is drawn only when the record is posted. Until then NUM_COU is null in a new
    // letter, which is what numCou() and SetTypCou() rely on to recognise one.
    QDetail->setGenerator(QStringLiteral("NUM_COU"), QStringLiteral("INC_NUM_COU"), db::GeneratorMode::OnPost);
    upDetail->setTableStatements(QStringLiteral("GEN_COURRIER"), {QStringLiteral("NUM_COU")}, kWrittenColumns);
    // Has to return the same columns as the select above, the joined FULL_NOM_CONS included, or
    // the refreshed row would not match the open one. Only the parameter differs: here it bears
    // the key column's own name.
    upDetail->setRefreshSQL(QStringLiteral("select C.*, V.FULL_NOM_CONS from GEN_COURRIER C left join "
                                           "V_GEN_CONSEILLER V on V.NUM_CONS = C.NUM_CONS_MODIF_COU "
                                           "where C.NUM_COU = :NUM_COU"));
    TFormKit::addHandler(QDetail->events.afterOpen, [this](db::DataSet&) { QDetailAfterOpen(); });
    TFormKit::addHandler(QDetail->events.beforePost, [this](db::DataSet&) { QDetailBeforePost(); });

    QIndiv = kit.query(QStringLiteral("QIndiv"), trDetail);
    QIndiv->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_LIA_INDIV_COURRIER"),
                               QStringLiteral("where NUM_COU = :NUM_COU"),
                               QStringLiteral("order by FULL_NOM_INDIV_COU")});
    QIndiv->setReadOnly(true);
    // The parameter :NUM_COU bears the name of the letter's column and is filled through dsDetail;
    // no method here sets it. The query is read-only: links are written through QIns and the list
    // is then reopened.
    QIndiv->setDataSource(dsDetail);

    // Rebuilt for the letter's agent once the record is open.
    QRefCons = kit.query(QStringLiteral("QRefCons"), trDetail);
    QRefCons->setSql(QStringList{QStringLiteral("select NUM_CONS, FULL_NOM_CONS"),
                                 QStringLiteral("from V_GEN_CONSEILLER"),
                                 QStringLiteral("order by NOM_CONS, PNOM_CONS")});
    QRefCons->setReadOnly(true);
    ui::ComponentList::setTag(QRefCons, 125);

    QRefCarnet = kit.query(QStringLiteral("QRefCarnet"), trDetail);
    QRefCarnet->setSql(QStringList{QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP"), QStringLiteral("from REF_SP"),
                                   QStringLiteral("where NUM_CAT_REF_SP = 960"),
                                   QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
    QRefCarnet->setReadOnly(true);

    QRefIndiv = kit.query(QStringLiteral("QRefIndiv"), trDetail);
    QRefIndiv->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                                  QStringLiteral("where num_adr = :NUM_EXPEDITEUR_COU"),
                                  QStringLiteral("order by NOM_ADR")});
    QRefIndiv->setReadOnly(true);
    QRefIndiv->setDataSource(dsDetail);

    QRefIndiv2 = kit.query(QStringLiteral("QRefIndiv2"), trDetail);
    QRefIndiv2->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                                   QStringLiteral("where num_adr = :PNUM_ADR"), QStringLiteral("order by NOM_ADR")});
    QRefIndiv2->setReadOnly(true);
    // Gives the parameter a value from the start, so that openContactsList can open the query
    // before any contact has been picked.
    QRefIndiv2->setParam(QStringLiteral("PNUM_ADR"), -1);
    ui::ComponentList::setTag(QRefIndiv2, 125);

    QRefSuiv = kit.query(QStringLiteral("QRefSuiv"), trDetail);
    QRefSuiv->setSql(QStringList{
        QStringLiteral("select NUM_SUIV, LIB_ACT_SUIV, NUM_ADM_SUIV, "
                       "cast(coalesce(LIB_ACT_SUIV, '') || ' : ' || coalesce(NUM_ADM_SUIV, '') as varchar(120)) "
                       "as LIB_SUIV"),
        QStringLiteral("from V_GEN_SUIV_EN_COURS"), QStringLiteral("where NUM_INDIV_SUIV = :NUM_ADR"),
        QStringLiteral("order by LIB_ACT_SUIV")});
    QRefSuiv->setReadOnly(true);
    ui::ComponentList::setTag(QRefSuiv, 125);

    QIns = kit.query(QStringLiteral("QIns"), trDetail);
    ui::ComponentList::setTag(QIns, 125);
}

// Creates the widgets tab by tab and binds them. Boxes given dsDetail write into the letter's
// record; CbIndiv and CbSuivi have no data source of their own, so what they show is only a choice
// waiting for btAddIndiv.
void TFAM006B::buildPages()
{
    const TFormKit kit(this);
    // Names the source after its query by dropping the first letter: QRefCarnet gives DSRefCarnet.
    const auto sourceOf = [&kit](db::Query* query) {
        return kit.dataSource(QStringLiteral("DS") + query->objectName().mid(1), query);
    };
    const auto edit = [this](QWidget* parent, const QString& column) {
        auto* made = own(new ui::DBEdit(parent));
        made->setObjectName(QStringLiteral("ed") + column);
        made->setDataSource(dsDetail);
        made->setDataField(column);
        return made;
    };
    const auto lookup = [this](QWidget* parent, const QString& name, db::DataSource* list, const QString& key,
                               const QString& shown) {
        auto* combo = own(new ui::DBLookupComboBox(parent));
        combo->setObjectName(name);
        combo->setListSource(list);
        combo->setKeyField(key);
        combo->setListField(shown);
        return combo;
    };

    pcCourrier = own(new QTabWidget(panForm));
    pcCourrier->setObjectName(QStringLiteral("pcCourrier"));
    tsCourrier = page(pcCourrier, QStringLiteral("tsCourrier"), QStringLiteral("Courrier"));
    tsInterlocuteur = page(pcCourrier, QStringLiteral("tsInterlocuteur"), QStringLiteral("Interlocuteur"));
    tsDetail = page(pcCourrier, QStringLiteral("tsDetail"), QStringLiteral("Détail"));
    (new QVBoxLayout(panForm))->addWidget(pcCourrier);
    m_currentPage = tsCourrier;
    // Connected after the tabs are added, because QTabWidget already signals a change of page when
    // it receives its first one, and pageChanged must not run on a half-built form.
    connect(pcCourrier, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });

    // "Courrier": the letter itself and its sender.
    auto* form = new QFormLayout(tsCourrier);
    edNumCou = edit(tsCourrier, QStringLiteral("NUM_COU"));
    edNumCou->setReadOnly(true);
    form->addRow(QStringLiteral("N°"), edNumCou);
    rgTypeCou = own(new ui::DBRadioGroup(tsCourrier));
    rgTypeCou->setObjectName(QStringLiteral("rgTypeCou"));
    rgTypeCou->setTitle(QStringLiteral("Type de courrier"));
    // The second list holds the values stored in TYPE_COU for the captions of the first, in the
    // same order: "Entrant" stores E and "Sortant" stores S.
    rgTypeCou->setItems({QStringLiteral("Entrant"), QStringLiteral("Sortant")},
                        {QStringLiteral("E"), QStringLiteral("S")});
    rgTypeCou->setDataSource(dsDetail);
    rgTypeCou->setDataField(QStringLiteral("TYPE_COU"));
    form->addRow(rgTypeCou);
    edDateCou = own(new ui::DBDateEdit(tsCourrier));
    edDateCou->setObjectName(QStringLiteral("edDATE_COU"));
    edDateCou->setDataSource(dsDetail);
    edDateCou->setDataField(QStringLiteral("DATE_COU"));
    form->addRow(QStringLiteral("Date"), edDateCou);
    CbCarnet = lookup(tsCourrier, QStringLiteral("CbCarnet"), sourceOf(QRefCarnet), QStringLiteral("NUM_REF_SP"),
                      QStringLiteral("LIBELLE_REF_SP"));
    CbCarnet->setDataSource(dsDetail);
    CbCarnet->setDataField(QStringLiteral("NUM_CARNET_COU"));
    form->addRow(QStringLiteral("Carnet"), CbCarnet);
    edNumAdm = edit(tsCourrier, QStringLiteral("NUM_ADM_COU"));
    form->addRow(QStringLiteral("N°Administratif"), edNumAdm);
    edLibelle = edit(tsCourrier, QStringLiteral("LIBELLE_COU"));
    form->addRow(QStringLiteral("Libellé"), edLibelle);
    edObservation = edit(tsCourrier, QStringLiteral("OBSERVATION_COU"));
    form->addRow(QStringLiteral("Observations"), edObservation);
    CbCons = lookup(tsCourrier, QStringLiteral("CbCons"), sourceOf(QRefCons), QStringLiteral("NUM_CONS"),
                    QStringLiteral("FULL_NOM_CONS"));
    CbCons->setDataSource(dsDetail);
    CbCons->setDataField(QStringLiteral("NUM_CONS_COU"));
    form->addRow(QStringLiteral("Agent"), CbCons);
    edCout = edit(tsCourrier, QStringLiteral("COUT_COU"));
    form->addRow(QStringLiteral("Coût (en €) :"), edCout);

    auto* sender = new QGroupBox(QStringLiteral("Expéditeur (si différent de l'entreprise )"), tsCourrier);
    sender->setObjectName(QStringLiteral("gbExpediteur"));
    auto* senderRow = new QHBoxLayout(sender);
    CbExpediteur = lookup(sender, QStringLiteral("CbExpediteur"), sourceOf(QRefIndiv), QStringLiteral("NUM_ADR"),
                          QStringLiteral("NOM_ADR;ADRESSE4_ADR"));
    CbExpediteur->setDataSource(dsDetail);
    CbExpediteur->setDataField(QStringLiteral("NUM_EXPEDITEUR_COU"));
    CbExpediteur->setEmptyValue(QStringLiteral("Saisir la première lettre pour charger la liste"));
    CbExpediteur->setDropDownRows(15);
    CbExpediteur->onCloseUp = [this](ui::DBLookupComboBox& combo) { ListIndivCloseUp(&combo); };
    // Sends the box's keys and drops through eventFilter, which loads the list from the typed
    // letter and accepts persons dragged onto the box.
    CbExpediteur->installEventFilter(this);
    CbExpediteur->setAcceptDrops(true);
    senderRow->addWidget(CbExpediteur, 1);
    btExpediteur = own(new QToolButton(sender));
    btExpediteur->setObjectName(QStringLiteral("btExpediteur"));
    btExpediteur->setIcon(ui::MenuImages::instance().icon(3));
    connect(btExpediteur, &QToolButton::clicked, this, [this] { btExpediteurClick(); });
    senderRow->addWidget(btExpediteur);
    form->addRow(sender);

    // "Interlocuteur": the contacts concerned.
    auto* contacts = new QVBoxLayout(tsInterlocuteur);
    auto* pick = new QHBoxLayout;
    CbIndiv = lookup(tsInterlocuteur, QStringLiteral("CbIndiv"), sourceOf(QRefIndiv2), QStringLiteral("NUM_ADR"),
                     QStringLiteral("NOM_ADR;ADRESSE4_ADR"));
    CbIndiv->setEmptyValue(QStringLiteral("Saisir la première lettre pour charger la liste"));
    CbIndiv->setDropDownRows(15);
    CbIndiv->onCloseUp = [this](ui::DBLookupComboBox& combo) {
        ListIndivCloseUp(&combo);
        openFollowUps();
    };
    // The index changes when a contact is picked by keyboard or set by code, without the list ever
    // closing, so onCloseUp alone would miss it. When both fire for one choice, openFollowUps
    // ignores the second call.
    connect(CbIndiv, &QComboBox::currentIndexChanged, this, [this] { openFollowUps(); });
    CbIndiv->installEventFilter(this);
    CbIndiv->setAcceptDrops(true);
    pick->addWidget(CbIndiv, 1);
    lbSuivi = kit.label(tsInterlocuteur, QStringLiteral("lbSuivi"), QStringLiteral("Suivi"));
    pick->addWidget(lbSuivi);
    CbSuivi = lookup(tsInterlocuteur, QStringLiteral("CbSuivi"), sourceOf(QRefSuiv), QStringLiteral("NUM_SUIV"),
                     QStringLiteral("LIB_SUIV"));
    pick->addWidget(CbSuivi, 1);
    btAddIndiv = kit.button(tsInterlocuteur, QStringLiteral("btAddIndiv"), QStringLiteral("&Ajouter"), 167);
    btDelIndiv = kit.button(tsInterlocuteur, QStringLiteral("btDelIndiv"), QStringLiteral("&Retirer"), 166);
    connect(btAddIndiv, &QPushButton::clicked, this, [this] { btAddIndivClick(); });
    connect(btDelIndiv, &QPushButton::clicked, this, [this] { btDelIndivClick(); });
    pick->addWidget(btAddIndiv);
    pick->addWidget(btDelIndiv);
    contacts->addLayout(pick);
    contacts->addWidget(new QLabel(QStringLiteral("Liste des interlocuteurs concernés :"), tsInterlocuteur));
    gridIndiv = own(new TBMDBGrid(tsInterlocuteur));
    gridIndiv->setObjectName(QStringLiteral("gridIndiv"));
    for (const auto& [field, title] :
         {std::pair{"EST_SOC_INDIV_COU", " "}, std::pair{"FULL_NOM_INDIV_COU", "Interlocuteur"},
          std::pair{"LIBELLE_SUIV_COU", "Suivi"}}) {
        TDBGColumn* column = gridIndiv->Columns().Add();
        column->setFieldName(QLatin1String(field));
        column->Title()->SetCaption(QString::fromUtf8(title));
    }
    gridIndiv->Columns()[0]->SetWidth(24);
    TDBGridOptions options = gridIndiv->Options();
    options += dgRowSelect;
    options += dgAutoFitColumns;
    gridIndiv->SetOptions(options);
    gridIndiv->SetReadOnly(true);
    gridIndiv->SetDataSource(sourceOf(QIndiv));
    // Draws an icon in the first column in place of its number: 7 when EST_SOC_INDIV_COU is 1,
    // otherwise 3. The cell is filled first, so that nothing already drawn shows behind the icon.
    // Other columns, and a closed or empty list, are left as they are.
    gridIndiv->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                         TCustomMDBGrid::DrawState) {
        if (column->FieldName() != QLatin1String("EST_SOC_INDIV_COU") || !QIndiv->active() || QIndiv->isEmpty())
            return;
        canvas.fillRect(rect, column->Color());
        const int kind = QIndiv->fieldByName(QStringLiteral("EST_SOC_INDIV_COU"))->asInteger();
        TContactListColumns::paintKindIcon(canvas, rect, kind == 1 ? 7 : 3, 1);
    };
    // Opens the contact of the current row in its own form. A number of 0 or less, or a missing
    // main window, opens nothing.
    gridIndiv->OnDblClick = [this](TCustomMDBGrid*) {
        if (!QIndiv->active() || QIndiv->isEmpty())
            return;
        const int contact = QIndiv->fieldByName(QStringLiteral("NUM_INDIV_COU"))->asInteger();
        if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow; main && contact > 0)
            main->CreateUAM009C(contact, QIndiv->fieldByName(QStringLiteral("EST_SOC_INDIV_COU"))->asInteger(), nullptr,
                                QIndiv->fieldByName(QStringLiteral("FULL_NOM_INDIV_COU"))->asString(), 0);
    };
    contacts->addWidget(gridIndiv, 1);

    // "Détail": the stamps and the body.
    auto* detail = new QVBoxLayout(tsDetail);
    auto* stamps = new QHBoxLayout;
    edDateCre = edit(tsDetail, QStringLiteral("DATE_CRE_COU"));
    edDateMod = edit(tsDetail, QStringLiteral("DATE_MOD_COU"));
    edModifPar = edit(tsDetail, QStringLiteral("FULL_NOM_CONS"));
    for (auto [label, box] :
         {std::pair{"Créé le", edDateCre}, std::pair{"Modifiée le", edDateMod}, std::pair{"Par...", edModifPar}}) {
        box->setReadOnly(true);
        stamps->addWidget(new QLabel(QString::fromUtf8(label), tsDetail));
        stamps->addWidget(box, 1);
    }
    detail->addLayout(stamps);
    detail->addWidget(new QLabel(QStringLiteral("Corps du courrier"), tsDetail));
    frmRTFCou = own(new TFrmRTF(tsDetail));
    frmRTFCou->setObjectName(QStringLiteral("frmRTFCou"));
    frmRTFCou->RTFEdit->setDataSource(dsDetail);
    frmRTFCou->RTFEdit->setDataField(QStringLiteral("COURRIER_COU"));
    detail->addWidget(frmRTFCou, 1);
}

void TFAM006B::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    TFMainDetData::SetData(mMode, mKey, mParentForm);
}

// Returns -1 when the record is closed or its number is still null, so callers need one test,
// numCou() < 0, for "there is no stored letter to link to".
int TFAM006B::numCou() const
{
    if (!QDetail->active())
        return -1;
    db::Field* number = QDetail->findField(QStringLiteral("NUM_COU"));
    return number && !number->isNull() ? number->asInteger() : -1;
}

// Prefills a letter being created with TYPE_COURRIER, today's date and NUM_CARNET. It has to be
// called once QDetail is open and before the first save: with a number already given it returns at
// once, so it cannot overwrite the values of a stored letter.
void TFAM006B::SetTypCou()
{
    if (FEditMode != ruAppend || !QDetail->active() || numCou() >= 0)
        return;
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("TYPE_COU"))->setValue(TYPE_COURRIER);
    QDetail->fieldByName(QStringLiteral("DATE_COU"))->setValue(QDate::currentDate());
    QDetail->fieldByName(QStringLiteral("NUM_CARNET_COU"))->setValue(NUM_CARNET);
}

void TFAM006B::QDetailAfterOpen()
{
    RefreshAllDataset();
    db::Field* agent = QDetail->findField(QStringLiteral("NUM_CONS_COU"));
    // The letter's present agent is passed along, or -1 when there is none, because the agent list
    // is built for that person. This must come before the open, which runs the statement set here.
    TMainData::GetSQLCons(QRefCons, QStringLiteral("FIC_COURRIER"),
                          agent && !agent->isNull() ? agent->asInteger() : -1);
    QRefCons->open();
    QRefCons->fetchAll();
    // If the record is opened again while the contacts tab is showing, pageChanged does not run,
    // so the pick list has to be reopened here.
    if (pcCourrier->currentWidget() == tsInterlocuteur)
        openContactsList();
}

// Runs before each post. An exception thrown here stops the post, and since the limits are tested
// first, a refused record has not yet received the user number or the sender's sequence.
void TFAM006B::QDetailBeforePost()
{
    // The server would refuse the text in English; the user keeps it and is told the limit.
    for (const TextLimit& limit : kTextLimits) {
        db::Field* field = QDetail->fieldByName(QLatin1String(limit.field));
        // The limit itself is allowed: 50 characters in LIBELLE_COU pass and 51 are refused. The
        // size is counted in QString's UTF-16 units, not in bytes.
        if (!field->isNull() && field->asString().size() > limit.length)
            throw db::DatabaseError(tooLongMessage(QString::fromUtf8(limit.label), limit.length));
    }
    QDetail->fieldByName(QStringLiteral("NUM_CONS_MODIF_COU"))->setValue(Session::current().userNumber);
    QDetail->fieldByName(QStringLiteral("SEQ_EXPEDITEUR_COU"))->setValue(0);
}

void TFAM006B::FormShow()
{
    TFMainDetData::FormShow();
    frmRTFCou->SetupRuler();
    TFormServices* services = TFormKit::services();
    // Without the ID_SUIVIS module the follow-up box is disabled as well as hidden, because
    // chosenFollowUp tests whether it is enabled before reading it. When no services are available
    // the follow-up stays visible.
    if (services && !services->ModuleActive(QStringLiteral("ID_SUIVIS"))) {
        lbSuivi->hide();
        CbSuivi->hide();
        CbSuivi->setEnabled(false);
        // The count guards against a form shown twice: the first pass leaves two columns, so the
        // next one deletes nothing.
        if (gridIndiv->Columns().Count() > 2)
            gridIndiv->Columns().Delete(2);
    }
}

void TFAM006B::FormClose()
{
    TFMainDetData::FormClose();
}

// Greying the buttons is not enough, as contacts and senders can also be dropped and addContact
// can be called directly. Those paths test m_readOnly.
void TFAM006B::LockData(bool GrantCause)
{
    TFMainDetData::LockData(GrantCause);
    m_readOnly = true;
    btAddIndiv->setEnabled(false);
    btDelIndiv->setEnabled(false);
}

bool TFAM006B::ChangePage()
{
    return TFMainDetData::ChangePage();
}

// Lets the user leave the first tab only if ChangePage succeeds. Going back to the first tab needs
// no save.
void TFAM006B::pageChanged(int index)
{
    if (m_changingPage)
        return;
    QWidget* target = pcCourrier->widget(index);
    // Both ChangePage and setCurrentWidget may change the tab and so call this method again;
    // m_changingPage makes those inner calls return at once. On failure the tabs go back to
    // m_currentPage, which is still the page being left because it is only updated further down.
    if (target != tsCourrier) {
        // A new letter is saved first, so that its links have its number.
        m_changingPage = true;
        const bool saved = ChangePage();
        pcCourrier->setCurrentWidget(saved ? target : m_currentPage);
        m_changingPage = false;
        if (!saved)
            return;
    }
    m_currentPage = target;
    if (target == tsInterlocuteur)
        openContactsList();
    frmRTFCou->Valider();
    frmRTFCou->Reload();
}

// Reopens the pick list on the contact now chosen. With nothing chosen the parameter keeps its
// previous value. It is addressed by position, so this does not depend on the name used in the
// current statement.
void TFAM006B::openContactsList()
{
    const QVariant key = CbIndiv->keyValue();
    QRefIndiv2->close();
    if (key.isValid() && !key.isNull())
        QRefIndiv2->setParam(QRefIndiv2->paramName(0), key);
    QRefIndiv2->open();
    CbIndiv->reloadList();
}

// Loads the follow-ups of the contact in CbIndiv. Choosing contact 12 opens the list and keeps 12
// in m_followUpsOf; another signal for 12 returns early and leaves CbSuivi alone; contact 15
// reloads it. If QRefSuiv has been closed in the meantime, the list is loaded again even for the
// same contact.
void TFAM006B::openFollowUps()
{
    // The box's list is refilled whenever its rows move: the follow-up
    // chosen stays while the contact does.
    const QVariant key = CbIndiv->keyValue();
    if (QRefSuiv->active() && key.isValid() && m_followUpsOf == key)
        return;
    m_followUpsOf = key;
    QRefSuiv->close();
    // No contact means no follow-ups: the query stays closed and the box is reloaded, so that it
    // does not go on offering those of the previous contact.
    if (!key.isValid() || key.isNull()) {
        CbSuivi->reloadList();
        return;
    }
    QRefSuiv->setParam(QStringLiteral("NUM_ADR"), key);
    QRefSuiv->open();
    CbSuivi->reloadList();
}

// Collects the contacts by walking QIndiv itself, the dataset shown in the grid, and then puts the
// cursor back on the row it had. A closed list gives an empty result.
QList<int> TFAM006B::linkedContacts() const
{
    QList<int> contacts;
    if (!QIndiv->active())
        return contacts;
    const int keep = QIndiv->recNo();
    QIndiv->first();
    while (!QIndiv->eof()) {
        contacts << QIndiv->fieldByName(QStringLiteral("NUM_INDIV_COU"))->asInteger();
        QIndiv->next();
    }
    if (keep > 0)
        QIndiv->setRecNo(keep);
    return contacts;
}

// Inserts the link directly and then reopens QIndiv. The reopening is not only for display:
// linkedContacts reads that dataset, so without it expandGroup would not see the links it has just
// made and could insert a contact twice. Callers check the letter's number and duplicates
// beforehand.
void TFAM006B::linkContact(int contact, const QVariant& followUp)
{
    QIns->close();
    QIns->setSql(kLinkInsert);
    QIns->setParam(QStringLiteral("NUM_COU"), numCou());
    QIns->setParam(QStringLiteral("NUM_INDIV_COU"), contact);
    QIns->setParam(QStringLiteral("NUM_SUIV_COU"), followUp);
    QIns->execSQL();
    QIndiv->close();
    QIndiv->open();
    QIndiv->fetchAll();
    QIndiv->last();
}

QVariant TFAM006B::chosenFollowUp() const
{
    if (CbSuivi->isEnabled()) {
        const QVariant chosen = CbSuivi->keyValue();
        if (chosen.isValid() && !chosen.isNull())
            return chosen.toInt();
    }
    // A null that still has the type int, stored as NULL in NUM_SUIV_COU: the contact is linked
    // without a follow-up.
    return QVariant(QMetaType::fromType<int>());
}

void TFAM006B::btAddIndivClick()
{
    const QVariant key = CbIndiv->keyValue();
    if (!key.isValid() || key.isNull())
        return;
    // Read before the contact's row is looked up: moving the list refills the boxes.
    const QVariant followUp = chosenFollowUp();
    // Stays 0 when the contact is not found in the pick list, and it is then linked as a single
    // contact. Only kind 2 is expanded as a group.
    int kind = 0;
    if (QRefIndiv2->active() && !QRefIndiv2->isEmpty())
        if (QRefIndiv2->locate(QStringLiteral("NUM_ADR"), key))
            kind = QRefIndiv2->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger();
    addContact(key.toInt(), kind, followUp);
}

// For callers that have a contact but no follow-up in hand: whatever CbSuivi shows at that moment
// is used.
void TFAM006B::addContact(int contact, int kind)
{
    addContact(contact, kind, chosenFollowUp());
}

// Does nothing, without a message, when the form is locked, the letter has no number yet or the
// contact is already linked. A group gets no link of its own; its members are linked in its place.
void TFAM006B::addContact(int contact, int kind, const QVariant& followUp)
{
    if (m_readOnly || numCou() < 0 || linkedContacts().contains(contact))
        return;
    const TFormKit::CursorOverride wait;
    if (kind == 2) {
        QSet<int> expanded;
        expandGroup(contact, followUp, expanded);
        return;
    }
    linkContact(contact, followUp);
}

// Links the members of a group, going down into the groups it contains, all with the same
// follow-up. Say group 10 holds contact 5 and group 20, and group 20 holds 5 and 10. Contact 5 is
// linked, 20 is expanded, its 5 is skipped as already linked, and its 10 returns at once because
// it is in the expanded set.
void TFAM006B::expandGroup(int group, const QVariant& followUp, QSet<int>& expanded)
{
    // Groups may contain each other: each is expanded once.
    if (expanded.contains(group))
        return;
    expanded.insert(group);
    QList<QPair<int, int>> members;
    {
        // The members are read into a list and this transaction is ended before anything is
        // linked, so no read stays open during the inserts or the recursion.
        db::Transaction read(trDetail->database());
        read.setParams(TStoredSelect::readOnlyParams());
        db::Statement statement(read.database(), &read);
        statement.prepare(QStringLiteral("select EST_SOC_LIA, NUM_INDIV_LIA from V_LIA_INDIV_GRP "
                                         "where NUM_GRP_LIA = ? and SEQ_GRP_LIA = 0"));
        statement.setParam(0, group);
        statement.execute();
        while (statement.fetch())
            members.append({statement.value(0).toInt(), statement.value(1).toInt()});
        statement.close();
        read.commit();
    }
    for (const auto& [kind, member] : members) {
        // Asked again for each member, because an earlier one may have been a group that linked
        // this contact.
        if (linkedContacts().contains(member))
            continue;
        if (kind == 2)
            expandGroup(member, followUp, expanded);
        else
            linkContact(member, followUp);
    }
}

void TFAM006B::btDelIndivClick()
{
    if (m_readOnly || !ui::messages().confirm(DeleteQuestion))
        return;
    if (!QIndiv->active() || QIndiv->isEmpty())
        return;
    QIns->close();
    QIns->setSql(QStringLiteral("DELETE FROM LIA_INDIV_COURRIER WHERE NUM_COU = :NUM_COU AND NUM_INDIV_COU = "
                                ":NUM_INDIV_COU AND SEQ_INDIV_COU = 0"));
    QIns->setParam(QStringLiteral("NUM_COU"), numCou());
    // The contact to remove is the grid's current row, so its number has to be read before QIndiv
    // is closed.
    QIns->setParam(QStringLiteral("NUM_INDIV_COU"), QIndiv->fieldByName(QStringLiteral("NUM_INDIV_COU"))->asInteger());
    QIns->execSQL();
    QIndiv->close();
    QIndiv->open();
}

// Makes the dropped person the sender, starting an edit if needed; it is stored with the next save
// of the letter. A person numbered 0 is ignored.
void TFAM006B::dropSender(const TDraggedPerson& person)
{
    if (!QDetail->active() || person.NUM_ADR == 0)
        return;
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("SEQ_EXPEDITEUR_COU"))->setValue(0);
    QDetail->fieldByName(QStringLiteral("NUM_EXPEDITEUR_COU"))->setValue(person.NUM_ADR);
    ListIndivCloseUp(CbExpediteur);
    CbExpediteur->reloadList();
    CbExpediteur->setKeyValue(person.NUM_ADR);
}

// Only selects the dropped person in CbIndiv; the link is made when the user presses the add
// button, which leaves time to choose a follow-up.
void TFAM006B::dropContact(const TDraggedPerson& person)
{
    if (person.NUM_ADR == 0)
        return;
    const TFormKit::CursorOverride wait;
    QRefIndiv2->close();
    // Puts back the statement for a single address, whatever the query held before, so that the
    // parameter PNUM_ADR exists. The box is reloaded before the key is set, since the key is to be
    // shown from the new rows.
    QRefIndiv2->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                                   QStringLiteral("where num_adr = :PNUM_ADR"), QStringLiteral("order by NOM_ADR")});
    QRefIndiv2->setTag(0);
    QRefIndiv2->setParam(QStringLiteral("PNUM_ADR"), person.NUM_ADR);
    QRefIndiv2->open();
    CbIndiv->reloadList();
    CbIndiv->setKeyValue(person.NUM_ADR);
    openFollowUps();
}

// Opens the sender's form. The kind and name it needs are only in the QRefIndiv row, so nothing
// opens when there is no sender or its row is not found.
void TFAM006B::btExpediteurClick()
{
    db::Field* sender = QDetail->active() ? QDetail->findField(QStringLiteral("NUM_EXPEDITEUR_COU")) : nullptr;
    if (!sender || sender->isNull() || !QRefIndiv->active())
        return;
    if (!QRefIndiv->locate(QStringLiteral("NUM_ADR"), sender->value()))
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM009C(sender->asInteger(), QRefIndiv->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger(),
                            nullptr, QRefIndiv->fieldByName(QStringLiteral("NOM_ADR"))->asString(), 0);
}

bool TFAM006B::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == CbExpediteur || watched == CbIndiv) && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Loads the list for the typed character; keys without a printable character, such as the
        // arrows, load nothing. The event is not consumed here and goes on to the base class.
        if (!typed.isEmpty() && typed.at(0).isPrint())
            ListIndivKeyPress(watched, typed.at(0));
    }
    if ((watched == CbExpediteur || watched == CbIndiv)
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        // In Qt the enter and move events both derive from QDropEvent, so one cast serves for
        // both. Returning true keeps the box's own drag handling from overriding the answer given
        // here.
        auto* drag = static_cast<QDropEvent*>(event);
        if (TPersonDrag::fromSearchGrid(drag) && !m_readOnly)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if ((watched == CbExpediteur || watched == CbIndiv) && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!TPersonDrag::fromSearchGrid(drop) || m_readOnly)
            return true;
        drop->acceptProposedAction();
        const TPersonDrag persons = TPersonDrag::fromMimeData(drop->mimeData());
        if (watched == CbExpediteur)
            dropSender(persons.current);
        else
            dropContact(persons.current);
        return true;
    }
    return TFMainDetData::eventFilter(watched, event);
}

// Fills the letter from mailing list NUM_PUB: takes its title, saves the letter, then links each
// address. Returns the number of links made, or 0 before changing anything if NUM_PUB is 0 or not
// found. m_cancelledLinks stays -1 unless the user cancels, and then holds the same count.
int TFAM006B::SetNewFromPub(int NUM_PUB)
{
    m_cancelledLinks = -1;
    if (NUM_PUB == 0)
        return 0;
    db::Database* database = trDetail->database();
    QVariant title;
    int kind = 0;
    QString storedQuery;
    {
        const TFormKit::CursorOverride wait;
        db::Transaction read(database);
        read.setParams(TStoredSelect::readOnlyParams());
        db::Statement list(database, &read);
        list.prepare(QStringLiteral("select LIBELLE_PUB, ICON_PUB, CODE_SQL_PUB from GEN_PUB_CAT where NUM_PUB = ?"));
        list.setParam(0, NUM_PUB);
        list.execute();
        if (!list.fetch())
            return 0;
        title = list.value(0);
        kind = list.value(1).toInt();
        storedQuery = list.value(2).toString();
        list.close();
        read.commit();
    }

    // The addresses, each contact once: a static list may hold two versions
    // of one contact, a query two rows of it. A refused query links nothing.
    QList<int> addresses;
    std::unique_ptr<TStoredSelect> stored;
    // Kind 2 reads the addresses stored in GEN_PUB_DETAIL and kind 4 runs the list's own query.
    // Any other kind leaves the addresses empty: the letter is still saved with its title, and no
    // link is made.
    if (kind == 2) {
        db::Transaction read(database);
        read.setParams(TStoredSelect::readOnlyParams());
        db::Statement rows(database, &read);
        rows.prepare(QStringLiteral("select NUM_ADR_PDET from GEN_PUB_DETAIL where NUM_PUB_PDET = ?"));
        rows.setParam(0, NUM_PUB);
        rows.execute();
        while (rows.fetch())
            if (!addresses.contains(rows.value(0).toInt()))
                addresses << rows.value(0).toInt();
        rows.close();
        read.commit();
    } else if (kind == 4) {
        stored = std::make_unique<TStoredSelect>(database);
        stored->openMailingList(storedQuery);
        db::Query* rows = stored->query();
        // The set makes the duplicate test quick on a large result, while the list keeps the order
        // of the rows.
        QSet<int> seen;
        for (rows->first(); !rows->eof(); rows->next()) {
            const int address = rows->fieldByName(QStringLiteral("NUM_ADR"))->asInteger();
            if (!seen.contains(address)) {
                seen.insert(address);
                addresses << address;
            }
        }
        stored.reset();
    }

    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(QStringLiteral("LIBELLE_COU"))->setValue(title);
    QDetail->storeChanges();
    // The links are written in a transaction of their own, which can see the letter only once it
    // is committed. The retaining commit keeps trDetail going for the datasets that use it.
    trDetail->commitRetaining();
    const int letter = numCou();

    // Thousands of addresses take a while: the links are made as a job the
    // user may cancel between two addresses; each is committed at once.
    int made = 0;
    bool cancelled = false;
    // The job works on local variables by reference, so it must end before this method does. It
    // uses the number read above and does not touch QDetail.
    job::LocalJob linking([&](job::Progress& progress) {
        progress.setText(QStringLiteral("Création des liens du courrier"));
        db::Transaction write(database);
        db::Statement insert(database, &write);
        for (const int address : addresses) {
            // Tested before each address, so a cancel never falls between an insert and its
            // commit. If cancelAfter returns true at 3, three links are stored, the fourth address
            // is not begun and 3 is returned. With only three addresses the loop ends before that
            // test, and the run counts as complete.
            if (progress.cancelRequested() || (cancelAfter && cancelAfter(made))) {
                cancelled = true;
                return;
            }
            // The commit below ends the transaction, so it has to be started again for each
            // address after the first.
            if (!write.active())
                write.start();
            insert.prepare(kLinkInsert);
            insert.setParam(QStringLiteral("NUM_COU"), letter);
            insert.setParam(QStringLiteral("NUM_INDIV_COU"), address);
            insert.setParam(QStringLiteral("NUM_SUIV_COU"), QVariant());
            insert.execute();
            write.commit();
            // Counted only after the commit, so the number told to the user is the number of links
            // stored.
            ++made;
            progress.setProgress(made, addresses.size());
        }
    });
    {
        ui::JobProgressDialog progressWindow(&linking, QString(), this);
        progressWindow.setMinimumDuration(500);
        // A failed job raises its error again here, which skips the messages and the final save.
        // The letter and the links already committed remain.
        if (!linking.exec())
            linking.rethrowError();
    }
    if (cancelled) {
        m_cancelledLinks = made;
        ui::messages().information(cancelledMessage(made));
    } else {
        ui::messages().information(PubSuccess);
    }
    // Runs after a complete job and after a cancelled one alike, since in both cases the letter
    // and its links made so far are kept.
    btEnregDetClick();
    return made;
}
