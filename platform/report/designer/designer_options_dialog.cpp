/*
 * Lets the user edit three designer settings in a modal form and applies none of them itself. The
 * caller fills the form with setValues(), runs the dialog, and reads the getters back once it has
 * been accepted. The grid step stays in centimetres whichever ruler unit is chosen.
 */
#include "platform/report/designer/designer_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace report {

DesignerOptionsDialog::DesignerOptionsDialog(QWidget* parent)
    : QDialog(parent),
      m_grid(new QDoubleSpinBox(this)),
      m_snap(new QCheckBox(tr("Aligner sur la grille"), this)),
      m_units(new QComboBox(this))
{
    setObjectName(QStringLiteral("DesignerOptions"));
    setWindowTitle(tr("Options du concepteur"));
    // The spin box clamps what it is given, so a step of 7 passed to setValues() becomes 5, and a
    // step of zero becomes 0.05.
    m_grid->setRange(0.05, 5);
    m_grid->setDecimals(2);
    m_grid->setSingleStep(0.05);
    m_grid->setSuffix(tr(" cm"));
    // Each entry carries its enumerator as item data. setValues() and units() go through that
    // data, so entries can be reordered or retranslated without changing the unit they stand for.
    m_units->addItem(tr("Centimètres"), int(DesignUnits::Centimetres));
    m_units->addItem(tr("Millimètres"), int(DesignUnits::Millimetres));
    m_units->addItem(tr("Pouces"), int(DesignUnits::Inches));
    auto* form = new QFormLayout;
    form->addRow(tr("Pas de la grille :"), m_grid);
    form->addRow(QString(), m_snap);
    form->addRow(tr("Unités des règles :"), m_units);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void DesignerOptionsDialog::setValues(double gridCentimetres, bool snap, DesignUnits units)
{
    m_grid->setValue(gridCentimetres);
    m_snap->setChecked(snap);
    m_units->setCurrentIndex(m_units->findData(int(units)));
}

double DesignerOptionsDialog::gridSize() const
{
    return m_grid->value();
}

bool DesignerOptionsDialog::snapToGrid() const
{
    return m_snap->isChecked();
}

DesignUnits DesignerOptionsDialog::units() const
{
    return DesignUnits(m_units->currentData().toInt());
}

} // namespace report
