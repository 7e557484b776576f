/*
 * Copies one planning element onto the dates of a repeat rule, from the choices in the dialog to
 * the rows in the database. OpenElement loads the head row, shows it and keeps datePlan and
 * heureDEB; nothing happens on OK until it has found a row. btOKClick first turns those two
 * values, rule() and end() into a list of dates without writing anything, then marks the head and
 * pastes the copies inside a job. All queries share trPlanner, so a failed job, a cancelled job
 * and the closing of the dialog all end in rollBack, which drops whatever was not committed.
 */
#include "modules/planning/UAM030K.h"

#include "core/framework/UFormKit.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/job/local_job.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
// Case matters in these formats: MM is the month and mm the minutes, so 5 March at 14:07 shows as
// 05/03 followed by the year and 14:07.
const QString kDateTimeFormat = QStringLiteral("dd/MM/yyyy hh:mm");

// Builds the spin box behind every interval and the occurrence count. The minimum of 1 keeps a
// zero or negative step from reaching the recurrence rule.
QSpinBox* countEdit(QWidget* parent, const QString& name, int value)
{
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(1, 999);
    edit->setValue(value);
    return edit;
}

QDateEdit* dateEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(kDateFormat);
    return edit;
}

// Shows a value of the head that the user can select and copy but not change; the texts are filled
// by OpenElement.
QLineEdit* shownValue(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TFAM030K::TFAM030K(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM030K"));
    setWindowTitle(Title);
    setModal(true);
    buildData();
    buildControls();
}

// Covers a dialog destroyed without passing through done(), for example one that was opened on an
// element but never shown.
TFAM030K::~TFAM030K()
{
    rollBack();
}

void TFAM030K::buildData()
{
    const TFormKit kit(this);
    trPlanner = kit.transaction(QStringLiteral("trPlanner"));
    // Another workstation holding the head makes the marker fail at once
    // rather than freeze the dialog.
    trPlanner->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    // The head is read in the same transaction that later writes the series, so opening it may
    // already start trPlanner. That is why btOKClick tests active() before calling start().
    QPlan = kit.query(QStringLiteral("QPlan"), trPlanner);
    QPlan->setSql(
        {QStringLiteral("select *"), QStringLiteral("from GEN_PLANNING"), QStringLiteral("where NUM_PLAN=:pNUM_PLAN")});
    QPlan->setReadOnly(true);
    // The marker is the head's own number: for head 120, row 120 gets NUM_PERIODICITE_PLAN = 120.
    // btOKClick binds both parameters to the same value.
    QMarkHead = kit.query(QStringLiteral("QMarkHead"), trPlanner);
    QMarkHead->setSql({QStringLiteral("update GEN_PLANNING set"),
                       QStringLiteral("  NUM_PERIODICITE_PLAN = :NUM_PERIODICITE_PLAN"),
                       QStringLiteral("where NUM_PLAN = :NUM_PLAN")});
    // One execution makes one copy: the head to duplicate, its adviser and the date and time of
    // the copy. Only NEW_DATE changes from one copy to the next.
    ProcPaste = kit.query(QStringLiteral("ProcPaste"), trPlanner);
    ProcPaste->setSql(QStringLiteral("execute procedure P_PLAN_PAST_PERIOD(:NUM_PLAN, :NUM_CONS, :NEW_DATE)"));
}

void TFAM030K::buildControls()
{
    const TFormKit kit(this);

    gbElement = new QGroupBox(QStringLiteral(" Element "), this);
    gbElement->setObjectName(QStringLiteral("gbElement"));
    edNumPlan = shownValue(gbElement, QStringLiteral("edNumPlan"));
    edDebut = shownValue(gbElement, QStringLiteral("edDebut"));
    edFin = shownValue(gbElement, QStringLiteral("edFin"));
    edLibelle = shownValue(gbElement, QStringLiteral("edLibelle"));
    auto* header = new QFormLayout(gbElement);
    header->addRow(QStringLiteral("N°RUO"), edNumPlan);
    header->addRow(QStringLiteral("Date Heure début"), edDebut);
    header->addRow(QStringLiteral("Date Heure fin"), edFin);
    header->addRow(QStringLiteral("Libellé"), edLibelle);

    auto* range = new QGroupBox(this);
    edDateDebut = dateEdit(range, QStringLiteral("edDateDebut"));
    cbFinLe = new QRadioButton(QStringLiteral("Fin le :"), range);
    cbFinLe->setObjectName(QStringLiteral("cbFinLe"));
    edDateFin = dateEdit(range, QStringLiteral("edDateFin"));
    cbOccur = new QRadioButton(QStringLiteral("Fin après :"), range);
    cbOccur->setObjectName(QStringLiteral("cbOccur"));
    // The two end buttons exclude each other because they share the parent range. A count is the
    // default end, so OK works without an end date having been picked.
    cbOccur->setChecked(true);
    edOccur = countEdit(range, QStringLiteral("edOccur"), 2);
    // Changing a date or a count chooses the end it belongs to.
    connect(edDateFin, &QDateEdit::dateChanged, this, [this] { cbFinLe->setChecked(true); });
    // Connected after countEdit has set the initial value, so only later changes reach it.
    connect(edOccur, &QSpinBox::valueChanged, this, [this] { cbOccur->setChecked(true); });
    auto* rangeLayout = new QGridLayout(range);
    rangeLayout->addWidget(new QLabel(QStringLiteral("Début le :"), range), 0, 0);
    rangeLayout->addWidget(edDateDebut, 0, 1);
    rangeLayout->addWidget(cbFinLe, 1, 0);
    rangeLayout->addWidget(edDateFin, 1, 1);
    rangeLayout->addWidget(cbOccur, 2, 0);
    rangeLayout->addWidget(edOccur, 2, 1);
    rangeLayout->addWidget(new QLabel(QStringLiteral("occurrences"), range), 2, 2);
    rangeLayout->setColumnStretch(3, 1);

    rgpPeriod = new QGroupBox(QStringLiteral("Périodicité"), this);
    rgpPeriod->setObjectName(QStringLiteral("rgpPeriod"));
    // The group gives each button an id equal to its index in names. These ids, the Period values
    // and the order of the pages in panels must stay the same: Mensuel is 2 in all three.
    periodButtons = new QButtonGroup(this);
    auto* kinds = new QVBoxLayout(rgpPeriod);
    const QStringList names{QStringLiteral("Quotidien"), QStringLiteral("Hebdomadaire"), QStringLiteral("Mensuel"),
                            QStringLiteral("Annuel")};
    for (int index = 0; index < names.size(); ++index) {
        auto* button = new QRadioButton(names[index], rgpPeriod);
        button->setObjectName(QStringLiteral("rgpPeriod") + names[index]);
        periodButtons->addButton(button, index);
        kinds->addWidget(button);
    }
    kinds->addStretch(1);

    panels = new QStackedWidget(this);
    panQuotidien = buildDailyPanel();
    panHebdo = buildWeeklyPanel();
    panMensuel = buildCountPanel(edMois, QStringLiteral("Mensuel"), QStringLiteral("mois"));
    panAnnuel = buildCountPanel(edAn, QStringLiteral("Annuel"), QStringLiteral("ans"));
    for (QWidget* panel : {panQuotidien, panHebdo, panMensuel, panAnnuel})
        panels->addWidget(panel);
    // idClicked is emitted for user clicks only, so the setChecked call inside setPeriod does not
    // call back here.
    connect(periodButtons, &QButtonGroup::idClicked, this, [this](int id) { setPeriod(Period(id)); });
    // Needs both the buttons and the four pages, so it comes after they are added.
    setPeriod(Hebdomadaire);

    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    btOK = kit.button(this, QStringLiteral("btOK"), QStringLiteral("&OK"), 120);
    btOK->setDefault(true);
    connect(btAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    // The dialog closes only when the series was made. After a refusal or a cancellation it stays
    // open with the user's choices intact.
    connect(btOK, &QPushButton::clicked, this, [this] {
        if (btOKClick())
            accept();
    });

    auto* rule = new QHBoxLayout;
    rule->addWidget(rgpPeriod);
    rule->addWidget(panels, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbElement);
    layout->addWidget(range);
    layout->addLayout(rule, 1);
    layout->addLayout(TFormKit::buttonRow({btAnnuler, btOK}));
    resize(560, 460);
}

QWidget* TFAM030K::buildDailyPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("Quotidien"), this);
    panel->setObjectName(QStringLiteral("panQuotidien"));
    rbJoursNb = new QRadioButton(QStringLiteral("Tous les"), panel);
    rbJoursNb->setObjectName(QStringLiteral("rbJoursNb"));
    rbJoursNb->setChecked(true);
    edJours = countEdit(panel, QStringLiteral("edJours"), 2);
    rbJoursOuvrable = new QRadioButton(QStringLiteral("Tous les jours ouvrables"), panel);
    rbJoursOuvrable->setObjectName(QStringLiteral("rbJoursOuvrable"));
    auto* layout = new QGridLayout(panel);
    layout->addWidget(rbJoursNb, 0, 0);
    layout->addWidget(edJours, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("jours"), panel), 0, 2);
    layout->addWidget(rbJoursOuvrable, 1, 0, 1, 3);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(2, 1);
    return panel;
}

QWidget* TFAM030K::buildWeeklyPanel()
{
    auto* panel = new QGroupBox(QStringLiteral("Hebdomadaire"), this);
    panel->setObjectName(QStringLiteral("panHebdo"));
    edSemaine = countEdit(panel, QStringLiteral("edSemaine"), 1);
    auto* layout = new QGridLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("Toutes les "), panel), 0, 0);
    layout->addWidget(edSemaine, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("semaines le : "), panel), 0, 2);
    const QStringList days{QStringLiteral("lundi"),   QStringLiteral("mardi"),    QStringLiteral("mercredi"),
                           QStringLiteral("jeudi"),   QStringLiteral("vendredi"), QStringLiteral("samedi"),
                           QStringLiteral("dimanche")};
    // Addresses of the members, Monday first, so that one loop can create the boxes and fill the
    // fields. rule() lists them in the same order.
    QCheckBox** boxes[] = {&cblundi, &cbmardi, &cbmercredi, &cbjeudi, &cbvendredi, &cbsamedi, &cbdimanche};
    for (int index = 0; index < 7; ++index) {
        auto* box = new QCheckBox(days[index], panel);
        box->setObjectName(QStringLiteral("cb") + days[index]);
        *boxes[index] = box;
        // Four days per row under the heading row: vendredi has index 4, so it goes to row 1 + 4 /
        // 4 = 2, column 4 % 4 = 0.
        layout->addWidget(box, 1 + index / 4, index % 4);
    }
    layout->setColumnStretch(4, 1);
    layout->setRowStretch(3, 1);
    return panel;
}

// The monthly and yearly pages differ only in their texts and in the spin box they fill. edit is a
// reference to the member pointer, so the caller's edMois or edAn is set here.
QWidget* TFAM030K::buildCountPanel(QSpinBox*& edit, const QString& name, const QString& unit)
{
    auto* panel = new QGroupBox(name, this);
    panel->setObjectName(QStringLiteral("pan") + name);
    edit = countEdit(panel, name == QLatin1String("Mensuel") ? QStringLiteral("edMois") : QStringLiteral("edAn"), 1);
    auto* layout = new QGridLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("Tous les "), panel), 0, 0);
    layout->addWidget(edit, 0, 1);
    layout->addWidget(new QLabel(unit, panel), 0, 2);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(1, 1);
    return panel;
}

// Keeps the checked button and the visible page in step; a period changed in code should come
// through here rather than through either widget alone.
void TFAM030K::setPeriod(Period period)
{
    periodButtons->button(period)->setChecked(true);
    panels->setCurrentIndex(period);
}

// checkedId() is -1 when no button is checked; qMax turns that into 0, Quotidien.
TFAM030K::Period TFAM030K::period() const
{
    return Period(qMax(0, periodButtons->checkedId()));
}

void TFAM030K::OpenElement(int numPlan)
{
    // Closed first so that the query runs again with the new number when the dialog is reused for
    // another element.
    if (QPlan->active())
        QPlan->close();
    QPlan->setParam(QStringLiteral("pNUM_PLAN"), numPlan);
    QPlan->open();
    const QDateTime start = QPlan->fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))->asDateTime();
    const QDateTime finish = QPlan->fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"))->asDateTime();
    edNumPlan->setText(QPlan->fieldByName(QStringLiteral("NUM_PLAN"))->asString());
    edDebut->setText(start.toString(kDateTimeFormat));
    edFin->setText(finish.toString(kDateTimeFormat));
    edLibelle->setText(QPlan->fieldByName(QStringLiteral("LIBELLE_PLAN"))->asString());
    // The head's day is that of its end: an element over midnight belongs to
    // the day it ends.
    datePlan = (finish.isValid() ? finish : start).date();
    // The time comes from the start although the day comes from the end. An element from 23:00 on
    // the 10th to 01:00 on the 11th gives datePlan the 11th and heureDEB 23:00.
    heureDEB = start.time();
    edDateDebut->setDate(datePlan);
    {
        // Without the blocker, setting the date would fire dateChanged and switch the end from
        // "Fin après" to "Fin le" before the user has touched anything.
        const QSignalBlocker quiet(edDateFin);
        edDateFin->setDate(datePlan);
    }
    // Keeps the period already chosen and only realigns its page.
    setPeriod(period());
}

// Opens the head when only the parameter was set before showing. A query already opened by
// OpenElement is left alone, and without a number nothing is loaded.
void TFAM030K::FormShow()
{
    if (!QPlan->active() && QPlan->param(QStringLiteral("pNUM_PLAN")).isValid())
        OpenElement(QPlan->param(QStringLiteral("pNUM_PLAN")).toInt());
}

// Reads only the controls of the chosen period; values left in the other pages have no effect.
planning::RecurrenceRule TFAM030K::rule() const
{
    planning::RecurrenceRule made;
    switch (period()) {
    case Quotidien:
        made.kind =
            rbJoursOuvrable->isChecked() ? planning::RecurrenceKind::WorkingDays : planning::RecurrenceKind::EveryNDays;
        // Filled for working days too, where kind tells the two daily rules apart.
        made.every = edJours->value();
        break;
    case Hebdomadaire: {
        made.kind = planning::RecurrenceKind::Weekly;
        made.every = edSemaine->value();
        // Index 0 is Monday and 6 Sunday: with mardi and jeudi checked, days[1] and days[3] are
        // true. With no box checked all seven are false.
        const QCheckBox* boxes[] = {cblundi, cbmardi, cbmercredi, cbjeudi, cbvendredi, cbsamedi, cbdimanche};
        for (int index = 0; index < 7; ++index)
            made.days[index] = boxes[index]->isChecked();
        break;
    }
    case Mensuel:
        made.kind = planning::RecurrenceKind::Monthly;
        made.every = edMois->value();
        break;
    case Annuel:
        made.kind = planning::RecurrenceKind::Yearly;
        made.every = edAn->value();
        break;
    }
    return made;
}

// Both limits are filled whichever button is checked; byDate says which one the user chose.
planning::RecurrenceEnd TFAM030K::end() const
{
    planning::RecurrenceEnd made;
    made.byDate = cbFinLe->isChecked();
    made.lastDate = edDateFin->date();
    made.occurrences = edOccur->value();
    return made;
}

bool TFAM030K::btOKClick()
{
    // Reset first, so madeCopies() does not report an earlier series after a refused, failed or
    // cancelled OK.
    m_made = 0;
    if (!QPlan->active() || QPlan->isEmpty())
        return false;
    QList<QDateTime> copies;
    try {
        // Computed before the job starts, so a refused rule costs a message and no database write.
        copies = planning::recurrenceCopies(datePlan, heureDEB, edDateDebut->date(), rule(), end());
    } catch (const planning::RecurrenceError& refused) {
        ui::messages().warning(refused.message());
        return false;
    }
    const int head = QPlan->fieldByName(QStringLiteral("NUM_PLAN"))->asInteger();
    const QVariant adviser = QPlan->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->value();
    bool cancelled = false;
    // The lambda captures by reference, so cancelled and copies must outlive the job; both are
    // declared before series.
    job::LocalJob series([&](job::Progress& progress) {
        progress.setText(QStringLiteral("Création des répétitions"));
        if (!trPlanner->active())
            trPlanner->start();
        // The head belongs to its own series, also when no copy is made.
        QMarkHead->setParam(QStringLiteral("NUM_PERIODICITE_PLAN"), head);
        QMarkHead->setParam(QStringLiteral("NUM_PLAN"), head);
        QMarkHead->execSQL();
        for (int index = 0; index < copies.size(); ++index) {
            // The dialog keeps painting and its "Annuler" is heard between copies.
            QCoreApplication::processEvents();
            // Tested before each copy. A request made once the last copy has begun no longer sets
            // cancelled, and the series is committed.
            if (progress.cancelRequested()) {
                // The body returns normally on a cancellation, so this flag is what tells it from
                // a finished series.
                cancelled = true;
                return;
            }
            ProcPaste->setParam(QStringLiteral("NUM_PLAN"), head);
            ProcPaste->setParam(QStringLiteral("NUM_CONS"), adviser);
            ProcPaste->setParam(QStringLiteral("NEW_DATE"), copies[index]);
            ProcPaste->execSQL();
            progress.setProgress(index + 1, copies.size());
        }
    });
    bool succeeded = false;
    // The events the job lets through must not start a second series.
    btOK->setEnabled(false);
    // A click here during processEvents would reach done() and roll the transaction back while
    // copies are still being pasted.
    btAnnuler->setEnabled(false);
    {
        // The inner block destroys the progress window before any message is shown or the dialog
        // closes.
        ui::JobProgressDialog progressWindow(&series, Title, this);
        progressWindow.setMinimumDuration(500);
        succeeded = series.exec();
    }
    btOK->setEnabled(true);
    btAnnuler->setEnabled(true);
    if (!succeeded) {
        // The rollback comes before rethrowError, since an exception leaving this method would
        // skip it. The buttons are already enabled again by then.
        rollBack();
        series.rethrowError();
        return false;
    }
    if (cancelled) {
        rollBack();
        ui::messages().information(CancelledText);
        return false;
    }
    if (trPlanner->active())
        trPlanner->commit();
    // An empty list is still a success: the head is marked and committed, the dialog closes and
    // madeCopies() returns 0.
    m_made = int(copies.size());
    return true;
}

// Can be called at any point, because it does nothing without an active transaction; done() relies
// on this after a commit.
void TFAM030K::rollBack()
{
    if (trPlanner && trPlanner->active())
        trPlanner->rollback();
}

// accept() and reject() both end here. After a successful OK nothing is left to undo; on a
// cancelled dialog this ends the transaction that reading the head may have opened.
void TFAM030K::done(int result)
{
    rollBack();
    TRUOForm::done(result);
}
