/*
 * Copies the axis settings of a grid's slice into widgets when the dialog is built, and writes
 * them back when it is accepted. Cancelling goes through reject, which leaves the slice and the
 * grid options as they were. Both directions use the same index, 0 for rows and 1 for columns, to
 * pick the axis and its widgets.
 */
#include "platform/cube/widgets/axis_options_dialog.h"

#include "platform/cube/slice.h"
#include "platform/cube/widgets/pivot_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace cube {

namespace {

// The order must match the titles and the widget arrays, which are indexed alongside it.
const Axis kAxes[2] = {Axis::Rows, Axis::Columns};

} // namespace

// The dialog keeps a reference to the grid, so the grid must outlive it.
AxisOptionsDialog::AxisOptionsDialog(PivotGrid& grid, QWidget* parent) : QDialog(parent), m_grid(grid)
{
    setWindowTitle(QStringLiteral("Options des axes"));
    const Slice& slice = grid.slice();
    auto* layout = new QVBoxLayout(this);
    const char* titles[2] = {"Lignes", "Colonnes"};
    for (int axis = 0; axis < 2; ++axis) {
        auto* box = new QGroupBox(QString::fromUtf8(titles[axis]), this);
        auto* form = new QFormLayout(box);
        m_totals[axis] = new QCheckBox(QStringLiteral("Total"), box);
        m_totals[axis]->setChecked(slice.totals(kAxes[axis]));
        m_subtotals[axis] = new QCheckBox(QStringLiteral("Sous-totaux"), box);
        m_subtotals[axis]->setChecked(slice.subtotals(kAxes[axis]));
        m_sortKey[axis] = new QComboBox(box);
        m_sortKey[axis]->addItem(QStringLiteral("Libellé"));
        for (const QString& caption : slice.result().measureCaptions)
            m_sortKey[axis]->addItem(caption);
        const AxisSort sort = slice.sort(kAxes[axis]);
        // Entry 0 is the label, which shifts the measures by one: a sort by measure 2 selects
        // entry 3. The captions were added in the order of the slice's result, and accept relies
        // on that order to turn an entry back into a measure index.
        m_sortKey[axis]->setCurrentIndex(sort.byMeasure ? sort.measure + 1 : 0);
        m_sortOrder[axis] = new QComboBox(box);
        m_sortOrder[axis]->addItems({QStringLiteral("Croissant"), QStringLiteral("Décroissant")});
        m_sortOrder[axis]->setCurrentIndex(sort.descending ? 1 : 0);
        form->addRow(m_totals[axis]);
        form->addRow(m_subtotals[axis]);
        form->addRow(QStringLiteral("Tri par"), m_sortKey[axis]);
        form->addRow(QStringLiteral("Ordre"), m_sortOrder[axis]);
        layout->addWidget(box);
    }
    m_measuresPlace = new QComboBox(this);
    m_measuresPlace->addItems({QStringLiteral("En colonnes"), QStringLiteral("En lignes")});
    m_measuresPlace->setCurrentIndex(grid.options().measuresInRows ? 1 : 0);
    auto* place = new QFormLayout;
    place->addRow(QStringLiteral("Mesures"), m_measuresPlace);
    layout->addLayout(place);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AxisOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AxisOptionsDialog::reject);
    layout->addWidget(buttons);
}

// Applies all the settings inside one update of the slice, so that they count as a single change,
// then tells the grid's listeners and closes the dialog.
void AxisOptionsDialog::accept()
{
    Slice& slice = m_grid.slice();
    slice.beginUpdate();
    for (int axis = 0; axis < 2; ++axis) {
        slice.setTotals(kAxes[axis], m_totals[axis]->isChecked());
        slice.setSubtotals(kAxes[axis], m_subtotals[axis]->isChecked());
        const int key = m_sortKey[axis]->currentIndex();
        // Undoes the shift made in the constructor: entry 3 gives a sort by measure 2. For entry 0
        // the first member is false and the measure is held at 0 instead of becoming -1.
        slice.setSort(kAxes[axis], {key > 0, std::max(0, key - 1), m_sortOrder[axis]->currentIndex() == 1});
    }
    // Starts from the grid's current options so that those the dialog does not show keep their
    // values.
    GridOptions options = m_grid.options();
    options.measuresInRows = m_measuresPlace->currentIndex() == 1;
    m_grid.setOptions(options);
    slice.endUpdate();
    // Emitted after endUpdate, so listeners do not run in the middle of the batch.
    emit m_grid.sliceChangedByUser();
    QDialog::accept();
}

} // namespace cube
