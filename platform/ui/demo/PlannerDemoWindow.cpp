/*
 * Fills a memory table with generated appointments and shows it in four planner views, then a
 * second table of reservations in a fifth, one tab each. Records run from table through
 * db::DataSource to a DataSetItemSource, whose decorate callback turns their codes into colours,
 * icons and visibility. The day view's source is the template: elementSource() copies its field
 * names and callback for the week, absence and month views, so buildDayView() must run before
 * them. Tabs are added in the order of the Page enum, because the two are cast into each other.
 * Fixed seeds and firstDay() make the data repeatable.
 */
#include "platform/ui/demo/PlannerDemoWindow.h"

#include "platform/db/datasource.h"
#include "platform/db/memtable.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_day.h"
#include "platform/ui/planner_month.h"
#include "platform/ui/planner_timeline.h"
#include "platform/ui/planner_printer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QToolBar>

namespace {

constexpr int kResourceCount = 8;
constexpr int kElementCount = 360;
constexpr int kShownDays = 5;

const char* const kNames[kResourceCount] = {"DUPONT J.", "MARTIN C.", "DURAND M.",  "LEROY P.",
                                            "MOREAU A.", "SIMON L.",  "LAURENT E.", "MICHEL S."};
// Indexed by action number, 0 to 5, like kActionColours; the table stores the action as 920001
// plus this index. Reordering one array without the other gives captions the wrong colour, and the
// absence view relies on index 4 being the absence.
const char* const kSubjects[] = {"Rendez-vous", "Formation", "Réunion", "Autre", "Absence", "Travaux"};
// Two of these hold markup characters, which show as plain text only because fillTable() escapes
// them before adding its own tags.
const char* const kLabels[] = {"Entretien de suivi", "Bilan < 3 mois & relance",
                               "Atelier CV",         "Visite <img src=x> entreprise",
                               "Point d'étape",      "Permanence"};
const char* const kPeople[] = {"Marie DURAND", "Paul BERNARD", "Julie PETIT", "Marc ROUX", "Anne FOURNIER"};

// Caption colours of the six actions, as the planning shows them.
const QColor kActionColours[] = {QColor(0x7C, 0xA4, 0xE4), QColor(0x80, 0x80, 0x40), QColor(0xFF, 0xFF, 0x80),
                                 QColor(0x80, 0x80, 0xFF), QColor(0xC0, 0xC0, 0xC0), QColor(0xFF, 0x80, 0x40)};
const QColor kPanel(0xDD, 0xEE, 0xFF);
const QColor kWeekEnd(0xFF, 0xF5, 0xB8);

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

// The order matters: the table is filled before a source reads it, m_source exists before
// buildDayView() sets it up, and the other builders then copy from it. The children are parented
// to the window, which deletes them.
PlannerDemoWindow::PlannerDemoWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Planner demo"));
    m_table = new db::MemTable(this);
    m_table->setObjectName(QStringLiteral("QPlanner"));
    fillTable();
    m_dataSource = new db::DataSource(m_table, this);
    m_source = new ui::DataSetItemSource(this);
    m_pages = new QTabWidget(this);
    setCentralWidget(m_pages);
    buildDayView();
    buildWeekView();
    buildAbsenceView();
    buildMonthView();
    buildResourceWeekView();

    QToolBar* tools = addToolBar(QStringLiteral("Action"));
    tools->addAction(QStringLiteral("Tourner"), this, &PlannerDemoWindow::turn);
    QAction* fit = tools->addAction(QStringLiteral("Ajuster"));
    fit->setCheckable(true);
    connect(fit, &QAction::toggled, this, &PlannerDemoWindow::setFitColumns);
    QAction* weekEnds = tools->addAction(QStringLiteral("Voir les weekends"));
    weekEnds->setCheckable(true);
    // Checked before the signal is connected, so this does not call setWeekEndsShown();
    // buildWeekView() has already put the view in the matching state.
    weekEnds->setChecked(true);
    connect(weekEnds, &QAction::toggled, this, &PlannerDemoWindow::setWeekEndsShown);
    tools->addAction(QStringLiteral("Imprimer en PDF..."), this, &PlannerDemoWindow::choosePdfAndPrint);
    resize(1200, 800);
}

PlannerDemoWindow::~PlannerDemoWindow() = default;

QDate PlannerDemoWindow::firstDay()
{
    // The other dates are offsets from this one. It has to stay a Monday, since hiding the
    // week-end cuts the last two days off the week, and the Thursday and Wednesday used elsewhere
    // are counted from it.
    return QDate(2024, 5, 6); // a Monday
}

// Creates the fields, opens the table, then appends the records one by one. The seed is fixed, so
// the data is the same at each run; adding, removing or moving a call to random changes all the
// values drawn after it.
void PlannerDemoWindow::fillTable()
{
    m_table->addField(QStringLiteral("NUM_PLAN"), db::FieldType::Integer);
    m_table->addField(QStringLiteral("DATE_TIME_DEB_PLAN"), db::FieldType::DateTime);
    m_table->addField(QStringLiteral("DATE_TIME_FIN_PLAN"), db::FieldType::DateTime);
    m_table->addField(QStringLiteral("NUM_CONS_PLAN"), db::FieldType::Integer);
    m_table->addField(QStringLiteral("NUM_ACTION_PLAN"), db::FieldType::Integer);
    m_table->addField(QStringLiteral("LIB_ACTION_PLAN"), db::FieldType::String, 50);
    m_table->addField(QStringLiteral("CALC_Notes"), db::FieldType::String, 255);
    m_table->addField(QStringLiteral("VERROU_PLAN"), db::FieldType::Integer);
    m_table->addField(QStringLiteral("PRIVEE_PLAN"), db::FieldType::Integer);
    m_table->open();
    QRandomGenerator random(2024);
    for (int n = 1; n <= kElementCount; ++n) {
        // 0 to 20, three weeks from Monday 6 May to Sunday 26 May, so the elements stay inside the
        // month that the absence view shows.
        const int day = int(random.bounded(21));
        // Times are counted in half-hour slots from midnight. Slot 19 gives 19 / 2 = 9 hours and
        // 19 % 2 * 30 = 30 minutes, 09:30; with a length of 3 the element ends at slot 22, 11:00.
        const int startSlot = 16 + int(random.bounded(20)); // 08:00 to 17:30
        const int length = 1 + int(random.bounded(5));
        const int action = int(random.bounded(6));
        const QDate date = firstDay().addDays(day);
        const QString label = QString::fromUtf8(kLabels[random.bounded(6)]);
        const QString person = QString::fromUtf8(kPeople[random.bounded(5)]);
        m_table->append();
        m_table->fieldByName(QStringLiteral("NUM_PLAN"))->setValue(n);
        m_table->fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))
            ->setValue(QDateTime(date, QTime(startSlot / 2, startSlot % 2 * 30)));
        // Slot 47 is 23:30, the last half-hour that still makes a valid time on the same date;
        // slot 48 would ask for QTime(24, 0), which is invalid.
        const int endSlot = std::min(47, startSlot + length);
        m_table->fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"))
            ->setValue(QDateTime(date, QTime(endSlot / 2, endSlot % 2 * 30)));
        // 1 to 8, the numbers that buildDayView() and timelineRows() give their resources as r +
        // 1.
        m_table->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->setValue(1 + int(random.bounded(kResourceCount)));
        m_table->fieldByName(QStringLiteral("NUM_ACTION_PLAN"))->setValue(920001 + action);
        m_table->fieldByName(QStringLiteral("LIB_ACTION_PLAN"))->setValue(QString::fromUtf8(kSubjects[action]));
        // Field values are escaped before the subset's own tags are added.
        m_table->fieldByName(QStringLiteral("CALC_Notes"))
            ->setValue(escaped(label) + QStringLiteral("<BR><b>") + escaped(person) + QStringLiteral("</b>"));
        // About one element in eight is marked here and about one in six in the next field; the
        // decorate callback in buildDayView() turns both marks into icons.
        m_table->fieldByName(QStringLiteral("VERROU_PLAN"))->setValue(random.bounded(8) == 0 ? 1 : 0);
        m_table->fieldByName(QStringLiteral("PRIVEE_PLAN"))->setValue(random.bounded(6) == 0 ? 1 : 0);
        m_table->post();
    }
    // Appending leaves the table on its last record, so it is put back on the first before the
    // views read it.
    m_table->first();
}

// Sets up the day view and also m_source, whose field names and decorate callback the later
// builders copy. The view gets its date, day count and resources first, because the colouring loop
// and addOverlays() ask it for its columns.
void PlannerDemoWindow::buildDayView()
{
    m_day = new ui::DayPlanner(m_pages);
    m_pages->addTab(m_day, QStringLiteral("Journalier"));
    // Sunday comes first, as in kShortFrenchDays, although QDate::dayOfWeek() counts from Monday
    // as 1.
    m_day->setDayNames({QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                        QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")});
    m_day->setDate(firstDay().addDays(3)); // Thursday: the week-end falls inside the five days
    m_day->setDayCount(kShownDays);
    QList<ui::DayPlanner::Resource> resources;
    for (int r = 0; r < kResourceCount; ++r)
        resources.append({r + 1, QString::fromLatin1(kNames[r])});
    m_day->setResources(resources);

    ui::PlannerGeometry& geometry = m_day->plannerGeometry();
    // Times of day are given as fractions of 24 hours. 08:30 is 510 / 1440, which over 48
    // half-hour slots is slot 17; 17:30 is 1050 / 1440, slot 35.
    const double morning = (8 * 60 + 30) / (24.0 * 60);
    const double evening = (17 * 60 + 30) / (24.0 * 60);
    geometry.setActiveSlots(ui::PlannerGeometry::slotOfDayFraction(morning, 48),
                            ui::PlannerGeometry::slotOfDayFraction(evening, 48));
    for (int column = 0; column < m_day->columnCount(); ++column) {
        // QDate numbers Monday 1 to Sunday 7, so 6 and above is the week-end. Starting on
        // Thursday, the five days are Thursday, Friday, Saturday, Sunday and Monday.
        const int weekDay = m_day->dateOfColumn(column).dayOfWeek();
        if (weekDay >= 6)
            geometry.setColumnColour(column, kWeekEnd);
        // Slot 24 starts at 12:00 and slot 26 ends at 13:30, hence the exclusive bound of 27.
        for (int slot = 24; slot < 27; ++slot) // 12:00 to 13:30
            geometry.setCellColour(column, slot, geometry.inactiveColour());
    }

    // The fields are given by role, in a fixed order: number, start, end, resource, subject and
    // notes. buildResourceWeekView() names its own fields in the same order.
    m_source->setFieldNames({QStringLiteral("NUM_PLAN"), QStringLiteral("DATE_TIME_DEB_PLAN"),
                             QStringLiteral("DATE_TIME_FIN_PLAN"), QStringLiteral("NUM_CONS_PLAN"),
                             QStringLiteral("LIB_ACTION_PLAN"), QStringLiteral("CALC_Notes")});
    // Gives an item its look from the record's action and its two marks. It captures nothing and
    // reads only from the set it is handed, so elementSource() can give copies of it to sources
    // that belong to other views.
    m_source->decorate = [](db::DataSet& set, ui::PlannerItem& item) {
        const int action = set.fieldByName(QStringLiteral("NUM_ACTION_PLAN"))->asInteger() - 920001;
        // A code outside 920001 to 920006 would index past the colours, so such an item keeps its
        // default look.
        if (action >= 0 && action < 6) {
            item.look.captionFrom = item.look.captionTo = kActionColours[action];
            item.look.fillTo = action == 4 ? QColor(0xDD, 0xDD, 0xDD) : kPanel;
        }
        // Runs after the general colours and replaces some of them: the last action is drawn
        // rounded with a flat grey fill.
        if (action == 5) {
            item.look.shape = ui::PlannerItemShape::Rounded;
            item.look.flatFill = true;
            item.look.fillFrom = QColor(0xEA, 0xEA, 0xEA);
            item.look.captionTextOnly = true;
        }
        if (set.fieldByName(QStringLiteral("PRIVEE_PLAN"))->asInteger() == 1)
            item.icons << 82;
        // A locked record does more than get an icon: its item is also marked as fixed and its
        // caption set in italics.
        if (set.fieldByName(QStringLiteral("VERROU_PLAN"))->asInteger() == 1) {
            item.icons << 42;
            item.fixed = true;
            item.look.italicCaption = true;
        }
    };
    m_source->setDataSource(m_dataSource);
    m_day->setSource(m_source);
    // Activated last, once the field names, callback, data source and view are in place; the other
    // builders keep the same order.
    m_source->setActive(true);
    addOverlays();
    m_day->setCaption(QStringLiteral("Veuillez fixer un rendez-vous pour DURAND Marie"), true);
    m_day->scrollToTime(QTime(8, 0));
}

// Adds items that have no record in the table: tasks in the header and invitations in the
// background. It clears the earlier ones first, so a repeated call does not double them. The view
// must already have its date and columns.
void PlannerDemoWindow::addOverlays()
{
    m_day->clearOverlayItems();
    for (int column = 0; column < m_day->columnCount(); column += 3) {
        ui::PlannerItem task;
        task.kind = ui::PlannerItemKind::Header;
        // Holds a column index counted from 0 here, not a resource number counted from 1 as in the
        // table.
        task.resource = column;
        task.icons << 60;
        task.look.shape = ui::PlannerItemShape::Rounded;
        task.look.captionBar = false;
        task.readOnly = true;
        // Spreads the values over 0 to 100: column 3 gives 51, and column 6 gives 102 % 101 = 1.
        task.completion = (column * 17) % 101;
        task.text = QStringLiteral("Tâche %1").arg(column + 1);
        task.hiddenCaption = QString::number(1000 + column);
        if (task.completion == 100 || column % 9 == 0) {
            task.look.fillTo = QColor(0xBF, 0xCD, 0xDB); // done: greyed
        }
        m_day->addOverlayItem(task);
    }
    for (int r = 0; r < 8; r += 3) {
        ui::PlannerItem invitation;
        invitation.kind = ui::PlannerItemKind::Background;
        invitation.resource = r;
        // Taken from the view's own date rather than firstDay(), which is three days earlier.
        invitation.start = QDateTime(m_day->date(), QTime(14, 0));
        invitation.end = QDateTime(m_day->date(), QTime(16, 0));
        invitation.look.captionFrom = invitation.look.captionTo = invitation.look.fillFrom = invitation.look.fillTo =
            kWeekEnd;
        invitation.icons << 145;
        invitation.subject = QStringLiteral("Invitation en cours");
        invitation.look.captionTextOnly = true;
        invitation.readOnly = true;
        m_day->addOverlayItem(invitation);
    }
}

// Reads the present axis from the view instead of keeping a flag, so it stays right if the axis
// was set elsewhere. The header sizes are set before the axis, and the view is then scrolled back
// to 08:00 along the new direction.
void PlannerDemoWindow::turn()
{
    if (m_day->axis() == ui::PlannerAxis::TimeLeft) {
        m_day->plannerGeometry().setHeader(150, 150, Qt::AlignLeft);
        m_day->setAxis(ui::PlannerAxis::TimeTop);
    } else {
        m_day->plannerGeometry().setHeader(40, 40, Qt::AlignCenter);
        m_day->setAxis(ui::PlannerAxis::TimeLeft);
    }
    m_day->scrollToTime(QTime(8, 0));
}

void PlannerDemoWindow::setFitColumns(bool fit)
{
    // Acts on the day view alone; the absence view is set to fit once, in its builder.
    m_day->setFitColumns(fit);
}

int PlannerDemoWindow::printDayView(QPrinter& printer)
{
    return ui::PlannerPrinter::print(*m_day, printer);
}

// Prints the day view whichever tab is open; printPageToPdf() is the one that takes a page.
int PlannerDemoWindow::printToPdf(const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(QPageLayout::Landscape);
    return printDayView(printer);
}

// Makes a further source over the same m_dataSource, so the views share one table while each has
// its own items. The field names and callback are copied as they are at the time of the call;
// later changes to those of m_source do not reach the copy. It is returned inactive, so the caller
// can wrap decorate before calling setActive(true). The parent owns it.
ui::DataSetItemSource* PlannerDemoWindow::elementSource(QObject* parent)
{
    auto* source = new ui::DataSetItemSource(parent);
    source->setFieldNames(m_source->fieldNames());
    source->decorate = m_source->decorate;
    source->setDataSource(m_dataSource);
    return source;
}

namespace {

QList<ui::TimelinePlanner::Resource> timelineRows()
{
    // Runs parallel to kNames: entry r is the first name of the person whose surname is taken from
    // kNames[r].
    const char* const firstNames[kResourceCount] = {"Jean", "Claire", "Marc", "Paul", "Anne", "Luc", "Emma", "Sophie"};
    QList<ui::TimelinePlanner::Resource> rows;
    for (int r = 0; r < kResourceCount; ++r) {
        // Keeps the text before the first space, which drops the initial; the first name then goes
        // on a second line.
        const QString name = QString::fromLatin1(kNames[r]).section(QLatin1Char(' '), 0, 0);
        rows.append({r + 1, name + QLatin1Char('\n') + QString::fromLatin1(firstNames[r])});
    }
    return rows;
}

const QStringList kShortFrenchDays = {QStringLiteral("Dim"), QStringLiteral("Lun"), QStringLiteral("Mar"),
                                      QStringLiteral("Mer"), QStringLiteral("Jeu"), QStringLiteral("Ven"),
                                      QStringLiteral("Sam")};

// Hours hidden around the settings' 08:30 to 17:30, one hour of margin each side.
constexpr int kHiddenMorning = 8;
// With 8 hours hidden in the morning and 5 in the evening, 24 - 13 = 11 hours of each day remain,
// 08:00 to 19:00.
constexpr int kHiddenEvening = 5;

} // namespace

// Shades the first shown slot of each day on every row, which sets the days apart. It starts by
// clearing all colours, so others set earlier are lost. It works from the present rows and last
// slot, so it has to run again after either changes, as setWeekEndsShown() does.
void PlannerDemoWindow::markFirstHours(ui::TimelinePlanner* view)
{
    ui::PlannerGeometry& geometry = view->plannerGeometry();
    geometry.clearColours();
    const int perDay = view->timeScale().slotsPerDay();
    // In a time-line the resources are the rows, and columnCount() counts them. lastSlot() is
    // itself a shown slot, hence the inclusive test in the inner loop.
    for (int row = 0; row < view->columnCount(); ++row)
        for (int slot = 0; slot <= view->lastSlot(); slot += perDay)
            geometry.setCellColour(row, slot, geometry.inactiveColour());
    view->relayout();
}

void PlannerDemoWindow::buildWeekView()
{
    m_week = new ui::TimelinePlanner(m_pages);
    m_pages->addTab(m_week, QStringLiteral("Semainier"));
    m_week->setStartDate(firstDay());
    m_week->setHiddenHours(kHiddenMorning, kHiddenEvening);
    m_week->setDayNames(kShortFrenchDays);
    m_week->setDateFormat(QStringLiteral("dddd dd/mm/yyyy"));
    m_week->setCornerText(QStringLiteral("Semaine"));
    m_week->setNavigatorHints(QStringLiteral("Précédent"), QStringLiteral("Suivant"));
    m_week->setResources(timelineRows());
    m_week->setCaption(QStringLiteral("Planning de la semaine %1").arg(firstDay().weekNumber()));
    m_week->setSource(elementSource(m_week));
    // Sets the last slot and shades the days. It comes after the hidden hours and the resources
    // because it reads the slots per day and the number of rows.
    setWeekEndsShown(true);
    m_week->source()->setActive(true);
}

void PlannerDemoWindow::setWeekEndsShown(bool shown)
{
    const int days = shown ? 7 : 5;
    // The last slot is inclusive, hence the - 1: with 22 slots a day, five days would end at slot
    // 109 and seven at 153. Dropping days from the end removes Saturday and Sunday only because
    // the week starts on a Monday.
    m_week->setLastSlot(days * m_week->timeScale().slotsPerDay() - 1);
    markFirstHours(m_week);
}

void PlannerDemoWindow::buildAbsenceView()
{
    m_absences = new ui::TimelinePlanner(m_pages);
    m_pages->addTab(m_absences, QStringLiteral("Absences"));
    const QDate first(firstDay().year(), firstDay().month(), 1);
    // Going to the first of the next month and back one day gives the last day whatever the
    // month's length: 1 May, 1 June, 31 May.
    m_absences->setPeriod(first, first.addMonths(1).addDays(-1));
    m_absences->setResources(timelineRows());
    m_absences->setRowHeight(40);
    m_absences->setCaption(QStringLiteral("Planning des absences : %1/%2").arg(first.month()).arg(first.year()));
    ui::DataSetItemSource* source = elementSource(m_absences);
    // The copied callback is kept by value before it is replaced. Calling source->decorate from
    // inside the new one would call itself without end.
    const auto decorate = source->decorate;
    source->decorate = [decorate](db::DataSet& set, ui::PlannerItem& item) {
        // The shared look comes first, so that the visibility and subject set below have the last
        // word. 920005 is 920001 plus index 4, the absence in kSubjects.
        decorate(set, item);
        // Only the absences, each over its half-days.
        item.visible = set.fieldByName(QStringLiteral("NUM_ACTION_PLAN"))->asInteger() == 920005;
        item.subject = QStringLiteral("RTT");
    };
    m_absences->setSource(source);
    m_absences->setFitColumns(true);
    source->setActive(true);
}

void PlannerDemoWindow::buildMonthView()
{
    m_month = new ui::MonthPlanner(m_pages);
    m_pages->addTab(m_month, QStringLiteral("Agenda"));
    ui::DataSetItemSource* source = elementSource(m_month);
    const auto decorate = source->decorate;
    source->decorate = [decorate](db::DataSet& set, ui::PlannerItem& item) {
        decorate(set, item);
        // Resources 1 to 3 are the first three of kNames, the people named in the caption below;
        // change both together.
        item.visible = set.fieldByName(QStringLiteral("NUM_CONS_PLAN"))->asInteger() <= 3;
        // Replaces the subject from the table with the times, such as 09:30-11:00.
        item.subject = item.start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-')
            + item.end.toString(QStringLiteral("HH:mm"));
    };
    m_month->setSource(source);
    m_month->setDate(firstDay());
    // A fixed Wednesday, so the marked day does not depend on the date the program runs.
    m_month->setToday(firstDay().addDays(2));
    m_month->setCaption(QStringLiteral("Agenda de DUPONT J., MARTIN C. et DURAND M."));
    source->setActive(true);
}

// Builds the reservations tab on its own table, data source and callback, since its fields and
// codes differ from those of the appointments. The statuses array feeds the records, the legend
// and the item colours, so the three agree. Its order is that of the legend, not of the codes, so
// colours are looked up by code and not by position.
void PlannerDemoWindow::buildResourceWeekView()
{
    const struct {
        int status;
        QColor colour;
        const char* legend;
    } statuses[] = {{929001, QColor(0xF0, 0xE9, 0x8E), "Formulée"},
                    {929002, QColor(0xB0, 0xCC, 0xDB), "En cours"},
                    {929004, QColor(0xE9, 0x8B, 0x8D), "Refusée"},
                    {929003, QColor(0xAB, 0xDC, 0xBA), "Acceptée"},
                    {929005, QColor(0xCC, 0xB5, 0xD7), "Autre ressource allouée"}};
    m_reservations = new db::MemTable(this);
    m_reservations->addField(QStringLiteral("NUM_PLAN_RES"), db::FieldType::Integer);
    m_reservations->addField(QStringLiteral("DATE_DEB_PLAN_RES"), db::FieldType::DateTime);
    m_reservations->addField(QStringLiteral("DATE_FIN_PLAN_RES"), db::FieldType::DateTime);
    m_reservations->addField(QStringLiteral("NUM_GEN_RES"), db::FieldType::Integer);
    m_reservations->addField(QStringLiteral("LIB_RES"), db::FieldType::String, 50);
    m_reservations->addField(QStringLiteral("calc_note"), db::FieldType::String, 255);
    m_reservations->addField(QStringLiteral("NUM_STATUT_RESERVATION_RES"), db::FieldType::Integer);
    m_reservations->open();
    const QStringList rooms = {QStringLiteral("Salle Rhône"), QStringLiteral("Salle Loire"),
                               QStringLiteral("Clio AB-123-CD"), QStringLiteral("Vidéoprojecteur")};
    QRandomGenerator random(929);
    for (int n = 1; n <= 40; ++n) {
        const int room = int(random.bounded(rooms.size()));
        const QDate day = firstDay().addDays(random.bounded(7));
        // Starts at 08:00 to 16:00 and lasts one to three hours, so the latest end is 16 + 3 =
        // 19:00, where the shown hours stop.
        const int hour = 8 + int(random.bounded(9));
        const auto& status = statuses[random.bounded(5)];
        m_reservations->append();
        m_reservations->fieldByName(QStringLiteral("NUM_PLAN_RES"))->setValue(n);
        m_reservations->fieldByName(QStringLiteral("DATE_DEB_PLAN_RES"))->setValue(QDateTime(day, QTime(hour, 0)));
        m_reservations->fieldByName(QStringLiteral("DATE_FIN_PLAN_RES"))
            ->setValue(QDateTime(day, QTime(std::min(19, hour + 1 + int(random.bounded(3))), 0)));
        m_reservations->fieldByName(QStringLiteral("NUM_GEN_RES"))->setValue(room + 1);
        m_reservations->fieldByName(QStringLiteral("LIB_RES"))->setValue(rooms.at(room));
        // Both values go in through one arg() call, so a percent sign in the first could not be
        // taken for a place marker of the second. n % kResourceCount walks through the names in
        // turn: reservation 8 gets index 0.
        m_reservations->fieldByName(QStringLiteral("calc_note"))
            ->setValue(QStringLiteral("Réunion<br><BR><b>Agent : </b>%1<BR><b>Demande : %2</b>")
                           .arg(QString::fromLatin1(kNames[n % kResourceCount]), QString::fromUtf8(status.legend)));
        m_reservations->fieldByName(QStringLiteral("NUM_STATUT_RESERVATION_RES"))->setValue(status.status);
        m_reservations->post();
    }
    m_reservations->first();
    m_reservationSource = new db::DataSource(m_reservations, this);

    // The tab holds this page, with the view and the legend below it, and not the view itself;
    // printing goes through m_resourceWeek and so leaves the legend out.
    auto* page = new QWidget(m_pages);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_resourceWeek = new ui::TimelinePlanner(page);
    layout->addWidget(m_resourceWeek, 1);
    auto* legend = new QHBoxLayout;
    for (const auto& status : statuses) {
        auto* label = new QLabel(QString::fromUtf8(status.legend), page);
        label->setStyleSheet(QStringLiteral("background: %1; padding: 2px 8px;").arg(status.colour.name()));
        legend->addWidget(label);
    }
    legend->addStretch();
    layout->addLayout(legend);
    m_pages->addTab(page, QStringLiteral("Ressources"));

    m_resourceWeek->setStartDate(firstDay());
    m_resourceWeek->setHiddenHours(kHiddenMorning, kHiddenEvening);
    // Seven full days, since this view has no week-end switch. The hidden hours are set before the
    // slots per day are read.
    m_resourceWeek->setLastSlot(7 * m_resourceWeek->timeScale().slotsPerDay() - 1);
    m_resourceWeek->setDayNames(kShortFrenchDays);
    m_resourceWeek->setDateFormat(QStringLiteral("dddd dd/mm"));
    m_resourceWeek->setTimeIndicator(true);
    // A fixed moment inside the shown week, Wednesday at 11:20, instead of the clock's time.
    m_resourceWeek->setCurrentTime(QDateTime(firstDay().addDays(2), QTime(11, 20)));
    QList<ui::TimelinePlanner::Resource> resources;
    for (int r = 0; r < rooms.size(); ++r)
        resources.append({r + 1, rooms.at(r)});
    m_resourceWeek->setResources(resources);
    m_resourceWeek->setRowHeight(75);
    m_resourceWeek->setCaption(
        QStringLiteral("Planning des ressources pour la semaine %1").arg(firstDay().weekNumber()));
    markFirstHours(m_resourceWeek);
    auto* source = new ui::DataSetItemSource(m_resourceWeek);
    source->setFieldNames({QStringLiteral("NUM_PLAN_RES"), QStringLiteral("DATE_DEB_PLAN_RES"),
                           QStringLiteral("DATE_FIN_PLAN_RES"), QStringLiteral("NUM_GEN_RES"),
                           QStringLiteral("LIB_RES"), QStringLiteral("calc_note")});
    // The callback outlives this method while statuses does not, so it captures its own copy of
    // the codes and colours.
    std::vector<std::pair<int, QColor>> colours;
    for (const auto& status : statuses)
        colours.emplace_back(status.status, status.colour);
    source->decorate = [colours](db::DataSet& set, ui::PlannerItem& item) {
        const int status = set.fieldByName(QStringLiteral("NUM_STATUT_RESERVATION_RES"))->asInteger();
        item.look.shape = ui::PlannerItemShape::Rounded;
        item.look.captionBar = false;
        item.look.shadow = true;
        item.look.flatFill = true;
        // Stays as the fill when no code in the list matches the record's status.
        item.look.fillFrom = kPanel;
        for (const auto& [code, colour] : colours)
            if (code == status)
                item.look.fillFrom = colour;
    };
    source->setDataSource(m_reservationSource);
    m_resourceWeek->setSource(source);
    source->setActive(true);
}

void PlannerDemoWindow::showPage(Page page)
{
    // The enum value serves as the tab index, so a new page needs the same place in Page and in
    // the order of the build calls.
    m_pages->setCurrentIndex(int(page));
}

// Prints through the view's pointer, so the page need not be the one on show. Returns the number
// of pages, or 0 for a value outside the enum.
int PlannerDemoWindow::printPageToPdf(Page page, const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(QPageLayout::Landscape);
    switch (page) {
    case Page::Day: return ui::PlannerPrinter::print(*m_day, printer);
    case Page::Week: return ui::PlannerPrinter::print(*m_week, printer);
    case Page::Absences: return ui::PlannerPrinter::print(*m_absences, printer);
    case Page::Month: return ui::PlannerPrinter::print(*m_month, printer);
    case Page::ResourceWeek: return ui::PlannerPrinter::print(*m_resourceWeek, printer);
    }
    return 0;
}

void PlannerDemoWindow::choosePdfAndPrint()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Imprimer en PDF"),
                                                      QStringLiteral("planning.pdf"), QStringLiteral("PDF (*.pdf)"));
    // The path is empty when the user cancels the dialog, and nothing is printed then.
    if (!path.isEmpty())
        printPageToPdf(Page(m_pages->currentIndex()), path);
}
