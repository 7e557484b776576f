/*
 * Builds and runs the page setup form, whose widgets hold the whole state: settings go in through
 * setSettings and are read back from the fields on demand. Choosing a listed paper writes its size
 * and locks the size fields, while the custom entry unlocks them. Changing the orientation swaps
 * width and height when they disagree with it. OK closes the dialog only once the margins leave
 * enough room; otherwise the reason is shown and the dialog stays open.
 */
#include "platform/report/page_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace report {

namespace {

// Combo data of the custom entry; the listed papers carry their index from 0 up, so it can't clash
// with one.
constexpr int customPaper = -1;

} // namespace

PageSetupDialog::PageSetupDialog(const PageSettings& settings, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgPageSetup"));
    setWindowTitle(QStringLiteral("Mise en page"));
    auto* layout = new QVBoxLayout(this);

    auto* paperBox = new QGroupBox(QStringLiteral("Papier"), this);
    auto* paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName(QStringLiteral("cbPaper"));
    // Each entry carries its index in the paper list, which paperChosen uses to find the size
    // again.
    for (int index = 0; index < int(PageSettings::papers().size()); ++index)
        m_paper->addItem(PageSettings::papers()[size_t(index)].name, index);
    m_paper->addItem(QStringLiteral("Personnalisé"), customPaper);
    paperForm->addRow(QStringLiteral("Format :"), m_paper);
    m_width = millimetres("seWidth", 50, 2000);
    m_height = millimetres("seHeight", 50, 2000);
    paperForm->addRow(QStringLiteral("Largeur :"), m_width);
    paperForm->addRow(QStringLiteral("Hauteur :"), m_height);
    auto* orientations = new QHBoxLayout;
    m_portrait = new QRadioButton(QStringLiteral("Portrait"), paperBox);
    m_portrait->setObjectName(QStringLiteral("rbPortrait"));
    m_landscape = new QRadioButton(QStringLiteral("Paysage"), paperBox);
    m_landscape->setObjectName(QStringLiteral("rbLandscape"));
    orientations->addWidget(m_portrait);
    orientations->addWidget(m_landscape);
    paperForm->addRow(QStringLiteral("Orientation :"), orientations);
    layout->addWidget(paperBox);

    auto* marginBox = new QGroupBox(QStringLiteral("Marges"), this);
    auto* marginForm = new QFormLayout(marginBox);
    m_left = millimetres("seLeft", 0, 500);
    m_top = millimetres("seTop", 0, 500);
    m_right = millimetres("seRight", 0, 500);
    m_bottom = millimetres("seBottom", 0, 500);
    marginForm->addRow(QStringLiteral("Gauche :"), m_left);
    marginForm->addRow(QStringLiteral("Haut :"), m_top);
    marginForm->addRow(QStringLiteral("Droite :"), m_right);
    marginForm->addRow(QStringLiteral("Bas :"), m_bottom);
    layout->addWidget(marginBox);

    m_columnBox = new QGroupBox(QStringLiteral("Colonnes"), this);
    auto* columnForm = new QFormLayout(m_columnBox);
    m_columns = new QSpinBox(m_columnBox);
    m_columns->setObjectName(QStringLiteral("seColumns"));
    m_columns->setRange(1, 20);
    columnForm->addRow(QStringLiteral("Nombre :"), m_columns);
    // Hidden until showColumns is called; columns() relies on this to tell whether the field is in
    // use.
    m_columnBox->hide();
    layout->addWidget(m_columnBox);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("lbError"));
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("bbPageSetup"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PageSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The form is filled before the two connections below, so the first values don't set off the
    // slots.
    setSettings(settings);
    // activated comes from the user's choices only, so setting the index in code doesn't call the
    // slot.
    connect(m_paper, &QComboBox::activated, this, &PageSetupDialog::paperChosen);
    // The two buttons exclude each other, so the portrait one toggles on a change either way and
    // one connection is enough.
    connect(m_portrait, &QRadioButton::toggled, this, &PageSetupDialog::orientationChosen);
}

// The box rounds to one decimal and keeps values in its range, so settings() may differ slightly
// from what was put in: 12.34 reads back as 12.3.
QDoubleSpinBox* PageSetupDialog::millimetres(const char* name, double minimum, double maximum)
{
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// Fills the fields, then finds the matching paper whichever way the page is turned, falling back
// to the custom entry.
void PageSetupDialog::setSettings(const PageSettings& settings)
{
    // Without the blocker, checking a button would run orientationChosen on half-filled fields and
    // could swap the sizes just set.
    const QSignalBlocker portraitBlocker(m_portrait);
    m_width->setValue(settings.paperWidth);
    m_height->setValue(settings.paperHeight);
    (settings.orientation == PageOrientation::Landscape ? m_landscape : m_portrait)->setChecked(true);
    m_left->setValue(settings.leftMargin);
    m_top->setValue(settings.topMargin);
    m_right->setValue(settings.rightMargin);
    m_bottom->setValue(settings.bottomMargin);
    const double shortSide = qMin(settings.paperWidth, settings.paperHeight);
    const double longSide = qMax(settings.paperWidth, settings.paperHeight);
    int chosen = m_paper->findData(customPaper);
    for (int index = 0; index < int(PageSettings::papers().size()); ++index) {
        const auto& paper = PageSettings::papers()[size_t(index)];
        // Half a millimetre of slack: 297 by 210.3 is sorted to 210.3 and 297 and taken for A4,
        // whose exact size paperChosen then writes.
        if (qAbs(paper.width - shortSide) < 0.5 && qAbs(paper.height - longSide) < 0.5)
            chosen = m_paper->findData(index);
    }
    m_paper->setCurrentIndex(chosen);
    // Called by hand, as setting the index above doesn't emit activated; it sets the locks of the
    // size fields.
    paperChosen();
}

void PageSetupDialog::paperChosen()
{
    const int paper = m_paper->currentData().toInt();
    const bool custom = paper == customPaper;
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
    // A custom paper keeps the sizes already in the fields as its starting point.
    if (custom)
        return;
    const auto& size = PageSettings::papers()[size_t(paper)];
    const bool landscape = m_landscape->isChecked();
    // Listed sizes are portrait, so landscape exchanges them: Letter becomes 279.4 by 215.9.
    m_width->setValue(landscape ? size.height : size.width);
    m_height->setValue(landscape ? size.width : size.height);
}

void PageSetupDialog::orientationChosen()
{
    // The sizes are as seen in the orientation: turning the paper swaps them.
    const double width = m_width->value();
    const bool landscape = m_landscape->isChecked();
    // Swaps only when the sizes contradict the button: 210 by 297 turned to landscape becomes 297
    // by 210, while a paper already wider than high stays as it is.
    if ((landscape && width < m_height->value()) || (!landscape && width > m_height->value())) {
        m_width->setValue(m_height->value());
        m_height->setValue(width);
    }
}

PageSettings PageSetupDialog::settings() const
{
    return {m_width->value(),
            m_height->value(),
            m_landscape->isChecked() ? PageOrientation::Landscape : PageOrientation::Portrait,
            m_left->value(),
            m_top->value(),
            m_right->value(),
            m_bottom->value()};
}

void PageSetupDialog::showColumns(int columns)
{
    // Zero or less becomes 1, and the spin box's own range stops at 20.
    m_columns->setValue(qMax(1, columns));
    m_columnBox->show();
}

int PageSetupDialog::columns() const
{
    // isHidden tells whether the box itself was hidden; isVisible would also be false while the
    // dialog is not yet on screen.
    return m_columnBox->isHidden() ? 1 : m_columns->value();
}

QString PageSetupDialog::problem() const
{
    const PageSettings chosen = settings();
    // At least 20 mm must remain: on a width of 210, margins of 95 and 95 pass, and a tenth more
    // is refused.
    if (chosen.leftMargin + chosen.rightMargin > chosen.paperWidth - 20)
        return QStringLiteral("Les marges gauche et droite laissent moins de 2 cm de largeur à imprimer.");
    if (chosen.topMargin + chosen.bottomMargin > chosen.paperHeight - 20)
        return QStringLiteral("Les marges du haut et du bas laissent moins de 2 cm de hauteur à imprimer.");
    return {};
}

void PageSetupDialog::accept()
{
    const QString reason = problem();
    // Set on each attempt, so an earlier message goes away once the margins fit.
    m_error->setText(reason);
    if (reason.isEmpty())
        QDialog::accept();
}

} // namespace report
