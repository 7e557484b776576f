// The planning window's editing: creating on the selected cells (on a
// half-day or a day too), the defaults and stamps of a post, the permission
// checks run after every post and delete, moving and resizing, deleting an
// element or its series, copy and paste, and opening an element, its series
// or a task. Every accepted change is applied at once in trPlan and committed
// by the reload that follows; a refused one is dropped and the reload shows
// the element as stored.

#include "modules/planning/UAM030A.h"
#include "modules/planning/UAM030B.h"
#include "modules/planning/UAM030J.h"
#include "modules/planning/UAM030K.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UReportDispatch.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/message_service.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_day.h"
#include "platform/ui/planner_month.h"
#include "platform/ui/planner_timeline.h"

#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

using namespace planning;

// Shown by AllowPlanChange when a locked element is changed by someone who is neither its adviser
// nor user 1.
const QString TFAM030A::LockedText =
    QStringLiteral("Cet élément est vérouillé, seul l'agent concerné peut le modifier ");
const QString TFAM030A::NoConsentText = QStringLiteral("l'agent concerné ne vous à pas autorisé à intervenir sur son "
                                                       "planning \nimpossible d'effectuer l'action demandée !");
// Serves two cases: DateOpenToChange refuses a change with it, while OpenPlanElement shows it and
// still opens the editor, with its data locked.
const QString TFAM030A::DateLockedText =
    QStringLiteral("La modification du planning n'est pas autorisée à cette date !");
// NoOpenText stops OpenPlanElement before any editor is created; ReadOnlyText below only announces
// that the editor opens with its data locked.
const QString TFAM030A::NoOpenText =
    QStringLiteral("l'agent concerné ne vous à pas autorisé à visualiser le détail de son planning !");
const QString TFAM030A::ReadOnlyText = QStringLiteral(
    "l'agent concerné ne vous à pas autorisé à intervenir sur son planning \naccès en lecture uniquement !");
const QString TFAM030A::DeleteQuestion =
    QStringLiteral("Supprimer l'élément sélectionné ?\n\nLes réservations de ressources et invitations liées seront "
                   "également supprimées.");
const QString TFAM030A::DeleteSeriesQuestion = QStringLiteral("Supprimer également les évènements périodiques liés ?");
// Shown by applyOrUndo both when a delete finds its row altered and when applying a post or delete
// raises a database error.
const QString TFAM030A::ChangedElsewhereText = QStringLiteral(
    "Cet élément a été modifié ou est en cours de modification ailleurs depuis l'affichage du "
    "planning : votre modification n'a pas été enregistrée.\nLe planning est rechargé avec l'élément tel "
    "qu'il est enregistré.");

namespace {

// Fallback for NUM_ACTION_PLAN, used when the PLAN_ACT_DEFAULT parameter is not a number or
// matches no row of ref_sp.
constexpr int DefaultAction = 920001;
// Given, together with the absence type below, to elements posted from the absence view that have
// no action or type yet.
constexpr int AbsenceAction = 920005;
constexpr int DefaultAbsenceType = 921002;
constexpr int ReportImage = 68;

int currentUser()
{
    return Session::current().userNumber;
}

// Without registered services the result is an empty string, which the caller's numeric conversion
// rejects, so the built-in default applies.
QString param(const QString& name)
{
    TFormServices* run = TFormEnvironment::current().services;
    return run ? run->GetParam(name) : QString();
}

// A day fraction parameter ("08:30") as the time of a date; the working
// hours already read it so.
QDateTime atFraction(QDate day, double fraction)
{
    // Rounding to whole seconds absorbs the inexact fraction: 08:30 is about 0.3541667 of a day,
    // times 86400 gives 30600 seconds after midnight.
    return QDateTime(day, QTime(0, 0)).addSecs(qint64(std::llround(fraction * 24 * 3600)));
}

// Fills a field only when it exists and is null. QPlannerBeforePost runs for updates as well as
// inserts, so values already stored or chosen must survive the defaults.
void setIfNull(db::DataSet& data, const char* name, const QVariant& value)
{
    if (db::Field* field = data.findField(QLatin1String(name)); field && field->isNull())
        field->setValue(value);
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The week view's day ends on the first hidden hour of the next day (7 h);
// the absence view's on midnight: either is 19 h of the day stretched to.
QDateTime endOfVisibleDay(const QDateTime& end, int hourAfterDay)
{
    // Only the hour is compared; minutes and seconds carry over. With hourAfterDay 7, an end on
    // the 13th at 07:00 becomes the 12th at 19:00; with 0, the 13th at 00:00 becomes the 12th at
    // 19:00. Other ends, and invalid ones, pass through unchanged.
    if (!end.isValid() || end.time().hour() != hourAfterDay)
        return end;
    return QDateTime(end.date().addDays(-1), QTime(19, end.time().minute(), end.time().second()));
}

} // namespace

// Needs trPlan, the planner query with its update object, the item sources, the views and
// popPlanning to exist already, since it only attaches to them. The queries made here share
// trPlan, so the permission checks and the writes they guard run in the same transaction.
void TFAM030A::buildEditing()
{
    const TFormKit kit(this);
    QDefaultAction = kit.query(QStringLiteral("QDefaultAction"), trPlan);
    QDefaultAction->setSql(QStringList{QStringLiteral("select * from"), QStringLiteral("ref_sp"),
                                       QStringLiteral("where num_ref_sp=:PNUM_ACT")});
    QAuthOpen = kit.query(QStringLiteral("QAuthOpen"), trPlan);
    QAuthOpen->setSql(QStringList{QStringLiteral("select AUTH_OPEN_PLAN_ELEMENT_CONS"),
                                  QStringLiteral("from V_GEN_CONS_PLAN_AUTH_VISU"),
                                  QStringLiteral("where NUM_CONS=:PNUM_CONS_PLAN")});
    // The three procedures prepared first answer with a row, so they are opened, read and closed
    // again; ProcPaste returns nothing and is run with execSQL.
    ProcAdmitMaj = kit.query(QStringLiteral("ProcAdmitMaj"), trPlan);
    ProcAdmitMaj->setSql(QStringLiteral("select MRESULT from P_PLAN_ADMIT_MAJ(:NUM_CONS)"));
    ProcAllowMod = kit.query(QStringLiteral("ProcAllowMod"), trPlan);
    ProcAllowMod->setSql(QStringLiteral("select IS_ALLOWED from P_GET_ALLOW_MOD_PLAN(:PNUM_CONS, :PDATE)"));
    ProcTpsAlloue = kit.query(QStringLiteral("ProcTpsAlloue"), trPlan);
    ProcTpsAlloue->setSql(QStringLiteral("select TPS_ALLOUE from P_PLAN_TPS_ALLOUE(:TPS_REEL, :NUM_SUIV, :NUM_PRG)"));
    ProcPaste = kit.query(QStringLiteral("ProcPaste"), trPlan);
    ProcPaste->setSql(QStringLiteral("execute procedure P_PLAN_PAST(:NUM_PLAN, :NEW_DATE, :NUM_CONS)"));
    // Whether the element to delete is still as loaded: the delete of a row
    // finds it by its key alone.
    QStillAsLoaded = kit.query(QStringLiteral("QStillAsLoaded"), trPlan);
    // "is not distinct from" treats two nulls as equal. With a plain "=", an element whose
    // DATE_SYNCHRO_PLAN is null would never be counted and would look changed each time it is
    // deleted.
    QStillAsLoaded->setSql(
        QStringList{QStringLiteral("select count(*) from GEN_PLANNING where NUM_PLAN = :NUM_PLAN"),
                    QStringLiteral("and DATE_SYNCHRO_PLAN is not distinct from :DATE_SYNCHRO_PLAN"),
                    QStringLiteral("and DATE_TIME_DEB_PLAN is not distinct from :DATE_TIME_DEB_PLAN"),
                    QStringLiteral("and DATE_TIME_FIN_PLAN is not distinct from :DATE_TIME_FIN_PLAN"),
                    QStringLiteral("and NUM_CONS_PLAN is not distinct from :NUM_CONS_PLAN")});
    QDeleteSeries = kit.query(QStringLiteral("QDeleteSeries"), trPlan);
    QDeleteSeries->setSql(QStringLiteral("delete from gen_planning where num_periodicite_plan = :NUM_PERIODICITE"));

    // A move or resize of an element someone changed since the load finds
    // the changed columns' old values gone and stores nothing.
    upPlanner->setCheckOldValues(true);
    // Keeps the new element's number so that createOnSelection can open it after the reload.
    // NUM_PLAN must therefore be filled by the time this event runs.
    m_QPlanner->events.afterInsert = [this](db::DataSet& data) {
        mID_Insert = data.fieldByName(QStringLiteral("NUM_PLAN"))->asInteger();
    };
    m_QPlanner->events.beforePost = [this](db::DataSet& data) { QPlannerBeforePost(data); };
    m_QPlanner->events.afterPost = [this](db::DataSet& data) { QPlannerAfterPost(data); };
    m_QPlanner->events.beforeDelete = [this](db::DataSet& data) { QPlannerBeforeDelete(data); };
    m_QPlanner->events.afterDelete = [this](db::DataSet& data) { QPlannerAfterDelete(data); };
    // Keeps vNUM_CONS_PLAN on the current row's adviser. During a delete the cursor moves to a
    // neighbouring row before the checks run, so following it then would ask for the consent of
    // the wrong adviser; a reload moves the cursor as well.
    m_QPlanner->events.afterScroll = [this](db::DataSet& data) {
        if (inDelete || InRefresh || data.isEmpty())
            return;
        if (db::Field* adviser = data.findField(QStringLiteral("NUM_CONS_PLAN")))
            vNUM_CONS_PLAN = adviser->isNull() ? -1 : adviser->asInteger();
    };

    // The week view ends a stretched day at 19 h, the absence view too.
    LineSource->beforeWrite = [](ui::PlannerWrite& write) { write.end = endOfVisibleDay(write.end, 7); };
    HalfDaySource->beforeWrite = [](ui::PlannerWrite& write) { write.end = endOfVisibleDay(write.end, 0); };

    // The cell pop-up of the three editable views.
    popGrid = new QMenu(this);
    popGrid->setObjectName(QStringLiteral("popGridPopup"));
    acCreate = TFormKit::menuEntry(popGrid, QStringLiteral("acCreate"), QStringLiteral("Créer un nouvel élément"));
    acNewMat = TFormKit::menuEntry(popGrid, QStringLiteral("acNewMat"),
                                   QStringLiteral("Créer un nouvel élément sur la matinée"));
    acNewPM = TFormKit::menuEntry(popGrid, QStringLiteral("acNewPM"),
                                  QStringLiteral("Créer un nouvel élément sur l'après midi"));
    acNewDay = TFormKit::menuEntry(popGrid, QStringLiteral("acNewDay"),
                                   QStringLiteral("Créer un nouvel élément sur la journée"));
    popGrid->addSeparator();
    Coller1 = TFormKit::menuEntry(popGrid, QStringLiteral("Coller1"), QStringLiteral("Coller"));
    connect(acCreate, &QAction::triggered, this, [this] { acCreateClick(); });
    connect(acNewMat, &QAction::triggered, this, [this] { acNewMatClick(); });
    connect(acNewPM, &QAction::triggered, this, [this] { acNewPMClick(); });
    connect(acNewDay, &QAction::triggered, this, [this] { acNewDayClick(); });
    connect(Coller1, &QAction::triggered, this, [this] { Coller1Click(); });
    connect(popGrid, &QMenu::aboutToShow, this, [this] { popGridPopupPrepare(popGrid); });
    Coller1->setEnabled(false);

    // The element pop-up.
    popItem = new QMenu(this);
    popItem->setObjectName(QStringLiteral("popItemPopup"));
    itemSelected = TFormKit::menuEntry(popItem, QStringLiteral("itemSelected"), QStringLiteral("Item sélectionné"));
    popItem->addSeparator();
    Etats = popItem->addMenu(QStringLiteral("Etats"));
    Etats->setObjectName(QStringLiteral("Etats"));
    popItem->addSeparator();
    Copier1 = TFormKit::menuEntry(popItem, QStringLiteral("Copier1"), QStringLiteral("Copier"));
    itemPeriod = TFormKit::menuEntry(popItem, QStringLiteral("itemPeriod"), QStringLiteral("Périodicité"));
    popItem->addSeparator();
    Supprimer1 = TFormKit::menuEntry(popItem, QStringLiteral("Supprimer1"), QStringLiteral("Supprimer"));
    connect(itemSelected, &QAction::triggered, this, [this] {
        if (QVariant number = currentPlanNumber(); number.isValid())
            OpenPlanElement(number.toInt());
    });
    connect(Copier1, &QAction::triggered, this, [this] { Copier1Click(); });
    connect(itemPeriod, &QAction::triggered, this, [this] { itemPeriodClick(); });
    connect(Supprimer1, &QAction::triggered, this, [this] { Supprimer1Click(); });
    // The list of templates is rebuilt at each opening; without the clear, the entries would pile
    // up from one opening to the next.
    connect(popItem, &QMenu::aboutToShow, this, [this] {
        // The templates of the planning folder, each printed for the element.
        Etats->clear();
        TReportDispatch& dispatch = TReportDispatch::instance();
        dispatch.LoadTreeReport(Etats, QDir(dispatch.resourcesFolder()).filePath(QStringLiteral("Etats/Planning/")),
                                true, 0, ReportImage);
    });

    // The casts give the list one common element type, as the views belong to different classes.
    // The three views share the same pop-ups and handlers, which find the view concerned through
    // ActivePlanner.
    for (ui::PlannerView* view : {static_cast<ui::PlannerView*>(PlanIndiv), static_cast<ui::PlannerView*>(PlanSem),
                                  static_cast<ui::PlannerView*>(PlanRTT)}) {
        view->setReadOnly(false);
        view->setCellPopup(popGrid);
        view->setItemPopup(popItem);
        connect(view, &ui::PlannerView::itemPopupPrepare, this,
                [this](const ui::PlannerItem& item, QMenu* menu) { PlanIndivItemPopupPrepare(item, menu); });
        connect(view, &ui::PlannerView::itemDeleted, this, [this] { reloadFromControl(); });
        connect(view, &ui::PlannerView::itemDoubleClicked, this, [this](const ui::PlannerItem& item) {
            // Header items are the due tasks: their hidden caption carries the task number, and
            // one without it opens nothing. A data item carries its element number as key.
            if (item.kind == ui::PlannerItemKind::Header) {
                if (!item.hiddenCaption.isEmpty())
                    OpenTask(item.hiddenCaption.toInt());
            } else if (item.kind == ui::PlannerItemKind::Data && item.key.isValid()) {
                OpenPlanElement(item.key.toInt());
            }
        });
    }
    connect(PlanSem, &ui::PlannerView::itemInserted, this, [this] { reloadFromControl(); });
    connect(PlanRTT, &ui::PlannerView::itemInserted, this, [this] { reloadFromControl(); });
    // The agenda opens its elements; it moves none.
    connect(PlannerMonthView, &ui::MonthPlanner::itemDoubleClicked, this, [this](const ui::PlannerItem& item) {
        if (item.kind == ui::PlannerItemKind::Data && item.key.isValid())
            OpenPlanElement(item.key.toInt());
    });
    connect(PlanIndiv, &ui::PlannerView::plannerKeyPressed, this, [this](int key, Qt::KeyboardModifiers modifiers) {
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+C, for instance, does nothing here.
        if (modifiers != Qt::ControlModifier)
            return;
        if (key == Qt::Key_C)
            Copier1Click();
        else if (key == Qt::Key_V)
            Coller1Click();
    });

    // The "Action" menu's entries of the editing.
    popPlanning->addSeparator();
    acTourner = TFormKit::menuEntry(popPlanning, QStringLiteral("acTurnPlanner"), QStringLiteral("Tourner"));
    connect(acTourner, &QAction::triggered, this, [this] { acTurnPlannerExecute(); });
    popPlanning->addSeparator();
    // The main window's meeting planner, which is kept hidden and disabled.
    acPlanifierReunion =
        TFormKit::menuEntry(popPlanning, QStringLiteral("acPlanRdv"), QStringLiteral("Planifier une réunion"));
    acPlanifierReunion->setVisible(false);
    acPlanifierReunion->setEnabled(false);
    connect(popPlanning, &QMenu::aboutToShow, this, [this] { popPlanningPopupPrepare(); });
}

// The editor dialogs opened below all go through here, so setting showModal replaces the blocking
// exec for each of them.
int TFAM030A::runModal(QDialog& dialog)
{
    return showModal ? showModal(dialog) : dialog.exec();
}

// An invalid QVariant means that no element is current: the query is closed or has no rows.
// Callers test isValid before using the number.
QVariant TFAM030A::currentPlanNumber() const
{
    if (!m_QPlanner->active() || m_QPlanner->isEmpty())
        return {};
    return m_QPlanner->fieldByName(QStringLiteral("NUM_PLAN"))->value();
}

// ------------------------------------------------------------------ creating

void TFAM030A::createOnSelection(int halfDay)
{
    // ActivePlanner is null on the agenda and the tally, so nothing can be created there; the
    // resource page is excluded by the tab test.
    ui::PlannerView* planner = ActivePlanner();
    if (!planner || planner->isReadOnly() || m_pgPlan->currentWidget() != TSRDV)
        return;
    // Hands the choice to ApplyHalfDayCreate, which runs inside the post that
    // createItemOnSelection causes: 0 keeps the selected times, 1 is the morning, 2 the afternoon,
    // 3 the whole day.
    mItemCreate = halfDay;
    // Set again by afterInsert and put back to -1 by applyOrUndo when the element is dropped, so
    // after the call any other value means an element was kept.
    mID_Insert = -1;
    try {
        planner->createItemOnSelection();
    } catch (...) {
        // A choice left behind by a failed creation would be applied to the next post, changing
        // the times of an unrelated element.
        mItemCreate = 0;
        throw;
    }
    mItemCreate = 0;
    // The reload commits the new element and brings it into the planner query, where
    // OpenPlanElement looks up its adviser.
    RefreshPlan();
    if (mID_Insert != -1)
        OpenPlanElement(mID_Insert);
}

void TFAM030A::acCreateClick()
{
    createOnSelection(0);
}

void TFAM030A::acNewMatClick()
{
    createOnSelection(1);
}

void TFAM030A::acNewPMClick()
{
    createOnSelection(2);
}

void TFAM030A::acNewDayClick()
{
    createOnSelection(3);
}

// Replaces the times of the element being created by the chosen part of the day. It runs at each
// post but acts only while a choice of 1 to 3 is pending. Only the start's date counts, so a
// selection across several days ends up on its first day.
void TFAM030A::ApplyHalfDayCreate(db::DataSet& data)
{
    db::Field* start = data.fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"));
    db::Field* end = data.fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"));
    const QDate day = start->asDateTime().date();
    const int choice = mItemCreate;
    // Consumed before anything else, even when the start is invalid, so that one choice affects
    // one post at most.
    mItemCreate = 0;
    if (!day.isValid() || choice < 1 || choice > 3)
        return;
    // The morning runs from amStart to amEnd, the afternoon from pmStart to pmEnd, the day from
    // amStart to pmEnd. With amStart at 08:30 and pmEnd at 18:00, choice 3 gives 08:30 to 18:00,
    // lunch break included.
    const double from = choice == 2 ? m_hours.pmStart : m_hours.amStart;
    const double to = choice == 1 ? m_hours.amEnd : m_hours.pmEnd;
    start->setValue(atFraction(day, from));
    end->setValue(atFraction(day, to));
}

// ------------------------------------------------------------------- posting

void TFAM030A::QPlannerBeforePost(db::DataSet& data)
{
    // Must come first: the allocated time and the date to check, both worked out further down,
    // depend on the final start and end.
    ApplyHalfDayCreate(data);

    int action = DefaultAction;
    QString label = QStringLiteral("Rendez-vous");
    bool numeric = false;
    const int wanted = param(QStringLiteral("PLAN_ACT_DEFAULT")).trimmed().toInt(&numeric);
    // Only a numeric parameter is looked up. If its row is missing, the default action and label
    // set above both stay, so the two remain a matching pair.
    if (numeric) {
        QDefaultAction->close();
        QDefaultAction->setParam(QStringLiteral("PNUM_ACT"), wanted);
        QDefaultAction->open();
        if (!QDefaultAction->isEmpty()) {
            action = QDefaultAction->fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger();
            label = QDefaultAction->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString();
        }
        QDefaultAction->close();
    }
    // The view decides the defaults: an element posted from the absence view becomes an absence
    // with its type and label, elsewhere it gets the default action. Fields already filled are
    // left alone in both cases.
    if (currentView() == PlanView::Absences) {
        setIfNull(data, "NUM_ACTION_PLAN", AbsenceAction);
        setIfNull(data, "NUM_TYP_ABSENT_PLAN", DefaultAbsenceType);
        setIfNull(data, "LIBELLE_PLAN", QStringLiteral("RTT"));
    } else {
        setIfNull(data, "NUM_ACTION_PLAN", action);
        setIfNull(data, "LIBELLE_PLAN", label);
    }
    for (const char* flag : {"PRIVEE_PLAN", "VERROU_PLAN", "RDV_EXT_PLAN", "VEH_PLAN"})
        setIfNull(data, flag, 0);

    db::Field* start = data.fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"));
    db::Field* end = data.fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"));
    db::Field* validated = data.findField(QStringLiteral("TPS_VALID_PLAN"));
    // Once TPS_VALID_PLAN is 1, the allocated time is frozen: moving or resizing the element no
    // longer recalculates it.
    if (!validated || validated->isNull() || validated->asInteger() != 1) {
        // A missing or null field is passed to the procedure as null rather than as 0, which would
        // be a number like any other.
        const auto orNull = [&data](const char* name) {
            db::Field* field = data.findField(QLatin1String(name));
            return field && !field->isNull() ? field->value() : QVariant();
        };
        // The real length in decimal hours: 08:30 to 12:00 is 12600 seconds, hence 3.5.
        const double hours = double(start->asDateTime().secsTo(end->asDateTime())) / 3600.0;
        ProcTpsAlloue->close();
        ProcTpsAlloue->setParam(QStringLiteral("TPS_REEL"), hours);
        ProcTpsAlloue->setParam(QStringLiteral("NUM_SUIV"), orNull("NUM_REEL_TPS_PLAN"));
        ProcTpsAlloue->setParam(QStringLiteral("NUM_PRG"), orNull("NUM_REEL_PRG_PLAN"));
        ProcTpsAlloue->open();
        const double allocated = ProcTpsAlloue->fieldByName(QStringLiteral("TPS_ALLOUE"))->asDouble();
        ProcTpsAlloue->close();
        // An answer of -1 leaves TPS_ALLOUE_PLAN as it is.
        if (allocated != -1)
            data.fieldByName(QStringLiteral("TPS_ALLOUE_PLAN"))->setValue(allocated);
    }
    data.fieldByName(QStringLiteral("NUM_CONS_MODIF_PLAN"))->setValue(currentUser());
    // A new stamp at each post is what lets QStillAsLoaded notice, in another window, that the
    // element changed after it was loaded there.
    data.fieldByName(QStringLiteral("DATE_SYNCHRO_PLAN"))->setValue(QDateTime::currentDateTime());

    db::Field* adviser = data.fieldByName(QStringLiteral("NUM_CONS_PLAN"));
    // Kept for AllowPlanChange, which runs after the post and reads these three members instead of
    // the row. They hold the values about to be stored, so an element dragged to another column is
    // checked for the adviser and date it lands on. No adviser becomes -1, no lock value 0.
    vNUM_CONS_PLAN = adviser->isNull() ? -1 : adviser->asInteger();
    db::Field* locked = data.fieldByName(QStringLiteral("VERROU_PLAN"));
    vVERROU_PLAN = locked->isNull() ? 0 : locked->asInteger();
    vDATE_PLAN = start->asDateTime();
}

// Decides what becomes of the change the dataset holds after a post or delete: dropped because the
// row changed elsewhere, dropped because it is not permitted, or applied. Each drop also resets
// mID_Insert, so that createOnSelection does not try to open an element that was never stored.
void TFAM030A::applyOrUndo()
{
    // Raised by QPlannerBeforeDelete and cleared here at once, otherwise the next change would be
    // refused too. The permission checks are skipped, so the user gets a single message.
    if (m_changedElsewhere) {
        m_changedElsewhere = false;
        m_QPlanner->cancelUpdates();
        mID_Insert = -1;
        ui::messages().warning(ChangedElsewhereText);
    } else if (!AllowPlanChange()) {
        m_QPlanner->cancelUpdates();
        mID_Insert = -1;
    } else {
        try {
            // A post with outdated old values, or a row held by another transaction, surfaces here
            // as a DatabaseError; other exceptions go on to the caller.
            m_QPlanner->applyUpdates();
        } catch (const db::DatabaseError&) {
            // Changed by someone else since the load, or being written by
            // them now (trPlan does not wait): nothing of it is kept.
            m_QPlanner->cancelUpdates();
            mID_Insert = -1;
            ui::messages().warning(ChangedElsewhereText);
        }
    }
    // The reload commits what was applied and redraws the stored state after a refusal. It is
    // skipped when the transaction is no longer active.
    if (trPlan->active())
        RefreshPlan();
}

void TFAM030A::QPlannerAfterPost(db::DataSet&)
{
    applyOrUndo();
}

void TFAM030A::QPlannerBeforeDelete(db::DataSet& data)
{
    // Set before the row goes, so that the scrolling the delete causes cannot overwrite the values
    // read below. QPlannerAfterDelete clears it.
    inDelete = true;
    db::Field* adviser = data.fieldByName(QStringLiteral("NUM_CONS_PLAN"));
    vNUM_CONS_PLAN = adviser->isNull() ? -1 : adviser->asInteger();
    db::Field* locked = data.fieldByName(QStringLiteral("VERROU_PLAN"));
    vVERROU_PLAN = locked->isNull() ? 0 : locked->asInteger();
    // The row is gone by the time the checks run, so the adviser, lock and date must be read now.
    vDATE_PLAN = data.fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))->asDateTime();
    QStillAsLoaded->close();
    for (const char* name :
         {"NUM_PLAN", "DATE_SYNCHRO_PLAN", "DATE_TIME_DEB_PLAN", "DATE_TIME_FIN_PLAN", "NUM_CONS_PLAN"})
        QStillAsLoaded->setParam(QLatin1String(name), data.fieldByName(QLatin1String(name))->value());
    QStillAsLoaded->open();
    // The count is 1 while the stored row still matches the loaded values, and 0 when it was
    // changed or deleted in the meantime.
    m_changedElsewhere = QStillAsLoaded->fields().front()->asInteger() == 0;
    QStillAsLoaded->close();
}

void TFAM030A::QPlannerAfterDelete(db::DataSet&)
{
    try {
        applyOrUndo();
    } catch (...) {
        // Cleared on failure too: a flag left set would stop afterScroll from following the
        // current row from then on.
        inDelete = false;
        throw;
    }
    inDelete = false;
}

// Runs its checks to the end even after one fails, so the user may see up to three messages for
// one attempt. The caller must set vNUM_CONS_PLAN and vDATE_PLAN first, and vVERROU_PLAN when
// checkLock is true.
bool TFAM030A::AllowPlanChange(bool checkLock)
{
    const int user = currentUser();
    bool allowed = true;
    // A lock binds everyone except the element's adviser and user 1. For a locked element of
    // adviser 12, user 7 is refused, while users 12 and 1 pass on to the next checks.
    if (checkLock && vVERROU_PLAN == 1 && user != vNUM_CONS_PLAN && user != 1) {
        ui::messages().warning(LockedText);
        allowed = false;
    }
    if (!AdviserConsents(vNUM_CONS_PLAN))
        allowed = false;
    if (!DateOpenToChange(vNUM_CONS_PLAN, vDATE_PLAN.date()))
        allowed = false;
    return allowed;
}

bool TFAM030A::AdviserConsents(int adviser)
{
    ProcAdmitMaj->close();
    ProcAdmitMaj->setParam(QStringLiteral("NUM_CONS"), adviser);
    ProcAdmitMaj->open();
    // Consent must be explicit: no row, or any result other than 1, counts as a refusal.
    const bool consent =
        !ProcAdmitMaj->isEmpty() && ProcAdmitMaj->fieldByName(QStringLiteral("MRESULT"))->asInteger() == 1;
    ProcAdmitMaj->close();
    if (!consent)
        ui::messages().warning(NoConsentText);
    return consent;
}

bool TFAM030A::DateOpenToChange(int adviser, QDate day)
{
    ProcAllowMod->close();
    ProcAllowMod->setParam(QStringLiteral("PNUM_CONS"), adviser);
    ProcAllowMod->setParam(QStringLiteral("PDATE"), day);
    ProcAllowMod->open();
    // The reverse of the consent rule: only an explicit 0 locks the date, and no row leaves it
    // open.
    const bool dateLocked =
        !ProcAllowMod->isEmpty() && ProcAllowMod->fieldByName(QStringLiteral("IS_ALLOWED"))->asInteger() == 0;
    ProcAllowMod->close();
    if (dateLocked)
        ui::messages().warning(DateLockedText);
    return !dateLocked;
}

// ------------------------------------------------------------------ deleting

void TFAM030A::Supprimer1Click()
{
    if (!m_QPlanner->active() || m_QPlanner->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    db::Field* series = m_QPlanner->fieldByName(QStringLiteral("NUM_PERIODICITE_PLAN"));
    // Declining the second question does not cancel the delete; it falls through to removing the
    // selected element alone.
    if (!series->isNull() && ui::messages().confirm(DeleteSeriesQuestion)) {
        // The series is deleted by direct SQL, which fires none of the dataset's events, so the
        // values to check are set here and the check comes before the delete.
        vNUM_CONS_PLAN = m_QPlanner->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->asInteger();
        vVERROU_PLAN = m_QPlanner->fieldByName(QStringLiteral("VERROU_PLAN"))->asInteger();
        vDATE_PLAN = m_QPlanner->fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))->asDateTime();
        if (!AllowPlanChange())
            return;
        QDeleteSeries->setParam(QStringLiteral("NUM_PERIODICITE"), series->asInteger());
        QDeleteSeries->execSQL();
        // Commits the deletion and removes the series from the view.
        RefreshPlan();
        return;
    }
    // The dataset's delete events take over from here: they check the permissions, apply or drop
    // the deletion, and reload.
    m_QPlanner->remove();
}

// ---------------------------------------------------------- copy and paste

void TFAM030A::Copier1Click()
{
    if (!m_QPlanner->active() || m_QPlanner->isEmpty())
        return;
    // Only the number and a label for the menu are kept, not the content: the paste procedure
    // later receives the number, and the copy survives reloads of the planner.
    mPlanCopie = m_QPlanner->fieldByName(QStringLiteral("NUM_PLAN"))->asInteger();
    mLibelleCopie = quoted(m_QPlanner->fieldByName(QStringLiteral("LIBELLE_PLAN"))->asString());
}

// Finds the adviser and start of the selected cells. False means there is nowhere to paste, and
// the two outputs must then not be used.
bool TFAM030A::pastePlace(int& adviser, QDateTime& start) const
{
    ui::PlannerView* planner = m_pgPlan->currentWidget() == TSRDV ? ActivePlanner() : nullptr;
    if (!planner || !planner->cellSelection().valid() || !planner->source())
        return false;
    start = planner->selectionStart();
    // When the day view is limited to one adviser, he is the target whichever column is selected;
    // otherwise the adviser is the key of the selected column or row. A key that is no number
    // converts to 0 and is refused by the test below.
    if (planner == PlanIndiv && mNUM_CONS >= 1)
        adviser = mNUM_CONS;
    else
        adviser = planner->source()->resourceKey(planner->selectionResource()).toInt();
    return start.isValid() && adviser > 0;
}

void TFAM030A::Coller1Click()
{
    if (mPlanCopie == -1)
        return;
    int adviser = -1;
    QDateTime start;
    if (!pastePlace(adviser, start))
        return;
    // The paste bypasses the dataset and its events, so the target's adviser and date are put in
    // place for the check before the procedure runs.
    vNUM_CONS_PLAN = adviser;
    vDATE_PLAN = start;
    vVERROU_PLAN = 0;
    if (!AllowPlanChange(false))
        return;
    ProcPaste->setParam(QStringLiteral("NUM_PLAN"), mPlanCopie);
    ProcPaste->setParam(QStringLiteral("NEW_DATE"), start);
    ProcPaste->setParam(QStringLiteral("NUM_CONS"), adviser);
    ProcPaste->execSQL();
    // Commits the pasted element and shows it; unlike a created one, it is not opened in the
    // editor.
    RefreshPlan();
}

// ----------------------------------------------------------------- pop-ups

bool TFAM030A::selectPoppedItem(const ui::PlannerItem& item)
{
    if (item.kind != ui::PlannerItemKind::Data)
        return false;
    // The entries of the menu act on the dataset's current row, not on the clicked item, so the
    // item's index is looked up by its key and selected through the source.
    if (ui::PlannerItemSource* source = ActivePlanner() ? ActivePlanner()->source() : nullptr) {
        const auto& items = source->items();
        for (int index = 0; index < int(items.size()); ++index)
            if (items[size_t(index)].key == item.key) {
                source->selectItem(index);
                break;
            }
    }
    return true;
}

void TFAM030A::PlanIndivItemPopupPrepare(const ui::PlannerItem& item, QMenu*)
{
    if (!selectPoppedItem(item))
        return;
    // Read after the selection above, so both captions name the element that was clicked.
    const QString label = m_QPlanner->active() && !m_QPlanner->isEmpty()
        ? m_QPlanner->fieldByName(QStringLiteral("LIBELLE_PLAN"))->asString()
        : QString();
    itemSelected->setText(QStringLiteral("Editer ") + quoted(label));
    Supprimer1->setText(QStringLiteral("Supprimer ") + quoted(label));
}

void TFAM030A::popGridPopupPrepare(QMenu*)
{
    const bool copied = mPlanCopie != -1;
    // Depends only on something having been copied; whether the selected cells can take it is
    // checked by Coller1Click.
    Coller1->setEnabled(copied);
    Coller1->setText(copied ? QStringLiteral("Coller ") + mLibelleCopie : QStringLiteral("Coller"));
}

void TFAM030A::popPlanningPopupPrepare()
{
    const bool planning = m_pgPlan->currentWidget() == TSRDV;
    // Turning exists only for the day view and hiding weekends only for the week view, while
    // adjusting applies wherever a planner is shown, resources included.
    acTourner->setEnabled(planning && currentView() == PlanView::Day);
    acVoirWeekends->setEnabled(planning && currentView() == PlanView::Week);
    acAjuster->setEnabled(ActivePlanner() != nullptr);
}

void TFAM030A::acTurnPlannerExecute()
{
    if (currentView() != PlanView::Day)
        return;
    // Header size and alignment must change with the axis: 150 and left-aligned with the time
    // along the top, 40 and centred with the time at the left. The relayout comes last, once both
    // are set.
    if (PlanIndiv->axis() == ui::PlannerAxis::TimeLeft) {
        PlanIndiv->setAxis(ui::PlannerAxis::TimeTop);
        PlanIndiv->plannerGeometry().setHeader(150, 150, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        PlanIndiv->setAxis(ui::PlannerAxis::TimeLeft);
        PlanIndiv->plannerGeometry().setHeader(40, 40, Qt::AlignCenter);
    }
    PlanIndiv->relayout();
}

// ----------------------------------------------------------------- opening

void TFAM030A::OpenPlanElement(int numPlan)
{
    // Stores a pending edit first, so that the editor does not open on values older than those on
    // screen. The post runs the usual checks and may reload the planner, so the element is located
    // only afterwards.
    if (m_QPlanner->active() && m_QPlanner->isEditing())
        m_QPlanner->post();
    int adviser = -1;
    if (m_QPlanner->active() && m_QPlanner->locate(QStringLiteral("NUM_PLAN"), numPlan))
        adviser = m_QPlanner->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->asInteger();
    QAuthOpen->close();
    QAuthOpen->setParam(QStringLiteral("PNUM_CONS_PLAN"), adviser);
    QAuthOpen->open();
    // Opening needs an explicit 1. An element missing from the loaded rows is asked about with
    // adviser -1.
    const bool mayOpen = !QAuthOpen->isEmpty()
        && QAuthOpen->fieldByName(QStringLiteral("AUTH_OPEN_PLAN_ELEMENT_CONS"))->asInteger() == 1;
    QAuthOpen->close();
    if (!mayOpen) {
        ui::messages().warning(NoOpenText);
        return;
    }

    auto editor = std::make_unique<TFAM030B>(this);
    editor->setObjectName(QStringLiteral("FAM030B"));
    editor->setWindowTitle(QStringLiteral("Edition de l'élément du planning"));
    editor->OpenElement(numPlan);
    // Taken from the editor's own row rather than from the planner query, whose filters may leave
    // the element out.
    const int owner =
        editor->QPlan->isEmpty() ? -1 : editor->QPlan->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->asInteger();
    const int user = currentUser();
    bool authorised = user == 1 || user == owner;
    if (!authorised) {
        // Anyone but user 1 and the owner may edit only if the owner is among the NUM_CONS2_PLAN
        // values of QConsAut. Without that the editor still opens, but locked.
        for (QConsAut->first(); !QConsAut->eof(); QConsAut->next())
            if (QConsAut->fieldByName(QStringLiteral("NUM_CONS2_PLAN"))->asInteger() == owner)
                authorised = true;
    }
    if (!authorised) {
        ui::messages().warning(ReadOnlyText);
        editor->LockData();
    } else if (!editor->QPlan->isEmpty()) {
        // Reached only by an authorised user, so a reader who is locked out already does not get a
        // second message about the date.
        ProcAllowMod->close();
        ProcAllowMod->setParam(QStringLiteral("PNUM_CONS"), owner);
        ProcAllowMod->setParam(QStringLiteral("PDATE"),
                               editor->QPlan->fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))->asDateTime().date());
        ProcAllowMod->open();
        const bool locked = ProcAllowMod->fieldByName(QStringLiteral("IS_ALLOWED"))->asInteger() == 0;
        ProcAllowMod->close();
        if (locked) {
            ui::messages().warning(DateLockedText);
            editor->LockData();
        }
    }
    // The chosen person is stored before the dialog shows, so the user sees it filled in. It
    // serves once; if the editor is locked or empty it stays pending for the next element opened.
    if (mNextNumIndiv != 0 && !editor->locked() && !editor->QPlan->isEmpty()) {
        editor->QPlan->edit();
        editor->QPlan->fieldByName(QStringLiteral("NUM_INDIV_PLAN"))->setValue(mNextNumIndiv);
        editor->QPlan->post();
        mNextNumIndiv = 0;
        PlanIndiv->setCaptionVisible(false);
    }
    runModal(*editor);
    // Must be read before the reset destroys the editor, which in turn happens before the reload.
    const bool works = editor->Trav;
    editor.reset();
    if (works && !acVoirTravaux->isChecked()) {
        // Ticking reloads; the reload below then finds nothing new.
        acVoirTravaux->setChecked(true);
    }
    RefreshPlan();
}

void TFAM030A::OpenPeriodicity(int numPlan)
{
    {
        // The inner block destroys the dialog, with whatever it holds open, before the planner
        // reloads.
        TFAM030K dialog(this);
        dialog.OpenElement(numPlan);
        runModal(dialog);
    }
    RefreshPlan();
}

void TFAM030A::itemPeriodClick()
{
    if (QVariant number = currentPlanNumber(); number.isValid())
        OpenPeriodicity(number.toInt());
}

void TFAM030A::OpenTask(int numTac)
{
    {
        TFAM030J dialog(this);
        dialog.OpenTask(numTac);
        runModal(dialog);
    }
    // Reloads however the dialog was closed, since the due tasks in the day view's header may have
    // changed.
    RefreshPlan();
}
