/*
 * Lets the user edit a copy of the grid's options. The constructor fills the boxes from the grid,
 * and nothing goes back until accept() hands over all the changes in one setOptions() call, so
 * cancelling leaves the grid as it was. The grid is held by reference and must outlive the dialog.
 */
#include "platform/cube/widgets/grid_options_dialog.h"

#include "platform/cube/widgets/pivot_grid.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace cube {

GridOptionsDialog::GridOptionsDialog(PivotGrid& grid, QWidget* parent) : QDialog(parent), m_grid(grid)
{
    setWindowTitle(QStringLiteral("Options de la grille"));
    const GridOptions& options = grid.options();
    const auto widthBox = [this](int value) {
        auto* box = new QSpinBox(this);
        // The range must come before the value: a new QSpinBox stops at 99 and would cut a width
        // of 100.
        box->setRange(GridOptions::minimumColumnWidth, GridOptions::maximumColumnWidth);
        box->setValue(value);
        return box;
    };
    m_defaultWidth = widthBox(options.defaultColumnWidth);
    const int column = grid.currentColumn();
    // Shows the width in use, whether it is the column's own or the default. Without a current
    // column the default fills the box, which is disabled.
    m_currentWidth = widthBox(column >= 0 ? grid.geometry().columnWidth(column) : options.defaultColumnWidth);
    m_currentWidth->setEnabled(column >= 0);
    m_hints = new QCheckBox(QStringLiteral("Bulles d'aide sur les cellules"), this);
    m_hints->setChecked(options.hints);
    m_emptyText = new QLineEdit(options.emptyText, this);
    // The same limit as when the options are read back, so a longer text cannot be typed in and
    // then refused.
    m_emptyText->setMaxLength(GridOptions::maximumEmptyTextSize);
    m_showZeros = new QCheckBox(QStringLiteral("Afficher les zéros"), this);
    m_showZeros->setChecked(options.showZeros);
    m_automaticHeight = new QCheckBox(QStringLiteral("Hauteur automatique"), this);
    m_automaticHeight->setChecked(options.automaticHeight);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Largeur des colonnes"), m_defaultWidth);
    form->addRow(QStringLiteral("Largeur de la colonne courante"), m_currentWidth);
    form->addRow(m_hints);
    form->addRow(QStringLiteral("Texte des cellules vides"), m_emptyText);
    form->addRow(m_showZeros);
    form->addRow(m_automaticHeight);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &GridOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GridOptionsDialog::reject);
    form->addRow(buttons);
}

void GridOptionsDialog::accept()
{
    // Starts from the grid's present options to keep those without a box here, such as the filter
    // fields and the place of the measures.
    GridOptions options = m_grid.options();
    const int column = m_grid.currentColumn();
    const int currentWidth = column >= 0 ? m_grid.geometry().columnWidth(column) : 0;
    options.defaultColumnWidth = m_defaultWidth->value();
    options.hints = m_hints->isChecked();
    options.emptyText = m_emptyText->text();
    options.showZeros = m_showZeros->isChecked();
    options.automaticHeight = m_automaticHeight->isChecked();
    // A width is saved for the column only if it was changed here. If default and column are both
    // at 100 and only the default goes to 120, no entry is added, and the column can follow the
    // new default.
    if (column >= 0 && m_currentWidth->value() != currentWidth)
        options.columnWidths.insert(m_grid.geometry().columnKey(column), m_currentWidth->value());
    m_grid.setOptions(options);
    QDialog::accept();
}

} // namespace cube
