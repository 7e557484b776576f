#pragma once
// The source rows behind one cell of the pivot grid, titled with the cell's
// members and showing how many rows there are.

#include <QDialog>

#include <vector>

class QLabel;
class QTableView;

namespace cube {

class CubeData;
class SourceTableModel;

class DrillThroughDialog : public QDialog {
    Q_OBJECT
public:
    DrillThroughDialog(CubeData& data, const std::vector<int>& rows, const QString& members, QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    SourceTableModel* model() const { return m_model; }
    QString countText() const;

private:
    SourceTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace cube
