#pragma once
// The planner views on made-up data: a few hundred elements of eight people
// over three weeks in a memory table, shown by the day view with its week-end
// colours, lunch shading, tasks in the header, invitations in the background
// and items of several looks. Shared by the demo program and the tests.

#include <QMainWindow>

class QPrinter;

namespace db {
class DataSource;
class MemTable;
} // namespace db

namespace ui {
class DataSetItemSource;
class DayPlanner;
} // namespace ui

class PlannerDemoWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PlannerDemoWindow(QWidget* parent = nullptr);
    ~PlannerDemoWindow() override;

    ui::DayPlanner* dayPlanner() const { return m_day; }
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
    void addOverlays();
    void choosePdfAndPrint();

    db::MemTable* m_table = nullptr;
    db::DataSource* m_dataSource = nullptr;
    ui::DataSetItemSource* m_source = nullptr;
    ui::DayPlanner* m_day = nullptr;
};
