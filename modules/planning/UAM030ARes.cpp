// The planning window's resource views: the reservations of the shared
// resources in a day view (a column per resource and day) and a week view (a
// row per resource), filtered by type and site; creating, moving, deleting,
// copying and pasting reservations, each change checked against the consent
// of the adviser who reserved and the date lock of his planning, and opening
// a reservation in its editor. Posted changes are applied in trPlan and
// committed by the reload that follows; a paste is committed at once in its
// own transaction, after the resource's row is held so that two users
// pasting or reserving at once cannot both take the same hours unseen.

#include "modules/planning/UAM030A.h"
#include "modules/planning/UAM030G.h"
#include "modules/planning/UReservations.h"
#include "modules/planning/UResourceViews.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/message_service.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_day.h"
#include "platform/ui/planner_timeline.h"

#include <QComboBox>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

using namespace planning;

// Loads the reservations into m_QRessources and the resources into QLstRes, then lets the data
// sources draw them in PlanResDay or PlanRes. A change made in a view is posted to the cached
// m_QRessources; the before-events note the adviser and the date in vNUM_CONS_PLAN_RES and
// vDATE_PLAN_RES, and the after-events call applyOrUndoRes, which judges the change by those two
// fields, then applies or cancels it and reloads. The paste writes by its own statement, so it
// must fill the same two fields itself before asking AllowResChange.
const QString TFAM030A::DeleteResQuestion =
    QStringLiteral("Souhaitez vous réellement supprimer cette réservation de ressource ?");

namespace {

int currentUser()
{
    return Session::current().userNumber;
}

// Answers false when no form services are installed, so the adviser's consent is then required as
// for an ordinary user.
bool resourceManager()
{
    TFormServices* run = TFormEnvironment::current().services;
    return run && run->AllowAccess(QStringLiteral("FIC_RESSOURCE"), 2);
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A column missing from the statement gives an empty text instead of an error, so the day and week
// statements need not return the same columns.
QString textOf(db::DataSet& data, const char* name)
{
    db::Field* field = data.findField(QLatin1String(name));
    return field ? field->asString() : QString();
}

// Both a missing column and a null give 0, which callers therefore read as "no value".
int intOf(db::DataSet& data, const char* name)
{
    db::Field* field = data.findField(QLatin1String(name));
    return field && !field->isNull() ? field->asInteger() : 0;
}

} // namespace

// Connects the queries, menus and views of the resource page. The views, m_QRessources, trPlan and
// btActionRes are used straight away, so they must exist before this is called.
void TFAM030A::buildResources()
{
    const TFormKit kit(this);
    QLstRes = kit.query(QStringLiteral("QLstRes"), trPlan);

    // The reservations: every column written by its number, read back from the view.
    m_QRessources->setKeyFields(QStringLiteral("NUM_PLAN_RES"));
    // The number is drawn when the record is created, not when it is posted, which lets
    // afterInsert read it already.
    m_QRessources->setGenerator(QStringLiteral("NUM_PLAN_RES"), QStringLiteral("INC_NUM_PLAN_RES"),
                                db::GeneratorMode::OnNewRecord);
    upRessources = kit.updateSql(QStringLiteral("upRessources"));
    reservations::setReservationStatements(*upRessources);
    // Posts and deletions stay in memory until applyUpdates, so applyOrUndoRes can still drop a
    // refused change without anything having been written.
    m_QRessources->setCachedUpdates(true);
    m_QRessources->addField(QStringLiteral("calc_note"), db::FieldType::String, 2000, db::FieldKind::Calculated);
    m_QRessources->events.onCalcFields = [this](db::DataSet& data) { QRessourcesCalcFields(data); };
    // Kept for MenuItem1Click, which opens the new reservation by this number after the reload.
    m_QRessources->events.afterInsert = [this](db::DataSet& data) {
        mID_Res_Insert = data.fieldByName(QStringLiteral("NUM_PLAN_RES"))->asInteger();
    };
    m_QRessources->events.beforePost = [this](db::DataSet& data) { QRessourcesBeforePost(data); };
    m_QRessources->events.afterPost = [this](db::DataSet&) { applyOrUndoRes(); };
    // The adviser and the date are read before the row goes, because afterwards the current row is
    // another one. The flag keeps afterScroll from replacing the noted adviser with that
    // neighbour's.
    m_QRessources->events.beforeDelete = [this](db::DataSet& data) {
        m_resDeleting = true;
        vNUM_CONS_PLAN_RES = intOf(data, "NUM_CONS_RES");
        vDATE_PLAN_RES = data.fieldByName(QStringLiteral("DATE_DEB_PLAN_RES"))->asDateTime();
    };
    // The flag is lowered on both ways out; left raised after an exception, it would stop
    // afterScroll from following the current row for good.
    m_QRessources->events.afterDelete = [this](db::DataSet&) {
        try {
            applyOrUndoRes();
        } catch (...) {
            m_resDeleting = false;
            throw;
        }
        m_resDeleting = false;
    };
    // Follows the current row's adviser, except during a deletion or a reload, when the moves are
    // not the user's. A row without an adviser leaves the former value in place.
    m_QRessources->events.afterScroll = [this](db::DataSet& data) {
        if (m_resDeleting || InRefresh || data.isEmpty())
            return;
        if (const int adviser = intOf(data, "NUM_CONS_RES"); adviser != 0)
            vNUM_CONS_PLAN_RES = adviser;
    };

    // The paste's own short transaction, committed at once.
    trPasteRes = kit.transaction(QStringLiteral("trPasteRes"));
    // With nowait, a row locked by another user raises an error at once instead of freezing the
    // window until the other transaction ends.
    trPasteRes->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    sqlPasteRes = kit.query(QStringLiteral("sqlPasteRes"), trPasteRes);
    // The new row is copied by the server from the original one; only the resource and the two
    // dates come from the paste, while the adviser, the type and the note stay those of the copied
    // reservation.
    sqlPasteRes->setSql(QStringList{
        QStringLiteral("insert into GEN_PLAN_RESSOURCE (NUM_PLAN_INDIV_RES, NUM_GEN_RES, OBS_PLAN_RES, "
                       "DATE_DEB_PLAN_RES, DATE_FIN_PLAN_RES, NUM_CONS_RES, NUM_INDIV_RES, SEQ_INDIV_RES, "
                       "NUM_CONS_MODIF_RES, NUM_TYPE_RES)"),
        QStringLiteral("select NUM_PLAN_INDIV_RES, :PNUM_RES, OBS_PLAN_RES, :PDATE_DEB, :PDATE_FIN, NUM_CONS_RES, "
                       "NUM_INDIV_RES, SEQ_INDIV_RES, NUM_CONS_MODIF_RES, NUM_TYPE_RES"),
        QStringLiteral("from GEN_PLAN_RESSOURCE where NUM_PLAN_RES = :PNUM_PLAN_RES")});
    // Reads in the same transaction as the insert, so opening it starts trPasteRes; each early way
    // out of the paste has to end that transaction.
    QCopiedRes = kit.query(QStringLiteral("QCopiedRes"), trPasteRes);
    QCopiedRes->setSql(QStringLiteral("select NUM_CONS_RES, DATE_DEB_PLAN_RES, DATE_FIN_PLAN_RES from "
                                      "GEN_PLAN_RESSOURCE where NUM_PLAN_RES = :PNUM_PLAN_RES"));

    // The tool bar's "Action" menu.
    popRessource = new QMenu(this);
    popRessource->setObjectName(QStringLiteral("popRessource"));
    acAjusterRes = TFormKit::menuEntry(popRessource, QStringLiteral("acAjusterRes"), QStringLiteral("Ajuster"));
    acAjusterRes->setCheckable(true);
    // m_filling marks changes made by the code itself, which must not set off a reload.
    connect(acAjusterRes, &QAction::toggled, this, [this](bool) {
        if (!m_filling)
            reloadFromControl();
    });
    acTurnRessource = TFormKit::menuEntry(popRessource, QStringLiteral("acTurnRessource"), QStringLiteral("Tourner"));
    connect(acTurnRessource, &QAction::triggered, this, [this] { acTurnRessourceExecute(); });
    // The time-line draws its time bar across only: the week view does not turn.
    connect(popRessource, &QMenu::aboutToShow, this,
            [this] { acTurnRessource->setEnabled(pgRessource->currentWidget() == tsResJour); });
    btActionRes->setMenu(popRessource);

    // The cell pop-up.
    popGridRes = new QMenu(this);
    popGridRes->setObjectName(QStringLiteral("popGridRes"));
    MenuItem1 = TFormKit::menuEntry(popGridRes, QStringLiteral("MenuItem1"), QStringLiteral("Créer un nouvel élément"));
    popGridRes->addSeparator();
    Coller2 = TFormKit::menuEntry(popGridRes, QStringLiteral("Coller2"), QStringLiteral("Coller"));
    Coller2->setEnabled(false);
    connect(MenuItem1, &QAction::triggered, this, [this] { MenuItem1Click(); });
    connect(Coller2, &QAction::triggered, this, [this] { Coller2Click(); });
    connect(popGridRes, &QMenu::aboutToShow, this, [this] { popGridResPrepare(popGridRes); });

    // The reservation pop-up.
    popItemRes = new QMenu(this);
    popItemRes->setObjectName(QStringLiteral("popItemRes"));
    MenuItem2 = TFormKit::menuEntry(popItemRes, QStringLiteral("MenuItem2"), QStringLiteral("Item sélectionné"));
    popItemRes->addSeparator();
    Copier2 = TFormKit::menuEntry(popItemRes, QStringLiteral("Copier2"), QStringLiteral("Copier"));
    popItemRes->addSeparator();
    MenuItem7 = TFormKit::menuEntry(popItemRes, QStringLiteral("MenuItem7"), QStringLiteral("Supprimer"));
    connect(MenuItem2, &QAction::triggered, this, [this] { MenuItem2Click(); });
    connect(Copier2, &QAction::triggered, this, [this] { Copier2Click(); });
    connect(MenuItem7, &QAction::triggered, this, [this] { MenuItem7Click(); });

    // Both views share the same pop-up and handlers; the casts are there only to give the list a
    // single element type.
    for (ui::PlannerView* view : {static_cast<ui::PlannerView*>(PlanResDay), static_cast<ui::PlannerView*>(PlanRes)}) {
        view->setItemPopup(popItemRes);
        connect(view, &ui::PlannerView::itemPopupPrepare, this,
                [this](const ui::PlannerItem& item, QMenu* menu) { PlanResItemPopupPrepare(item, menu); });
        // Items that are not data, or that have no key, have no reservation to open and are
        // ignored.
        connect(view, &ui::PlannerView::itemDoubleClicked, this, [this](const ui::PlannerItem& item) {
            if (item.kind == ui::PlannerItemKind::Data && item.key.isValid())
                OpenReservation(item.key.toInt());
        });
        connect(view, &ui::PlannerView::itemInserted, this, [this] { reloadFromControl(); });
        connect(view, &ui::PlannerView::itemDeleted, this, [this] { reloadFromControl(); });
    }
    // One step is a whole week here: a direction of -1 moves the date back 7 days, where the day
    // view moves it by 1. The date is set first because the reload reads it through planDate().
    connect(PlanRes, &ui::PlannerView::dateStepped, this, [this](int direction) {
        setPlanDate(planDate().addDays(7 * direction));
        reloadFromControl();
    });
    connect(PlanResDay, &ui::PlannerView::dateStepped, this, [this](int direction) {
        setPlanDate(planDate().addDays(direction));
        reloadFromControl();
    });
}

// ------------------------------------------------------------------ filters

void TFAM030A::fillResourceChoosers()
{
    // A chooser the user emptied stays empty: its filter is -1 as with "Toutes".
    const bool typeEmptied = m_lkTypeRes->count() > 0 && m_lkTypeRes->currentIndex() == -1;
    // Both states are read before the lists are filled again, since filling replaces the entries
    // the index refers to.
    const bool siteEmptied = m_lkSite->count() > 0 && m_lkSite->currentIndex() == -1;
    QTypeRes->close();
    QTypeRes->open();
    fillChooser(m_lkTypeRes, QTypeRes, QStringLiteral("NUM_REF_SP"), QStringLiteral("LIBELLE_REF_SP"),
                QStringLiteral("Toutes"));
    QTypeRes->close();
    // The empty choice is restored only if the filter is still -1; a filter on a given type is
    // always shown by its entry.
    if (typeEmptied && mNUM_TYPE_RES == -1)
        m_lkTypeRes->setCurrentIndex(-1);
    else
        selectChooser(m_lkTypeRes, mNUM_TYPE_RES);
    QRefAntenneRes->close();
    QRefAntenneRes->open();
    fillChooser(m_lkSite, QRefAntenneRes, QStringLiteral("NUM_ANT"), QStringLiteral("NOM_ANT"), QStringLiteral("Tous"));
    QRefAntenneRes->close();
    if (siteEmptied && mNUM_ANT_RES == -1)
        m_lkSite->setCurrentIndex(-1);
    else
        selectChooser(m_lkSite, mNUM_ANT_RES);
}

// A chooser without a current entry returns invalid data, which becomes -1, that is, no filter on
// the type.
void TFAM030A::lkTypeResChange()
{
    const QVariant chosen = m_lkTypeRes->currentData();
    mNUM_TYPE_RES = chosen.isValid() ? chosen.toInt() : -1;
    reloadFromControl();
}

void TFAM030A::lkSiteChange()
{
    const QVariant chosen = m_lkSite->currentData();
    mNUM_ANT_RES = chosen.isValid() ? chosen.toInt() : -1;
    reloadFromControl();
}

// ------------------------------------------------------------------ loading

void TFAM030A::openResources(int resources)
{
    // Without a resource to put them on, nothing is created or moved.
    const bool editable = resources > 0;
    // Three things go together when there is no resource: no update object, read-only views and no
    // cell pop-up. MenuItem1Click and resourcePastePlace test isReadOnly() again, because a reload
    // can change it.
    m_QRessources->setUpdateObject(editable ? upRessources : nullptr);
    for (ui::PlannerView* view : {static_cast<ui::PlannerView*>(PlanResDay), static_cast<ui::PlannerView*>(PlanRes)}) {
        view->setReadOnly(!editable);
        view->setCellPopup(editable ? popGridRes : nullptr);
    }
    m_QRessources->open();
    m_QRessources->fetchAll();
}

// Loads the week in a fixed order: the reservations' statement is set while the query is closed,
// the rows are given to the view, and only then are the reservations opened and their source
// activated, so that each item finds its row.
void TFAM030A::RefreshResWeek()
{
    const QDate date = planDate();
    // The same date and filter serve both statements, so the reservations loaded match the
    // resources listed.
    const ResourcePeriod week = resourceWeekPeriod(date);
    const ResourceFilter filter{mNUM_TYPE_RES, mNUM_ANT_RES};
    m_QRessources->close();
    m_QRessources->setSql(reservationWeekSql(date, filter));
    QLstRes->close();
    QLstRes->setSql(resourceListSql(week, filter));
    QLstRes->open();
    QLstRes->fetchAll();
    QList<ui::TimelinePlanner::Resource> rows;
    for (QLstRes->first(); !QLstRes->eof(); QLstRes->next())
        rows.append({QLstRes->fieldByName(QStringLiteral("NUM_RES"))->asInteger(),
                     QLstRes->fieldByName(QStringLiteral("LIBELLE_RES"))->asString()});
    PlanRes->setStartDate(week.start);
    PlanRes->setResources(rows);
    PlanRes->setCornerText(QString());
    PlanRes->setCaption(resourceWeekCaption(date));
    // The height depends on the number of rows and on "Ajuster", which is why toggling that entry
    // reloads.
    PlanRes->setRowHeight(resourceRowHeight(int(rows.size()), acAjusterRes->isChecked()));
    // The whole week: resources are reserved on week-ends too.
    PlanRes->setHiddenHours(hiddenHoursAtStart(m_hours), hiddenHoursAtEnd(m_hours));
    PlanRes->setLastSlot(weekLastSlot(m_hours, true));
    openResources(int(rows.size()));
    LineSourceRes->setActive(true);
    PlanRes->relayout();
    PlanRes->setFocus();
}

// Follows the same order as the week, for as many days as m_edJourRes asks. The source is switched
// off first, so the view does not follow the query while it is closed and its columns change.
void TFAM030A::RefreshResDay()
{
    const QDate date = planDate();
    const int days = m_edJourRes->value();
    const ResourcePeriod period = resourceDayPeriod(date, days);
    const ResourceFilter filter{mNUM_TYPE_RES, mNUM_ANT_RES};
    // The working hours are turned into slots counted from the view's first slot, so that slot has
    // to be read from the geometry.
    const SlotRange active = activeSlots(m_hours, PlanResDay->plannerGeometry().firstSlot());
    PlanResDay->plannerGeometry().setActiveSlots(active.first, active.last);
    DaySourceRes->setActive(false);
    m_QRessources->close();
    m_QRessources->setSql(reservationDaySql(date, days, filter));
    QLstRes->close();
    QLstRes->setSql(resourceListSql(period, filter));
    QLstRes->open();
    QLstRes->fetchAll();
    QList<ui::DayPlanner::Resource> columns;
    for (QLstRes->first(); !QLstRes->eof(); QLstRes->next())
        columns.append({QLstRes->fieldByName(QStringLiteral("NUM_RES"))->asInteger(),
                        QLstRes->fieldByName(QStringLiteral("LIBELLE_RES"))->asString()});
    PlanResDay->setDate(date);
    PlanResDay->setDayCount(days);
    PlanResDay->setResources(columns);

    ui::PlannerGeometry& geometry = PlanResDay->plannerGeometry();
    // Colours belong to column positions, and these stand for other days and resources after each
    // load; without clearing, old days off would stay coloured.
    geometry.clearColours();
    QFerier->close();
    QFerier->setParam(QStringLiteral("PDATE_DEB"), period.start);
    QFerier->setParam(QStringLiteral("PDATE_FIN"), period.end);
    QFerier->open();
    // Holidays are gathered into a set so that each column's day can be looked up directly. With 3
    // days and 4 resources there are 12 columns, so one holiday may concern several of them.
    QSet<QDate> holidays;
    for (QFerier->first(); !QFerier->eof(); QFerier->next())
        holidays.insert(QFerier->fieldByName(QStringLiteral("DATE_CAL"))->asDate());
    QFerier->close();
    for (int column : dayOffColumns(date, days, int(columns.size()), holidays))
        geometry.setColumnColour(column, colours::DayOff);

    openResources(int(columns.size()));
    // Activated only once the query is open and the columns are in place, as the items are laid
    // out on them.
    DaySourceRes->setActive(true);
    PlanResDay->setCaption(m_lkTypeRes->currentText());
    PlanResDay->relayout();
    PlanResDay->setFocus();
}

// Builds the text of the reservation from its type, remark, adviser and status. It runs for each
// row and leaves quietly if the calculated field is not there.
void TFAM030A::QRessourcesCalcFields(db::DataSet& data)
{
    db::Field* note = data.findField(QStringLiteral("calc_note"));
    if (!note)
        return;
    note->setValue(reservationNote({textOf(data, "LIB_NUM_TYPE_RES"), textOf(data, "OBS_PLAN_RES"),
                                    textOf(data, "FULL_NOM_CONS_RES"), textOf(data, "LIB_STATUT_RESERVATION_RES")}));
}

// Columns that are missing or null reach decorateReservation as 0 or an empty text.
void TFAM030A::FieldsToResItem(db::DataSet& data, ui::PlannerItem& item)
{
    decorateReservation({intOf(data, "NUM_STATUT_RESERVATION_RES"), textOf(data, "OBS_NUM_TYPE_RES"),
                         intOf(data, "NUM_PLAN_INDIV_RES")},
                        item);
}

// An invalid value, rather than 0, says that there is no current reservation; MenuItem2Click tests
// for it.
QVariant TFAM030A::currentReservationNumber() const
{
    if (!m_QRessources->active() || m_QRessources->isEmpty())
        return {};
    return m_QRessources->fieldByName(QStringLiteral("NUM_PLAN_RES"))->value();
}

// ------------------------------------------------------------------ posting

void TFAM030A::QRessourcesBeforePost(db::DataSet& data)
{
    const int user = currentUser();
    // The user is stamped as the last to modify on each post, even when the reservation belongs to
    // another adviser.
    data.fieldByName(QStringLiteral("NUM_CONS_MODIF_RES"))->setValue(user);
    db::Field* adviser = data.fieldByName(QStringLiteral("NUM_CONS_RES"));
    // A new reservation has no adviser yet and goes to the user who creates it. An existing
    // adviser is kept, so moving a colleague's reservation does not change its owner.
    if (adviser->isNull())
        adviser->setValue(user);
    // Noted after the default above, so that a new reservation is checked against its creator, and
    // with the start being posted. AllowResChange reads both once the post is done.
    vNUM_CONS_PLAN_RES = adviser->asInteger();
    vDATE_PLAN_RES = data.fieldByName(QStringLiteral("DATE_DEB_PLAN_RES"))->asDateTime();
}

// Common end of posts and deletions. The change is already in the cache when it is judged, so a
// refusal means cancelling it there; nothing has reached the database.
void TFAM030A::applyOrUndoRes()
{
    if (!AllowResChange()) {
        m_QRessources->cancelUpdates();
        // Tells MenuItem1Click that the reservation it was creating does not exist, so no editor
        // is opened on it.
        mID_Res_Insert = -1;
    } else if (m_QRessources->updatesPending()) {
        try {
            // Only database errors are turned into a message; other exceptions go on to the
            // caller.
            m_QRessources->applyUpdates();
        } catch (const db::DatabaseError&) {
            // Being written by someone else now (trPlan does not wait).
            m_QRessources->cancelUpdates();
            mID_Res_Insert = -1;
            ui::messages().warning(ChangedElsewhereText);
        }
    }
    // Reloading also follows a refusal, which puts a moved item back where the database has it.
    if (trPlan->active())
        RefreshPlan();
}

bool TFAM030A::AllowResChange()
{
    // A resource manager needs no adviser's consent; the date lock holds for all.
    bool allowed = true;
    // The manager's right is tested first, so the consent is not looked up for him. A refusal here
    // does not skip the date test below; either one is enough to refuse.
    if (!resourceManager() && !AdviserConsents(vNUM_CONS_PLAN_RES))
        allowed = false;
    if (!DateOpenToChange(vNUM_CONS_PLAN_RES, vDATE_PLAN_RES.date()))
        allowed = false;
    return allowed;
}

// ---------------------------------------------------- creating and deleting

void TFAM030A::MenuItem1Click()
{
    // Outside the resource page the planner is taken as null, so the entry does nothing there.
    ui::PlannerView* planner = m_pgPlan->currentWidget() == m_tsRessources ? ActivePlanner() : nullptr;
    if (!planner || planner->isReadOnly())
        return;
    // A fresh load first; the cells chosen stay chosen.
    const ui::PlannerView::CellSelection cells = planner->cellSelection();
    RefreshPlan();
    // The reload may have brought fewer resources: a selection in column 5 is dropped if only 4
    // columns are left, since columns count from 0.
    if (!cells.valid() || cells.column >= planner->columnCount() || planner->isReadOnly())
        return;
    planner->selectCells(cells.column, cells.first, cells.last);
    // Cleared first so that the value found after the creation can only come from it: afterInsert
    // sets the number, and a refused or failed write puts back -1.
    mID_Res_Insert = -1;
    planner->createItemOnSelection();
    // The editor opens after this reload, when the new row has been committed and can be read by
    // other queries.
    RefreshPlan();
    if (mID_Res_Insert != -1)
        OpenReservation(mID_Res_Insert);
}

// Works on the current row, the one named in the pop-up's entry. Once confirmed, remove() sets off
// beforeDelete and afterDelete, where the rights are checked and the deletion is applied or
// undone.
void TFAM030A::MenuItem7Click()
{
    if (!m_QRessources->active() || m_QRessources->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteResQuestion))
        return;
    m_QRessources->remove();
}

void TFAM030A::MenuItem2Click()
{
    if (const QVariant number = currentReservationNumber(); number.isValid())
        OpenReservation(number.toInt());
}

// ---------------------------------------------------------- copy and paste

void TFAM030A::Copier2Click()
{
    if (!m_QRessources->active() || m_QRessources->isEmpty())
        return;
    // Only the number and a label are kept, so the paste takes the reservation as it stands at
    // that moment, not as it was when copied.
    mResCopie = m_QRessources->fieldByName(QStringLiteral("NUM_PLAN_RES"))->asInteger();
    mLibResCopie = quoted(m_QRessources->fieldByName(QStringLiteral("LIB_RES"))->asString());
}

// Gives the target of a paste from the selected cells. The two results count only when the answer
// is true; a column without a key converts to 0 and is refused.
bool TFAM030A::resourcePastePlace(int& resource, QDateTime& start) const
{
    ui::PlannerView* planner = m_pgPlan->currentWidget() == m_tsRessources ? ActivePlanner() : nullptr;
    if (!planner || planner->isReadOnly() || !planner->cellSelection().valid() || !planner->source())
        return false;
    start = planner->selectionStart();
    resource = planner->source()->resourceKey(planner->selectionResource()).toInt();
    return start.isValid() && resource > 0;
}

void TFAM030A::Coller2Click()
{
    // -1 means that nothing has been copied.
    if (mResCopie == -1)
        return;
    int resource = 0;
    QDateTime start;
    if (!resourcePastePlace(resource, start))
        return;
    QCopiedRes->close();
    QCopiedRes->setParam(QStringLiteral("PNUM_PLAN_RES"), mResCopie);
    QCopiedRes->open();
    if (QCopiedRes->isEmpty()) {
        // Deleted since it was copied: nothing to paste.
        QCopiedRes->close();
        // Ends the transaction opened by the read, then forgets the copy so that the entry is
        // disabled the next time the pop-up opens.
        trPasteRes->rollback();
        mResCopie = -1;
        mLibResCopie.clear();
        return;
    }
    const int adviser = QCopiedRes->fieldByName(QStringLiteral("NUM_CONS_RES"))->asInteger();
    // The paste keeps the length of the original in seconds: a reservation from 09:00 to 10:30
    // lasts 5400 seconds and, pasted at 14:00, ends at 15:30.
    const qint64 duration = QCopiedRes->fieldByName(QStringLiteral("DATE_DEB_PLAN_RES"))
                                ->asDateTime()
                                .secsTo(QCopiedRes->fieldByName(QStringLiteral("DATE_FIN_PLAN_RES"))->asDateTime());
    QCopiedRes->close();
    const QDateTime end = start.addSecs(duration);
    // The insert does not go through m_QRessources, so beforePost never runs for it. These two
    // fields must be set here, otherwise AllowResChange would judge the last row visited instead
    // of the paste.
    vNUM_CONS_PLAN_RES = adviser;
    vDATE_PLAN_RES = start;
    if (!AllowResChange()) {
        trPasteRes->rollback();
        return;
    }
    try {
        // What the user saw on the resource, then the row held and seen again.
        const int known = reservations::overlapping(*trPasteRes, resource, start, end);
        // The count, the hold and the insert share one transaction, so the row stays held until
        // the commit. Committing between these steps would let another user in before the insert.
        reservations::holdResource(*trPasteRes, resource, start, end, known);
        sqlPasteRes->setParam(QStringLiteral("PNUM_PLAN_RES"), mResCopie);
        sqlPasteRes->setParam(QStringLiteral("PNUM_RES"), resource);
        sqlPasteRes->setParam(QStringLiteral("PDATE_DEB"), start);
        sqlPasteRes->setParam(QStringLiteral("PDATE_FIN"), end);
        sqlPasteRes->execSQL();
        trPasteRes->commit();
    } catch (const reservations::ReservationTaken&) {
        trPasteRes->rollback();
        ui::messages().warning(reservations::TakenMessage);
    } catch (...) {
        // The failure may come after the transaction has ended, so it is rolled back only if still
        // active, then the error is passed on.
        if (trPasteRes->active())
            trPasteRes->rollback();
        throw;
    }
    // Needed because the row was written outside trPlan. It is also reached when the hours were
    // taken, so the user sees the reservation that got in the way. The copy is kept and can be
    // pasted again.
    RefreshPlan();
}

// ----------------------------------------------------------------- pop-ups

void TFAM030A::PlanResItemPopupPrepare(const ui::PlannerItem& item, QMenu*)
{
    // If the item cannot be selected, the labels are left alone, since the current row would name
    // another reservation.
    if (!selectPoppedItem(item))
        return;
    const QString label = m_QRessources->active() && !m_QRessources->isEmpty()
        ? m_QRessources->fieldByName(QStringLiteral("LIB_RES"))->asString()
        : QString();
    MenuItem2->setText(QStringLiteral("Editer la réservation ") + quoted(label));
    MenuItem7->setText(QStringLiteral("Supprimer la réservation  ") + quoted(label));
}

// Set each time the pop-up opens, as a copy may have been made or dropped since. The label already
// carries its quotes from Copier2Click.
void TFAM030A::popGridResPrepare(QMenu*)
{
    const bool copied = mResCopie != -1;
    Coller2->setEnabled(copied);
    Coller2->setText(copied ? QStringLiteral("Coller ") + mLibResCopie : QStringLiteral("Coller"));
}

// Swaps the time axis of the day view between left and top. The page is tested again because the
// entry is only disabled when its menu opens.
void TFAM030A::acTurnRessourceExecute()
{
    if (m_pgPlan->currentWidget() != m_tsRessources || pgRessource->currentWidget() != tsResJour)
        return;
    if (PlanResDay->axis() == ui::PlannerAxis::TimeLeft) {
        PlanResDay->setAxis(ui::PlannerAxis::TimeTop);
        // The header changes with the axis, going from 40 centred to 150 aligned left, so both
        // must be set before the relayout.
        PlanResDay->plannerGeometry().setHeader(150, 150, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        PlanResDay->setAxis(ui::PlannerAxis::TimeLeft);
        PlanResDay->plannerGeometry().setHeader(40, 40, Qt::AlignCenter);
    }
    PlanResDay->relayout();
}

// ----------------------------------------------------------------- opening

void TFAM030A::OpenReservation(int numPlanRes)
{
    // An edit under way is posted first, so that the editor reads it from the database; its checks
    // and reload run before the editor is created.
    if (m_QRessources->active() && m_QRessources->isEditing())
        m_QRessources->post();
    auto editor = std::make_unique<TFAM030G>(this);
    editor->openReservation(numPlanRes);
    // The post above may have reloaded the rows, so the cursor is put back on the reservation
    // being opened.
    if (m_QRessources->active())
        m_QRessources->locate(QStringLiteral("NUM_PLAN_RES"), numPlanRes);
    db::Query* reservation = editor->QRES;
    if (reservation->active() && !reservation->isEmpty()) {
        const int owner = intOf(*reservation, "NUM_CONS_RES");
        const int user = currentUser();
        // Decides between editing and reading only. User number 1, the owner and a resource
        // manager pass directly; others need the owner to appear among the advisers listed in
        // QConsAut.
        bool authorised = user == 1 || user == owner || resourceManager();
        if (!authorised)
            for (QConsAut->first(); !QConsAut->eof(); QConsAut->next())
                if (QConsAut->fieldByName(QStringLiteral("NUM_CONS2_PLAN"))->asInteger() == owner)
                    authorised = true;
        if (!authorised) {
            ui::messages().warning(ReadOnlyText);
            editor->LockData();
        } else {
            // Reached only with the right to edit, so a user gets one message at most. The lock is
            // looked up for the owner, not the user, and holds for managers too; no row returned
            // means not locked.
            ProcAllowMod->close();
            ProcAllowMod->setParam(QStringLiteral("PNUM_CONS"), owner);
            ProcAllowMod->setParam(QStringLiteral("PDATE"),
                                   reservation->fieldByName(QStringLiteral("DATE_DEB_PLAN_RES"))->asDateTime().date());
            ProcAllowMod->open();
            const bool locked =
                !ProcAllowMod->isEmpty() && ProcAllowMod->fieldByName(QStringLiteral("IS_ALLOWED"))->asInteger() == 0;
            ProcAllowMod->close();
            if (locked) {
                ui::messages().warning(DateLockedText);
                editor->LockData();
            }
        }
    }
    runModal(*editor);
    // The editor and its queries are released before the reload, which then shows what was changed
    // in it.
    editor.reset();
    RefreshPlan();
}
