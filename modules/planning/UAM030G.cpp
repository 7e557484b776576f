/*
 * Edits one reservation inside the single transaction trRES, so that nothing becomes permanent
 * before btOKClick commits. The constructor builds the datasets, then the controls bound to them;
 * the caller next opens a row with openReservation or creates one with appendReservation. A post
 * passes through beforePost, which fills in the derived columns and, for a new or moved
 * reservation, notes in m_knownOverlaps how many others already overlap it. On OK,
 * guardAgainstDoubleBooking locks the resource's row and counts again, and a larger count refuses
 * the reservation. Accepting and rejecting both end in done, which rolls back whatever is still
 * pending.
 */
#include "modules/planning/UAM030G.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "modules/planning/UReservations.h"
#include "modules/planning/UTextLimits.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The editor reads the view, which also supplies display columns such as FULL_NOM_CONS_MODIF_RES,
// while its writes go through the statements held by UpdRES. buildData appends the where line to
// this list.
const QStringList kSelect{QStringLiteral("select *"), QStringLiteral("from V_GEN_PLAN_RESSOURCE")};

// Firebird's lock and update conflicts: another transaction holds the row.
bool heldByAnother(const db::DatabaseError& error)
{
    // guardAgainstDoubleBooking turns these codes into ReservationTaken and rethrows other
    // database errors unchanged, so that an unrelated failure is not announced as a taken
    // reservation.
    return error.firebirdCode() == 335544345 || error.firebirdCode() == 335544336 || error.firebirdCode() == 335544878;
}

QVariant nullInt()
{
    // A QVariant built from a metatype alone is null but keeps its type, so an integer parameter
    // without a value is still sent as an integer.
    return QVariant(QMetaType::fromType<int>());
}

} // namespace

TFAM030G::TFAM030G(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM030G"));
    setWindowTitle(QStringLiteral("FAM030G : Edition d'élément de ressources"));
    setModal(true);
    // Must come before buildWindow: the controls are bound to the data sources created here.
    buildData();
    buildWindow();
    resize(620, 460);
}

TFAM030G::~TFAM030G()
{
    // The combo is a child widget, deleted by the base destructor after this class's part of the
    // object is gone; it must not call back into the filter by then.
    cbIndiv->removeEventFilter(this);
    // Covers an editor destroyed without having been closed, for example one opened by the caller
    // but not shown: its posted rows are dropped here.
    rollBack();
}

void TFAM030G::buildData()
{
    const TFormKit kit(this);
    trRES = kit.transaction(QStringLiteral("trRES"));
    // Another user's pending change of the reservation or of its resource's
    // row fails at once instead of freezing the editor.
    trRES->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});

    QRES = kit.query(QStringLiteral("QRES"), trRES);
    QRES->setSql(kSelect + QStringList{QStringLiteral("where NUM_PLAN_RES=:pNUM_PLAN_RES")});
    QRES->setKeyFields(QStringLiteral("NUM_PLAN_RES"));
    // The number is drawn at the post and not at the append, so a reservation abandoned before its
    // first post uses none.
    QRES->setGenerator(QStringLiteral("NUM_PLAN_RES"), QStringLiteral("INC_NUM_PLAN_RES"), db::GeneratorMode::OnPost);
    UpdRES = kit.updateSql(QStringLiteral("UpdRES"));
    reservations::setReservationStatements(*UpdRES);
    QRES->setUpdateObject(UpdRES);
    DSRES = kit.dataSource(QStringLiteral("DSRES"), QRES);
    TFormKit::addHandler(QRES->events.beforePost, [this](db::DataSet&) { beforePost(); });
    // The formats are applied at each opening, and a column absent from the result is skipped. In
    // these formats nn is the minutes, mm being the month.
    TFormKit::addHandler(QRES->events.afterOpen, [](db::DataSet& data) {
        for (const char* stamp : {"DATE_CRE_RES", "DATE_MOD_RES"})
            if (db::Field* field = data.findField(QLatin1String(stamp)))
                field->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
        for (const char* period : {"DATE_DEB_PLAN_RES", "DATE_FIN_PLAN_RES"})
            if (db::Field* field = data.findField(QLatin1String(period)))
                field->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    });

    QRefCons = kit.query(QStringLiteral("QRefCons"), trRES);
    QRefCons->setSql({QStringLiteral("select * from V_GEN_CONSEILLER"), QStringLiteral("where VISU_PLAN_CONS=1"),
                      QStringLiteral("order by NOM_CONS,PNOM_CONS")});
    QRefCons->setReadOnly(true);
    DSRefCons = kit.dataSource(QStringLiteral("DSRefCons"), QRefCons);
    // Holds just the contact of the current reservation, enough for cbIndiv to show the name
    // without loading the whole address view. reopenContact supplies the parameter.
    QRefIndiv = kit.query(QStringLiteral("QRefIndiv"), trRES);
    QRefIndiv->setSql({QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                       QStringLiteral("where num_adr = :num_indiv_res"), QStringLiteral("order by NOM_ADR")});
    QRefIndiv->setReadOnly(true);
    DSRefIndiv = kit.dataSource(QStringLiteral("DSRefIndiv"), QRefIndiv);
    // Withdrawn resources stay listed: an old reservation keeps its name.
    QRefRes = kit.query(QStringLiteral("QRefRes"), trRES);
    QRefRes->setSql(
        {QStringLiteral("select *"), QStringLiteral("from GEN_RESSOURCE"), QStringLiteral("order by LIBELLE_RES")});
    QRefRes->setReadOnly(true);
    DSRefRes = kit.dataSource(QStringLiteral("DSRefRes"), QRefRes);
    // The category is an int written into the text itself, so these queries have no parameter to
    // fill and openLists can open them directly.
    const auto reference = [&](const QString& name, int category) {
        db::Query* query = kit.query(name, trRES);
        query->setSql({QStringLiteral("select *"), QStringLiteral("from REF_SP"),
                       QStringLiteral("where NUM_CAT_REF_SP=%1").arg(category),
                       QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
        query->setReadOnly(true);
        return query;
    };
    QRefType = reference(QStringLiteral("QRefType"), 928);
    DSRefType = kit.dataSource(QStringLiteral("DSRefType"), QRefType);
    QRefStatut = reference(QStringLiteral("QRefStatut"), 929);
    DSRefStatut = kit.dataSource(QStringLiteral("DSRefStatut"), QRefStatut);
}

void TFAM030G::buildWindow()
{
    const TFormKit kit(this);
    auto* form = new QGridLayout;
    int row = 0;
    // Adds one row to the grid and moves on to the next; row is shared by reference, so the order
    // of the calls below is the order on screen.
    const auto line = [&](const QString& caption, QWidget* editor, QWidget* beside = nullptr) {
        form->addWidget(new QLabel(caption, this), row, 0);
        form->addWidget(editor, row, 1);
        if (beside)
            form->addWidget(beside, row, 2);
        ++row;
    };
    const auto edit = [&](const QString& name, const QString& field) {
        auto* editor = own(new ui::DBEdit(this));
        editor->setObjectName(name);
        editor->setDataSource(DSRES);
        editor->setDataField(field);
        return editor;
    };
    // A lookup has two sides: the list gives the choices, DSRES receives the chosen key. For
    // cbRes, the user sees LIBELLE_RES from QRefRes and the matching NUM_RES goes into
    // NUM_GEN_RES.
    const auto lookup = [&](const QString& name, db::DataSource* list, const QString& key, const QString& shown,
                            const QString& field) {
        auto* combo = own(new ui::DBLookupComboBox(this));
        combo->setObjectName(name);
        combo->setListSource(list);
        combo->setKeyField(key);
        combo->setListField(shown);
        combo->setDataSource(DSRES);
        combo->setDataField(field);
        return combo;
    };

    edNumRes = edit(QStringLiteral("edNumRes"), QStringLiteral("NUM_PLAN_RES"));
    edNumRes->setReadOnly(true);
    line(QStringLiteral("N°RUO"), edNumRes);
    cbRes = lookup(QStringLiteral("cbRes"), DSRefRes, QStringLiteral("NUM_RES"), QStringLiteral("LIBELLE_RES"),
                   QStringLiteral("NUM_GEN_RES"));
    line(QStringLiteral("Ressource"), cbRes);
    edDebut = edit(QStringLiteral("edDebut"), QStringLiteral("DATE_DEB_PLAN_RES"));
    line(QStringLiteral("Date Heure début"), edDebut);
    edFin = edit(QStringLiteral("edFin"), QStringLiteral("DATE_FIN_PLAN_RES"));
    line(QStringLiteral("Date Heure fin"), edFin);
    cbType = lookup(QStringLiteral("cbType"), DSRefType, QStringLiteral("NUM_REF_SP"), QStringLiteral("LIBELLE_REF_SP"),
                    QStringLiteral("NUM_TYPE_RES"));
    line(QStringLiteral("Type d'usage"), cbType);
    cbStatut = lookup(QStringLiteral("cbStatut"), DSRefStatut, QStringLiteral("NUM_REF_SP"),
                      QStringLiteral("LIBELLE_REF_SP"), QStringLiteral("NUM_STATUT_RESERVATION_RES"));
    imgLock = new QLabel(this);
    imgLock->setObjectName(QStringLiteral("imgLock"));
    imgLock->setPixmap(ui::MenuImages::instance().icon(kLockImage).pixmap(20, 20));
    imgLock->setToolTip(QStringLiteral("Lecture seule"));
    // Hidden until openReservation has checked the user's right; LockData shows it too.
    imgLock->setVisible(false);
    line(QStringLiteral("Statut de la demande de réservation"), cbStatut, imgLock);
    cbCons = lookup(QStringLiteral("cbCons"), DSRefCons, QStringLiteral("NUM_CONS"), QStringLiteral("FULL_NOM_CONS"),
                    QStringLiteral("NUM_CONS_RES"));
    line(QStringLiteral("Agent ayant réservé"), cbCons);
    cbIndiv = lookup(QStringLiteral("cbIndiv"), DSRefIndiv, QStringLiteral("NUM_ADR"),
                     QStringLiteral("NOM_ADR;ADRESSE4_ADR"), QStringLiteral("NUM_INDIV_RES"));
    cbIndiv->setDropDownRows(24);
    cbIndiv->setEmptyValue(QStringLiteral("Saisir la première lettre pour charger la liste"));
    // The combo holds one contact at first, so its key presses are watched here to load more names
    // from the first letter typed.
    cbIndiv->installEventFilter(this);
    cbIndiv->onCloseUp = [this](ui::DBLookupComboBox& combo) { ListIndivCloseUp(&combo); };
    line(QStringLiteral("Individu / client concerné"), cbIndiv);
    // Shows the label of the linked planning element. The link itself, NUM_PLAN_INDIV_RES, is set
    // by appendReservation and has no editor in the window.
    edPlanIndiv = edit(QStringLiteral("edPlanIndiv"), QStringLiteral("LIB_PLAN_INDIV_RES"));
    edPlanIndiv->setReadOnly(true);
    line(QStringLiteral("Elément de planning agent lié"), edPlanIndiv);
    form->setColumnStretch(1, 1);

    gbObs = own(new QGroupBox(QStringLiteral(" Description "), this));
    gbObs->setObjectName(QStringLiteral("gbObs"));
    edObs = own(new ui::DBMemo(gbObs));
    edObs->setObjectName(QStringLiteral("edObs"));
    edObs->setDataSource(DSRES);
    edObs->setDataField(QStringLiteral("OBS_PLAN_RES"));
    auto* obsLayout = new QVBoxLayout(gbObs);
    obsLayout->addWidget(edObs);

    auto* stamps = new QHBoxLayout;
    edDateCre = edit(QStringLiteral("edDateCre"), QStringLiteral("DATE_CRE_RES"));
    edDateMod = edit(QStringLiteral("edDateMod"), QStringLiteral("DATE_MOD_RES"));
    edModifPar = edit(QStringLiteral("edModifPar"), QStringLiteral("FULL_NOM_CONS_MODIF_RES"));
    // These three are read-only because beforePost fills in the dates and the number of the
    // modifying user.
    for (auto [caption, editor] : {std::pair{QStringLiteral("Créé le "), edDateCre},
                                   {QStringLiteral("Modifié le"), edDateMod},
                                   {QStringLiteral("Par"), edModifPar}}) {
        editor->setReadOnly(true);
        stamps->addWidget(new QLabel(caption, this));
        stamps->addWidget(editor, 1);
    }

    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    btOK = kit.button(this, QStringLiteral("btOK"), QStringLiteral("&OK"), 120);
    btOK->setDefault(true);
    connect(btAnnuler, &QPushButton::clicked, this, [this] { btAnnulerClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(gbObs, 1);
    layout->addLayout(stamps);
    layout->addLayout(TFormKit::buttonRow({btAnnuler, btOK}));
}

void TFAM030G::openLists()
{
    // Closing first makes an already open list read its rows again. QRefIndiv is left out because
    // it depends on the reservation, which is opened after these lists.
    for (db::Query* list : {QRefCons, QRefRes, QRefType, QRefStatut}) {
        list->close();
        list->open();
    }
}

void TFAM030G::reopenContact()
{
    QRefIndiv->close();
    // With no reservation open the parameter is null, and in SQL a comparison with null matches no
    // row, so the contact list is simply empty.
    QRefIndiv->setParam(QStringLiteral("num_indiv_res"),
                        QRES->active() ? QRES->fieldByName(QStringLiteral("NUM_INDIV_RES"))->value() : nullInt());
    QRefIndiv->open();
}

void TFAM030G::openReservation(int numPlanRes)
{
    const TFormKit::CursorOverride busy;
    // The queries below all run in trRES, which a previous OK or cancel has ended, so it has to be
    // running before the first of them opens.
    trRES->ensureStarted();
    openLists();
    QRES->close();
    // Both 0 and negative numbers are sent as -1, which opens the query without a row; 57 is sent
    // as 57.
    QRES->setParam(QStringLiteral("pNUM_PLAN_RES"), numPlanRes > 0 ? numPlanRes : -1);
    QRES->open();
    // Has to follow the opening of QRES, since it reads NUM_INDIV_RES from the row.
    reopenContact();
    TFormServices* services = TFormKit::services();
    // The state stays closed when the window was locked earlier, when no services are available to
    // ask, or when the right is lacking. m_locked is tested first, so reopening does not undo
    // LockData.
    m_stateEditable = !m_locked && services && services->AllowAccess(QStringLiteral("FIC_RESSOURCE"), 2);
    cbStatut->setEnabled(m_stateEditable);
    imgLock->setVisible(!m_stateEditable);
}

void TFAM030G::appendReservation(const QDateTime& start, const QDateTime& end, int numRes, int numCons, int numIndiv,
                                 int seqIndiv, int numPlan)
{
    // Appending needs an open dataset; when the caller has opened none, the empty one is opened
    // here, along with the lists.
    if (!QRES->active())
        openReservation(-1);
    QRES->append();
    QRES->fieldByName(QStringLiteral("DATE_DEB_PLAN_RES"))->setValue(start);
    QRES->fieldByName(QStringLiteral("DATE_FIN_PLAN_RES"))->setValue(end);
    QRES->fieldByName(QStringLiteral("NUM_GEN_RES"))->setValue(numRes);
    // 0 means "not given" for this and the optional numbers below; the column is then left unset
    // instead of receiving a 0 that would point to no record.
    if (numCons != 0)
        QRES->fieldByName(QStringLiteral("NUM_CONS_RES"))->setValue(numCons);
    if (numIndiv != 0)
        QRES->fieldByName(QStringLiteral("NUM_INDIV_RES"))->setValue(numIndiv);
    if (seqIndiv != 0)
        QRES->fieldByName(QStringLiteral("SEQ_INDIV_RES"))->setValue(seqIndiv);
    QRES->fieldByName(QStringLiteral("NUM_TYPE_RES"))->setValue(kElementUse);
    if (numPlan != 0)
        QRES->fieldByName(QStringLiteral("NUM_PLAN_INDIV_RES"))->setValue(numPlan);
    // Posting at once runs beforePost, which counts the overlaps existing at this moment and arms
    // the check made on OK. The row is still visible to this transaction alone.
    QRES->post();
    // Back in edit mode so that the user can complete the reservation; OK will post it a second
    // time, as an update.
    QRES->edit();
    // The contact was set after QRefIndiv had been opened, so the list is read again to show the
    // name.
    reopenContact();
}

int TFAM030G::currentReservationNumber() const
{
    if (!QRES->active() || QRES->isEmpty())
        return 0;
    return QRES->fieldByName(QStringLiteral("NUM_PLAN_RES"))->asInteger();
}

void TFAM030G::LockData()
{
    const TFormKit::CursorOverride busy;
    // Unposted edits are dropped while QRES still has its update object; after the loop below it
    // can no longer write.
    if (QRES->isEditing())
        QRES->cancel();
    // Walks the window's components instead of naming the queries, so a query added later through
    // the same kit is locked as well.
    components().walk([](QObject* component) {
        if (auto* query = qobject_cast<db::Query*>(component)) {
            query->setUpdateObject(nullptr);
            query->setReadOnly(true);
        }
    });
    // Remembered for later calls: openReservation then keeps the state disabled, and btOKClick
    // rolls back instead of committing.
    m_locked = true;
    m_stateEditable = false;
    cbStatut->setEnabled(false);
    imgLock->setVisible(true);
}

// The reservations of the resource other than this one that overlap its
// period, as this transaction sees them.
int TFAM030G::otherOverlaps()
{
    // Runs in trRES, so it sees this window's own uncommitted reservation, which must be excluded,
    // and what others have committed up to now.
    db::Query count(trRES->database(), trRES);
    // "is distinct from" also works when this reservation has no number yet: a plain <> against
    // null would match nothing and the count would be 0, whereas here the numbered rows are still
    // counted.
    QStringList lines{QStringLiteral("select count(*) as NB from GEN_PLAN_RESSOURCE"),
                      QStringLiteral("where NUM_GEN_RES=:PNUM_RES"),
                      QStringLiteral("and NUM_PLAN_RES is distinct from :PNUM_PLAN_RES")};
    lines << reservations::overlapLines();
    count.setSql(lines);
    count.setParam(QStringLiteral("PNUM_RES"), QRES->fieldByName(QStringLiteral("NUM_GEN_RES"))->value());
    const QVariant own = QRES->fieldByName(QStringLiteral("NUM_PLAN_RES"))->value();
    count.setParam(QStringLiteral("PNUM_PLAN_RES"), own.isNull() ? nullInt() : own);
    count.setParam(QStringLiteral("pDATE_DEB"), QRES->fieldByName(QStringLiteral("DATE_DEB_PLAN_RES"))->value());
    count.setParam(QStringLiteral("pDATE_FIN"), QRES->fieldByName(QStringLiteral("DATE_FIN_PLAN_RES"))->value());
    count.open();
    const int result = count.fieldByName(QStringLiteral("NB"))->asInteger();
    count.close();
    return result;
}

void TFAM030G::beforePost()
{
    // Comes first because it raises on a text that is too long: the post is abandoned before the
    // fields below are touched.
    planning::refuseLongTexts(*QRES, {{"OBS_PLAN_RES", "Description"}});
    const int user = Session::current().userNumber;
    // A reservation made without naming an adviser is put under the current user's name; one
    // already named is kept.
    if (QRES->fieldByName(QStringLiteral("NUM_CONS_RES"))->isNull())
        QRES->fieldByName(QStringLiteral("NUM_CONS_RES"))->setValue(user);
    // SEQ_INDIV_RES follows the contact: 0 when there is one, null when there is none, whatever
    // the caller had put in it.
    if (!QRES->fieldByName(QStringLiteral("NUM_INDIV_RES"))->isNull())
        QRES->fieldByName(QStringLiteral("SEQ_INDIV_RES"))->setValue(0);
    else
        QRES->fieldByName(QStringLiteral("SEQ_INDIV_RES"))->clear();
    QRES->fieldByName(QStringLiteral("NUM_CONS_MODIF_RES"))->setValue(user);
    const QDateTime now = QDateTime::currentDateTime();
    // Set at the insert only, so the second post made by OK keeps the creation date. Both stamps
    // use the same now and are equal on a new row.
    if (QRES->state() == db::DataSetState::Insert && QRES->fieldByName(QStringLiteral("DATE_CRE_RES"))->isNull())
        QRES->fieldByName(QStringLiteral("DATE_CRE_RES"))->setValue(now);
    QRES->fieldByName(QStringLiteral("DATE_MOD_RES"))->setValue(now);

    // A new reservation, or one moved to another resource or period: what
    // overlaps it now is what the user accepted.
    bool moved = QRES->state() == db::DataSetState::Insert;
    for (const char* column : {"NUM_GEN_RES", "DATE_DEB_PLAN_RES", "DATE_FIN_PLAN_RES"}) {
        const db::Field* field = QRES->fieldByName(QLatin1String(column));
        // Compares the value before the edit with the current one. A change of description alone
        // leaves moved false, and the overlap count noted earlier stays valid for the check.
        if (QRES->oldFieldValue(*field) != QRES->fieldValue(*field))
            moved = true;
    }
    if (moved && !QRES->fieldByName(QStringLiteral("NUM_GEN_RES"))->isNull()) {
        m_knownOverlaps = otherOverlaps();
        m_guard = true;
    }
}

void TFAM030G::guardAgainstDoubleBooking()
{
    // Nothing to check when no period or resource was written, or when the reservation names no
    // resource and so cannot collide.
    if (!m_guard || QRES->isEmpty() || QRES->fieldByName(QStringLiteral("NUM_GEN_RES"))->isNull())
        return;
    // Holding the resource's row serves two users confirming at once one
    // after the other; the second then sees the first one's reservation.
    db::Query lock(trRES->database(), trRES);
    lock.setSql(QStringLiteral("select NUM_RES from GEN_RESSOURCE where NUM_RES = :PNUM_RES with lock"));
    lock.setParam(QStringLiteral("PNUM_RES"), QRES->fieldByName(QStringLiteral("NUM_GEN_RES"))->value());
    try {
        // Opening the query takes the row lock. Closing it does not give the lock back: it lasts
        // until trRES ends, which covers the count below and the commit in btOKClick.
        lock.open();
        lock.close();
    } catch (const db::DatabaseError& error) {
        // trRES does not wait, so a row held by another user confirming at the same time raises at
        // once and is treated as a reservation already taken.
        if (heldByAnother(error))
            throw reservations::ReservationTaken();
        throw;
    }
    // Only growth counts. With 2 overlaps noted at the post, 2 or fewer now lets the reservation
    // through, and 3 means somebody else has booked since.
    if (otherOverlaps() > m_knownOverlaps)
        throw reservations::ReservationTaken();
}

void TFAM030G::btOKClick()
{
    if (m_locked) {
        // A locked window has nothing to save; this ends its transaction, and OK acts as a plain
        // close.
        rollBack();
        accept();
        return;
    }
    // Must precede the guard, because the post may change the resource or period and then renews
    // m_knownOverlaps. It stands outside the try, so a refused text leaves the window open.
    if (QRES->isEditing())
        QRES->post();
    try {
        guardAgainstDoubleBooking();
    } catch (const reservations::ReservationTaken&) {
        // Done before the message, so that no row stays locked for other users while the warning
        // waits for an answer.
        rollBack();
        ui::messages().warning(reservations::TakenMessage);
        reject();
        return;
    }
    // Must precede accept, which goes through done and would roll the changes back.
    if (trRES->active())
        trRES->commit();
    accept();
}

void TFAM030G::btAnnulerClick()
{
    reject();
}

void TFAM030G::rollBack()
{
    // Testing for an active transaction lets done and the destructor call this one after the other
    // without harm.
    if (trRES->active())
        trRES->rollback();
}

void TFAM030G::done(int result)
{
    // After a successful OK the transaction is already committed and this does nothing; after a
    // cancel or a close it discards the posted rows.
    rollBack();
    TRUOForm::done(result);
}

bool TFAM030G::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbIndiv && event->type() == QEvent::KeyPress) {
        // Arrows and function keys carry no text, and Enter or Backspace a control character;
        // neither triggers a search.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (!typed.isEmpty() && typed.at(0).isPrint())
            ListIndivKeyPress(cbIndiv, typed.at(0));
    }
    // The key is passed on, not swallowed, so the combo still handles it after the list has been
    // loaded.
    return TRUOForm::eventFilter(watched, event);
}
