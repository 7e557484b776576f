/*
 * Builds the planning window and reloads it as a whole when a control changes. buildData prepares
 * the queries on one transaction, buildWindow the views with their item sources, and RefreshPlan
 * brings the data to the screen: it closes the datasets, commits, refills the choosers, lays out
 * the shown view, then opens its query and switches on its source. Three flags steer this:
 * m_filling silences the handlers while code sets controls, InRefresh stops a load from starting
 * inside another, and m_held keeps control changes from loading while a caller prepares the
 * window.
 */
#include "modules/planning/UAM030A.h"
#include "modules/planning/UResourceViews.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainWindowInterface.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/message_service.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_day.h"
#include "platform/ui/planner_month.h"
#include "platform/ui/planner_timeline.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace planning;

namespace {

const QString TooManyColumns =
    QStringLiteral("Le nombre de colonnes à afficher simultanément est trop important pour être lisible !\n"
                   "Veuillez reconsidérer votre sélection");
// Upper limit of advisers times days in the day view, checked before a load: 12 advisers over 5
// days make 60 columns and pass, 13 advisers make 65 and are refused.
constexpr int MaxDayColumns = 60;
constexpr int TaskImage = 60;
constexpr int InvitationImage = 145;

// The columns the element queries write (the element editor writes the rest).
const QStringList WrittenColumns{
    QStringLiteral("NUM_PLAN"),          QStringLiteral("DATE_TIME_DEB_PLAN"),  QStringLiteral("DATE_TIME_FIN_PLAN"),
    QStringLiteral("NUM_ACTION_PLAN"),   QStringLiteral("NUM_TYP_ABSENT_PLAN"), QStringLiteral("LIBELLE_PLAN"),
    QStringLiteral("OBS_PLAN"),          QStringLiteral("NUM_CONS_PLAN"),       QStringLiteral("NUM_INDIV_PLAN"),
    QStringLiteral("SEQ_INDIV_PLAN"),    QStringLiteral("NUM_SUIV_PLAN"),       QStringLiteral("RDV_EXT_PLAN"),
    QStringLiteral("RDV_EXT_LIEU_PLAN"), QStringLiteral("PRIVEE_PLAN"),         QStringLiteral("VEH_PLAN"),
    QStringLiteral("VERROU_PLAN"),       QStringLiteral("NUM_CONS_MODIF_PLAN"), QStringLiteral("DATE_MODIF_PLAN"),
    QStringLiteral("DATE_CRE_PLAN"),     QStringLiteral("EXTRANET_PLAN"),       QStringLiteral("ID_EXTRANET_PLAN"),
    QStringLiteral("TPS_ALLOUE_PLAN"),   QStringLiteral("DATE_SYNCHRO_PLAN")};

int currentUser()
{
    return Session::current().userNumber;
}

// Can be null, so callers test it: param then gives a null string, and FormShow takes the branch
// without the option.
TFormServices* services()
{
    return TFormEnvironment::current().services;
}

QString param(const QString& name)
{
    TFormServices* run = services();
    return run ? run->GetParam(name) : QString();
}

// Uses findField, so a column the query does not return reads as empty text instead of stopping
// the load.
QString fieldText(db::DataSet& data, const char* name)
{
    db::Field* field = data.findField(QLatin1String(name));
    return field ? field->asString() : QString();
}

// image: an index of the menu image list, given when the window is created.
QToolButton* barButton(QToolBar* bar, const QString& name, const QString& text, int image)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    TFormKit::setImage(button, image);
    bar->addWidget(button);
    return button;
}

// Every page gets its layout here, because buildWindow later adds the views through
// page->layout(), which would be null otherwise.
QWidget* page(QTabWidget* pages, const QString& name, const QString& title)
{
    auto* widget = new QWidget(pages);
    widget->setObjectName(name);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    pages->addTab(widget, title);
    return widget;
}

} // namespace

// Field pointers of QPlanner, looked up once per opening so that the per-row work below needs no
// search by name. bindElementFields fills the struct by position: a member added, removed or moved
// here needs the same change in that list, or the pointers after it shift to other columns without
// a compile error. A pointer is null when the query lacks the column.
struct TFAM030A::ElementFields {
    db::Field *start, *end, *time, *notes;
    db::Field *label, *personFirstName, *personName, *followUp, *place;
    db::Field *programme, *action, *task, *code, *programme2, *action2, *task2, *code2;
    db::Field *actionNumber, *actionObservation, *adviser, *validated, *series, *outside, *invitations, *fromInvitation,
        *isPrivate, *locked, *extranet, *alert, *reservations, *synchronised, *expenses, *note;
};

namespace {

QString textOf(db::Field* field)
{
    return field ? field->asString() : QString();
}

// A missing column and a null value both read as 0, so the tests of the form intOf(...) == 1
// further down are false for both.
int intOf(db::Field* field)
{
    return field && !field->isNull() ? field->asInteger() : 0;
}

} // namespace

// buildData comes first because buildWindow ties the item sources to DSPlanner and DSRessources,
// which must exist by then. The first load waits for FormShow, which sets the date, the group and
// the adviser it depends on.
TFAM030A::TFAM030A(QWidget* parent) : TFMainMDI(parent)
{
    buildData();
    buildWindow();
    buildEditing();
    buildResources();
    buildTimes();
    buildPrinting();
    resize(1000, 680);
}

// FormClose commits trPlan, so an active transaction at this point is one that was not closed that
// way, and its changes are dropped.
TFAM030A::~TFAM030A()
{
    if (trPlan && trPlan->active())
        trPlan->rollback();
    if (trTPS && trTPS->active())
        trTPS->rollback();
}

void TFAM030A::buildData()
{
    const TFormKit kit(this);
    trPlan = kit.transaction(QStringLiteral("trPlan"));
    // Read committed: what others commit shows at the next load; no wait:
    // an element another user is writing refuses at once.
    trPlan->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});

    QGroupe = kit.query(QStringLiteral("QGroupe"), trPlan);
    QGroupe->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONS_GROUP"),
                                QStringLiteral("order by LIBELLE_GRP")});

    // The advisers depend on the group: NUM_GRP is set while the query is closed and takes effect
    // at the next open. RefreshPlan does this on each load, and the loaders of the day, week and
    // absence views then walk the same rows.
    QCons = kit.query(QStringLiteral("QCons"), trPlan);
    QCons->setSql(QStringList{QStringLiteral("select * from V_GEN_CONS_PLAN_AUTH_VISU"),
                              QStringLiteral("where NUM_CONS in (select NUM_CONS_LIA from LIA_CONS_GRP"),
                              QStringLiteral("where NUM_GRP_LIA=:NUM_GRP)"),
                              QStringLiteral("order by ORDER_CONS,NOM_CONS,PNOM_CONS")});
    QCons->addField(QStringLiteral("calc_NOM"), db::FieldType::String, 81, db::FieldKind::Calculated);
    QCons->events.onCalcFields = [](db::DataSet& data) {
        data.fieldByName(QStringLiteral("calc_NOM"))
            ->setValue(fieldText(data, "NOM_CONS") + QLatin1Char(' ') + fieldText(data, "PNOM_CONS"));
    };

    m_QPlanner = kit.query(QStringLiteral("QPlanner"), trPlan);
    m_QPlanner->setKeyFields(QStringLiteral("NUM_PLAN"));
    // The number is drawn as soon as a new element is begun, so it is known before the post. The
    // notes below draw theirs at the post instead.
    m_QPlanner->setGenerator(QStringLiteral("NUM_PLAN"), QStringLiteral("INC_NUM_PLAN"),
                             db::GeneratorMode::OnNewRecord);
    upPlanner = kit.updateSql(QStringLiteral("upPlanner"));
    // Both statements come from the one column list, so a column added there is written by update
    // and insert alike. For NUM_PLAN the update gets "NUM_PLAN = :NUM_PLAN" and the insert gets
    // ":NUM_PLAN". The where clause uses OLD_NUM_PLAN, the key as it was read, to find the row
    // even though NUM_PLAN itself is among the columns set.
    QStringList sets, values;
    for (const QString& column : WrittenColumns) {
        sets << column + QStringLiteral(" = :") + column;
        values << QLatin1Char(':') + column;
    }
    upPlanner->setModifySQL(QStringLiteral("update GEN_PLANNING set ") + sets.join(QStringLiteral(", "))
                            + QStringLiteral(" where NUM_PLAN = :OLD_NUM_PLAN"));
    upPlanner->setInsertSQL(QStringLiteral("insert into GEN_PLANNING (") + WrittenColumns.join(QStringLiteral(", "))
                            + QStringLiteral(") values (") + values.join(QStringLiteral(", ")) + QLatin1Char(')'));
    upPlanner->setDeleteSQL(QStringLiteral("delete from GEN_PLANNING where NUM_PLAN = :OLD_NUM_PLAN"));
    m_QPlanner->setUpdateObject(upPlanner);
    m_QPlanner->setCachedUpdates(true);
    m_QPlanner->addField(QStringLiteral("CALC_TIME"), db::FieldType::String, 30, db::FieldKind::Calculated);
    // Room for the whole text: labels, names, places and three programme
    // levels of labels do not fit the 255 characters an item once held.
    m_QPlanner->addField(QStringLiteral("CALC_Notes"), db::FieldType::String, 2000, db::FieldKind::Calculated);
    m_QPlanner->events.onCalcFields = [this](db::DataSet& data) { QPlannerCalcFields(data); };
    // The cached pointers belong to the opened dataset, so they are looked up after each open and
    // dropped at close; keeping them over a reload would leave them pointing at fields of the
    // former opening.
    m_QPlanner->events.afterOpen = [this](db::DataSet&) { bindElementFields(); };
    m_QPlanner->events.afterClose = [this](db::DataSet&) { m_fields.reset(); };
    DSPlanner = kit.dataSource(QStringLiteral("DSPlanner"), m_QPlanner);

    // Selects the note of one adviser for one month of one year. openMonthNote sets the three
    // parameters and creates the row when there is none.
    QNotes = kit.query(QStringLiteral("QNotes"), trPlan);
    QNotes->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from GEN_PLANNING_NOTES"),
                               QStringLiteral("where NUM_CONS_PNT=:PNUM_CONS"), QStringLiteral("and MOIS_PNT=:PMOIS"),
                               QStringLiteral("and ANNEE_PNT=:PANNEE")});
    QNotes->setGenerator(QStringLiteral("NUM_PNT"), QStringLiteral("INC_NUM_PNT"), db::GeneratorMode::OnPost);
    upNotes = kit.updateSql(QStringLiteral("upNotes"));
    // An existing note changes in its text alone. Its adviser, month and year are written by the
    // insert and stay as they are.
    upNotes->setModifySQL(QStringLiteral("update GEN_PLANNING_NOTES set LIBELLE_PNT = :LIBELLE_PNT where NUM_PNT = "
                                         ":OLD_NUM_PNT"));
    upNotes->setInsertSQL(QStringLiteral("insert into GEN_PLANNING_NOTES (NUM_PNT, MOIS_PNT, ANNEE_PNT, NUM_CONS_PNT, "
                                         "LIBELLE_PNT) values (:NUM_PNT, :MOIS_PNT, :ANNEE_PNT, :NUM_CONS_PNT, "
                                         ":LIBELLE_PNT)"));
    upNotes->setDeleteSQL(QStringLiteral("delete from GEN_PLANNING_NOTES where NUM_PNT = :OLD_NUM_PNT"));
    QNotes->setUpdateObject(upNotes);

    // The rows where the current user stands in NUM_CONS1_PLAN. RefreshPlan gathers their
    // NUM_CONS2_PLAN into m_authorising, which FieldsToPlanItem hands on when an element is
    // decorated.
    QConsAut = kit.query(QStringLiteral("QConsAut"), trPlan);
    QConsAut->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from LIA_CONS_PLAN"),
                                 QStringLiteral("where NUM_CONS1_PLAN=:PNUM_CONS")});
    QFerier = kit.query(QStringLiteral("QFerier"), trPlan);
    QFerier->setSql(QStringList{QStringLiteral("select * "), QStringLiteral("from GEN_CALENDAR"),
                                QStringLiteral("where FERIER_CAL=1"), QStringLiteral("and DATE_CAL>=:PDATE_DEB"),
                                QStringLiteral("and DATE_CAL<=:PDATE_FIN")});
    QTypeRes = kit.query(QStringLiteral("QTypeRes"), trPlan);
    QTypeRes->setSql(QStringList{QStringLiteral("select * from"), QStringLiteral("REF_SP"),
                                 QStringLiteral("where NUM_CAT_REF_SP=927"), QStringLiteral("and VUE_REF_SP=1"),
                                 QStringLiteral("order by ORDER_REF_SP,LIBELLE_REF_SP")});
    QRefAntenneRes = kit.query(QStringLiteral("QRefAntenneRes"), trPlan);
    QRefAntenneRes->setSql(QStringList{QStringLiteral("select NUM_ANT, NOM_ANT"),
                                       QStringLiteral("from APP_ENTREPRISE_ANTENNE"),
                                       QStringLiteral("order by ORDER_ANT, NOM_ANT")});
    // The reservations of the resource views (filled by their own load).
    m_QRessources = kit.query(QStringLiteral("QRessources"), trPlan);
    // This condition only gives the query a valid text to start with; the reservation load decides
    // what is really read.
    m_QRessources->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from GEN_PLAN_RESSOURCE"),
                                      QStringLiteral("where NUM_PLAN_RES=-1")});
    DSRessources = kit.dataSource(QStringLiteral("DSRessources"), m_QRessources);

    // The overlays read the whole period of the shown advisers once per load
    // and place each row in its column: a query per day and adviser would
    // cost up to sixty round trips every two minutes.
    QTaches = kit.query(QStringLiteral("QTaches"), trPlan);
    QTaches->setSql(dueTasksSql());
    QInvit = kit.query(QStringLiteral("QInvit"), trPlan);
    QInvit->setSql(pendingInvitationsSql());
}

void TFAM030A::buildWindow()
{
    auto* layout = new QVBoxLayout(panForm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolBars());

    m_pgPlan = own(new QTabWidget(panForm));
    m_pgPlan->setObjectName(QStringLiteral("pgPlan"));
    m_pgPlan->setTabPosition(QTabWidget::West);
    layout->addWidget(m_pgPlan, 1);
    TSRDV = page(m_pgPlan, QStringLiteral("TSRDV"), QStringLiteral("Planning"));
    m_tsRessources = page(m_pgPlan, QStringLiteral("tsRessources"), QStringLiteral("Ressources"));
    tsTime = page(m_pgPlan, QStringLiteral("tsTime"), QStringLiteral("Temps"));

    m_pgRdv = own(new QTabWidget(TSRDV));
    m_pgRdv->setObjectName(QStringLiteral("pgRdv"));
    TSRDV->layout()->addWidget(m_pgRdv);
    m_tsRDVJour = page(m_pgRdv, QStringLiteral("tsRDVJour"), QStringLiteral("Journalier"));
    tsRDVSem = page(m_pgRdv, QStringLiteral("tsRDVSem"), QStringLiteral("Semainier"));
    tsRDVMois = page(m_pgRdv, QStringLiteral("tsRDVMois"), QStringLiteral("Agenda"));
    tsRdvConges = page(m_pgRdv, QStringLiteral("tsRdvConges"), QStringLiteral("Absences"));

    // The four element sources read the same dataset and differ in the columns they take as
    // subject, text and resource. As they share QPlanner, RefreshPlan switches them all off and
    // then activates just the one whose view is shown. Each passes its rows through
    // FieldsToPlanItem for colours and icons.
    const auto elementSource = [this](const QString& name, const QString& subject, const QString& text,
                                      const QString& resourceKey) {
        auto* source = own(new ui::DataSetItemSource(this));
        source->setObjectName(name);
        source->setFieldNames({QStringLiteral("NUM_PLAN"), QStringLiteral("DATE_TIME_DEB_PLAN"),
                               QStringLiteral("DATE_TIME_FIN_PLAN"), resourceKey, subject, text});
        source->setDataSource(DSPlanner);
        source->decorate = [this](db::DataSet& data, ui::PlannerItem& item) { FieldsToPlanItem(data, item); };
        return source;
    };
    const QString adviserKey = QStringLiteral("NUM_CONS_PLAN");
    m_DaySourceIndiv = elementSource(QStringLiteral("DaySourceIndiv"), QStringLiteral("LIB_ACTION_PLAN"),
                                     QStringLiteral("CALC_Notes"), adviserKey);
    LineSource = elementSource(QStringLiteral("LineSource"), QStringLiteral("LIB_ACTION_PLAN"),
                               QStringLiteral("CALC_Notes"), adviserKey);
    HalfDaySource = elementSource(QStringLiteral("HalfDaySource"), QStringLiteral("LIB_TYP_ABSENT_PLAN"),
                                  QStringLiteral("LIB_ACTION_PLAN"), adviserKey);
    // No resource column here: the agenda has no adviser rows or columns to sort the elements
    // into. It shows a single adviser, and RefreshPlan replaces "everyone" by the current user
    // before it builds the query.
    MonthSource = elementSource(QStringLiteral("MonthSource"), QStringLiteral("CALC_TIME"),
                                QStringLiteral("CALC_Notes"), QString());

    // Day view: half-hour slots, a column per adviser and day.
    PlanIndiv = own(new ui::DayPlanner(m_tsRDVJour));
    PlanIndiv->setObjectName(QStringLiteral("PlanIndiv"));
    PlanIndiv->plannerGeometry().setSlotMinutes(30);
    PlanIndiv->plannerGeometry().setSlotSize(22);
    PlanIndiv->setDateFormat(QStringLiteral("ddd dd/mm/yyyy"));
    PlanIndiv->setDayNames({QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                            QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")});
    PlanIndiv->setSource(m_DaySourceIndiv);
    // Stays hidden until showNextPersonCaption is given a text to display.
    PlanIndiv->setCaptionVisible(false);
    m_tsRDVJour->layout()->addWidget(PlanIndiv);
    // The date of this view is itself the plan date, so a step needs nothing but the reload. The
    // week and absence views have to move the plan date first, as their own dates are derived from
    // it.
    connect(PlanIndiv, &ui::PlannerView::dateStepped, this, [this](int) { reloadFromControl(); });
    connect(PlanIndiv, &ui::PlannerView::itemInserted, this, [this] { reloadFromControl(); });

    // Week view: hourly time-line, a row per adviser.
    PlanSem = own(new ui::TimelinePlanner(tsRDVSem));
    PlanSem->setObjectName(QStringLiteral("PlanSem"));
    PlanSem->plannerGeometry().setSlotMinutes(60);
    PlanSem->plannerGeometry().setSlotSize(20);
    PlanSem->setDateFormat(QStringLiteral("dddd dd/mm/yyyy"));
    PlanSem->setDayNames({QStringLiteral("Dim"), QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mer"),
                          QStringLiteral("Jeu"), QStringLiteral("Ven"), QStringLiteral("Sam")});
    PlanSem->setSource(LineSource);
    tsRDVSem->layout()->addWidget(PlanSem);
    // Moves the plan date by whole weeks and so keeps its weekday: from a Wednesday, one step
    // forward leads to the next Wednesday. LoadWeekResources goes back to the Monday from there.
    connect(PlanSem, &ui::PlannerView::dateStepped, this, [this](int direction) {
        setPlanDate(planDate().addDays(7 * direction));
        reloadFromControl();
    });

    // Agenda: one adviser's month and his note of the month.
    auto* agenda = new QSplitter(Qt::Horizontal, tsRDVMois);
    PlannerMonthView = own(new ui::MonthPlanner(agenda));
    PlannerMonthView->setObjectName(QStringLiteral("PlannerMonthView"));
    PlannerMonthView->setSource(MonthSource);
    PlannerMonthView->setMaximumItemsPerDay(10);
    PlannerMonthView->setDateFormat(QStringLiteral("dd/mm/yyyy"));
    PlannerMonthView->setDayNames({QStringLiteral("lun."), QStringLiteral("mar."), QStringLiteral("mer."),
                                   QStringLiteral("jeu."), QStringLiteral("ven."), QStringLiteral("sam."),
                                   QStringLiteral("dim.")});
    PlannerMonthView->setMonthNames({QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
                                     QStringLiteral("avr."), QStringLiteral("mai"), QStringLiteral("juin"),
                                     QStringLiteral("juil."), QStringLiteral("août"), QStringLiteral("sept."),
                                     QStringLiteral("oct."), QStringLiteral("nov."), QStringLiteral("déc.")});
    PlannerMonthView->setWeekLabel(QStringLiteral("Sem."));
    // SyncMonthView sets this date during a load, and the InRefresh test keeps that from moving
    // the plan date or asking for another load. The comparison also ignores a signal that brings
    // no new date.
    connect(PlannerMonthView, &ui::MonthPlanner::dateChanged, this, [this](QDate date) {
        if (InRefresh || date == planDate())
            return;
        setPlanDate(date);
        reloadFromControl();
    });
    auto* notes = new QWidget(agenda);
    auto* notesLayout = new QVBoxLayout(notes);
    notesLayout->setContentsMargins(4, 4, 4, 4);
    lbNotes = new QLabel(QStringLiteral("Mes notes du mois"), notes);
    lbNotes->setObjectName(QStringLiteral("lbNotes"));
    edNote = own(new QPlainTextEdit(notes));
    edNote->setObjectName(QStringLiteral("edNote"));
    notesLayout->addWidget(lbNotes);
    notesLayout->addWidget(edNote, 1);
    agenda->addWidget(PlannerMonthView);
    agenda->addWidget(notes);
    agenda->setStretchFactor(0, 4);
    agenda->setStretchFactor(1, 1);
    tsRDVMois->layout()->addWidget(agenda);
    // Typing puts the note in edit mode and copies the text to the field; the post follows at the
    // next reload or in FormClose. m_filling keeps the text set by openMonthNote from counting as
    // typing, and the tests on QNotes cover the note that is shown blank and read-only, for which
    // the query stays closed.
    connect(edNote, &QPlainTextEdit::textChanged, this, [this] {
        if (m_filling || !QNotes->active() || QNotes->isEmpty())
            return;
        if (!QNotes->isEditing())
            QNotes->edit();
        QNotes->fieldByName(QStringLiteral("LIBELLE_PNT"))->setValue(edNote->toPlainText());
    });

    // Absences: two half-days a day over the month.
    PlanRTT = own(new ui::TimelinePlanner(tsRdvConges));
    PlanRTT->setObjectName(QStringLiteral("PlanRTT"));
    PlanRTT->setDateFormat(QStringLiteral("dd/mm"));
    PlanRTT->setSource(HalfDaySource);
    PlanRTT->setFitColumns(true);
    tsRdvConges->layout()->addWidget(PlanRTT);
    // addMonths shortens the day where the target month has fewer: from 31 March one step forward
    // gives 30 April. The view is not affected, since it covers the month from its first day
    // whatever the day of the plan date.
    connect(PlanRTT, &ui::PlannerView::dateStepped, this, [this](int direction) {
        setPlanDate(planDate().addMonths(direction));
        reloadFromControl();
    });

    // The resource views; their reservations come with their own load.
    pgRessource = own(new QTabWidget(m_tsRessources));
    pgRessource->setObjectName(QStringLiteral("pgRessource"));
    m_tsRessources->layout()->addWidget(pgRessource);
    tsResJour = page(pgRessource, QStringLiteral("tsResJour"), QStringLiteral("Journalier"));
    tsResSem = page(pgRessource, QStringLiteral("tsResSem"), QStringLiteral("Semainier"));
    // Both resource views read the reservations from one dataset, as the element sources do, but
    // their subject and text come from LIB_RES and calc_note and their look from FieldsToResItem.
    const auto reservationSource = [this](const QString& name) {
        auto* source = own(new ui::DataSetItemSource(this));
        source->setObjectName(name);
        source->setFieldNames({QStringLiteral("NUM_PLAN_RES"), QStringLiteral("DATE_DEB_PLAN_RES"),
                               QStringLiteral("DATE_FIN_PLAN_RES"), QStringLiteral("NUM_GEN_RES"),
                               QStringLiteral("LIB_RES"), QStringLiteral("calc_note")});
        source->setDataSource(DSRessources);
        source->decorate = [this](db::DataSet& data, ui::PlannerItem& item) { FieldsToResItem(data, item); };
        return source;
    };
    DaySourceRes = reservationSource(QStringLiteral("DaySourceRes"));
    LineSourceRes = reservationSource(QStringLiteral("LineSourceRes"));
    PlanResDay = own(new ui::DayPlanner(tsResJour));
    PlanResDay->setObjectName(QStringLiteral("PlanResDay"));
    PlanResDay->plannerGeometry().setSlotMinutes(30);
    PlanResDay->plannerGeometry().setSlotSize(22);
    PlanResDay->setDateFormat(QStringLiteral("ddd dd/mm/yyyy"));
    PlanResDay->setDayNames({QStringLiteral("Dim"), QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mer"),
                             QStringLiteral("Jeu"), QStringLiteral("Ven"), QStringLiteral("Sam")});
    PlanResDay->setSource(DaySourceRes);
    PlanResDay->setReadOnly(true);
    tsResJour->layout()->addWidget(PlanResDay);
    PlanRes = own(new ui::TimelinePlanner(tsResSem));
    PlanRes->setObjectName(QStringLiteral("PlanRes"));
    PlanRes->plannerGeometry().setSlotMinutes(60);
    PlanRes->setDateFormat(QStringLiteral("dddd dd/mm"));
    PlanRes->setDayNames({QStringLiteral("Dim"), QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mer"),
                          QStringLiteral("Jeu"), QStringLiteral("Ven"), QStringLiteral("Sam")});
    PlanRes->setTimeIndicator(true);
    PlanRes->setSource(LineSourceRes);
    PlanRes->setReadOnly(true);
    tsResSem->layout()->addWidget(PlanRes);
    // The status colours under both views.
    pnLegendRes = new QWidget(m_tsRessources);
    pnLegendRes->setObjectName(QStringLiteral("pnLegendRes"));
    auto* legend = new QHBoxLayout(pnLegendRes);
    legend->setContentsMargins(4, 2, 4, 2);
    for (const LegendEntry& entry : reservationLegend()) {
        auto* label = new QLabel(entry.text, pnLegendRes);
        // A QLabel does not paint its background by itself, so without this the Window colour set
        // below would not show.
        label->setAutoFillBackground(true);
        label->setMargin(3);
        QPalette colours = label->palette();
        colours.setColor(QPalette::Window, entry.colour);
        colours.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(colours);
        legend->addWidget(label);
        legendRes << label;
    }
    legend->addStretch();
    m_tsRessources->layout()->addWidget(pnLegendRes);

    // Connected only now because QTabWidget already emits currentChanged when the first page is
    // added. Connected earlier, that would start a load while some of the views and tools it uses
    // do not exist yet.
    connect(m_pgPlan, &QTabWidget::currentChanged, this, [this](int) { reloadFromControl(); });
    connect(m_pgRdv, &QTabWidget::currentChanged, this, [this](int) { reloadFromControl(); });
    connect(pgRessource, &QTabWidget::currentChanged, this, [this](int) { reloadFromControl(); });
}

// Builds the three bars one below the other, one for each page of pgPlan. The last two start
// hidden, and ShowToolBars picks the right one at each load.
QWidget* TFAM030A::buildToolBars()
{
    auto* bars = new QWidget(panForm);
    auto* layout = new QVBoxLayout(bars);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBarIndiv = own(new QToolBar(bars));
    ToolBarIndiv->setObjectName(QStringLiteral("ToolBarIndiv"));
    lkGroup = own(new QComboBox(ToolBarIndiv));
    lkGroup->setObjectName(QStringLiteral("lkGroup"));
    lkGroup->setMinimumWidth(160);
    ToolBarIndiv->addWidget(lkGroup);
    m_lstCons = own(new QComboBox(ToolBarIndiv));
    m_lstCons->setObjectName(QStringLiteral("lstCons"));
    m_lstCons->setMinimumWidth(180);
    ToolBarIndiv->addWidget(m_lstCons);
    // The separator, the label and the spin box are kept as actions, because a widget placed in a
    // QToolBar is shown and hidden through the action that addSeparator or addWidget returns.
    // RefreshPlan hides all three outside the day view.
    sepJour = ToolBarIndiv->addSeparator();
    lbJour = new QLabel(QStringLiteral("  Nb jours : "), ToolBarIndiv);
    lbJour->setObjectName(QStringLiteral("lbJour"));
    lbJourAction = ToolBarIndiv->addWidget(lbJour);
    m_edJour = own(new QSpinBox(ToolBarIndiv));
    m_edJour->setObjectName(QStringLiteral("edJour"));
    // The minimum of 1 keeps at least one day on show. The maximum does not protect readability,
    // as the number of columns also depends on the advisers; RefreshPlan checks the product.
    m_edJour->setRange(1, 100);
    edJourAction = ToolBarIndiv->addWidget(m_edJour);
    ToolBarIndiv->addSeparator();

    popPlanning = new QMenu(this);
    popPlanning->setObjectName(QStringLiteral("popPlanning"));
    // Makes a tickable entry whose change reloads the plan. The entries hold no other state: the
    // load reads isChecked() where it needs it. The m_filling test lets FormShow tick one without
    // starting a load.
    const auto ticked = [this](const QString& name, const QString& text) {
        QAction* action = TFormKit::menuEntry(popPlanning, name, text);
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, [this](bool) {
            if (!m_filling)
                reloadFromControl();
        });
        return action;
    };
    acVoirTravaux = ticked(QStringLiteral("acVoirTravaux"), QStringLiteral("Voir les travaux"));
    acVoirValidations = ticked(QStringLiteral("acVoirValidations"), QStringLiteral("Voir les validations"));
    acVoirTaches = ticked(QStringLiteral("acVoirTaches"), QStringLiteral("Voir les tâches à échéance"));
    acVoirTachesAchevees = ticked(QStringLiteral("acVoirTachesAchevees"), QStringLiteral("Voir les tâches achevées"));
    acVoirWeekends = ticked(QStringLiteral("acVoirWeekends"), QStringLiteral("Voir les weekends"));
    popPlanning->addSeparator();
    acAjuster = ticked(QStringLiteral("acAjuster"), QStringLiteral("Ajuster"));
    // Decided as the menu opens, so page changes need not keep the entries up to date. Weekends
    // matter to the week view of the planning page alone, and fitting needs a planner, which the
    // agenda and the time page do not have.
    connect(popPlanning, &QMenu::aboutToShow, this, [this] {
        acVoirWeekends->setEnabled(currentView() == PlanView::Week && m_pgPlan->currentWidget() == TSRDV);
        acAjuster->setEnabled(ActivePlanner() != nullptr);
    });
    btAction = barButton(ToolBarIndiv, QStringLiteral("btAction"), QStringLiteral("Action"), 13);
    btAction->setMenu(popPlanning);
    btAction->setPopupMode(QToolButton::InstantPopup);
    btActualiser = barButton(ToolBarIndiv, QStringLiteral("btActualiser"), QStringLiteral("Actualiser"), 35);
    btFermerIndiv = barButton(ToolBarIndiv, QStringLiteral("btFermerIndiv"), QStringLiteral("Fermer"), 121);
    connect(btActualiser, &QToolButton::clicked, this, [this] { reloadFromControl(); });
    connect(btFermerIndiv, &QToolButton::clicked, this, [this] { btFermerClick(); });
    // fillChooser clears and refills this list during a load, which moves the index several times.
    // The m_filling test keeps those moves from overwriting mNUM_CONS.
    connect(m_lstCons, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_filling)
            lstConsChange();
    });
    connect(lkGroup, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_filling)
            lkGroupChange();
    });
    connect(m_edJour, &QSpinBox::valueChanged, this, [this](int) {
        if (!m_filling)
            reloadFromControl();
    });

    // The tally's and the resources' bars; their tools come with their pages.
    ToolBarTemps = own(new QToolBar(bars));
    ToolBarTemps->setObjectName(QStringLiteral("ToolBarTemps"));
    QToolButton* closeTimes = barButton(ToolBarTemps, QStringLiteral("btFermerTemps"), QStringLiteral("Fermer"), 121);
    connect(closeTimes, &QToolButton::clicked, this, [this] { btFermerClick(); });
    ToolBarRessource = own(new QToolBar(bars));
    ToolBarRessource->setObjectName(QStringLiteral("ToolBarRessource"));
    m_lkTypeRes = own(new QComboBox(ToolBarRessource));
    m_lkTypeRes->setObjectName(QStringLiteral("lkTypeRes"));
    m_lkTypeRes->setMinimumWidth(150);
    ToolBarRessource->addWidget(m_lkTypeRes);
    m_lkSite = own(new QComboBox(ToolBarRessource));
    m_lkSite->setObjectName(QStringLiteral("lkSite"));
    m_lkSite->setMinimumWidth(150);
    ToolBarRessource->addWidget(m_lkSite);
    ToolBarRessource->addWidget(new QLabel(QStringLiteral("  Nb jours : "), ToolBarRessource));
    m_edJourRes = own(new QSpinBox(ToolBarRessource));
    m_edJourRes->setObjectName(QStringLiteral("edJourRes"));
    m_edJourRes->setRange(1, 100);
    ToolBarRessource->addWidget(m_edJourRes);
    ToolBarRessource->addSeparator();
    btActionRes = barButton(ToolBarRessource, QStringLiteral("btActionRes"), QStringLiteral("Action"), 13);
    btActionRes->setPopupMode(QToolButton::InstantPopup);
    QToolButton* refreshRes =
        barButton(ToolBarRessource, QStringLiteral("btActualiserRes"), QStringLiteral("Actualiser"), 35);
    QToolButton* closeRes = barButton(ToolBarRessource, QStringLiteral("btFermerRes"), QStringLiteral("Fermer"), 121);
    connect(refreshRes, &QToolButton::clicked, this, [this] { reloadFromControl(); });
    connect(closeRes, &QToolButton::clicked, this, [this] { btFermerClick(); });
    connect(m_edJourRes, &QSpinBox::valueChanged, this, [this](int) {
        if (!m_filling)
            reloadFromControl();
    });
    connect(m_lkTypeRes, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_filling)
            lkTypeResChange();
    });
    connect(m_lkSite, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_filling)
            lkSiteChange();
    });
    layout->addWidget(ToolBarIndiv);
    layout->addWidget(ToolBarTemps);
    layout->addWidget(ToolBarRessource);
    ToolBarTemps->hide();
    ToolBarRessource->hide();
    return bars;
}

// The plan date is stored in the day view and nowhere else; the week, agenda and absence views
// take theirs from it at each load. Setting it starts no reload, so the callers ask for one
// themselves.
QDate TFAM030A::planDate() const
{
    return PlanIndiv->date();
}

void TFAM030A::setPlanDate(QDate date)
{
    PlanIndiv->setDate(date);
}

// Compares page widgets and not tab numbers, so the order of the tabs can change freely. It tells
// which planning tab is chosen even when the resource or time page is in front; callers for whom
// that matters test pgPlan as well.
planning::PlanView TFAM030A::currentView() const
{
    QWidget* shown = m_pgRdv->currentWidget();
    if (shown == tsRDVSem)
        return PlanView::Week;
    if (shown == tsRDVMois)
        return PlanView::Agenda;
    if (shown == tsRdvConges)
        return PlanView::Absences;
    return PlanView::Day;
}

// Gives null for the agenda, whose month view is not handled as one of these planners, and for the
// time page. Callers must test for it, as RefreshPlan does before it clears overlays or sets the
// column fit.
ui::PlannerView* TFAM030A::ActivePlanner() const
{
    if (m_pgPlan->currentWidget() == TSRDV) {
        switch (currentView()) {
        case PlanView::Day: return PlanIndiv;
        case PlanView::Week: return PlanSem;
        case PlanView::Absences: return PlanRTT;
        case PlanView::Agenda: return nullptr;
        }
    }
    if (m_pgPlan->currentWidget() == m_tsRessources)
        return pgRessource->currentWidget() == tsResJour ? static_cast<ui::PlannerView*>(PlanResDay)
                                                         : static_cast<ui::PlannerView*>(PlanRes);
    return nullptr;
}

// Call this before setting the date, the page and the choosers from outside, then finish with
// RefreshPlan itself: reloadFromControl does nothing while m_held is set. RefreshPlan clears the
// flag once it has passed its early returns, so a refused load leaves the hold in place.
void TFAM030A::SetInactivePlan()
{
    switchSourcesOff();
    m_held = true;
}

void TFAM030A::reloadFromControl()
{
    // Held still while a caller sets the date, the page and the choosers.
    if (!m_held)
        RefreshPlan();
}

// Covers the element sources and the weekly reservation source. DaySourceRes is not in this list;
// RefreshPlan switches it off on its own before it closes the reservations.
void TFAM030A::switchSourcesOff()
{
    LineSource->setActive(false);
    m_DaySourceIndiv->setActive(false);
    HalfDaySource->setActive(false);
    LineSourceRes->setActive(false);
    MonthSource->setActive(false);
}

bool TFAM030A::isActiveChild() const
{
    QMdiSubWindow* sub = subWindow();
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    // A window shown on its own (not in the main window's area) is its own active window.
    if (!sub || !main || !main->mdiArea())
        return true;
    QMdiSubWindow* current = main->mdiArea()->currentSubWindow();
    // When the area has no current window, this one counts as active, so a load asked for at that
    // moment is not lost.
    return current == sub || current == nullptr;
}

// The three tests exclude one another, so a single bar is visible at a time.
void TFAM030A::ShowToolBars()
{
    QWidget* shown = m_pgPlan->currentWidget();
    ToolBarIndiv->setVisible(shown == TSRDV);
    ToolBarTemps->setVisible(shown == tsTime);
    ToolBarRessource->setVisible(shown == m_tsRessources);
}

void TFAM030A::readHours()
{
    QString warning;
    m_hours = workingHours(param(QStringLiteral("PLAN_AM_DEBUT")), param(QStringLiteral("PLAN_AM_FIN")),
                           param(QStringLiteral("PLAN_PM_DEBUT")), param(QStringLiteral("PLAN_PM_FIN")), &warning);
    // Said once per window: the load goes on with the organisation's hours.
    static const char* const Warned = "hoursWarned";
    // The mark is a dynamic property of this window object. Before it is set, property() gives an
    // invalid value, which reads as false and lets the first warning through; another window has
    // its own mark and warns again.
    if (!warning.isEmpty() && !property(Warned).toBool()) {
        setProperty(Warned, true);
        ui::messages().warning(warning);
    }
}

// Refills a list from an open query and tries to keep the selection. emptyText adds a first row
// with the value -1, the number used for "no restriction"; a null string leaves that row out, as
// for the groups. Call it with m_filling set, because clearing and filling emit index changes.
void TFAM030A::fillChooser(QComboBox* chooser, db::Query* query, const QString& key, const QString& label,
                           const QString& emptyText)
{
    // Read before clear(), which would lose it.
    const QVariant kept = chooser->currentData();
    chooser->clear();
    if (!emptyText.isNull())
        chooser->addItem(emptyText, -1);
    for (query->first(); !query->eof(); query->next())
        chooser->addItem(query->fieldByName(label)->asString(), query->fieldByName(key)->asInteger());
    // A number that has left the list is not found and gives -1; the first row is chosen then,
    // which is the -1 row where emptyText was given.
    const int index = chooser->findData(kept);
    chooser->setCurrentIndex(index >= 0 ? index : 0);
}

// Sets the list to a number held by the window, for example one given by a caller and not picked
// by hand. A number that is not in the list leaves the selection as it was.
void TFAM030A::selectChooser(QComboBox* chooser, int value)
{
    const int index = chooser->findData(value);
    if (index >= 0)
        chooser->setCurrentIndex(index);
}

// With nothing selected the data is invalid and counts as -1, meaning all advisers of the group.
void TFAM030A::lstConsChange()
{
    mNUM_CONS = m_lstCons->currentData().isValid() ? m_lstCons->currentData().toInt() : -1;
    reloadFromControl();
}

void TFAM030A::lkGroupChange()
{
    mNUM_GROUPE = lkGroup->currentData().isValid() ? lkGroup->currentData().toInt() : -1;
    mNUM_CONS = m_lstCons->currentData().isValid() ? m_lstCons->currentData().toInt() : -1;
    reloadFromControl();
}

void TFAM030A::RefreshPlan()
{
    // Nothing is loaded while another window is in front, while a load is running, or while an
    // element is being edited, since the load would close the dataset under that edit. The call
    // returns without a message, so a caller cannot count on fresh data afterwards.
    if (!isActiveChild() || InRefresh || m_QPlanner->isEditing())
        return;
    const bool planningPage = m_pgPlan->currentWidget() == TSRDV;
    const PlanView view = currentView();
    if (planningPage && view == PlanView::Day) {
        // The advisers of the group as they stand now, not as the last load
        // read them: a refused load must not stay refused after a change.
        QCons->close();
        QCons->setParam(QStringLiteral("NUM_GRP"), mNUM_GROUPE);
        QCons->open();
        // With everyone shown the columns are advisers times days; with one adviser they equal the
        // days, so 60 days still pass and 61 do not. The check comes before the flags are set and
        // QPlanner is closed, so after a refusal the former view stays on screen with its data.
        const int columns =
            mNUM_CONS == -1 ? (QCons->active() ? QCons->recordCount() : 0) * m_edJour->value() : m_edJour->value();
        if (columns > MaxDayColumns) {
            ui::messages().warning(TooManyColumns);
            return;
        }
    }
    // From here on, each way out has to reset m_filling and InRefresh: the end of the method, the
    // two early returns and the catch block. InRefresh left set would make every later call return
    // at once.
    InRefresh = true;
    m_filling = true;
    m_held = false;
    try {
        ShowToolBars();
        // Left before anything of the planning is closed or committed, so the loaded elements are
        // still there behind the time page.
        if (m_pgPlan->currentWidget() == tsTime) {
            // The tally reads through its own transaction.
            RefreshTimes();
            m_filling = false;
            InRefresh = false;
            return;
        }
        // The number of the current element, taken while the dataset is open, so that the cursor
        // can return to the same element after the reload. The reservation number below serves the
        // same end.
        QVariant remembered;
        if (m_QPlanner->active() && !m_QPlanner->isEmpty())
            remembered = m_QPlanner->fieldByName(QStringLiteral("NUM_PLAN"))->value();
        // Pending edits must be posted before the close and the commit below; otherwise the text
        // typed in the note since the last load would not be part of what is committed.
        if (QNotes->active() && QNotes->isEditing())
            QNotes->post();
        if (m_QRessources->active() && m_QRessources->isEditing())
            m_QRessources->post();
        QVariant rememberedRes = currentReservationNumber();

        // The sources go off before their datasets close, so they do not follow a dataset that is
        // being emptied. They come back on after the new rows are in place.
        switchSourcesOff();
        m_QPlanner->close();
        DaySourceRes->setActive(false);
        m_QRessources->close();
        // Every change since the last load is committed here; what others
        // committed meanwhile shows from now on.
        if (trPlan->active())
            trPlan->commit();
        // Overlay items do not come from the element query, so closing it does not remove them.
        // Without this the tasks and invitations of the last load would remain.
        if (view == PlanView::Day || view == PlanView::Week)
            if (ui::PlannerView* planner = ActivePlanner())
                planner->clearOverlayItems();

        const int user = currentUser();
        QConsAut->setParam(QStringLiteral("PNUM_CONS"), user);
        QConsAut->open();
        // Rebuilt at each load, so an authorisation that was withdrawn does not linger in the set.
        m_authorising.clear();
        for (QConsAut->first(); !QConsAut->eof(); QConsAut->next())
            m_authorising.insert(QConsAut->fieldByName(QStringLiteral("NUM_CONS2_PLAN"))->asInteger());
        // The group list comes first because the advisers are read for the chosen group.
        // fillChooser keeps what the list showed, and selectChooser then gives priority to the
        // number held by the window, which a caller may have set without touching the list.
        QGroupe->open();
        fillChooser(lkGroup, QGroupe, QStringLiteral("NUM_GRP"), QStringLiteral("LIBELLE_GRP"), QString());
        selectChooser(lkGroup, mNUM_GROUPE);
        QCons->close();
        QCons->setParam(QStringLiteral("NUM_GRP"), mNUM_GROUPE);
        QCons->open();
        fillChooser(m_lstCons, QCons, QStringLiteral("NUM_CONS"), QStringLiteral("calc_NOM"),
                    QStringLiteral("Tout le monde"));
        selectChooser(m_lstCons, mNUM_CONS);
        fillResourceChoosers();

        readHours();
        // The hours are turned into slots counted from the first slot of the day view, so
        // readHours has to run before this. The lunch shading and the week layout rely on the same
        // m_hours.
        const SlotRange active = activeSlots(m_hours, PlanIndiv->plannerGeometry().firstSlot());
        PlanIndiv->plannerGeometry().setActiveSlots(active.first, active.last);
        const bool dayView = planningPage && view == PlanView::Day;
        sepJour->setVisible(dayView);
        lbJourAction->setVisible(dayView);
        edJourAction->setVisible(dayView);
        m_edJour->setEnabled(dayView);
        if (ui::PlannerView* planner = ActivePlanner()) {
            // The resource views follow the tick in their own menu and the planning views the one
            // in popPlanning. The absence view is fitted in either case, so that the whole month
            // is in sight.
            const bool resources = planner == PlanRes || planner == PlanResDay;
            planner->setFitColumns(resources ? acAjusterRes->isChecked()
                                             : acAjuster->isChecked() || planner == PlanRTT);
        }

        // Runs while mNUM_CONS can still be -1; the switch to the current user follows further
        // down. openMonthNote therefore treats -1 as the user's own agenda.
        if (planningPage && view == PlanView::Agenda)
            openMonthNote();

        // The resource page loads its reservations and leaves, so QPlanner stays closed until a
        // planning tab is shown again. The layout and shading follow the load in both branches, as
        // they work on the columns or rows it has set.
        if (m_pgPlan->currentWidget() == m_tsRessources) {
            if (pgRessource->currentWidget() == tsResJour) {
                RefreshResDay();
                ShadeLunchBreak(PlanResDay);
            } else {
                RefreshResWeek();
                SetWeekHours(PlanRes);
            }
            if (rememberedRes.isValid() && m_QRessources->active())
                m_QRessources->locate(QStringLiteral("NUM_PLAN_RES"), rememberedRes);
            m_filling = false;
            InRefresh = false;
            return;
        }

        // The agenda has room for one adviser, so "everyone" becomes the current user. This must
        // precede elementSql, which takes mNUM_CONS, and SyncMonthView, which takes its caption
        // from the chooser. The choice persists when the user goes on to another tab.
        if (view == PlanView::Agenda && mNUM_CONS == -1) {
            mNUM_CONS = user;
            selectChooser(m_lstCons, user);
        }
        m_QPlanner->setSql(elementSql(
            {view, planDate(), m_edJour->value(), mNUM_CONS, mNUM_GROUPE, acVoirTravaux->isChecked(), user}));

        // The views are built first; their sources are switched on once every
        // row is fetched, so each reads the elements once.
        ui::DataSetItemSource* shownSource = nullptr;
        switch (view) {
        case PlanView::Day:
            LoadDayResources();
            shownSource = m_DaySourceIndiv;
            break;
        case PlanView::Week:
            LoadWeekResources();
            shownSource = LineSource;
            break;
        case PlanView::Absences:
            LoadAbsenceResources();
            shownSource = HalfDaySource;
            break;
        case PlanView::Agenda:
            shownSource = MonthSource;
            SyncMonthView();
            break;
        }
        m_QPlanner->open();
        m_QPlanner->fetchAll();
        shownSource->setActive(true);

        // Tasks and invitations are matched to the resources set by LoadDayResources, and the
        // lunch shading must follow it too, because that method clears the colours. The relayout
        // comes last, when header rows, overlays and colours are final. The absence view and the
        // agenda have no overlays.
        if (view == PlanView::Day) {
            ShowDueTasks();
            ShowPendingInvitations(PlanIndiv);
            ShadeLunchBreak(PlanIndiv);
            PlanIndiv->relayout();
        } else if (view == PlanView::Week) {
            SetWeekHours(PlanSem);
            ShowPendingInvitations(PlanSem);
            PlanSem->relayout();
        }
        // Done once all rows are fetched. If the element is no longer among them, because the
        // period or adviser changed, the search simply does not find it.
        if (remembered.isValid())
            m_QPlanner->locate(QStringLiteral("NUM_PLAN"), remembered);
    } catch (...) {
        // Without this reset a single failed query would block the window: each later load would
        // stop at the InRefresh test and the choosers would stay silent. The error itself goes on
        // to the caller.
        m_filling = false;
        InRefresh = false;
        throw;
    }
    m_filling = false;
    InRefresh = false;
}

// Fills the note beside the agenda. The note read is the current user's, whichever adviser is
// shown; for another adviser the field is blanked and locked instead. Must run with m_filling set,
// since it changes the text by code.
void TFAM030A::openMonthNote()
{
    const int user = currentUser();
    const QDate date = planDate();
    QNotes->close();
    // Editable for the user's own agenda, for user number 1, and for -1, which RefreshPlan turns
    // into the current user right after this call.
    const bool own = m_lstCons->currentData().toInt() == user || user == 1 || mNUM_CONS == -1;
    QPalette palette = edNote->palette();
    // QNotes was closed above and stays so, which means the clear() below cannot reach a stored
    // note. The grey base shows that typing is not possible.
    if (!own) {
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edNote->setPalette(palette);
        edNote->setReadOnly(true);
        edNote->clear();
        return;
    }
    palette.setColor(QPalette::Base, palette.color(QPalette::Window).lighter(110));
    edNote->setPalette(palette);
    edNote->setReadOnly(false);
    QNotes->setParam(QStringLiteral("PNUM_CONS"), user);
    QNotes->setParam(QStringLiteral("PMOIS"), date.month());
    QNotes->setParam(QStringLiteral("PANNEE"), date.year());
    QNotes->open();
    // The first visit to a month creates its note with the text of monthNoteText and posts it at
    // once, so that the editor has a row to write to. It is committed with the other changes at
    // the next load or at closing, even if nothing was typed.
    if (QNotes->isEmpty()) {
        QNotes->append();
        QNotes->fieldByName(QStringLiteral("NUM_CONS_PNT"))->setValue(user);
        QNotes->fieldByName(QStringLiteral("MOIS_PNT"))->setValue(date.month());
        QNotes->fieldByName(QStringLiteral("ANNEE_PNT"))->setValue(date.year());
        QNotes->fieldByName(QStringLiteral("LIBELLE_PNT"))->setValue(monthNoteText(date));
        QNotes->post();
    }
    edNote->setPlainText(QNotes->fieldByName(QStringLiteral("LIBELLE_PNT"))->asString());
}

// A chosen adviser is returned as such, without a look at the group. For everyone the list is read
// from QCons, which must be open; the walk leaves its cursor at the end.
QList<int> TFAM030A::shownAdvisers() const
{
    QList<int> advisers;
    if (mNUM_CONS != -1) {
        advisers << mNUM_CONS;
        return advisers;
    }
    for (QCons->first(); !QCons->eof(); QCons->next())
        advisers << QCons->fieldByName(QStringLiteral("NUM_CONS"))->asInteger();
    return advisers;
}

// Sets the day columns from the advisers in QCons, limited to the chosen one if there is one, and
// colours the days off. An adviser outside the group matches no row and leaves the view without
// columns. The old colours are cleared first, because they belong to column numbers that change
// with the days and advisers.
void TFAM030A::LoadDayResources()
{
    ui::PlannerGeometry& geometry = PlanIndiv->plannerGeometry();
    geometry.clearColours();
    const QDate first = planDate();
    const int days = m_edJour->value();
    QFerier->close();
    QFerier->setParam(QStringLiteral("PDATE_DEB"), first);
    QFerier->setParam(QStringLiteral("PDATE_FIN"), first.addDays(days));
    QFerier->open();
    QSet<QDate> holidays;
    for (QFerier->first(); !QFerier->eof(); QFerier->next())
        holidays.insert(QFerier->fieldByName(QStringLiteral("DATE_CAL"))->asDate());

    QList<ui::DayPlanner::Resource> resources;
    for (QCons->first(); !QCons->eof(); QCons->next()) {
        const int adviser = QCons->fieldByName(QStringLiteral("NUM_CONS"))->asInteger();
        if (mNUM_CONS != -1 && adviser != mNUM_CONS)
            continue;
        resources.append({adviser, dayViewName(fieldText(*QCons, "NOM_CONS"), fieldText(*QCons, "PNOM_CONS"))});
    }
    PlanIndiv->setDayCount(days);
    PlanIndiv->setResources(resources);
    // While mNextNumIndiv is set, the caption belongs to the text of showNextPersonCaption and
    // must not be replaced by the adviser's name.
    if (mNextNumIndiv == 0)
        PlanIndiv->setCaption(m_lstCons->currentText());
    // The columns to colour depend on the number of days and of advisers together, so this takes
    // the size of the list just built, not that of QCons.
    for (int column : dayOffColumns(first, days, int(resources.size()), holidays))
        geometry.setColumnColour(column, colours::DayOff);
}

void TFAM030A::LoadWeekResources()
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday gives 1 - 3 = -2 days, a
    // Sunday 1 - 7 = -6, so Sunday belongs to the week that began before it.
    const QDate monday = planDate().addDays(1 - planDate().dayOfWeek());
    PlanSem->setStartDate(monday);
    QList<ui::TimelinePlanner::Resource> rows;
    for (QCons->first(); !QCons->eof(); QCons->next()) {
        const int adviser = QCons->fieldByName(QStringLiteral("NUM_CONS"))->asInteger();
        if (mNUM_CONS != -1 && adviser != mNUM_CONS)
            continue;
        rows.append({adviser, lineViewName(fieldText(*QCons, "NOM_CONS"), fieldText(*QCons, "PNOM_CONS"))});
    }
    PlanSem->setResources(rows);
    // Without advisers there are no rows to draw, so the view is hidden; it returns with the first
    // load that finds some.
    PlanSem->setVisible(!rows.isEmpty());
    PlanSem->setCaption(weekCaption(planDate()));
    PlanSem->setHiddenHours(hiddenHoursAtStart(m_hours), hiddenHoursAtEnd(m_hours));
    PlanSem->setLastSlot(weekLastSlot(m_hours, acVoirWeekends->isChecked()));
}

// Shared by the week view of the advisers and that of the resources. It takes the rows and the
// last slot from the planner, so both must be set before the call. Clearing the colours first
// removes the day marks of the previous hours.
void TFAM030A::SetWeekHours(ui::TimelinePlanner* planner)
{
    planner->setHiddenHours(hiddenHoursAtStart(m_hours), hiddenHoursAtEnd(m_hours));
    ui::PlannerGeometry& geometry = planner->plannerGeometry();
    geometry.clearColours();
    // A day takes as many slots as it has visible hours. With 12 of them the marks fall on slots
    // 0, 12, 24 and so on up to the last slot. The count has to be above zero for the inner loop
    // to advance.
    const int perDay = visibleHours(m_hours);
    const int rows = int(planner->resources().size());
    // The first hour of each day marks where the day starts.
    for (int row = 0; row < rows; ++row)
        for (int slot = 0; slot <= planner->lastSlot(); slot += perDay)
            geometry.setCellColour(row, slot, geometry.inactiveColour());
    planner->relayout();
}

void TFAM030A::LoadAbsenceResources()
{
    const QDate date = planDate();
    const QDate first(date.year(), date.month(), 1);
    // One month on from the first and one day back gives the last day whatever the length: for
    // February, 1 March less a day is the 28th or the 29th.
    PlanRTT->setPeriod(first, first.addMonths(1).addDays(-1));
    QList<ui::TimelinePlanner::Resource> rows;
    for (QCons->first(); !QCons->eof(); QCons->next()) {
        const int adviser = QCons->fieldByName(QStringLiteral("NUM_CONS"))->asInteger();
        if (mNUM_CONS != -1 && adviser != mNUM_CONS)
            continue;
        rows.append({adviser, lineViewName(fieldText(*QCons, "NOM_CONS"), fieldText(*QCons, "PNOM_CONS"))});
    }
    PlanRTT->setResources(rows);
    PlanRTT->setVisible(!rows.isEmpty());
    PlanRTT->setCaption(absenceCaption(date));
}

// Colours the break in each column, both end slots included; a range whose first slot lies after
// its last colours nothing. The slots are counted from the planner's own first slot, so the day
// and resource views can begin at different hours. Needs the columns to be set already.
void TFAM030A::ShadeLunchBreak(ui::DayPlanner* planner)
{
    ui::PlannerGeometry& geometry = planner->plannerGeometry();
    const SlotRange lunch = lunchSlots(m_hours, geometry.firstSlot());
    for (int column = 0; column < planner->columnCount(); ++column)
        for (int slot = lunch.first; slot <= lunch.last; ++slot)
            geometry.setCellColour(column, slot, geometry.inactiveColour());
    planner->relayout();
}

// Setting the date can emit dateChanged, which the handler ignores during a load. The caption
// comes from the chooser, so the adviser must have been selected there before.
void TFAM030A::SyncMonthView()
{
    PlannerMonthView->setDate(planDate());
    PlannerMonthView->setCaption(m_lstCons->currentText());
}

// Puts the tasks that fall due in the shown days into the header above the columns. The tasks of
// the whole period are read by one query and each is placed by its adviser and due date.
void TFAM030A::ShowDueTasks()
{
    // Cleared before the tests, so that unticking the option or losing the last column also
    // removes the tasks and the space they took.
    PlanIndiv->clearOverlayItems(ui::PlannerItemKind::Header);
    PlanIndiv->plannerGeometry().setHeaderItemRows(0);
    if (!acVoirTaches->isChecked())
        return;
    const int resources = int(PlanIndiv->resources().size());
    if (resources == 0)
        return;
    const QDate first = planDate();
    const int days = m_edJour->value();
    QTaches->close();
    QTaches->setParam(QStringLiteral("PDATE_DEB"), first);
    // The bound is the last day shown: 5 days from a Monday end on the Friday, hence one less than
    // the number of days.
    QTaches->setParam(QStringLiteral("PDATE_FIN"), first.addDays(days - 1));
    QTaches->setParam(QStringLiteral("PACHEVEES"), acVoirTachesAchevees->isChecked() ? 1 : 0);
    QTaches->setParam(QStringLiteral("PNUM_CONS"), currentUser());
    QTaches->open();
    // Tasks counted per column. They are stacked in the header, so the fullest column decides how
    // many rows it needs.
    QHash<int, int> perColumn;
    for (QTaches->first(); !QTaches->eof(); QTaches->next()) {
        const int adviser = QTaches->fieldByName(QStringLiteral("NUM_CONS_TAC"))->asInteger();
        const int resource = PlanIndiv->source()->resourceIndex(adviser);
        // The query can return tasks of advisers who have no column at the moment; those are
        // skipped.
        if (resource < 0)
            continue;
        const QDate due = QTaches->fieldByName(QStringLiteral("DATE_ECH_TAC"))->asDate();
        const int column = PlanIndiv->plannerGeometry().columnOf(int(first.daysTo(due)), resource);
        ui::PlannerItem task;
        task.kind = ui::PlannerItemKind::Header;
        // A header item takes the column number here, which combines day and adviser, whereas an
        // invitation takes the plain index of its adviser. With Monday as the first day, a task
        // due on Wednesday goes to day 2 of its adviser.
        task.resource = column;
        task.start = QDateTime(due, QTime(0, 0));
        task.end = task.start;
        task.readOnly = true;
        task.icons = {TaskImage};
        task.look.shape = ui::PlannerItemShape::Rounded;
        task.look.captionBar = false;
        task.headerAlignment = Qt::AlignLeft;
        task.hiddenCaption = QTaches->fieldByName(QStringLiteral("NUM_TAC"))->asString();
        // Escaped so that characters such as < in a label are shown as typed and not read as
        // markup.
        task.text = escapeMarkup(QTaches->fieldByName(QStringLiteral("LIBELLE_TAC"))->asString());
        task.completion = QTaches->fieldByName(QStringLiteral("COMPLETION_TAC"))->asInteger();
        if (QTaches->fieldByName(QStringLiteral("STATUT_TAC"))->asInteger() == 1) {
            const QColor grey = palette().color(QPalette::Inactive, QPalette::Window).darker(115);
            task.look.fillFrom = task.look.fillTo = grey;
            task.look.captionFrom = task.look.captionTo = grey;
        }
        PlanIndiv->addOverlayItem(task);
        perColumn[column] += 1;
    }
    // With columns holding 1, 3 and 2 tasks the header gets 3 rows; with no tasks it stays at 0.
    int rows = 0;
    for (int count : std::as_const(perColumn))
        rows = std::max(rows, count);
    PlanIndiv->plannerGeometry().setHeaderItemRows(rows);
    QTaches->close();
}

// Shows invitations still open as fixed background items, for the day view or the week view; a
// planner other than PlanIndiv is given the week of PlanSem. Old items are cleared before the
// first return, so a view without resources keeps none.
void TFAM030A::ShowPendingInvitations(ui::PlannerView* planner)
{
    planner->clearOverlayItems(ui::PlannerItemKind::Background);
    planner->clearOverlayItems(ui::PlannerItemKind::Other);
    if (!planner->source() || planner->source()->resourceKeys().isEmpty())
        return;
    QDate first;
    int days = 0;
    if (planner == PlanIndiv) {
        first = planDate();
        days = m_edJour->value();
    } else {
        first = PlanSem->startDate();
        days = 7;
    }
    QInvit->close();
    QInvit->setParam(QStringLiteral("PDATE_DEB"), QDateTime(first, QTime(0, 0)));
    // The end is midnight after the last shown day, because these columns hold a time: 7 days from
    // a Monday end at 00:00 on the next Monday, and an invitation on Sunday evening still lies
    // before it.
    QInvit->setParam(QStringLiteral("PDATE_FIN"), QDateTime(first.addDays(days), QTime(0, 0)));
    QInvit->open();
    for (QInvit->first(); !QInvit->eof(); QInvit->next()) {
        const int resource =
            planner->source()->resourceIndex(QInvit->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->asInteger());
        // As with the tasks, an invitation to an adviser who is not on display has no place and is
        // left out.
        if (resource < 0)
            continue;
        ui::PlannerItem invitation;
        invitation.kind = ui::PlannerItemKind::Background;
        invitation.resource = resource;
        invitation.start = QInvit->fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))->asDateTime();
        invitation.end = QInvit->fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"))->asDateTime();
        invitation.readOnly = true;
        invitation.fixed = true;
        invitation.icons = {InvitationImage};
        invitation.look.fillFrom = invitation.look.fillTo = colours::DayOff;
        invitation.look.captionFrom = invitation.look.captionTo = colours::DayOff;
        invitation.subject = QStringLiteral("Invitation en cours");
        invitation.text = QStringLiteral("Invitation en cours");
        planner->addOverlayItem(invitation);
    }
    QInvit->close();
}

// Looks the columns up by name in the order in which ElementFields declares its members. The match
// is by position alone, so keep the two lists in step. A column the query does not return gives a
// null pointer, which the readers below allow for.
void TFAM030A::bindElementFields()
{
    const auto f = [this](const char* name) { return m_QPlanner->findField(QLatin1String(name)); };
    m_fields = std::make_unique<ElementFields>(ElementFields{
        f("DATE_TIME_DEB_PLAN"), f("DATE_TIME_FIN_PLAN"),   f("CALC_TIME"),         f("CALC_Notes"),
        f("LIBELLE_PLAN"),       f("PNOM_INDIV_PLAN"),      f("NOM_INDIV_PLAN"),    f("LIB_SUIV_ACTION_PLAN"),
        f("RDV_EXT_LIEU_PLAN"),  f("LIB_PRG_PLAN"),         f("LIB_ACT_PRG_PLAN"),  f("LIB_TAC_PRG_PLAN"),
        f("ID_REEL_PRG_PLAN"),   f("LIB_PRG2_PLAN"),        f("LIB_ACT_PRG2_PLAN"), f("LIB_TAC_PRG2_PLAN"),
        f("ID_REEL_PRG2_PLAN"),  f("NUM_ACTION_PLAN"),      f("OBS_ACTION_PLAN"),   f("NUM_CONS_PLAN"),
        f("TPS_VALID_PLAN"),     f("NUM_PERIODICITE_PLAN"), f("RDV_EXT_PLAN"),      f("NB_INVIT_PLAN"),
        f("NUM_INVIT_PLAN"),     f("PRIVEE_PLAN"),          f("VERROU_PLAN"),       f("EXTRANET_PLAN"),
        f("ALERTE_PLAN"),        f("NB_RESSOURCE_PLAN"),    f("EST_SYNCHRO_PLAN"),  f("FRAIS_AGENT_MONTANT_PLAN"),
        f("NUM_FRAIS_NOTE_PLAN")});
}

void TFAM030A::QPlannerCalcFields(db::DataSet&)
{
    // A row may be computed before the afterOpen event has run, so the fields are looked up here
    // if that has not happened yet. FieldsToPlanItem takes the same precaution.
    if (!m_fields)
        bindElementFields();
    const ElementFields& f = *m_fields;
    // The time text needs both ends and its own field; if one of the three is absent, it is left
    // unset.
    if (f.time && f.start && f.end)
        f.time->setValue(calcTime(f.start->asDateTime(), f.end->asDateTime()));
    ElementText element;
    element.label = textOf(f.label);
    element.personFirstName = textOf(f.personFirstName);
    element.personName = textOf(f.personName);
    element.followUp = textOf(f.followUp);
    element.place = textOf(f.place);
    element.programme = textOf(f.programme);
    element.action = textOf(f.action);
    element.task = textOf(f.task);
    element.code = textOf(f.code);
    element.programme2 = textOf(f.programme2);
    element.action2 = textOf(f.action2);
    element.task2 = textOf(f.task2);
    element.code2 = textOf(f.code2);
    // The text depends on the menu tick, and a change of that tick reloads the plan, so the rows
    // are computed again with the new setting.
    if (f.notes)
        f.notes->setValue(calcNotes(element, acVoirTravaux->isChecked()));
}

// Translates the current row into an ElementLook and lets decorateElement turn it into colours and
// icons. The row is read through the cached pointers and not through the dataset passed in. The
// current user and the authorisations go along with it, so the same element can look different to
// another user.
void TFAM030A::FieldsToPlanItem(db::DataSet&, ui::PlannerItem& item)
{
    if (!m_fields)
        bindElementFields();
    const ElementFields& f = *m_fields;
    ElementLook element;
    element.action = intOf(f.actionNumber);
    element.actionObservation = textOf(f.actionObservation);
    element.adviser = intOf(f.adviser);
    element.timeValidated = intOf(f.validated) == 1;
    // What counts is that a number is present, not its value, so this tests for null where the
    // flags around it test for 1. The expense note below works the same way.
    element.inSeries = f.series && !f.series->isNull();
    element.outside = intOf(f.outside) == 1;
    element.invitationsSent = intOf(f.invitations);
    element.fromInvitation = intOf(f.fromInvitation);
    element.isPrivate = intOf(f.isPrivate) == 1;
    element.locked = intOf(f.locked) == 1;
    element.extranet = intOf(f.extranet) == 1;
    element.alert = intOf(f.alert) == 1;
    element.reservations = intOf(f.reservations);
    element.synchronised = intOf(f.synchronised) == 1;
    element.expenses = f.expenses ? f.expenses->asDouble() : 0;
    element.onExpenseNote = f.note && !f.note->isNull();
    decorateElement(element, {currentUser(), m_authorising, acVoirValidations->isChecked()}, item);
}

// An empty text hides the caption again, so the same call both announces the next person and ends
// the announcement.
void TFAM030A::showNextPersonCaption(const QString& text)
{
    PlanIndiv->setCaption(text, true);
    PlanIndiv->setCaptionVisible(!text.isEmpty());
}

// Sets the starting state and then loads once. With m_filling set, the spin boxes and the tick
// below change without a load of their own, which would run with half of the values still missing.
void TFAM030A::FormShow()
{
    TFMainMDI::FormShow();
    m_filling = true;
    // Group 2 and the vehicles first, every site.
    mNUM_GROUPE = 2;
    mNUM_TYPE_RES = 927001;
    mNUM_ANT_RES = -1;
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    TFormServices* run = services();
    // With the option, the window opens on the user's own week: 5 day columns from Monday.
    // Otherwise, or without services, it opens on today with one column for each adviser of the
    // group.
    if (run && run->GetOption(QStringLiteral("OPT_PLANNING_VUE_CONS"))) {
        setPlanDate(monday);
        mNUM_CONS = currentUser();
        m_edJour->setValue(5);
    } else {
        setPlanDate(today);
        mNUM_CONS = -1;
        m_edJour->setValue(1);
    }
    m_edJourRes->setValue(1);
    PlanSem->setStartDate(monday);
    readHours();
    // amStart is a fraction of a day. For 8:00 it is one third: times 24 and 3600 that gives 28800
    // seconds, less 1800 for half an hour, so the views scroll to 07:30. Rounding matters because
    // a third has no exact binary form and cutting it off could lose a second.
    const QTime scroll = QTime(0, 0).addSecs(int(std::lround(m_hours.amStart * 24 * 3600)) - 30 * 60);
    PlanIndiv->scrollToTime(scroll);
    PlanResDay->scrollToTime(scroll);
    acVoirTravaux->setChecked(true);
    m_filling = false;
    RefreshPlan();
}

// Posts what is still being edited in the note, the element and the reservation, then commits. The
// order matters: an edit posted after the commit would fall into a new transaction, which the
// destructor rolls back.
void TFAM030A::FormClose()
{
    if (QNotes->active() && QNotes->isEditing())
        QNotes->post();
    if (m_QPlanner->active() && m_QPlanner->isEditing())
        m_QPlanner->post();
    if (m_QRessources->active() && m_QRessources->isEditing())
        m_QRessources->post();
    if (trPlan->active())
        trPlan->commit();
}
