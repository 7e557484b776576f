#pragma once
// The grid demonstration: a 100,000-row table in the application grid with
// two-level titles, a footer, a check-box column, a frozen column and striped
// rows. Title buttons flip the sort marker (the demo, like every owner, does
// the sorting itself; here it only shows the marker).

#include <QMainWindow>
#include <memory>

class TBMDBGrid;
namespace db {
class DataSource;
class MemTable;
} // namespace db

class GridDemoWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit GridDemoWindow(int rowCount = 100000, QWidget* parent = nullptr);
    ~GridDemoWindow() override;

    TBMDBGrid* grid() const { return m_grid; }
    db::MemTable* table() const { return m_table; }

private:
    void fillTable(int rowCount);
    void buildColumns();

    db::MemTable* m_table;
    db::DataSource* m_source;
    TBMDBGrid* m_grid;
};
