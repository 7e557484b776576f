#pragma once
// "Options de la grille": the default column width and that of the current
// column, hints, the text of empty cells, zero cells, automatic height.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace cube {

class PivotGrid;

class GridOptionsDialog : public QDialog {
    Q_OBJECT
public:
    GridOptionsDialog(PivotGrid& grid, QWidget* parent = nullptr);

    QSpinBox* defaultColumnWidth() const { return m_defaultWidth; }
    // Disabled while no cell is current.
    QSpinBox* currentColumnWidth() const { return m_currentWidth; }
    QCheckBox* hints() const { return m_hints; }
    QLineEdit* emptyText() const { return m_emptyText; }
    QCheckBox* showZeros() const { return m_showZeros; }
    QCheckBox* automaticHeight() const { return m_automaticHeight; }

    void accept() override;

private:
    PivotGrid& m_grid;
    QSpinBox* m_defaultWidth = nullptr;
    QSpinBox* m_currentWidth = nullptr;
    QCheckBox* m_hints = nullptr;
    QLineEdit* m_emptyText = nullptr;
    QCheckBox* m_showZeros = nullptr;
    QCheckBox* m_automaticHeight = nullptr;
};

} // namespace cube
