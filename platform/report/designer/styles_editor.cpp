/*
 * Edits a working copy of the report's styles and writes it to the document when accepted. Row i
 * of the list stands for m_styles[i], so code that adds, removes or loads styles changes both. The
 * buttons and frame controls change the current style in m_styles, then showCurrent() refreshes
 * the controls from it. The style to apply to the selection is kept by name until accept(), which
 * checks the names, replaces the sheet and restyles the objects in one changeReport() call. Font,
 * colour and file dialogs go through replaceable functions, set to the Qt dialogs by the
 * constructor.
 */
#include "platform/report/designer/styles_editor.h"

#include "platform/report/designer/design_document.h"
#include "platform/report/fr3_reader.h"
#include "platform/report/fr3_writer.h"
#include "platform/report/report_error.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QVBoxLayout>

namespace report {

namespace {

QFont toFont(const ReportFont& font)
{
    QFont result(font.name);
    result.setPointSizeF(font.size);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeOut);
    return result;
}

// QFont carries no colour, so toFont() drops it and the caller passes it back in here.
ReportFont fromFont(const QFont& font, const QColor& color)
{
    return {font.family(), font.pointSizeF(), font.bold(), font.italic(), font.underline(), font.strikeOut(), color};
}

// A bold Arial of size 10 without a fill gives "Arial 10, gras, sans fond". An invalid colour
// stands for no fill.
QString lookText(const ReportStyle& style)
{
    QStringList parts{QStringLiteral("%1 %2").arg(style.font.name).arg(style.font.size)};
    if (style.font.bold)
        parts << QStringLiteral("gras");
    if (style.font.italic)
        parts << QStringLiteral("italique");
    parts << (style.fill.isValid() ? QStringLiteral("fond %1").arg(style.fill.name()) : QStringLiteral("sans fond"));
    return parts.join(QStringLiteral(", "));
}

// The selected objects take the applied name first, so that the loop below then gives them that
// style's look along with the objects that already carried it. The look is copied into the object,
// which is why a changed style has to be pushed to its objects here. An object with no style, or
// with one the sheet does not hold, keeps its own font, frame and fill.
void restyle(std::vector<ReportObject>& objects, const std::vector<ReportStyle>& styles, const QSet<QString>& selected,
             const QString& applied)
{
    for (ReportObject& object : objects) {
        if (selected.contains(object.name))
            object.style = applied;
        for (const ReportStyle& style : styles)
            if (!object.style.isEmpty() && style.name == object.style) {
                object.font = style.font;
                object.frame = style.frame;
                object.fill = style.fill;
            }
    }
}

} // namespace

// Styles and kept attributes are copied, so cancelling the dialog leaves the document as it was.
StylesEditor::StylesEditor(DesignDocument& document, QWidget* parent)
    : QDialog(parent),
      m_document(document),
      m_styles(document.reportTemplate().styles),
      m_sheetOpaque(document.reportTemplate().stylesOpaque)
{
    setObjectName(QStringLiteral("dlgStyles"));
    setWindowTitle(QStringLiteral("Styles"));
    resize(560, 400);
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QFormLayout;
    m_sheetName = new QLineEdit(document.reportTemplate().styleSheetName, this);
    m_sheetName->setObjectName(QStringLiteral("edSheetName"));
    nameRow->addRow(QStringLiteral("Feuille de styles :"), m_sheetName);
    layout->addLayout(nameRow);

    auto* middle = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lwStyles"));
    middle->addWidget(m_list, 1);
    auto* lookBox = new QGroupBox(QStringLiteral("Style"), this);
    auto* look = new QVBoxLayout(lookBox);
    m_look = new QLabel(lookBox);
    m_look->setObjectName(QStringLiteral("lbLook"));
    m_look->setWordWrap(true);
    look->addWidget(m_look);
    auto* font = new QPushButton(QStringLiteral("&Police..."), lookBox);
    font->setObjectName(QStringLiteral("btFont"));
    auto* fill = new QPushButton(QStringLiteral("&Remplissage..."), lookBox);
    fill->setObjectName(QStringLiteral("btFill"));
    look->addWidget(font);
    look->addWidget(fill);
    auto* frame = new QGridLayout;
    const char* sideNames[4] = {"Gauche", "Haut", "Droite", "Bas"};
    // The index of a box is also its bit in frame.sides, here and in showCurrent(); the order of
    // the names must not change without the bits. The grid puts two boxes on a row: side 2 goes to
    // row 1, column 0.
    for (int side = 0; side < 4; ++side) {
        m_sides[side] = new QCheckBox(QString::fromUtf8(sideNames[side]), lookBox);
        m_sides[side]->setObjectName(QStringLiteral("cbFrame%1").arg(side));
        frame->addWidget(m_sides[side], side / 2, side % 2);
        connect(m_sides[side], &QCheckBox::toggled, this, [this] {
            // The mask is built afresh from all four boxes: "Gauche" and "Bas" checked give 1 | 8
            // = 9.
            int sides = 0;
            for (int index = 0; index < 4; ++index)
                if (m_sides[index]->isChecked())
                    sides |= 1 << index;
            setFrame(sides, m_frameWidth->value());
        });
    }
    m_frameWidth = new QDoubleSpinBox(lookBox);
    m_frameWidth->setObjectName(QStringLiteral("seFrameWidth"));
    m_frameWidth->setRange(0.1, 20);
    m_frameWidth->setDecimals(1);
    frame->addWidget(new QLabel(QStringLiteral("Epaisseur du cadre :"), lookBox), 2, 0);
    frame->addWidget(m_frameWidth, 2, 1);
    look->addLayout(frame);
    look->addStretch();
    middle->addWidget(lookBox, 1);
    layout->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    // Gives the button back so that the caller can set its state, as is done for "btApply".
    const auto button = [&](const QString& text, const char* name, void (StylesEditor::*slot)()) {
        auto* pushed = new QPushButton(text, this);
        pushed->setObjectName(QLatin1String(name));
        buttons->addWidget(pushed);
        connect(pushed, &QPushButton::clicked, this, slot);
        return pushed;
    };
    button(QStringLiteral("&Ajouter"), "btAdd", &StylesEditor::addStyle);
    button(QStringLiteral("&Supprimer"), "btRemove", &StylesEditor::removeCurrent);
    button(QStringLiteral("Appliquer à la sé&lection"), "btApply", &StylesEditor::applyToSelection)
        ->setEnabled(!document.selection().isEmpty());
    auto* load = new QPushButton(QStringLiteral("&Charger..."), this);
    load->setObjectName(QStringLiteral("btLoad"));
    auto* save = new QPushButton(QStringLiteral("&Enregistrer..."), this);
    save->setObjectName(QStringLiteral("btSave"));
    buttons->addStretch();
    buttons->addWidget(load);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("lbError"));
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(box, &QDialogButtonBox::accepted, this, &StylesEditor::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);

    connect(font, &QPushButton::clicked, this, &StylesEditor::chooseFont);
    connect(fill, &QPushButton::clicked, this, &StylesEditor::chooseFill);
    connect(load, &QPushButton::clicked, this, [this] { fileCommand(false); });
    connect(save, &QPushButton::clicked, this, [this] { fileCommand(true); });
    connect(m_frameWidth, &QDoubleSpinBox::valueChanged, this, [this](double width) {
        if (const int index = current(); index >= 0)
            setFrame(m_styles[size_t(index)].frame.sides, width);
    });
    connect(m_list, &QListWidget::currentRowChanged, this, &StylesEditor::showCurrent);
    // Renaming happens in the list itself and is copied to the style of the same row. The name is
    // trimmed, so one made of spaces becomes empty and problem() refuses it.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int index = m_list->row(item);
        if (index >= 0 && index < int(m_styles.size()))
            m_styles[size_t(index)].name = item->text().trimmed();
    });

    // The font dialog does not choose a colour, so the style's present one is carried over. No
    // value means the user cancelled, and chooseFont() then changes nothing.
    m_fontChooser = [this](const ReportFont& currentFont) -> std::optional<ReportFont> {
        bool chosen = false;
        const QFont font = QFontDialog::getFont(&chosen, toFont(currentFont), this);
        if (!chosen)
            return std::nullopt;
        return fromFont(font, currentFont.color);
    };
    m_colorChooser = [this](const QColor& currentColor) -> std::optional<QColor> {
        // A style without a fill starts the dialog on white. An invalid colour coming back means
        // it was cancelled.
        const QColor color = QColorDialog::getColor(currentColor.isValid() ? currentColor : Qt::white, this);
        if (!color.isValid())
            return std::nullopt;
        return color;
    };
    m_fileChooser = [this](bool saving) {
        const QString filter = QStringLiteral("Feuille de styles (*.fss)");
        return saving
            ? QFileDialog::getSaveFileName(this, QStringLiteral("Enregistrer la feuille de styles"), {}, filter)
            : QFileDialog::getOpenFileName(this, QStringLiteral("Charger une feuille de styles"), {}, filter);
    };

    for (const ReportStyle& style : m_styles) {
        auto* item = new QListWidgetItem(style.name, m_list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    setCurrent(m_styles.empty() ? -1 : 0);
    // With no styles the row stays at -1 and currentRowChanged is not emitted, so the controls are
    // disabled by this direct call.
    showCurrent();
}

// The row is checked against m_styles as well as the list, since the two can differ in length for
// a moment while styles are removed or loaded. Callers take -1 as "no style".
int StylesEditor::current() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < int(m_styles.size()) ? row : -1;
}

void StylesEditor::setCurrent(int index)
{
    m_list->setCurrentRow(index);
}

// Fills the controls from the current style, or clears and disables them when there is none.
// Setting a box or the width would otherwise emit its signal and write half-filled controls back
// into the style through setFrame(); the blockers stop the signals, and m_showing makes setFrame()
// return at once.
void StylesEditor::showCurrent()
{
    const int index = current();
    const bool shown = index >= 0;
    m_showing = true;
    m_look->setText(shown ? lookText(m_styles[size_t(index)]) : QString());
    for (int side = 0; side < 4; ++side) {
        const QSignalBlocker blocker(m_sides[side]);
        m_sides[side]->setEnabled(shown);
        m_sides[side]->setChecked(shown && (m_styles[size_t(index)].frame.sides & (1 << side)));
    }
    const QSignalBlocker blocker(m_frameWidth);
    m_frameWidth->setEnabled(shown);
    m_frameWidth->setValue(shown ? m_styles[size_t(index)].frame.width : 1);
    // These are found by object name and used without a check, so the names must match those given
    // in the constructor and the buttons must exist before the first call.
    for (const char* name : {"btFont", "btFill", "btRemove"})
        findChild<QPushButton*>(QLatin1String(name))->setEnabled(shown);
    if (auto* apply = findChild<QPushButton*>(QStringLiteral("btApply")))
        apply->setEnabled(shown && !m_document.selection().isEmpty());
    m_showing = false;
}

// Takes the first free number: with "Style1" and "Style3" present the new style is "Style2". The
// empty name makes the loop run at least once.
void StylesEditor::addStyle()
{
    QSet<QString> names;
    for (const ReportStyle& style : m_styles)
        names.insert(style.name);
    QString name;
    for (int number = 1; name.isEmpty() || names.contains(name); ++number)
        name = QStringLiteral("Style%1").arg(number);
    // The style goes in before its row, so that the slots run by the list's signals find an entry
    // at that index.
    m_styles.push_back(ReportStyle{name, {}, {}, {}});
    auto* item = new QListWidgetItem(name, m_list);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    setCurrent(int(m_styles.size()) - 1);
}

void StylesEditor::removeCurrent()
{
    const int index = current();
    if (index < 0)
        return;
    m_styles.erase(m_styles.begin() + index);
    delete m_list->takeItem(index);
    // Taking the item out may move the current row before the list has closed the gap, so the
    // controls are filled again once rows and styles agree.
    showCurrent();
}

void StylesEditor::chooseFont()
{
    const int index = current();
    if (index < 0 || !m_fontChooser)
        return;
    if (const auto font = m_fontChooser(m_styles[size_t(index)].font)) {
        m_styles[size_t(index)].font = *font;
        showCurrent();
    }
}

void StylesEditor::chooseFill()
{
    const int index = current();
    if (index < 0 || !m_colorChooser)
        return;
    if (const auto color = m_colorChooser(m_styles[size_t(index)].fill)) {
        m_styles[size_t(index)].fill = *color;
        showCurrent();
    }
}

// Does nothing without a current style or while showCurrent() is filling the controls. Bits
// outside ReportFrame::All are dropped.
void StylesEditor::setFrame(int sides, double width)
{
    const int index = current();
    if (index < 0 || m_showing)
        return;
    m_styles[size_t(index)].frame.sides = sides & ReportFrame::All;
    m_styles[size_t(index)].frame.width = width;
    showCurrent();
}

void StylesEditor::loadStyleSheet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(Fr3Reader::missingFileMessage(path));
    // Reads at most one byte past the limit, enough to tell a file that is too long from one that
    // just fits without loading all of it. Parsing comes before the first member is changed, so an
    // exception here leaves the shown sheet whole.
    const ReportTemplate sheet = Fr3Reader().readStyleSheet(file.read(Fr3Reader::maximumDecompressedSize + 1), path);
    // Replaced before the list is cleared and refilled, because the list's signals look styles up
    // by row in m_styles.
    m_styles = sheet.styles;
    m_sheetOpaque = sheet.stylesOpaque;
    m_sheetName->setText(sheet.styleSheetName);
    m_list->clear();
    for (const ReportStyle& style : m_styles) {
        auto* item = new QListWidgetItem(style.name, m_list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    setCurrent(m_styles.empty() ? -1 : 0);
    showCurrent();
}

void StylesEditor::saveStyleSheet(const QString& path) const
{
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed save
    // leaves an existing file as it was. Opening, writing and committing all end in the same
    // error.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(Fr3Writer().writeStyleSheet(m_sheetName->text(), m_styles, m_sheetOpaque)) < 0 || !file.commit())
        throw ReportError(QStringLiteral("Impossible d'enregistrer la feuille de styles \"%1\".").arg(path));
}

// An empty path means no file was chosen, and any earlier message stays. A ReportError is caught
// here and shown in the dialog, since exceptions must not travel through Qt's signal delivery.
void StylesEditor::fileCommand(bool save)
{
    const QString path = m_fileChooser ? m_fileChooser(save) : QString();
    if (path.isEmpty())
        return;
    try {
        if (save)
            saveStyleSheet(path);
        else
            loadStyleSheet(path);
        m_error->clear();
    } catch (const ReportError& error) {
        m_error->setText(QString::fromUtf8(error.what()));
    }
}

void StylesEditor::applyToSelection()
{
    // Just the name is noted; objects change in accept(). Pressing again for another style
    // replaces the earlier choice.
    if (const int index = current(); index >= 0)
        m_applied = m_styles[size_t(index)].name;
}

// Names must be present and unique because restyle() finds an object's style by name. The
// comparison is case-sensitive: "Titre" and "titre" are two styles. Empty text means no problem.
QString StylesEditor::problem() const
{
    QSet<QString> names;
    for (const ReportStyle& style : m_styles) {
        if (style.name.isEmpty())
            return QStringLiteral("Un style n'a pas de nom.");
        if (names.contains(style.name))
            return QStringLiteral("Le style \"%1\" est déclaré deux fois.").arg(style.name);
        names.insert(style.name);
    }
    return {};
}

void StylesEditor::accept()
{
    m_error->setText(problem());
    if (!m_error->text().isEmpty())
        return;
    const QString sheetName = m_sheetName->text().trimmed();
    QSet<QString> selected;
    // Filled only when a style was applied. Otherwise restyle() would set the empty m_applied on
    // the selected objects and detach them from their styles.
    if (!m_applied.isEmpty())
        for (const QString& name : m_document.selection())
            selected.insert(name);
    m_document.changeReport(
        [&](ReportTemplate& reportTemplate) {
            reportTemplate.styleSheetName = sheetName;
            reportTemplate.styles = m_styles;
            reportTemplate.stylesOpaque = m_sheetOpaque;
            // Objects sit directly on a page as well as in its bands, so both lists are restyled.
            for (ReportPage& page : reportTemplate.pages) {
                restyle(page.objects, m_styles, selected, m_applied);
                for (ReportBand& band : page.bands)
                    restyle(band.objects, m_styles, selected, m_applied);
            }
        },
        QStringLiteral("Modifier les styles"));
    QDialog::accept();
}

} // namespace report
