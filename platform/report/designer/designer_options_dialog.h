#pragma once
// The designer's own options: the grid step, snapping to it, and the units
// the rulers count in.

#include "platform/report/designer/design_units.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace report {

class DesignerOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit DesignerOptionsDialog(QWidget* parent = nullptr);

    void setValues(double gridCentimetres, bool snap, DesignUnits units);
    double gridSize() const; // centimetres
    bool snapToGrid() const;
    DesignUnits units() const;

    QDoubleSpinBox* gridEdit() const { return m_grid; }
    QCheckBox* snapBox() const { return m_snap; }
    QComboBox* unitsChoice() const { return m_units; }

private:
    QDoubleSpinBox* m_grid;
    QCheckBox* m_snap;
    QComboBox* m_units;
};

} // namespace report
