/*
 * Edits one existing task, keeping its changes in trTache until btOKClick commits them; done rolls
 * back anything left. OpenTask loads the row, then the lists that depend on it. The data-bound
 * controls write to QTache by themselves, but priority, progress and status are plain Qt widgets:
 * showChoices copies the row into them and writeChoice copies a choice back, with m_showing
 * telling the two directions apart. The contact's dossiers are read in a second transaction,
 * trSuivi, so they can be reloaded without disturbing pending edits.
 */
#include "modules/planning/UAM030J.h"

#include "core/framework/UFormKit.h"
#include "modules/planning/UTextLimits.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The columns the editor writes; the key and the requester stay as they are.
const QStringList kColumns{
    QStringLiteral("NUM_CONS_TAC"),   QStringLiteral("DATE_DEB_TAC"),  QStringLiteral("DATE_FIN_TAC"),
    QStringLiteral("LIBELLE_TAC"),    QStringLiteral("DATE_ECH_TAC"),  QStringLiteral("PRIORITE_TAC"),
    QStringLiteral("COMPLETION_TAC"), QStringLiteral("STATUT_TAC"),    QStringLiteral("PROJET_TAC"),
    QStringLiteral("NOTES_TAC"),      QStringLiteral("NUM_INDIV_TAC"), QStringLiteral("SEQ_INDIV_TAC"),
    QStringLiteral("NUM_SUIVI_TAC")};

// The stored code behind "Terminé" in edStatut, not its position: that entry is the fourth in the
// box.
constexpr int StatusFinished = 1;

// Shows value in a box of fixed values; a stored value outside them (a
// priority 3 or 4 of an older scale) shows as its number and is kept unless
// changed.
void showValue(QComboBox* box, const QVariant& value)
{
    // Removes the extra entry a previous record may have left, recognised by its mark in the role
    // after UserRole. Going from the end keeps the remaining indexes valid while entries
    // disappear.
    for (int i = box->count() - 1; i >= 0; --i)
        if (box->itemData(i, Qt::UserRole + 1).toBool())
            box->removeItem(i);
    if (value.isNull() || !value.isValid()) {
        box->setCurrentIndex(-1);
        return;
    }
    // findData looks in UserRole, where the stored codes are. For a priority of 4 it returns -1,
    // so an entry "4" with the value 4 is added, marked as temporary and selected.
    int found = box->findData(value.toInt());
    if (found < 0) {
        box->addItem(QString::number(value.toInt()), value.toInt());
        found = box->count() - 1;
        box->setItemData(found, true, Qt::UserRole + 1);
    }
    box->setCurrentIndex(found);
}

} // namespace

TFAM030J::TFAM030J(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM030J"));
    setWindowTitle(QStringLiteral("FAM030J : Edition d'élément tâche"));
    setModal(true);
    // Comes before the pages, whose controls are bound to the data sources it creates.
    buildData();
    const TFormKit kit(this);
    pgTache = own(new QTabWidget(this));
    pgTache->setObjectName(QStringLiteral("pgTache"));
    pgTache->addTab(buildTaskPage(), QStringLiteral("Tâche"));
    pgTache->addTab(buildDetailsPage(), QStringLiteral("Détails"));
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    btOK = kit.button(this, QStringLiteral("btOK"), QStringLiteral("&OK"), 120);
    btOK->setDefault(true);
    connect(btAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgTache, 1);
    layout->addLayout(TFormKit::buttonRow({btAnnuler, btOK}));
    resize(600, 480);
}

TFAM030J::~TFAM030J()
{
    // The pickers outlive this part of the window while it is destroyed.
    cbIndiv->removeEventFilter(this);
    // The dossier query only reads, so committing merely ends its transaction; the task's own
    // transaction is rolled back because unconfirmed edits must not survive.
    if (trSuivi->active())
        trSuivi->commit();
    if (trTache->active())
        trTache->rollback();
}

void TFAM030J::buildData()
{
    const TFormKit kit(this);
    trTache = kit.transaction(QStringLiteral("trTache"));
    // With nowait, posting a task that another transaction is changing fails at once instead of
    // blocking the window.
    trTache->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    QTache = kit.query(QStringLiteral("QTache"), trTache);
    QTache->setSql(
        {QStringLiteral("select *"), QStringLiteral("from GEN_TACHE TAC"), QStringLiteral("where NUM_TAC=:pNUM_TAC")});
    QTache->setKeyFields(QStringLiteral("NUM_TAC"));
    upTache = kit.updateSql(QStringLiteral("upTache"));
    QStringList sets;
    // Builds pairs such as "NUM_CONS_TAC = :NUM_CONS_TAC", joined with commas into the update
    // below. A control bound to a column missing from kColumns would accept input that is not
    // written.
    for (const QString& column : kColumns)
        sets << column + QStringLiteral(" = :") + column;
    // This is the sole writing statement given to upTache, no insert or delete, since the editor
    // works on a task that already exists. The row is found by the key it had when read.
    upTache->setModifySQL(
        QStringLiteral("update GEN_TACHE set %1 where NUM_TAC = :OLD_NUM_TAC").arg(sets.join(QStringLiteral(", "))));
    upTache->setRefreshSQL(QStringLiteral("select * from GEN_TACHE where NUM_TAC = :NUM_TAC"));
    QTache->setUpdateObject(upTache);
    DSTache = kit.dataSource(QStringLiteral("DSTache"), QTache);
    TFormKit::addHandler(QTache->events.beforePost, [this](db::DataSet&) { beforePost(); });
    // The update finds its row by this key, so it is protected again after each opening.
    TFormKit::addHandler(QTache->events.afterOpen,
                         [](db::DataSet& data) { data.fieldByName(QStringLiteral("NUM_TAC"))->setReadOnly(true); });
    // The plain widgets do not follow the dataset, so they are refreshed after a post; this is how
    // the 100 % set by edStatutChange reaches edCompletion.
    TFormKit::addHandler(QTache->events.afterPost, [this](db::DataSet&) { showChoices(); });

    QCons = kit.query(QStringLiteral("QCons"), trTache);
    QCons->setSql({QStringLiteral("select * from V_GEN_CONSEILLER"), QStringLiteral("where VISU_PLAN_CONS=1"),
                   QStringLiteral("order by NOM_CONS,PNOM_CONS")});
    DSCons = kit.dataSource(QStringLiteral("DSCons"), QCons);
    QConsDem = kit.query(QStringLiteral("QConsDem"), trTache);
    QConsDem->setSql({QStringLiteral("select * from V_GEN_CONSEILLER"),
                      QStringLiteral("where NUM_CONS=:NUM_CONS_DEM_TAC"),
                      QStringLiteral("order by NOM_CONS,PNOM_CONS")});
    // Nothing in this class sets the query's parameter by hand: it bears the name of a task column
    // and takes its value from the current task through DSTache. QIndiv works the same way with
    // NUM_INDIV_TAC.
    QConsDem->setDataSource(DSTache);
    DSConsDem = kit.dataSource(QStringLiteral("DSConsDem"), QConsDem);
    QIndiv = kit.query(QStringLiteral("QIndiv"), trTache);
    QIndiv->setSql({QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                    QStringLiteral("where NUM_ADR=:NUM_INDIV_TAC"), QStringLiteral("order by NOM_ADR")});
    QIndiv->setDataSource(DSTache);
    DSIndiv = kit.dataSource(QStringLiteral("DSIndiv"), QIndiv);

    // A transaction apart from trTache: reopenDossiers ends and restarts it at will, which in
    // trTache would commit the task's unconfirmed edits.
    trSuivi = kit.transaction(QStringLiteral("trSuivi"));
    QSuivi = kit.query(QStringLiteral("QSuivi"), trSuivi);
    QSuivi->setSql({QStringLiteral("select *"), QStringLiteral("from V_GEN_SUIV_ALL"),
                    QStringLiteral("where NUM_INDIV_SUIV=:pNUM_INDIV_SUIV"), QStringLiteral("and SEQ_INDIV_SUIV=0"),
                    QStringLiteral("order by DATE_DEB_SUIV DESC")});
    DSSuivi = kit.dataSource(QStringLiteral("DSSuivi"), QSuivi);
}

QWidget* TFAM030J::buildTaskPage()
{
    auto* page = new QWidget(pgTache);
    const auto edit = [&](QWidget* parent, const QString& name, const QString& column) {
        auto* control = own(new ui::DBEdit(parent));
        control->setObjectName(name);
        control->setDataSource(DSTache);
        control->setDataField(column);
        return control;
    };
    const auto date = [&](const QString& name, const QString& column) {
        auto* control = own(new ui::DBDateEdit(page));
        control->setObjectName(name);
        control->setDataSource(DSTache);
        control->setDataField(column);
        return control;
    };
    edNum = edit(page, QStringLiteral("edNum"), QStringLiteral("NUM_TAC"));
    edNum->setReadOnly(true);
    cbCons = own(new ui::DBLookupComboBox(page));
    cbCons->setObjectName(QStringLiteral("cbCons"));
    cbCons->setListSource(DSCons);
    cbCons->setKeyField(QStringLiteral("NUM_CONS"));
    cbCons->setListField(QStringLiteral("FULL_NOM_CONS"));
    cbCons->setDataSource(DSTache);
    cbCons->setDataField(QStringLiteral("NUM_CONS_TAC"));
    edDateDeb = date(QStringLiteral("edDateDeb"), QStringLiteral("DATE_DEB_TAC"));
    edDateFin = date(QStringLiteral("edDateFin"), QStringLiteral("DATE_FIN_TAC"));
    edLibelle = edit(page, QStringLiteral("edLibelle"), QStringLiteral("LIBELLE_TAC"));
    edDateEch = date(QStringLiteral("edDateEch"), QStringLiteral("DATE_ECH_TAC"));

    // The scale of the task record: low, normal, high.
    edPriorite = own(new QComboBox(page));
    edPriorite->setObjectName(QStringLiteral("edPriorite"));
    edPriorite->addItem(QStringLiteral("Basse"), 0);
    edPriorite->addItem(QStringLiteral("Normale"), 1);
    edPriorite->addItem(QStringLiteral("Haute"), 2);
    // activated is emitted for a choice by the user, not when showValue sets the index, so this
    // box and edStatut need no test of m_showing.
    connect(edPriorite, &QComboBox::activated, this,
            [this](int index) { writeChoice(QStringLiteral("PRIORITE_TAC"), edPriorite->itemData(index)); });
    edCompletion = own(new QSpinBox(page));
    edCompletion->setObjectName(QStringLiteral("edCompletion"));
    // The spin box brings a stored value outside 0 to 100 back to the nearest bound on screen; as
    // m_showing is set at that moment, the record itself is not altered.
    edCompletion->setRange(0, 100);
    edCompletion->setSingleStep(10);
    edCompletion->setSuffix(QStringLiteral(" %"));
    // Unlike activated, valueChanged is also emitted when the program sets the value. Without the
    // test, merely showing a task would put it in edit mode and write to it.
    connect(edCompletion, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_showing)
            writeChoice(QStringLiteral("COMPLETION_TAC"), value);
    });
    edStatut = own(new QComboBox(page));
    edStatut->setObjectName(QStringLiteral("edStatut"));
    // The second argument is the code stored in STATUT_TAC, and the order on screen differs from
    // it: "Différé" is at index 1 but stored as 3. Read itemData, not the index.
    edStatut->addItem(QStringLiteral("Non commencé"), 0);
    edStatut->addItem(QStringLiteral("Différé"), 3);
    edStatut->addItem(QStringLiteral("En cours"), 2);
    edStatut->addItem(QStringLiteral("Terminé"), 1);
    connect(edStatut, &QComboBox::activated, this,
            [this](int index) { edStatutChange(edStatut->itemData(index).toInt()); });

    auto* project = new QGroupBox(QStringLiteral("Projet"), page);
    edProjet = edit(project, QStringLiteral("edProjet"), QStringLiteral("PROJET_TAC"));
    (new QVBoxLayout(project))->addWidget(edProjet);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("N°RUO"), edNum);
    form->addRow(QStringLiteral("Agent destinataire"), cbCons);
    form->addRow(QStringLiteral("Date de début"), edDateDeb);
    form->addRow(QStringLiteral("Date de fin"), edDateFin);
    form->addRow(QStringLiteral("Libellé"), edLibelle);
    form->addRow(QStringLiteral("Date d'échéance"), edDateEch);
    form->addRow(QStringLiteral("Priorité"), edPriorite);
    form->addRow(QStringLiteral("Progression"), edCompletion);
    form->addRow(QStringLiteral("Satut"), edStatut);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(project);
    layout->addStretch(1);
    return page;
}

QWidget* TFAM030J::buildDetailsPage()
{
    auto* page = new QWidget(pgTache);
    const auto lookup = [&](QWidget* parent, const QString& name, db::DataSource* list, const QString& key,
                            const QString& shown, const QString& column) {
        auto* control = own(new ui::DBLookupComboBox(parent));
        control->setObjectName(name);
        control->setListSource(list);
        control->setKeyField(key);
        control->setListField(shown);
        control->setDataSource(DSTache);
        control->setDataField(column);
        return control;
    };
    auto* contact = new QGroupBox(QStringLiteral(" Individu "), page);
    cbIndiv = lookup(contact, QStringLiteral("cbIndiv"), DSIndiv, QStringLiteral("NUM_ADR"),
                     QStringLiteral("NOM_ADR;ADRESSE4_ADR"), QStringLiteral("NUM_INDIV_TAC"));
    cbIndiv->setDropDownRows(24);
    cbIndiv->setEmptyValue(QStringLiteral("Saisir la première lettre pour charger la liste"));
    // Lets eventFilter load the contacts matching the letter typed, since QIndiv starts with the
    // task's contact alone.
    cbIndiv->installEventFilter(this);
    // The order matters: contactChanged reads the contact from the task, so the base class has to
    // finish with the selection first.
    cbIndiv->onCloseUp = [this](ui::DBLookupComboBox& combo) {
        ListIndivCloseUp(&combo);
        contactChanged();
    };
    // Lists the dossiers of the chosen contact by three columns and stores the number of the
    // selected one in NUM_SUIVI_TAC.
    cbSuivi = lookup(contact, QStringLiteral("cbSuivi"), DSSuivi, QStringLiteral("NUM_SUIV"),
                     QStringLiteral("LIB_ACT_SUIV;NUM_ADM_SUIV;DATE_DEB_SUIV"), QStringLiteral("NUM_SUIVI_TAC"));
    auto* contactForm = new QFormLayout(contact);
    contactForm->addRow(QStringLiteral("Individu concerné"), cbIndiv);
    contactForm->addRow(QStringLiteral("Dossier de l'individu concerné"), cbSuivi);

    auto* initiator = new QGroupBox(QStringLiteral(" Initiateur "), page);
    cbConsDem = lookup(initiator, QStringLiteral("cbConsDem"), DSConsDem, QStringLiteral("NUM_CONS"),
                       QStringLiteral("FULL_NOM_CONS"), QStringLiteral("NUM_CONS_DEM_TAC"));
    // For display only; the requester is not among the columns that the update writes.
    cbConsDem->setEnabled(false);
    (new QFormLayout(initiator))->addRow(QStringLiteral("Agent initiateur de la tâche"), cbConsDem);

    edNotes = own(new ui::DBMemo(page));
    edNotes->setObjectName(QStringLiteral("edNotes"));
    edNotes->setDataSource(DSTache);
    edNotes->setDataField(QStringLiteral("NOTES_TAC"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(contact);
    layout->addWidget(initiator);
    layout->addWidget(new QLabel(QStringLiteral("Notes :"), page));
    layout->addWidget(edNotes, 1);
    return page;
}

void TFAM030J::OpenTask(int numTac)
{
    // Closes what an earlier call left open, so that the window can move from one task to another.
    for (db::Query* query : {QTache, QCons, QConsDem, QIndiv})
        if (query->active())
            query->close();
    QTache->setParam(QStringLiteral("pNUM_TAC"), numTac);
    // The task must be open before the others: QConsDem and QIndiv take their parameters from its
    // row, and reopenDossiers and showChoices read its fields.
    QTache->open();
    QCons->open();
    QConsDem->open();
    QIndiv->open();
    reopenDossiers();
    showChoices();
    edLibelle->setFocus();
}

bool TFAM030J::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbIndiv && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Keys without text and control characters are ignored; a printable one starts the contact
        // search, then the event continues to the base class.
        if (!typed.isEmpty() && typed.at(0).isPrint())
            ListIndivKeyPress(cbIndiv, typed.at(0));
    }
    return TRUOForm::eventFilter(watched, event);
}

void TFAM030J::showChoices()
{
    if (!QTache->active())
        return;
    // Keeps edCompletion from writing back the value it is being given.
    m_showing = true;
    showValue(edPriorite, QTache->fieldByName(QStringLiteral("PRIORITE_TAC"))->value());
    showValue(edStatut, QTache->fieldByName(QStringLiteral("STATUT_TAC"))->value());
    edCompletion->setValue(QTache->fieldByName(QStringLiteral("COMPLETION_TAC"))->asInteger());
    m_showing = false;
}

void TFAM030J::writeChoice(const QString& field, const QVariant& value)
{
    if (!QTache->active())
        return;
    // A field can be set only in edit or insert state, so the first choice made on a task that is
    // merely displayed switches it to edit mode.
    if (!QTache->isEditing())
        QTache->edit();
    QTache->fieldByName(field)->setValue(value);
}

void TFAM030J::reopenDossiers()
{
    // Ends the previous reading so that start below finds the transaction inactive.
    if (trSuivi->active())
        trSuivi->commit();
    QSuivi->close();
    const QVariant contact =
        QTache->active() ? QTache->fieldByName(QStringLiteral("NUM_INDIV_TAC"))->value() : QVariant();
    // With no task open or no contact on it, -1 is sent in place of a number, so the list comes
    // out empty.
    QSuivi->setParam(QStringLiteral("pNUM_INDIV_SUIV"), contact.isNull() ? QVariant(-1) : contact);
    trSuivi->start();
    QSuivi->open();
}

void TFAM030J::contactChanged()
{
    if (!QTache->active())
        return;
    if (!QTache->isEditing())
        QTache->edit();
    // The chosen dossier belonged to the former contact, so the link is removed before the new
    // contact's dossiers are listed.
    QTache->fieldByName(QStringLiteral("NUM_SUIVI_TAC"))->clear();
    reopenDossiers();
}

void TFAM030J::edStatutChange(int status)
{
    if (!QTache->active())
        return;
    writeChoice(QStringLiteral("STATUT_TAC"), status);
    // Posted at once, still inside trTache, so Cancel can undo it. A text that is too long raises
    // here, and the finishing step below is then not reached.
    QTache->post();
    // A finished task is also completed. Choosing "Terminé" at 40 % with no end date first stores
    // status 1, then 100 % and today's date in a second post; an end date already entered is kept.
    if (QTache->fieldByName(QStringLiteral("STATUT_TAC"))->asInteger() == StatusFinished) {
        QTache->edit();
        QTache->fieldByName(QStringLiteral("COMPLETION_TAC"))->setValue(100);
        if (QTache->fieldByName(QStringLiteral("DATE_FIN_TAC"))->isNull())
            QTache->fieldByName(QStringLiteral("DATE_FIN_TAC"))->setValue(QDate::currentDate());
        QTache->post();
    }
    // Leaves the row in edit mode, so the user can go on and btOKClick posts what follows.
    QTache->edit();
}

void TFAM030J::beforePost()
{
    // Raises when one of these texts is too long, naming it by its French caption, and so stops
    // the post.
    planning::refuseLongTexts(*QTache, {{"LIBELLE_TAC", "Libellé"}, {"PROJET_TAC", "Projet"}, {"NOTES_TAC", "Notes"}});
    // A task with a contact carries 0 here, the same value that QSuivi asks of the contact's
    // dossiers.
    if (!QTache->fieldByName(QStringLiteral("NUM_INDIV_TAC"))->isNull())
        QTache->fieldByName(QStringLiteral("SEQ_INDIV_TAC"))->setValue(0);
}

void TFAM030J::btOKClick()
{
    // A refused post (a text too long) raises and leaves the editor open with
    // the edits.
    if (QTache->active() && QTache->isEditing())
        QTache->post();
    // Must come before accept, which runs done: a transaction still active there is rolled back.
    if (trTache->active())
        trTache->commit();
    accept();
}

void TFAM030J::done(int result)
{
    // Reached from both buttons and from closing the window. After OK trTache has been committed
    // and there is nothing left to undo.
    if (trTache->active())
        trTache->rollback();
    TRUOForm::done(result);
}
