/*
 * Edits one row of GEN_TACHE together with the lists its fields are chosen from. buildData
 * prepares the queries and data sources first, because the controls of the task page are bound to
 * them. Priority, status, progress and project use plain Qt controls: showChoices copies the
 * record into them, writeChoice copies a user's choice back, and m_showing keeps the first from
 * setting off the second. The dossiers depend on the contact and are read again whenever it or the
 * record changes. beforePost fills in missing values just before each save.
 */
#include "modules/planning/UAM030P.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"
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
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Both the insert and the update are generated from this list, so a column missing here is not
// saved even when a control edits it.
const QStringList kColumns{
    QStringLiteral("NUM_TAC"),       QStringLiteral("LIBELLE_TAC"),      QStringLiteral("DATE_DEB_TAC"),
    QStringLiteral("DATE_FIN_TAC"),  QStringLiteral("DATE_ECH_TAC"),     QStringLiteral("PRIORITE_TAC"),
    QStringLiteral("STATUT_TAC"),    QStringLiteral("COMPLETION_TAC"),   QStringLiteral("PROJET_TAC"),
    QStringLiteral("NUM_CONS_TAC"),  QStringLiteral("NUM_CONS_DEM_TAC"), QStringLiteral("NUM_INDIV_TAC"),
    QStringLiteral("SEQ_INDIV_TAC"), QStringLiteral("NUM_SUIVI_TAC"),    QStringLiteral("NOTES_TAC")};

// These are the codes stored in STATUT_TAC, and have to match the item data given to edStatut.
constexpr int StatusFinished = 1;
constexpr int StatusInProgress = 2;

// Shows value in a box of fixed values; a stored value outside them shows as
// its number and is kept unless changed.
void showValue(QComboBox* box, const QVariant& value)
{
    // Removes the extra items earlier records left behind. Going from the end keeps the indexes
    // still to be visited valid while items are removed.
    for (int i = box->count() - 1; i >= 0; --i)
        if (box->itemData(i, Qt::UserRole + 1).toBool())
            box->removeItem(i);
    if (value.isNull() || !value.isValid()) {
        // Index -1 leaves the box with no choice, so a null is not mistaken for the value 0.
        box->setCurrentIndex(-1);
        return;
    }
    // findData searches Qt::UserRole, where addItem puts the code; the mark for extra items
    // therefore sits one role higher. A stored priority of 7 is not found among 0, 1 and 2, so an
    // item "7" is added at index 3, marked and selected. The next call removes it again.
    int found = box->findData(value.toInt());
    if (found < 0) {
        box->addItem(QString::number(value.toInt()), value.toInt());
        found = box->count() - 1;
        box->setItemData(found, true, Qt::UserRole + 1);
    }
    box->setCurrentIndex(found);
}

} // namespace

TFAM030P::TFAM030P(QWidget* parent) : TFMainDetData(parent)
{
    // Has to come before the pages: their controls take DSCons, DSIndiv and the other sources as
    // they are built.
    buildData();
    // Created before buildTaskPage is called, which uses it as the parent of its page.
    pgTache = own(new QTabWidget(panForm));
    pgTache->setObjectName(QStringLiteral("pgTache"));
    pgTache->setTabPosition(QTabWidget::West);
    pgTache->addTab(buildTaskPage(), QStringLiteral("Tâche"));
    auto* notesPage = new QWidget(pgTache);
    auto* notesLayout = new QVBoxLayout(notesPage);
    notesLayout->addWidget(new QLabel(QStringLiteral("Notes complémentaires :"), notesPage));
    edNotes = own(new ui::DBMemo(notesPage));
    edNotes->setObjectName(QStringLiteral("edNotes"));
    edNotes->setDataSource(dsDetail);
    edNotes->setDataField(QStringLiteral("NOTES_TAC"));
    notesLayout->addWidget(edNotes, 1);
    pgTache->addTab(notesPage, QStringLiteral("Notes"));
    (new QVBoxLayout(panForm))->addWidget(pgTache);
    resize(640, 460);
}

TFAM030P::~TFAM030P()
{
    // reopenDossiers leaves this transaction running for as long as the form lives, so it is ended
    // here. QSuivi only reads in it.
    if (trSuivi && trSuivi->active())
        trSuivi->commit();
}

void TFAM030P::buildData()
{
    const TFormKit kit(this);
    QDetail->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from GEN_TACHE"),
                                QStringLiteral("where NUM_TAC=:NUM_TAC")});
    // The number is drawn when the row is posted, so a new task has none until its first save.
    QDetail->setGenerator(QStringLiteral("NUM_TAC"), QStringLiteral("INC_NUM_TAC"), db::GeneratorMode::OnPost);
    QStringList sets, values;
    // For LIBELLE_TAC this adds "LIBELLE_TAC = :LIBELLE_TAC" to the update and ":LIBELLE_TAC" to
    // the insert. The parameters bear the names of the fields that fill them.
    for (const QString& column : kColumns) {
        sets << column + QStringLiteral(" = :") + column;
        values << u':' + column;
    }
    upDetail->setInsertSQL(
        QStringLiteral("insert into GEN_TACHE (%1) values (%2)").arg(kColumns.join(u','), values.join(u',')));
    // The OLD_ parameter finds the row by the key it had when read, apart from the :NUM_TAC that
    // the same statement assigns.
    upDetail->setModifySQL(
        QStringLiteral("update GEN_TACHE set %1 where NUM_TAC = :OLD_NUM_TAC").arg(sets.join(QStringLiteral(", "))));
    upDetail->setDeleteSQL(QStringLiteral("delete from GEN_TACHE where NUM_TAC = :OLD_NUM_TAC"));
    TFormKit::addHandler(QDetail->events.beforePost, [this](db::DataSet&) { beforePost(); });
    TFormKit::addHandler(QDetail->events.afterOpen,
                         [](db::DataSet& data) { data.fieldByName(QStringLiteral("NUM_TAC"))->setReadOnly(true); });

    QCons = kit.query(QStringLiteral("QCons"), trDetail);
    // Only advisers with VISU_PLAN_CONS=1 can be picked as recipient.
    QCons->setSql(QStringList{QStringLiteral("select * from V_GEN_CONSEILLER"),
                              QStringLiteral("where VISU_PLAN_CONS=1"), QStringLiteral("order by NOM_CONS,PNOM_CONS")});
    DSCons = kit.dataSource(QStringLiteral("DSCons"), QCons);
    // The requester may be any user, shown by name whatever his planning setting.
    QConsDem = kit.query(QStringLiteral("QConsDem"), trDetail);
    QConsDem->setSql(
        QStringList{QStringLiteral("select * from V_GEN_CONSEILLER"), QStringLiteral("order by NOM_CONS,PNOM_CONS")});
    DSConsDem = kit.dataSource(QStringLiteral("DSConsDem"), QConsDem);

    // The contact picker: the chosen contact, or the names from the first letter typed.
    QIndiv = kit.query(QStringLiteral("QIndiv"), trDetail);
    QIndiv->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                               QStringLiteral("where num_adr = :NUM_INDIV_TAC"), QStringLiteral("order by NOM_ADR")});
    // The parameter is named after the task's own column, so that this link can fill it from the
    // current task.
    QIndiv->setDataSource(dsDetail);
    DSIndiv = kit.dataSource(QStringLiteral("DSIndiv"), QIndiv);

    // The dossiers of the contact, read in a transaction of their own.
    trSuivi = kit.transaction(QStringLiteral("trSuivi"));
    // A separate transaction lets reopenDossiers end it and start another without disturbing the
    // lists read in trDetail.
    QSuivi = kit.query(QStringLiteral("QSuivi"), trSuivi);
    // Only dossiers with sequence 0 are offered, which agrees with the SEQ_INDIV_TAC of 0 that
    // beforePost writes for a task with a contact.
    QSuivi->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_SUIV_ALL"),
                               QStringLiteral("where NUM_INDIV_SUIV=:pNUM_INDIV_SUIV"),
                               QStringLiteral("and SEQ_INDIV_SUIV=0"), QStringLiteral("order by DATE_DEB_SUIV DESC")});
    DSSuivi = kit.dataSource(QStringLiteral("DSSuivi"), QSuivi);

    // Offers the project names already used in tasks the user receives or requested. It is opened
    // by reloadProjects, which sets the one parameter used in both tests.
    QProjet = kit.query(QStringLiteral("QProjet"), trDetail);
    QProjet->setSql(QStringList{QStringLiteral("select distinct PROJET_TAC from GEN_TACHE"),
                                QStringLiteral("where (NUM_CONS_TAC=:PNUM_CONS or NUM_CONS_DEM_TAC=:PNUM_CONS)"),
                                QStringLiteral("and PROJET_TAC is not null"), QStringLiteral("order by PROJET_TAC")});

    // A single link serves all the unbound controls: though tied to STATUT_TAC, both of its
    // callbacks run showChoices, which refreshes priority, status, progress and project together.
    m_choices.setDataSource(dsDetail);
    m_choices.setFieldName(QStringLiteral("STATUT_TAC"));
    m_choices.onDataChange = [this] { showChoices(); };
    m_choices.onActiveChange = [this] { showChoices(); };
}

QWidget* TFAM030P::buildTaskPage()
{
    auto* page = new QWidget(pgTache);
    // The three helpers capture by reference, which is fine because they are called only while
    // this method runs. Each binds its control to dsDetail, so these fields need neither
    // showChoices nor writeChoice.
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
    edNum = edit(QStringLiteral("edNum"), QStringLiteral("NUM_TAC"));
    edNum->setReadOnly(true);
    edDateDeb = date(QStringLiteral("edDateDeb"), QStringLiteral("DATE_DEB_TAC"));
    edDateFin = date(QStringLiteral("edDateFin"), QStringLiteral("DATE_FIN_TAC"));
    cbCons = lookup(QStringLiteral("cbCons"), DSCons, QStringLiteral("NUM_CONS"), QStringLiteral("FULL_NOM_CONS"),
                    QStringLiteral("NUM_CONS_TAC"));
    edLibelle = edit(QStringLiteral("edLibelle"), QStringLiteral("LIBELLE_TAC"));
    edDateEch = date(QStringLiteral("edDateEch"), QStringLiteral("DATE_ECH_TAC"));

    edPriorite = own(new QComboBox(page));
    edPriorite->setObjectName(QStringLiteral("edPriorite"));
    edPriorite->addItem(QStringLiteral("Basse"), 0);
    edPriorite->addItem(QStringLiteral("Normale"), 1);
    edPriorite->addItem(QStringLiteral("Haute"), 2);
    // QComboBox emits activated only when the user picks an item, not when showChoices sets the
    // index, so m_showing need not be tested here.
    connect(edPriorite, &QComboBox::activated, this,
            [this](int index) { writeChoice(QStringLiteral("PRIORITE_TAC"), edPriorite->itemData(index)); });
    edStatut = own(new QComboBox(page));
    edStatut->setObjectName(QStringLiteral("edStatut"));
    // The display order differs from the codes: "Différé" is at index 1 but stored as 3. That is
    // why the item data is passed on and not the index.
    edStatut->addItem(QStringLiteral("Non commencé"), 0);
    edStatut->addItem(QStringLiteral("Différé"), 3);
    edStatut->addItem(QStringLiteral("En cours"), 2);
    edStatut->addItem(QStringLiteral("Terminé"), 1);
    connect(edStatut, &QComboBox::activated, this,
            [this](int index) { edStatutChange(edStatut->itemData(index).toInt()); });
    edCompletion = own(new QSpinBox(page));
    edCompletion->setObjectName(QStringLiteral("edCompletion"));
    edCompletion->setRange(0, 100);
    edCompletion->setSingleStep(25);
    edCompletion->setSuffix(QStringLiteral(" %"));
    // Unlike activated, valueChanged also fires when the program sets the value. Without the test,
    // merely showing a record would put it in edit mode.
    connect(edCompletion, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_showing)
            writeChoice(QStringLiteral("COMPLETION_TAC"), value);
    });
    cbConsDem = lookup(QStringLiteral("cbConsDem"), DSConsDem, QStringLiteral("NUM_CONS"),
                       QStringLiteral("FULL_NOM_CONS"), QStringLiteral("NUM_CONS_DEM_TAC"));
    // The user cannot change the requester; beforePost fills it when it is empty.
    cbConsDem->setEnabled(false);
    cbProjet = own(new QComboBox(page));
    cbProjet->setObjectName(QStringLiteral("cbProjet"));
    cbProjet->setEditable(true);
    cbProjet->setToolTip(QStringLiteral("Saisir dans l'objet pour un nouveau projet"));
    // editingFinished comes when Enter is pressed or focus is lost, even if nothing was typed. The
    // trimmed text is therefore compared with the stored one and written only if they differ. An
    // emptied box stores null, and a null already stored reads as an empty text, so it causes no
    // write.
    connect(cbProjet->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_showing || !QDetail->active())
            return;
        const QString typed = cbProjet->currentText().trimmed();
        const QVariant stored = QDetail->fieldByName(QStringLiteral("PROJET_TAC"))->value();
        if (typed != stored.toString())
            writeChoice(QStringLiteral("PROJET_TAC"), typed.isEmpty() ? QVariant() : QVariant(typed));
    });
    connect(cbProjet, &QComboBox::activated, this,
            [this](int index) { writeChoice(QStringLiteral("PROJET_TAC"), cbProjet->itemText(index)); });

    auto* contactGroup = new QGroupBox(QStringLiteral(" Individu "), page);
    cbIndiv = lookup(QStringLiteral("cbIndiv"), DSIndiv, QStringLiteral("NUM_ADR"),
                     QStringLiteral("NOM_ADR;ADRESSE4_ADR"), QStringLiteral("NUM_INDIV_TAC"));
    cbIndiv->setParent(contactGroup);
    cbIndiv->setDropDownRows(24);
    cbIndiv->setEmptyValue(QStringLiteral("Saisir la première lettre pour charger la liste"));
    // Sends the picker's key presses to eventFilter, which loads the names for the letter typed.
    cbIndiv->installEventFilter(this);
    // The close-up is handled first, so that contactChanged finds the chosen contact in the record
    // when it reads the dossiers.
    cbIndiv->onCloseUp = [this](ui::DBLookupComboBox& combo) {
        ListIndivCloseUp(&combo);
        contactChanged();
    };
    cbSuivi = lookup(QStringLiteral("cbSuivi"), DSSuivi, QStringLiteral("NUM_SUIV"),
                     QStringLiteral("LIB_ACT_SUIV;NUM_ADM_SUIV;DATE_DEB_SUIV"), QStringLiteral("NUM_SUIVI_TAC"));
    cbSuivi->setParent(contactGroup);
    auto* contactForm = new QFormLayout(contactGroup);
    contactForm->addRow(QStringLiteral("Interlocuteur concerné"), cbIndiv);
    contactForm->addRow(QStringLiteral("Suivi de l'interlocuteur concerné"), cbSuivi);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("N°RUO"), edNum);
    form->addRow(QStringLiteral("Date de début"), edDateDeb);
    form->addRow(QStringLiteral("Date de fin"), edDateFin);
    form->addRow(QStringLiteral("Agent destinataire"), cbCons);
    form->addRow(QStringLiteral("Libellé"), edLibelle);
    form->addRow(QStringLiteral("Date d'échéance"), edDateEch);
    form->addRow(QStringLiteral("Priorité"), edPriorite);
    form->addRow(QStringLiteral("Satut"), edStatut);
    form->addRow(QStringLiteral("Progression"), edCompletion);
    form->addRow(QStringLiteral("Agent initiateur de la tâche"), cbConsDem);
    form->addRow(QStringLiteral("Projet"), cbProjet);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(contactGroup);
    layout->addStretch(1);
    return page;
}

// The base does the whole reading. The dossiers come after it because reopenDossiers takes the
// contact from the record now loaded.
void TFAM030P::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    // The base takes a new task's own lock after its first save.
    TFMainDetData::SetData(mMode, mKey, mParentForm);
    // Every reading of the record reads the contact's dossiers again, as
    // other users left them; the first showing does so itself.
    if (isVisible())
        reopenDossiers();
}

// The base goes first so that the record is there for the steps that depend on it. The project
// list is filled before the last showChoices, as filling it disturbs the text of the box.
void TFAM030P::FormShow()
{
    TFMainDetData::FormShow();
    reloadProjects();
    reopenDossiers();
    showChoices();
    edLibelle->setFocus();
}

bool TFAM030P::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbIndiv && event->type() == QEvent::KeyPress) {
        // Arrow and function keys give an empty text, and Backspace gives a control character, so
        // neither starts a search. The event is not consumed here: the base filter still decides
        // on it.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (!typed.isEmpty() && typed.at(0).isPrint())
            ListIndivKeyPress(cbIndiv, typed.at(0));
    }
    return TFMainDetData::eventFilter(watched, event);
}

void TFAM030P::reloadProjects()
{
    // Closed first so that the parameter applies and projects saved since the last reading are
    // included.
    QProjet->close();
    QProjet->setParam(QStringLiteral("PNUM_CONS"), Session::current().userNumber);
    QProjet->open();
    m_showing = true;
    // clear() empties the text, and the first item added to an empty QComboBox becomes current.
    // The text is kept aside and put back, so that it does not turn into the first project.
    // showChoices then shows the stored project if a task is open.
    const QString kept = cbProjet->currentText();
    cbProjet->clear();
    for (QProjet->first(); !QProjet->eof(); QProjet->next())
        cbProjet->addItem(QProjet->fieldByName(QStringLiteral("PROJET_TAC"))->asString());
    cbProjet->setCurrentText(kept);
    m_showing = false;
    showChoices();
}

void TFAM030P::showChoices()
{
    if (!QDetail->active())
        return;
    // A plain flag, not a counter: this method lowers it on leaving, so a caller that has raised
    // it must not count on it afterwards. reloadProjects lowers its own before calling here.
    m_showing = true;
    showValue(edPriorite, QDetail->fieldByName(QStringLiteral("PRIORITE_TAC"))->value());
    showValue(edStatut, QDetail->fieldByName(QStringLiteral("STATUT_TAC"))->value());
    // The spin box limits what it shows: a stored 120 appears as 100, but with the flag up the
    // record keeps 120.
    edCompletion->setValue(QDetail->fieldByName(QStringLiteral("COMPLETION_TAC"))->asInteger());
    cbProjet->setCurrentText(QDetail->fieldByName(QStringLiteral("PROJET_TAC"))->asString());
    m_showing = false;
}

void TFAM030P::writeChoice(const QString& field, const QVariant& value)
{
    if (!QDetail->active())
        return;
    // A field can be set only while the record is being edited, so the first choice opens the edit
    // and later ones join it. Nothing is saved until the record is posted.
    if (!QDetail->isEditing())
        QDetail->edit();
    QDetail->fieldByName(field)->setValue(value);
}

void TFAM030P::reopenDossiers()
{
    // Ending the running transaction lets start() below open a new one, which can see what others
    // have committed since.
    if (trSuivi->active())
        trSuivi->commit();
    QSuivi->close();
    // Without an open task or a contact, -1 is bound instead of null, and the list stays empty as
    // long as no contact bears that number.
    const QVariant contact =
        QDetail->active() ? QDetail->fieldByName(QStringLiteral("NUM_INDIV_TAC"))->value() : QVariant();
    QSuivi->setParam(QStringLiteral("pNUM_INDIV_SUIV"), contact.isNull() ? QVariant(-1) : contact);
    trSuivi->start();
    QSuivi->open();
}

void TFAM030P::contactChanged()
{
    if (!QDetail->active())
        return;
    if (!QDetail->isEditing())
        QDetail->edit();
    // The stored dossier belongs to the contact just left, so it is cleared before the new
    // contact's dossiers are offered.
    QDetail->fieldByName(QStringLiteral("NUM_SUIVI_TAC"))->clear();
    reopenDossiers();
}

// Unlike the other choices, a status is saved at once, along with any other pending change.
// Choosing "Terminé" on a task at 40 % posts status 1, then posts again with 100 % and today as
// end date. The other statuses take a single post.
void TFAM030P::edStatutChange(int status)
{
    if (!QDetail->active())
        return;
    writeChoice(QStringLiteral("STATUT_TAC"), status);
    QDetail->post();
    if (status == StatusFinished) {
        QDetail->edit();
        QDetail->fieldByName(QStringLiteral("COMPLETION_TAC"))->setValue(100);
        // An end date already entered is kept; only an empty one becomes today.
        if (QDetail->fieldByName(QStringLiteral("DATE_FIN_TAC"))->isNull())
            QDetail->fieldByName(QStringLiteral("DATE_FIN_TAC"))->setValue(QDate::currentDate());
        QDetail->post();
    }
    // The post left edit mode, so it is entered again for the user to go on.
    QDetail->edit();
}

void TFAM030P::beforePost()
{
    // Each pair gives a column and the label naming it to the user. The check comes before the
    // record is changed below.
    planning::refuseLongTexts(
        *QDetail, {{"LIBELLE_TAC", "Libellé"}, {"PROJET_TAC", "Projet"}, {"NOTES_TAC", "Notes complémentaires"}});
    // A task saved without a recipient or requester gets the current user for each one missing;
    // values already present are kept.
    const int user = Session::current().userNumber;
    for (const char* column : {"NUM_CONS_TAC", "NUM_CONS_DEM_TAC"})
        if (QDetail->fieldByName(QLatin1String(column))->isNull())
            QDetail->fieldByName(QLatin1String(column))->setValue(user);
    // Goes with the dossier query, which reads sequence 0 only. Without a contact the stored
    // sequence is left as it is.
    if (!QDetail->fieldByName(QStringLiteral("NUM_INDIV_TAC"))->isNull())
        QDetail->fieldByName(QStringLiteral("SEQ_INDIV_TAC"))->setValue(0);
    // Progress above 0 means the task has begun: at 50 % with status 0 or none, it is saved as 2.
    // This also applies to a status just chosen, so "Non commencé" at 50 % becomes "En cours".
    // Statuses 1 and 3 are left alone.
    db::Field* status = QDetail->fieldByName(QStringLiteral("STATUT_TAC"));
    if (QDetail->fieldByName(QStringLiteral("COMPLETION_TAC"))->asInteger() > 0
        && (status->isNull() || status->asInteger() == 0))
        status->setValue(StatusInProgress);
}
