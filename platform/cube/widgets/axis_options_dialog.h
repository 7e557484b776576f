#pragma once
// "Options des axes": totals and subtotals of each axis, the sort of each
// axis (by label or by a measure, ascending or descending) and where the
// measures stand.

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace cube {

class PivotGrid;

class AxisOptionsDialog : public QDialog {
    Q_OBJECT
public:
    AxisOptionsDialog(PivotGrid& grid, QWidget* parent = nullptr);

    // 0 for the rows, 1 for the columns.
    QCheckBox* totals(int axis) const { return m_totals[axis]; }
    QCheckBox* subtotals(int axis) const { return m_subtotals[axis]; }
    // Entry 0 sorts by label, entry n by the measure n - 1.
    QComboBox* sortKey(int axis) const { return m_sortKey[axis]; }
    QComboBox* sortOrder(int axis) const { return m_sortOrder[axis]; }
    QComboBox* measuresPlace() const { return m_measuresPlace; }

    void accept() override;

private:
    PivotGrid& m_grid;
    QCheckBox* m_totals[2] = {};
    QCheckBox* m_subtotals[2] = {};
    QComboBox* m_sortKey[2] = {};
    QComboBox* m_sortOrder[2] = {};
    QComboBox* m_measuresPlace = nullptr;
};

} // namespace cube
