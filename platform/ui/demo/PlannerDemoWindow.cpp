#include "platform/ui/demo/PlannerDemoWindow.h"

#include "platform/db/datasource.h"
#include "platform/db/memtable.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_day.h"
#include "platform/ui/planner_printer.h"

#include <QAction>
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
const char* const kSubjects[] = {"Rendez-vous", "Formation", "Réunion", "Autre", "Absence", "Travaux"};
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

PlannerDemoWindow::PlannerDemoWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Planner demo"));
    m_table = new db::MemTable(this);
    m_table->setObjectName(QStringLiteral("QPlanner"));
    fillTable();
    m_dataSource = new db::DataSource(m_table, this);
    m_source = new ui::DataSetItemSource(this);
    buildDayView();

    QToolBar* tools = addToolBar(QStringLiteral("Action"));
    tools->addAction(QStringLiteral("Tourner"), this, &PlannerDemoWindow::turn);
    QAction* fit = tools->addAction(QStringLiteral("Ajuster"));
    fit->setCheckable(true);
    connect(fit, &QAction::toggled, this, &PlannerDemoWindow::setFitColumns);
    tools->addAction(QStringLiteral("Imprimer en PDF..."), this, &PlannerDemoWindow::choosePdfAndPrint);
    resize(1200, 800);
}

PlannerDemoWindow::~PlannerDemoWindow() = default;

QDate PlannerDemoWindow::firstDay()
{
    return QDate(2024, 5, 6); // a Monday
}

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
        const int day = int(random.bounded(21));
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
        const int endSlot = std::min(47, startSlot + length);
        m_table->fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"))
            ->setValue(QDateTime(date, QTime(endSlot / 2, endSlot % 2 * 30)));
        m_table->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->setValue(1 + int(random.bounded(kResourceCount)));
        m_table->fieldByName(QStringLiteral("NUM_ACTION_PLAN"))->setValue(920001 + action);
        m_table->fieldByName(QStringLiteral("LIB_ACTION_PLAN"))->setValue(QString::fromUtf8(kSubjects[action]));
        // Field values are escaped before the subset's own tags are added.
        m_table->fieldByName(QStringLiteral("CALC_Notes"))
            ->setValue(escaped(label) + QStringLiteral("<BR><b>") + escaped(person) + QStringLiteral("</b>"));
        m_table->fieldByName(QStringLiteral("VERROU_PLAN"))->setValue(random.bounded(8) == 0 ? 1 : 0);
        m_table->fieldByName(QStringLiteral("PRIVEE_PLAN"))->setValue(random.bounded(6) == 0 ? 1 : 0);
        m_table->post();
    }
    m_table->first();
}

void PlannerDemoWindow::buildDayView()
{
    m_day = new ui::DayPlanner(this);
    setCentralWidget(m_day);
    m_day->setDayNames({QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                        QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")});
    m_day->setDate(firstDay().addDays(3)); // Thursday: the week-end falls inside the five days
    m_day->setDayCount(kShownDays);
    QList<ui::DayPlanner::Resource> resources;
    for (int r = 0; r < kResourceCount; ++r)
        resources.append({r + 1, QString::fromLatin1(kNames[r])});
    m_day->setResources(resources);

    ui::PlannerGeometry& geometry = m_day->plannerGeometry();
    const double morning = (8 * 60 + 30) / (24.0 * 60);
    const double evening = (17 * 60 + 30) / (24.0 * 60);
    geometry.setActiveSlots(ui::PlannerGeometry::slotOfDayFraction(morning, 48),
                            ui::PlannerGeometry::slotOfDayFraction(evening, 48));
    for (int column = 0; column < m_day->columnCount(); ++column) {
        const int weekDay = m_day->dateOfColumn(column).dayOfWeek();
        if (weekDay >= 6)
            geometry.setColumnColour(column, kWeekEnd);
        for (int slot = 24; slot < 27; ++slot) // 12:00 to 13:30
            geometry.setCellColour(column, slot, geometry.inactiveColour());
    }

    m_source->setFieldNames({QStringLiteral("NUM_PLAN"), QStringLiteral("DATE_TIME_DEB_PLAN"),
                             QStringLiteral("DATE_TIME_FIN_PLAN"), QStringLiteral("NUM_CONS_PLAN"),
                             QStringLiteral("LIB_ACTION_PLAN"), QStringLiteral("CALC_Notes")});
    m_source->decorate = [](db::DataSet& set, ui::PlannerItem& item) {
        const int action = set.fieldByName(QStringLiteral("NUM_ACTION_PLAN"))->asInteger() - 920001;
        if (action >= 0 && action < 6) {
            item.look.captionFrom = item.look.captionTo = kActionColours[action];
            item.look.fillTo = action == 4 ? QColor(0xDD, 0xDD, 0xDD) : kPanel;
        }
        if (action == 5) {
            item.look.shape = ui::PlannerItemShape::Rounded;
            item.look.flatFill = true;
            item.look.fillFrom = QColor(0xEA, 0xEA, 0xEA);
            item.look.captionTextOnly = true;
        }
        if (set.fieldByName(QStringLiteral("PRIVEE_PLAN"))->asInteger() == 1)
            item.icons << 82;
        if (set.fieldByName(QStringLiteral("VERROU_PLAN"))->asInteger() == 1) {
            item.icons << 42;
            item.fixed = true;
            item.look.italicCaption = true;
        }
    };
    m_source->setDataSource(m_dataSource);
    m_day->setSource(m_source);
    m_source->setActive(true);
    addOverlays();
    m_day->setCaption(QStringLiteral("Veuillez fixer un rendez-vous pour DURAND Marie"), true);
    m_day->scrollToTime(QTime(8, 0));
}

void PlannerDemoWindow::addOverlays()
{
    m_day->clearOverlayItems();
    for (int column = 0; column < m_day->columnCount(); column += 3) {
        ui::PlannerItem task;
        task.kind = ui::PlannerItemKind::Header;
        task.resource = column;
        task.icons << 60;
        task.look.shape = ui::PlannerItemShape::Rounded;
        task.look.captionBar = false;
        task.readOnly = true;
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
    m_day->setFitColumns(fit);
}

int PlannerDemoWindow::printDayView(QPrinter& printer)
{
    return ui::PlannerPrinter::print(*m_day, printer);
}

int PlannerDemoWindow::printToPdf(const QString& path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(QPageLayout::Landscape);
    return printDayView(printer);
}

void PlannerDemoWindow::choosePdfAndPrint()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Imprimer en PDF"),
                                                      QStringLiteral("planning.pdf"), QStringLiteral("PDF (*.pdf)"));
    if (!path.isEmpty())
        printToPdf(path);
}
