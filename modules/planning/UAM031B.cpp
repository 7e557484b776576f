/*
 * Shows and edits one expense note on three tabs: the request, the appointments whose expenses it
 * claims, and its approval and payment. The constructor builds the queries first and then the
 * pages bound to them; SetData loads a note and then refreshes the adviser list, the links, the
 * names and the buttons, in that order. Nearly everything runs in the one transaction trDetail, so
 * a link just added is already seen by the query that offers the remaining appointments. Approval
 * and payment do not pass through the edited record: stamp saves the note, writes the stamp with
 * its own update and loads the note again.
 */
#include "modules/planning/UAM031B.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainLstData.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/planning/UTextLimits.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/component_list.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Tag put on the queries this window opens itself, in reopenConsultants and reopenDetail, because
// their parameters come from the loaded note and have no value before it is read.
constexpr int kOpenedByWindow = 125;

// SQL text for the number of the connected user, pasted into the adviser query. The context
// variable comes back as text, hence the cast before it is compared with NUM_CONS or passed to the
// procedure.
const QString CurrentUser = QStringLiteral("CAST(RDB$GET_CONTEXT('USER_SESSION', 'NUM_CONS') AS INTEGER)");

// Every column the note writes; the creation stamp is the database's.
const QStringList NoteColumns{QStringLiteral("NUM_NFR"),
                              QStringLiteral("LIBELLE_NFR"),
                              QStringLiteral("OBSERVATION_NFR"),
                              QStringLiteral("DATE_DEBUT_NFR"),
                              QStringLiteral("DATE_FIN_NFR"),
                              QStringLiteral("NUM_CONS_NFR"),
                              QStringLiteral("APPROB_NUM_CONS_NFR"),
                              QStringLiteral("APPROB_DATE_NFR"),
                              QStringLiteral("APPROB_OBSERVATION_NFR"),
                              QStringLiteral("MONTANT_DEMANDE_NFR"),
                              QStringLiteral("REFERENCE_COMPTA_NFR"),
                              QStringLiteral("REFERENCE_PAIEMENT_NFR"),
                              QStringLiteral("REGLE_NUM_CONS_NFR"),
                              QStringLiteral("REGLE_DATE_NFR"),
                              QStringLiteral("REGLE_MONTANT_NFR"),
                              QStringLiteral("REGLE_OBSERVATION_NFR")};

// Text columns checked before each post, paired with the caption the user sees for them. A new
// free-text column of the note needs an entry here as well as in NoteColumns.
const planning::TextLimit NoteTexts[] = {{"LIBELLE_NFR", "Libellé"},
                                         {"OBSERVATION_NFR", "Observation"},
                                         {"APPROB_OBSERVATION_NFR", "Observation de la validation"},
                                         {"REFERENCE_COMPTA_NFR", "Référence comptable"},
                                         {"REFERENCE_PAIEMENT_NFR", "Référence du paiement"},
                                         {"REGLE_OBSERVATION_NFR", "Observation du réglement"}};

// Reads an adviser's display name in the caller's transaction. A null number gives an empty string
// without touching the database, and so does a number that the view does not return, so callers
// can put the result straight into a label.
QString adviserName(db::Database* database, db::Transaction* transaction, const QVariant& number)
{
    if (number.isNull() || !number.isValid())
        return {};
    db::Statement read(database, transaction);
    read.prepare(QStringLiteral("select FULL_NOM_CONS from V_GEN_CONSEILLER where NUM_CONS = :NUM_CONS"));
    read.setParam(QStringLiteral("NUM_CONS"), number);
    read.execute();
    const QString name = read.fetch() ? read.value(0).toString() : QString();
    read.close();
    return name;
}

} // namespace

// The name is expected to be that of whoever stamped first. btApprouveClick takes it from
// lbApprobPar after stamp has reloaded the note, not from what was on screen when the button was
// pressed.
QString TFAM031B::approvedFirstText(const QString& name)
{
    return QStringLiteral("Cette note de frais a déjà été approuvée par %1.").arg(name);
}

QString TFAM031B::paidFirstText(const QString& name)
{
    return QStringLiteral("Le réglement de cette note de frais a déjà été enregistré par %1.").arg(name);
}

QString TFAM031B::onAnotherNoteText(const QString& appointment)
{
    return QStringLiteral("Le rendez-vous « %1 » est déjà sur une autre note de frais.").arg(appointment);
}

TFAM031B::TFAM031B(QWidget* parent) : TFMainDetData(parent)
{
    // Must come before the pages are built: they hand DSCons, DSLiens and DSFrais to their
    // controls, and these are created here.
    buildData();
    pgNote = own(new QTabWidget(panForm));
    pgNote->setObjectName(QStringLiteral("pgNote"));
    pgNote->setTabPosition(QTabWidget::West);
    pgNote->addTab(tsDemande = buildRequestPage(), QStringLiteral("Demande"));
    pgNote->addTab(tsDetail = buildDetailPage(), QStringLiteral("Détail"));
    pgNote->addTab(tsReglement = buildPaymentPage(), QStringLiteral("Réglement"));
    (new QVBoxLayout(panForm))->addWidget(pgNote);
    // Connected only once the tabs are in place, because QTabWidget also emits currentChanged when
    // the first tab is added, and pageChanging would then run before any note is loaded.
    connect(pgNote, &QTabWidget::currentChanged, this, [this](int index) { pageChanging(index); });
    resize(760, 520);
}

void TFAM031B::buildData()
{
    const TFormKit kit(this);
    QDetail->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from GEN_PLANNING_FRAIS_NOTES"),
                                QStringLiteral("where NUM_NFR=:NUM_NFR")});
    // The number is drawn when the record is posted, so a new note has a null NUM_NFR until then.
    // noteNumber turns that into -1, and the add buttons stay disabled.
    QDetail->setGenerator(QStringLiteral("NUM_NFR"), QStringLiteral("INC_NUM_FRAIS_NOTES"), db::GeneratorMode::OnPost);
    upDetail->setTableStatements(QStringLiteral("GEN_PLANNING_FRAIS_NOTES"), {QStringLiteral("NUM_NFR")}, NoteColumns);
    // Runs before each post of the note. A note left without an adviser is given to the current
    // user, the same fallback that reopenDetail, showNames and mayApprove apply while the field is
    // still empty.
    TFormKit::addHandler(QDetail->events.beforePost, [](db::DataSet& note) {
        if (note.fieldByName(QStringLiteral("NUM_CONS_NFR"))->isNull())
            note.fieldByName(QStringLiteral("NUM_CONS_NFR"))->setValue(Session::current().userNumber);
        for (const planning::TextLimit& limit : NoteTexts)
            planning::refuseLongTexts(note, {limit});
    });
    // Field settings are applied after opening, when the fields of the "select *" exist. The
    // number, the creation columns and the stamp columns are closed to typing; stamp can still
    // fill the approval and payment ones because it updates the table directly.
    TFormKit::addHandler(QDetail->events.afterOpen, [](db::DataSet& note) {
        for (const char* name : {"NUM_NFR", "DATE_CREATION_NFR", "NUM_CONS_CREATION_NFR", "APPROB_DATE_NFR",
                                 "APPROB_NUM_CONS_NFR", "REGLE_NUM_CONS_NFR", "REGLE_DATE_NFR"})
            note.fieldByName(QLatin1String(name))->setReadOnly(true);
        for (const char* name : {"MONTANT_DEMANDE_NFR", "REGLE_MONTANT_NFR"})
            note.fieldByName(QLatin1String(name))->setDisplayFormat(QStringLiteral("# ##0.00 €"));
        // A typed amount that reads as no number is refused naming the field as the window does.
        note.fieldByName(QStringLiteral("MONTANT_DEMANDE_NFR"))->setDisplayLabel(QStringLiteral("Montant sollicité"));
        note.fieldByName(QStringLiteral("REGLE_MONTANT_NFR"))->setDisplayLabel(QStringLiteral("Montant réglé"));
    });

    // Gets no SQL here: reopenConsultants sets the text, the parameter and the open together each
    // time a note is loaded.
    QCons = kit.query(QStringLiteral("QCons"), trDetail);
    ui::ComponentList::setTag(QCons, kOpenedByWindow);
    DSCons = kit.dataSource(QStringLiteral("DSCons"), QCons);

    // The adviser's appointments of the period with expenses, on no note yet
    // (this note's pending links count: they are in this transaction).
    QRdv = kit.query(QStringLiteral("QRdv"), trDetail);
    ui::ComponentList::setTag(QRdv, kOpenedByWindow);
    // The end date is bound at midnight, so one day is added to take in the whole last day. For a
    // note ending on 31 March the limit is 1 April 00:00: an appointment ending on 31 March at
    // 18:00 is offered, one ending on 1 April at 09:00 is not. Private appointments and those
    // without an expense amount are left out.
    QRdv->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from v_gen_planning"),
                             QStringLiteral("where num_cons_plan=:num_cons_nfr"),
                             QStringLiteral("and DATE_TIME_DEB_PLAN>:date_debut_nfr"),
                             QStringLiteral("and (DATE_TIME_FIN_PLAN<=:date_fin_nfr + 1)"),
                             QStringLiteral("and privee_plan=0"), QStringLiteral("and FRAIS_AGENT_MONTANT_PLAN>0"),
                             QStringLiteral("and not exists (select 1 from LIA_PLAN_FRAIS_NOTE L "
                                            "where L.NUM_PLAN_FRAIS = v_gen_planning.NUM_PLAN)"),
                             QStringLiteral("order by date_time_deb_plan desc")});

    QLiens = kit.query(QStringLiteral("QLiens"), trDetail);
    ui::ComponentList::setTag(QLiens, kOpenedByWindow);
    // Only the first two columns belong to the link table. The date, label and amount come from
    // the planning view for display, and the left join keeps a link visible even when the view
    // returns no row for its appointment.
    QLiens->setSql(QStringList{
        QStringLiteral("select L.NUM_PLAN_FRAIS, L.NUM_NOTE_FRAIS, P.DATE_TIME_DEB_PLAN, P.LIBELLE_PLAN, "
                       "P.FRAIS_AGENT_MONTANT_PLAN"),
        QStringLiteral("from LIA_PLAN_FRAIS_NOTE L"),
        QStringLiteral("left join V_GEN_PLANNING P on P.NUM_PLAN = L.NUM_PLAN_FRAIS"),
        QStringLiteral("where L.NUM_NOTE_FRAIS=:NUM_NFR"), QStringLiteral("order by P.DATE_TIME_DEB_PLAN desc")});
    QLiens->setKeyFields(QStringLiteral("NUM_PLAN_FRAIS;NUM_NOTE_FRAIS"));
    // The select is a join, so the statements that write are given by hand and touch the link
    // table alone. There is no update statement because a link is only added or removed; the
    // delete finds its row by the OLD_ values, those the row had when it was read.
    upLiens = kit.updateSql(QStringLiteral("upLiens"));
    upLiens->setInsertSQL(QStringLiteral("insert into LIA_PLAN_FRAIS_NOTE (NUM_PLAN_FRAIS, NUM_NOTE_FRAIS) values "
                                         "(:NUM_PLAN_FRAIS, :NUM_NOTE_FRAIS)"));
    upLiens->setDeleteSQL(QStringLiteral("delete from LIA_PLAN_FRAIS_NOTE where NUM_PLAN_FRAIS = :OLD_NUM_PLAN_FRAIS "
                                         "and NUM_NOTE_FRAIS = :OLD_NUM_NOTE_FRAIS"));
    QLiens->setUpdateObject(upLiens);
    QLiens->setCachedUpdates(true);
    // Each posted or removed link is sent to the database at once, inside trDetail, rather than
    // kept for a later batch. That lets linkAppointment learn straight away that a link is
    // refused, and lets QRdv leave out an appointment just added.
    QLiens->setApplyEachChange(true);
    // The note's number is filled in here, so linkAppointment sets only the appointment. It relies
    // on the note having a real number, which is why both add handlers stop when noteNumber is
    // negative.
    TFormKit::addHandler(QLiens->events.beforePost, [this](db::DataSet& links) {
        links.fieldByName(QStringLiteral("NUM_NOTE_FRAIS"))->setValue(noteNumber());
    });
    DSLiens = kit.dataSource(QStringLiteral("DSLiens"), QLiens);

    // The expense lines of the linked appointments, read only.
    QFrais = kit.query(QStringLiteral("QFrais"), trDetail);
    ui::ComponentList::setTag(QFrais, kOpenedByWindow);
    // The total is computed by the server, with a missing value or coefficient counted as 0: 120
    // with a coefficient of 0.5 gives 60, and 120 with no coefficient gives 0 rather than null.
    // REF_SP is joined twice, once for the charge and once for the expense type, whose OBS_REF_SP
    // is shown as the unit.
    QFrais->setSql(
        QStringList{QStringLiteral("select F.*, C.LIBELLE_REF_SP as REF_CHARGEFRAIS, T.LIBELLE_REF_SP as REF_TYPFRAIS, "
                                   "T.OBS_REF_SP as calc_UniteFrais, "
                                   "cast(coalesce(F.VAL_FRAIS, 0) * coalesce(F.COEF_FRAIS, 0) as double precision) as "
                                   "calc_TOTALFRAIS"),
                    QStringLiteral("from GEN_PLANNING_FRAIS F"),
                    QStringLiteral("join LIA_PLAN_FRAIS_NOTE L on L.NUM_PLAN_FRAIS = F.NUM_PLAN_FRAIS"),
                    QStringLiteral("left join REF_SP C on C.NUM_REF_SP = F.NUM_CHARGE_FRAIS"),
                    QStringLiteral("left join REF_SP T on T.NUM_REF_SP = F.NUM_TYPE_FRAIS"),
                    QStringLiteral("where L.NUM_NOTE_FRAIS=:NUM_NFR"),
                    QStringLiteral("order by F.NUM_PLAN_FRAIS, F.NUM_TYPE_FRAIS")});
    DSFrais = kit.dataSource(QStringLiteral("DSFrais"), QFrais);
}

QWidget* TFAM031B::buildRequestPage()
{
    auto* page = new QWidget(this);
    // Shared recipe for the plain edits: each is bound to the note's data source, so loading
    // another note refreshes them with no further code, unlike the labels that showNames has to
    // fill.
    const auto edit = [&](const QString& name, const QString& column) {
        auto* control = own(new ui::DBEdit(page));
        control->setObjectName(name);
        control->setDataSource(dsDetail);
        control->setDataField(column);
        return control;
    };
    edNum = edit(QStringLiteral("edNum"), QStringLiteral("NUM_NFR"));
    edNum->setReadOnly(true);
    edLibelle = edit(QStringLiteral("edLibelle"), QStringLiteral("LIBELLE_NFR"));
    edObservation = own(new ui::DBMemo(page));
    edObservation->setObjectName(QStringLiteral("edObservation"));
    edObservation->setDataSource(dsDetail);
    edObservation->setDataField(QStringLiteral("OBSERVATION_NFR"));
    // Shows the name from DSCons but stores the number in NUM_CONS_NFR. Its list depends on the
    // loaded note, and SetData decides whether it can be changed.
    cbCons = own(new ui::DBLookupComboBox(page));
    cbCons->setObjectName(QStringLiteral("cbCons"));
    cbCons->setListSource(DSCons);
    cbCons->setKeyField(QStringLiteral("NUM_CONS"));
    cbCons->setListField(QStringLiteral("FULL_NOM_CONS"));
    cbCons->setDataSource(dsDetail);
    cbCons->setDataField(QStringLiteral("NUM_CONS_NFR"));
    edCreation = edit(QStringLiteral("edCreation"), QStringLiteral("DATE_CREATION_NFR"));
    edCreation->setReadOnly(true);
    edCreationPar = nullptr;
    // Not kept in a member: showNames finds this label again by its object name, so the two
    // strings must stay identical.
    auto* creator = new QLabel(page);
    creator->setObjectName(QStringLiteral("lbCreationPar"));
    edDateDebut = own(new ui::DBDateEdit(page));
    edDateDebut->setObjectName(QStringLiteral("edDateDebut"));
    edDateDebut->setDataSource(dsDetail);
    edDateDebut->setDataField(QStringLiteral("DATE_DEBUT_NFR"));
    edDateFin = own(new ui::DBDateEdit(page));
    edDateFin->setObjectName(QStringLiteral("edDateFin"));
    edDateFin->setDataSource(dsDetail);
    edDateFin->setDataField(QStringLiteral("DATE_FIN_NFR"));
    lbResponsable = new QLabel(page);
    lbResponsable->setObjectName(QStringLiteral("lbResponsable"));
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("N°RUO"), edNum);
    form->addRow(QStringLiteral("Libellé"), edLibelle);
    form->addRow(QStringLiteral("Observation"), edObservation);
    form->addRow(QStringLiteral("Agent"), cbCons);
    form->addRow(QStringLiteral("Crée le"), edCreation);
    form->addRow(QStringLiteral("Par"), creator);
    form->addRow(QStringLiteral("Date de début "), edDateDebut);
    form->addRow(QStringLiteral("Date de fin"), edDateFin);
    form->addRow(QStringLiteral("Responsable"), lbResponsable);
    return page;
}

// Builds the page that ties appointments to the note. cbRdv offers those still free, gridLiens
// shows those already linked and gridFrais their expense lines. The buttons write through QLiens,
// and reopenDetail then rebuilds all three from the database.
QWidget* TFAM031B::buildDetailPage()
{
    auto* page = new QWidget(this);
    auto* text = new QLabel(QStringLiteral("Les frais sont enregistré au niveau des éléments de planning sur l'agenda. "
                                           "Assignez ici les éléments a inclure dans cette note de frais."),
                            page);
    text->setWordWrap(true);
    cbRdv = own(new QComboBox(page));
    cbRdv->setObjectName(QStringLiteral("cbRdv"));
    btAjouter = own(new QPushButton(QStringLiteral("Ajouter"), page));
    btAjouter->setObjectName(QStringLiteral("btAjouter"));
    btAjouterTous = own(new QPushButton(QStringLiteral("Ajouter tous"), page));
    btAjouterTous->setObjectName(QStringLiteral("btAjouterTous"));
    btRetirer = own(new QPushButton(QStringLiteral("Retirer"), page));
    btRetirer->setObjectName(QStringLiteral("btRetirer"));
    connect(btAjouter, &QPushButton::clicked, this, [this] { btAjouterClick(); });
    connect(btAjouterTous, &QPushButton::clicked, this, [this] { btAjouterTousClick(); });
    connect(btRetirer, &QPushButton::clicked, this, [this] { btRetirerClick(); });
    gridLiens = own(new TBMDBGrid(page));
    gridLiens->setObjectName(QStringLiteral("gridLiens"));
    // Field names are plain ASCII and go through QLatin1String, while the titles carry accents and
    // must be read as UTF-8 or they would be garbled.
    for (const auto& [field, title] : {std::pair{"DATE_TIME_DEB_PLAN", "Début"}, std::pair{"LIBELLE_PLAN", "Libellé"},
                                       std::pair{"FRAIS_AGENT_MONTANT_PLAN", "Montant"}}) {
        TDBGColumn* added = gridLiens->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    // Links change through the buttons only; typing in the grid would try to edit columns that
    // come from the planning view.
    gridLiens->SetReadOnly(true);
    gridLiens->SetDataSource(DSLiens);
    gridFrais = own(new TBMDBGrid(page));
    gridFrais->setObjectName(QStringLiteral("gridFrais"));
    for (const char* field : {"REF_CHARGEFRAIS", "REF_TYPFRAIS", "VAL_FRAIS", "calc_UniteFrais", "COEF_FRAIS",
                              "DATE_DEB_COEF_FRAIS", "calc_TOTALFRAIS", "OBS_FRAIS"}) {
        TDBGColumn* added = gridFrais->Columns().Add();
        added->setFieldName(QLatin1String(field));
    }
    // Captions are matched to the columns by position: the first names REF_CHARGEFRAIS, the last
    // OBS_FRAIS. Both lists have eight entries, and the loop below runs on the column count, so a
    // field added above needs its title at the same place here.
    const char* titles[] = {"Charge",     "Type de frais", "Valeur ou montant",       "Unité", "Coefficient Euros",
                            "Date Coef.", "Total",         "Observations éventuelles"};
    for (int i = 0; i < gridFrais->Columns().Count(); ++i)
        gridFrais->Columns()[i]->Title()->SetCaption(QString::fromUtf8(titles[i]));
    gridFrais->SetReadOnly(true);
    gridFrais->SetDataSource(DSFrais);
    auto* choose = new QHBoxLayout;
    choose->addWidget(new QLabel(QStringLiteral("Sélection des rendez-vous"), page));
    choose->addWidget(cbRdv, 1);
    choose->addWidget(btAjouter);
    choose->addWidget(btAjouterTous);
    choose->addWidget(btRetirer);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(text);
    layout->addLayout(choose);
    layout->addWidget(gridLiens, 1);
    layout->addWidget(gridFrais, 1);
    return page;
}

QWidget* TFAM031B::buildPaymentPage()
{
    auto* page = new QWidget(this);
    const auto edit = [&](QWidget* parent, const QString& name, const QString& column) {
        auto* control = own(new ui::DBEdit(parent));
        control->setObjectName(name);
        control->setDataSource(dsDetail);
        control->setDataField(column);
        return control;
    };
    const auto memo = [&](QWidget* parent, const QString& name, const QString& column) {
        auto* control = own(new ui::DBMemo(parent));
        control->setObjectName(name);
        control->setDataSource(dsDetail);
        control->setDataField(column);
        return control;
    };
    auto* approval = new QGroupBox(QStringLiteral(" Validation de la demande "), page);
    btApprouve = own(new QPushButton(QStringLiteral("Demande approuvée"), approval));
    btApprouve->setObjectName(QStringLiteral("btApprouve"));
    connect(btApprouve, &QPushButton::clicked, this, [this] { btApprouveClick(); });
    edApprobObs = memo(approval, QStringLiteral("edApprobObs"), QStringLiteral("APPROB_OBSERVATION_NFR"));
    lbApprobPar = new QLabel(approval);
    lbApprobPar->setObjectName(QStringLiteral("lbApprobPar"));
    // Display only, since the afterOpen handler makes APPROB_DATE_NFR read-only. Its value comes
    // from the server clock through stamp. The same goes for the payment date below.
    edApprobDate = edit(approval, QStringLiteral("edApprobDate"), QStringLiteral("APPROB_DATE_NFR"));
    edMontantDemande = edit(approval, QStringLiteral("edMontantDemande"), QStringLiteral("MONTANT_DEMANDE_NFR"));
    auto* approvalForm = new QFormLayout(approval);
    approvalForm->addRow(btApprouve);
    approvalForm->addRow(QStringLiteral("Observation"), edApprobObs);
    approvalForm->addRow(QStringLiteral("par"), lbApprobPar);
    approvalForm->addRow(QStringLiteral("Approuvé le"), edApprobDate);
    approvalForm->addRow(QStringLiteral("Montant sollicité"), edMontantDemande);

    auto* payment = new QGroupBox(QStringLiteral(" Réglement"), page);
    btRegle = own(new QPushButton(QStringLiteral("Réglement effectué"), payment));
    btRegle->setObjectName(QStringLiteral("btRegle"));
    connect(btRegle, &QPushButton::clicked, this, [this] { btRegleClick(); });
    edRegleDate = edit(payment, QStringLiteral("edRegleDate"), QStringLiteral("REGLE_DATE_NFR"));
    lbReglePar = new QLabel(payment);
    lbReglePar->setObjectName(QStringLiteral("lbReglePar"));
    edRegleObs = memo(payment, QStringLiteral("edRegleObs"), QStringLiteral("REGLE_OBSERVATION_NFR"));
    edMontantRegle = edit(payment, QStringLiteral("edMontantRegle"), QStringLiteral("REGLE_MONTANT_NFR"));
    edRefCompta = edit(payment, QStringLiteral("edRefCompta"), QStringLiteral("REFERENCE_COMPTA_NFR"));
    edRefPaiement = edit(payment, QStringLiteral("edRefPaiement"), QStringLiteral("REFERENCE_PAIEMENT_NFR"));
    auto* paymentForm = new QFormLayout(payment);
    paymentForm->addRow(btRegle);
    paymentForm->addRow(QStringLiteral("Réglé le"), edRegleDate);
    paymentForm->addRow(QStringLiteral("par"), lbReglePar);
    paymentForm->addRow(QStringLiteral("Observation"), edRegleObs);
    paymentForm->addRow(QStringLiteral("Montant réglé"), edMontantRegle);
    paymentForm->addRow(QStringLiteral("Référence comptable"), edRefCompta);
    paymentForm->addRow(QStringLiteral("Référence du paiement"), edRefPaiement);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(approval);
    layout->addWidget(payment);
    layout->addStretch(1);
    return page;
}

// The button states are set again after the base class has shown the form, so that the rights on
// the current note have the last word.
void TFAM031B::FormShow()
{
    TFMainDetData::FormShow();
    showStampButtons();
}

// Number of the loaded note, or -1 when the dataset is closed or the note has not been given a
// number yet. Callers use it both as a test for a saved note and as a query parameter.
int TFAM031B::noteNumber() const
{
    if (!QDetail->active() || QDetail->fieldByName(QStringLiteral("NUM_NFR"))->isNull())
        return -1;
    return QDetail->fieldByName(QStringLiteral("NUM_NFR"))->asInteger();
}

// Loads a note and brings the whole window in line with it; stamp also calls it to show the stored
// state. The note is refreshed first because each step below reads its fields: the adviser list,
// the appointments of the period, the names and the rights.
void TFAM031B::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    TFMainDetData::SetData(mMode, mKey, mParentForm);
    RefreshAllDataset();
    TFormServices* s = TFormKit::services();
    // Changing the note's adviser asks for the same right as paying. Without it, or without form
    // services, the field stays as loaded or takes the current user when the note is posted.
    cbCons->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_FRAIS_VALID"), 2));
    reopenConsultants();
    reopenDetail();
    showNames();
    showStampButtons();
}

// Lists the current user and the advisers p_gen_cons_resp returns for that user. Within that set
// an adviser must have visu_plan_cons at 1, except the one already on the note, who stays in the
// list so that the name can still be shown.
void TFAM031B::reopenConsultants()
{
    QCons->close();
    QCons->setSql(QStringList{QStringLiteral("select NUM_CONS, FULL_NOM_CONS, ORDER_CONS from V_GEN_CONSEILLER"),
                              QStringLiteral("where (visu_plan_cons=1 or NUM_CONS=:NUM_CONS_NFR)"),
                              QStringLiteral("and (NUM_CONS=") + CurrentUser
                                  + QStringLiteral(" or NUM_CONS in (select NUM_CONS from p_gen_cons_resp(")
                                  + CurrentUser + QStringLiteral(")))"),
                              QStringLiteral("order by order_cons, full_nom_cons")});
    // On a note without an adviser this parameter is null. The comparison then matches nobody, and
    // only the visu_plan_cons condition decides.
    QCons->setParam(QStringLiteral("NUM_CONS_NFR"), QDetail->fieldByName(QStringLiteral("NUM_CONS_NFR"))->value());
    QCons->open();
    // The combo box builds its own list from the query, so it is reloaded once the query is open
    // again.
    cbCons->reloadList();
}

// Fills the labels that are not bound to data: who approved, who paid, who created the note and
// who answers for its adviser. It must run after every load, and btApprouveClick and btRegleClick
// count on it to name whoever stamped first.
void TFAM031B::showNames()
{
    db::Database* database = QDetail->database();
    lbApprobPar->setText(
        adviserName(database, trDetail, QDetail->fieldByName(QStringLiteral("APPROB_NUM_CONS_NFR"))->value()));
    lbReglePar->setText(
        adviserName(database, trDetail, QDetail->fieldByName(QStringLiteral("REGLE_NUM_CONS_NFR"))->value()));
    if (auto* creator = findChild<QLabel*>(QStringLiteral("lbCreationPar")))
        creator->setText(
            adviserName(database, trDetail, QDetail->fieldByName(QStringLiteral("NUM_CONS_CREATION_NFR"))->value()));
    // The responsible of the note's adviser (an empty adviser is the user).
    QVariant adviser = QDetail->fieldByName(QStringLiteral("NUM_CONS_NFR"))->value();
    if (adviser.isNull())
        adviser = Session::current().userNumber;
    // Takes two reads: the first gives the responsible's number, the second the name. An adviser
    // without a responsible leaves the label empty, because adviserName accepts a null number.
    db::Statement read(database, trDetail);
    read.prepare(QStringLiteral("select responsable_cons from gen_conseiller where num_cons = :NUM_CONS"));
    read.setParam(QStringLiteral("NUM_CONS"), adviser);
    read.execute();
    const QVariant responsible = read.fetch() ? read.value(0) : QVariant();
    read.close();
    lbResponsable->setText(adviserName(database, trDetail, responsible));
}

// Decides on the access right alone, whatever the note. Without form services the answer is no.
bool TFAM031B::mayPay() const
{
    TFormServices* s = TFormKit::services();
    return s && s->AllowAccess(QStringLiteral("FIC_FRAIS_VALID"), 2);
}

// Anyone who may pay may also approve. Otherwise the user must be the direct responsible of the
// note's adviser: if adviser 12 has responsable_cons 7, user 7 may approve and user 12 may not.
// The database is read on each call, so the answer follows the adviser now on the note.
bool TFAM031B::mayApprove() const
{
    if (mayPay())
        return true;
    if (!QDetail->active())
        return false;
    QVariant adviser = QDetail->fieldByName(QStringLiteral("NUM_CONS_NFR"))->value();
    if (adviser.isNull())
        adviser = Session::current().userNumber;
    db::Statement read(QDetail->database(), trDetail);
    read.prepare(QStringLiteral("select responsable_cons from gen_conseiller where num_cons = :NUM_CONS"));
    read.setParam(QStringLiteral("NUM_CONS"), adviser);
    read.execute();
    // A missing row or an empty responsable_cons means no. The null test comes before toInt, which
    // would turn a null into 0 and compare it as if it were a user number.
    const bool responsible =
        read.fetch() && !read.value(0).isNull() && read.value(0).toInt() == Session::current().userNumber;
    read.close();
    return responsible;
}

void TFAM031B::showStampButtons()
{
    btApprouve->setEnabled(mayApprove());
    btRegle->setEnabled(mayPay());
}

// Rebuilds the detail page from the note as it stands in QDetail. It runs on load, on entering the
// page and after each change to the links, so the offered list, the linked list and the buttons
// always move together.
void TFAM031B::reopenDetail()
{
    const int number = noteNumber();
    // A note without a number is queried as -1, which empties both grids instead of leaving the
    // previous note's rows in them.
    for (db::Query* query : {QLiens, QFrais}) {
        query->close();
        query->setParam(QStringLiteral("NUM_NFR"), number);
        query->open();
    }
    QRdv->close();
    QVariant adviser = QDetail->fieldByName(QStringLiteral("NUM_CONS_NFR"))->value();
    // Uses the fallback of the beforePost handler, so the appointments offered are those of the
    // adviser the note will be saved with.
    if (adviser.isNull())
        adviser = Session::current().userNumber;
    QRdv->setParam(QStringLiteral("num_cons_nfr"), adviser);
    const QDate start = QDetail->fieldByName(QStringLiteral("DATE_DEBUT_NFR"))->value().toDate();
    const QDate end = QDetail->fieldByName(QStringLiteral("DATE_FIN_NFR"))->value().toDate();
    // Emptied before the dates are tested: if either is missing, QRdv stays closed and nothing is
    // offered, rather than the list of an earlier period.
    cbRdv->clear();
    if (start.isValid() && end.isValid()) {
        QRdv->setParam(QStringLiteral("date_debut_nfr"), QDateTime(start, QTime(0, 0)));
        QRdv->setParam(QStringLiteral("date_fin_nfr"), QDateTime(end, QTime(0, 0)));
        QRdv->open();
        // Each entry shows start, label and amount, and carries NUM_PLAN as its data. The add
        // handlers use that number for the link and the text only for messages.
        for (QRdv->first(); !QRdv->eof(); QRdv->next())
            cbRdv->addItem(QRdv->fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))->displayText()
                               + QStringLiteral(" - ") + QRdv->fieldByName(QStringLiteral("LIBELLE_PLAN"))->asString()
                               + QStringLiteral(" - ")
                               + QRdv->fieldByName(QStringLiteral("FRAIS_AGENT_MONTANT_PLAN"))->displayText(),
                           QRdv->fieldByName(QStringLiteral("NUM_PLAN"))->value());
    }
    // Adding needs a numbered note, because the link row stores that number, and at least one
    // appointment on offer. Removing needs only an existing link.
    const bool saved = number > 0;
    btAjouter->setEnabled(saved && cbRdv->count() > 0);
    btAjouterTous->setEnabled(saved && cbRdv->count() > 0);
    btRetirer->setEnabled(!QLiens->isEmpty());
}

// Adds one link and leaves QLiens ready for the next one even when the post fails. It does not
// refresh the page, so the callers run reopenDetail once they are done.
void TFAM031B::linkAppointment(const QVariant& plan, const QString& label)
{
    QLiens->append();
    QLiens->fieldByName(QStringLiteral("NUM_PLAN_FRAIS"))->setValue(plan);
    try {
        QLiens->post();
    } catch (const db::DatabaseError& error) {
        // Another workstation put the appointment on its note first: the
        // one-note key refused this link alone; the other links stay pending.
        if (QLiens->state() == db::DataSetState::Insert)
            QLiens->cancel();
        // An error carrying no Firebird code is passed on unchanged. Otherwise the text is
        // replaced by one naming the appointment, while both codes are kept for whoever catches
        // it.
        if (error.firebirdCode() == 0)
            throw;
        throw db::DatabaseError(onAnotherNoteText(label), error.firebirdCode(), error.sqlCode());
    }
}

// Links the appointment chosen in the combo box. Its number and text are copied first, as
// reopenDetail clears the box.
void TFAM031B::btAjouterClick()
{
    if (noteNumber() < 0 || cbRdv->currentIndex() < 0)
        return;
    const QVariant plan = cbRdv->currentData();
    const QString label = cbRdv->currentText();
    try {
        linkAppointment(plan, label);
    } catch (...) {
        // A refusal usually means the list on screen is out of date, so it is read again before
        // the error goes on to the caller.
        reopenDetail();
        throw;
    }
    reopenDetail();
}

// Links every appointment on offer and lets the refused ones go by. With five offered and two
// refused, three links remain, the page is refreshed once, and a single error then lists both
// refusals, one per line.
void TFAM031B::btAjouterTousClick()
{
    if (noteNumber() < 0)
        return;
    QList<std::pair<QVariant, QString>> offered;
    for (int i = 0; i < cbRdv->count(); ++i)
        offered.append({cbRdv->itemData(i), cbRdv->itemText(i)});
    QStringList refused;
    for (const auto& [plan, label] : offered) {
        try {
            linkAppointment(plan, label);
        } catch (const db::DatabaseError& error) {
            refused << QString::fromUtf8(error.what());
        }
    }
    reopenDetail();
    if (!refused.isEmpty())
        throw db::DatabaseError(refused.join(u'\n'));
}

// Removes the link on the current row of gridLiens. The appointment can then be offered again in
// cbRdv if it still fits the note's adviser and period.
void TFAM031B::btRetirerClick()
{
    if (!QLiens->active() || QLiens->isEmpty())
        return;
    QLiens->remove();
    reopenDetail();
}

// Writes who and when in one pair of columns and returns whether this call did it. The column
// names and dateValue are placed in the SQL as text, so they must be fixed strings from the code,
// as in both callers; only the two numbers are bound as parameters.
bool TFAM031B::stamp(const QString& numberColumn, const QString& dateColumn, const QString& dateValue)
{
    // The note's own changes are saved first, then the stamp goes alone.
    SaveData(true);
    trDetail->ensureStarted();
    db::Statement update(QDetail->database(), trDetail);
    // The "is null" test makes the first stamp win: if someone stamped after this note was loaded,
    // the update matches no row, rowsAffected is 0 and the existing name and date are kept.
    update.prepare(QStringLiteral("update GEN_PLANNING_FRAIS_NOTES set %1 = :NUM_CONS, %2 = %3 where NUM_NFR = "
                                  ":NUM_NFR and %1 is null")
                       .arg(numberColumn, dateColumn, dateValue));
    update.setParam(QStringLiteral("NUM_CONS"), Session::current().userNumber);
    update.setParam(QStringLiteral("NUM_NFR"), noteNumber());
    bool stamped = false;
    try {
        update.execute();
        stamped = update.rowsAffected() > 0;
        update.unprepare();
        trDetail->commit();
    } catch (const db::DatabaseError&) {
        // Another attachment is stamping the same note: its stamp stands.
        update.unprepare();
        trDetail->rollback();
    }
    // Loads the note again whether or not the stamp was written, so the window shows the stored
    // state and the callers can read the right name from the labels.
    SetData(ruEdit, recordKey(), FFormParent);
    return stamped;
}

// The right is tested again on the click, because the adviser may have changed since
// showStampButtons last ran. The approval keeps the time of day, where the payment below records
// only the date.
void TFAM031B::btApprouveClick()
{
    if (!mayApprove())
        return;
    if (!stamp(QStringLiteral("APPROB_NUM_CONS_NFR"), QStringLiteral("APPROB_DATE_NFR"),
               QStringLiteral("current_timestamp")))
        ui::messages().plain(approvedFirstText(lbApprobPar->text()));
}

void TFAM031B::btRegleClick()
{
    if (!mayPay())
        return;
    // A payment cannot be recorded without its amount. The test comes before stamp, so nothing is
    // saved or stamped, and the user is taken to the field to fill in. An amount of 0 is not null
    // and is accepted.
    if (QDetail->fieldByName(QStringLiteral("REGLE_MONTANT_NFR"))->isNull()) {
        ui::messages().plain(AmountMissingText);
        pgNote->setCurrentWidget(tsReglement);
        edMontantRegle->setFocus();
        return;
    }
    if (!stamp(QStringLiteral("REGLE_NUM_CONS_NFR"), QStringLiteral("REGLE_DATE_NFR"), QStringLiteral("current_date")))
        ui::messages().plain(paidFirstText(lbReglePar->text()));
}

// Called once the tab widget has already moved to the new page, so a refusal has to be undone by
// going back. m_page holds the last accepted page and changes only when the move is allowed.
void TFAM031B::pageChanging(int index)
{
    if (m_changingPage)
        return;
    if (!ChangePage()) {
        // Going back emits currentChanged again; the flag makes that nested call return at once
        // instead of asking ChangePage a second time.
        m_changingPage = true;
        pgNote->setCurrentIndex(m_page);
        m_changingPage = false;
        return;
    }
    m_page = index;
    // Index 1 is the detail page, from the order of the addTab calls. It is read again on entry
    // because the adviser or the dates may have just been changed on the request page, and they
    // decide which appointments are offered.
    if (index == 1)
        reopenDetail();
}
