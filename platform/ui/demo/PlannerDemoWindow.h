#pragma once
// The planner views on made-up data: a few hundred elements of eight people
// over three weeks in a memory table, shown by the day view with its week-end
// colours, lunch shading, tasks in the header, invitations in the background
// and items of several looks; by the week time-line, the half-day absence view
// of a month and the month view; and reservations of rooms and cars by the
// resource week view with their status colours. Shared by the demo program
// and the tests.

#include <QMainWindow>

class QPrinter;
class QTabWidget;

namespace db {
class DataSource;
class MemTable;
} // namespace db

namespace ui {
class DataSetItemSource;
class DayPlanner;
class MonthPlanner;
class TimelinePlanner;
} // namespace ui

class PlannerDemoWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PlannerDemoWindow(QWidget* parent = nullptr);
    ~PlannerDemoWindow() override;

    enum class Page { Day, Week, Absences, Month, ResourceWeek };

    ui::DayPlanner* dayPlanner() const { return m_day; }
    ui::TimelinePlanner* weekPlanner() const { return m_week; }
    ui::TimelinePlanner* absencePlanner() const { return m_absences; }
    ui::MonthPlanner* monthPlanner() const { return m_month; }
    ui::TimelinePlanner* resourceWeekPlanner() const { return m_resourceWeek; }
    void showPage(Page page);
    // The week time-line with or without Saturday and Sunday.
    void setWeekEndsShown(bool shown);
    // Prints a page's view to a PDF file; returns the number of pages.
    int printPageToPdf(Page page, const QString& path);
    db::MemTable* table() const { return m_table; }
    ui::DataSetItemSource* source() const { return m_source; }

    // Time bar on the left or on top, with the header sizes that go with it.
    void turn();
    void setFitColumns(bool fit);
    // Prints the day view; returns the number of pages.
    int printDayView(QPrinter& printer);
    int printToPdf(const QString& path);

    static QDate firstDay();

private:
    void fillTable();
    void buildDayView();
    void buildWeekView();
    void buildAbsenceView();
    void buildMonthView();
    void buildResourceWeekView();
    void markFirstHours(ui::TimelinePlanner* view);
    ui::DataSetItemSource* elementSource(QObject* parent);
    void addOverlays();
    void choosePdfAndPrint();

    db::MemTable* m_table = nullptr;
    db::DataSource* m_dataSource = nullptr;
    ui::DataSetItemSource* m_source = nullptr;
    ui::DayPlanner* m_day = nullptr;
    QTabWidget* m_pages = nullptr;
    ui::TimelinePlanner* m_week = nullptr;
    ui::TimelinePlanner* m_absences = nullptr;
    ui::MonthPlanner* m_month = nullptr;
    ui::TimelinePlanner* m_resourceWeek = nullptr;
    db::MemTable* m_reservations = nullptr;
    db::DataSource* m_reservationSource = nullptr;
};
