/*
 * Exports a dataset to an xlsx workbook after the user has picked and ordered its columns, chosen
 * grouping columns and set the sheet options. SetDataSet fills the column list; the group list is
 * derived from the ticked columns when its page is shown. btExporterClick applies the column
 * choices to the dataset itself, reads the rows on this thread, writes the workbook in a thread
 * job and hands the file to the opener. Entries and fields are linked only by their display label.
 * Both jobs are awaited in nested event loops, so the dialog's buttons are disabled meanwhile.
 */
#include "modules/analysis/UDialExportXLS.h"

#include "core/framework/Session.h"
#include "modules/analysis/ExportXlsWorkbook.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/job/local_job.h"
#include "platform/job/thread_job.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"
#include "platform/xlsx/sheet.h"
#include "platform/xlsx/workbook.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

QListWidget* checkList(const QString& name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // Selection and tick are separate: the selected entries are those the order buttons move, the
    // ticked ones those that count for the export.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

void addEntry(QListWidget* list, const QString& text, bool ticked)
{
    // Constructed with the list as parent, the item is appended to it and owned by it.
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    return made;
}

// The sheet's name as a file name: the characters file systems refuse become "_".
QString fileNameOf(const QString& sheetName)
{
    // Starts from the name the workbook library makes of the text, not from the raw input, so that
    // file and sheet are named alike.
    QString name = xlsx::Workbook::sheetName(sheetName);
    for (QChar& character : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(character) || character.unicode() < 0x20)
            character = u'_';
    return name;
}

// Keeps the dataset's controls still while the rows are read, whatever happens.
class ControlsDisabled {
public:
    explicit ControlsDisabled(db::DataSet& rows) : m_rows(rows) { m_rows.disableControls(); }
    ~ControlsDisabled() { m_rows.enableControls(); }

private:
    // Not owned; the dataset must outlive this guard.
    db::DataSet& m_rows;
};

// Runs a job with its progress dialog and waits, the windows answering the
// user meanwhile (the dialog's cancel above all).
void follow(job::Job& work, QWidget* parent)
{
    ui::JobProgressDialog::follow(&work, TFDialExportXLS::ProgressTitle, parent);
    // A job that has already started or ended is not started a second time.
    if (work.status() == job::Job::Status::Ready)
        work.start();
    // A job already over when start() returns skips the loop. Should the inner loop end while the
    // job still runs, a new one is entered.
    while (work.isRunning()) {
        QEventLoop loop;
        QObject::connect(&work, &job::Job::finished, &loop, &QEventLoop::quit);
        // Tested again once the signal is connected: a job on another thread may finish between
        // the two, and the loop would then wait for a signal already sent.
        if (work.isRunning())
            loop.exec();
    }
}

} // namespace

TFDialExportXLS::TFDialExportXLS(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FDialExportXLS"));
    setWindowTitle(Caption);
    lbTop = new QLabel(TopText, this);
    lbTop->setObjectName(QStringLiteral("lbTop"));
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    tsColonnes = buildColumnsPage();
    tsRegroupement = buildGroupsPage();
    tsOptions = buildOptionsPage();
    pcPages->addTab(tsColonnes, QStringLiteral("Sélection des colonnes "));
    pcPages->addTab(tsRegroupement, QStringLiteral("Regroupement"));
    pcPages->addTab(tsOptions, QStringLiteral("Options Excel"));
    btExporter = button(QStringLiteral("btExporter"), QStringLiteral("&Exporter"), this);
    btAnnuler = button(QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), this);
    btExporter->setDefault(true);
    btExporter->setEnabled(false); // until a list is given

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btExporter);
    buttons->addWidget(btAnnuler);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTop);
    layout->addWidget(pcPages, 1);
    layout->addLayout(buttons);
    resize(460, 400);

    // The group list is brought up to date only when its page comes to the front, not at each
    // tick.
    connect(pcPages, &QTabWidget::currentChanged, this, [this](int page) {
        if (pcPages->widget(page) == tsRegroupement)
            tsRegroupementShow();
    });
    // Marks the group list as out of date; tsRegroupementShow rebuilds it and resets the flag.
    connect(clbColonnes, &QListWidget::itemChanged, this, [this] { m_selectionChanged = true; });
    // The dialog closes only after a complete export; after a cancel or a reported error it stays
    // open with its choices.
    connect(btExporter, &QPushButton::clicked, this, [this] {
        if (btExporterClick())
            accept();
    });
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TFDialExportXLS::buildColumnsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsColonnes"));
    clbColonnes = checkList(QStringLiteral("clbColonnes"), page);
    gbOrdre = new QGroupBox(QStringLiteral(" Ordre "), page);
    btMonter = button(QStringLiteral("btMonter"), QStringLiteral("Monter"), gbOrdre);
    btDescendre = button(QStringLiteral("btDescendre"), QStringLiteral("Descendre"), gbOrdre);
    auto* order = new QVBoxLayout(gbOrdre);
    order->addWidget(btMonter);
    order->addWidget(btDescendre);
    gbSelection = new QGroupBox(QStringLiteral(" Sélection "), page);
    btAucune = button(QStringLiteral("btAucune"), QStringLiteral("Aucune"), gbSelection);
    btToutes = button(QStringLiteral("btToutes"), QStringLiteral("Toutes"), gbSelection);
    auto* selection = new QVBoxLayout(gbSelection);
    selection->addWidget(btAucune);
    selection->addWidget(btToutes);
    auto* side = new QVBoxLayout;
    side->addWidget(gbOrdre);
    side->addWidget(gbSelection);
    side->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(clbColonnes, 1);
    layout->addLayout(side);
    connect(btMonter, &QPushButton::clicked, this, &TFDialExportXLS::btMonterClick);
    connect(btDescendre, &QPushButton::clicked, this, &TFDialExportXLS::btDescendreClick);
    // Ticking through the buttons goes through itemChanged like a click by hand, so the group list
    // is marked out of date here too.
    connect(btAucune, &QPushButton::clicked, this, [this] { tickAll(clbColonnes, false); });
    connect(btToutes, &QPushButton::clicked, this, [this] { tickAll(clbColonnes, true); });
    return page;
}

// The list is created empty; tsRegroupementShow fills it.
QWidget* TFDialExportXLS::buildGroupsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsRegroupement"));
    lbNote = new QLabel(GroupNoteText, page);
    lbNote->setObjectName(QStringLiteral("lbNote"));
    clbGroupes = checkList(QStringLiteral("clbGroupes"), page);
    btAucuneGroupe = button(QStringLiteral("btAucuneGroupe"), QStringLiteral("Aucune"), page);
    btToutesGroupe = button(QStringLiteral("btToutesGroupe"), QStringLiteral("Toutes"), page);
    auto* side = new QVBoxLayout;
    side->addWidget(btAucuneGroupe);
    side->addWidget(btToutesGroupe);
    side->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(clbGroupes, 1);
    lists->addLayout(side);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lbNote);
    layout->addLayout(lists, 1);
    connect(btAucuneGroupe, &QPushButton::clicked, this, [this] { tickAll(clbGroupes, false); });
    connect(btToutesGroupe, &QPushButton::clicked, this, [this] { tickAll(clbGroupes, true); });
    return page;
}

QWidget* TFDialExportXLS::buildOptionsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsOptions"));
    auto* label = new QLabel(QStringLiteral("Nom de la feuille de calcul "), page);
    edNomFeuille = new QLineEdit(page);
    edNomFeuille->setObjectName(QStringLiteral("edNomFeuille"));
    label->setBuddy(edNomFeuille);
    cbTailleAuto = new QCheckBox(QStringLiteral("Taille automatique des colonnes"), page);
    cbTailleAuto->setObjectName(QStringLiteral("cbTailleAuto"));
    cbFiltreAuto = new QCheckBox(QStringLiteral("Mode filtre automatique actif"), page);
    cbFiltreAuto->setObjectName(QStringLiteral("cbFiltreAuto"));
    cbTitreGrise = new QCheckBox(QStringLiteral("Titre des colonnes grisé"), page);
    cbTitreGrise->setObjectName(QStringLiteral("cbTitreGrise"));
    for (QCheckBox* option : {cbTailleAuto, cbFiltreAuto, cbTitreGrise})
        option->setChecked(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(edNomFeuille);
    layout->addWidget(cbTailleAuto);
    layout->addWidget(cbFiltreAuto);
    layout->addWidget(cbTitreGrise);
    layout->addStretch();
    return page;
}

// Keeps the pointer without owning it, so the dataset must live as long as the dialog may use it.
// Hidden fields are listed too, unticked. A null dataset empties the list and leaves the export
// disabled.
void TFDialExportXLS::SetDataSet(db::DataSet* mDataSet, const QString& mName)
{
    m_dataSet = mDataSet;
    clbColonnes->clear();
    if (mDataSet)
        for (const db::Field* field : mDataSet->fields())
            addEntry(clbColonnes, field->displayLabel(), field->visible());
    // Set by hand because clear() sends no itemChanged: with a dataset without fields, the groups
    // of the previous one would otherwise remain.
    m_selectionChanged = true;
    edNomFeuille->setText(mName);
    btExporter->setEnabled(mDataSet != nullptr);
}

QStringList TFDialExportXLS::entries(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

QStringList TFDialExportXLS::tickedEntries(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->checkState() == Qt::Checked)
            texts << list->item(row)->text();
    return texts;
}

void TFDialExportXLS::tickAll(QListWidget* list, bool ticked)
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// A selected entry moves past its neighbour only when that one is not
// selected too: a selected block against the edge stays as it is, rather
// than having its entries swapped among themselves.
void TFDialExportXLS::btMonterClick()
{
    const QSignalBlocker blocker(clbColonnes); // a move changes no tick
    // Runs downwards so that a selected block moves as one. With B and C selected in A B C D, B
    // passes A, then C passes A: B C A D. Upwards, C would be skipped because B is still selected
    // above it, and only B would move. Row 0 has no neighbour above.
    for (int row = 1; row < clbColonnes->count(); ++row) {
        if (!clbColonnes->item(row)->isSelected() || clbColonnes->item(row - 1)->isSelected())
            continue;
        QListWidgetItem* item = clbColonnes->takeItem(row);
        clbColonnes->insertItem(row - 1, item);
        // An item taken out of the list loses its selection; restoring it lets the next click move
        // the same entries on.
        item->setSelected(true);
    }
}

void TFDialExportXLS::btDescendreClick()
{
    const QSignalBlocker blocker(clbColonnes);
    // Runs upwards for the same reason as the mirror case. With B and C selected in A B C D, C
    // passes D, then B passes D: A D B C. The last row has nowhere to go.
    for (int row = clbColonnes->count() - 2; row >= 0; --row) {
        if (!clbColonnes->item(row)->isSelected() || clbColonnes->item(row + 1)->isSelected())
            continue;
        QListWidgetItem* item = clbColonnes->takeItem(row);
        clbColonnes->insertItem(row + 1, item);
        item->setSelected(true);
    }
}

// Rebuilding clears the group ticks, so it happens only after a change in the column list. Moving
// columns sends no itemChanged and leaves the groups and their ticks alone.
void TFDialExportXLS::tsRegroupementShow()
{
    if (!m_selectionChanged)
        return;
    clbGroupes->clear();
    for (const QString& label : tickedEntries(clbColonnes))
        addEntry(clbGroupes, label, false);
    m_selectionChanged = false;
}

// Needs a dataset. When several fields share a label, the first in the dataset's present order is
// returned; null when none has it.
db::Field* TFDialExportXLS::firstFieldLabelled(const QString& label) const
{
    for (db::Field* field : m_dataSet->fields())
        if (field->displayLabel() == label)
            return field;
    return nullptr;
}

// Changes the dataset itself, and nothing here puts the former order or visibility back, even when
// the export is cancelled afterwards.
void TFDialExportXLS::applyColumns()
{
    ControlsDisabled still(*m_dataSet);
    for (int row = 0; row < clbColonnes->count(); ++row) {
        const QListWidgetItem* entry = clbColonnes->item(row);
        db::Field* field = firstFieldLabelled(entry->text());
        if (!field)
            continue;
        // The row in the list is the field's new position. Going from the top, the positions
        // before it are already settled: for fields A B C and a list C A B, moving C to 0 gives
        // the wanted order at once.
        m_dataSet->moveField(field, row);
        field->setVisible(entry->checkState() == Qt::Checked);
    }
}

// Follows the order of the group list. The pointers belong to the dataset and are valid only while
// it keeps its fields.
QList<const db::Field*> TFDialExportXLS::groupFields() const
{
    QList<const db::Field*> fields;
    for (const QString& label : tickedEntries(clbGroupes))
        if (const db::Field* field = firstFieldLabelled(label))
            fields << field;
    return fields;
}

// Returns a reference to one function shared by all instances, so a caller can replace how the
// finished file is opened. By default the desktop's program for the file type is used.
TFDialExportXLS::Opener& TFDialExportXLS::opener()
{
    static Opener open = [](const QUrl& file) { return QDesktopServices::openUrl(file); };
    return open;
}

QString& TFDialExportXLS::outputFolderOverride()
{
    static QString folder;
    return folder;
}

// A non-empty override is used as it stands. Otherwise "TMP" is appended to the session's
// resources folder or, when that is empty, to the system's temporary folder.
QString TFDialExportXLS::outputFolder()
{
    if (!outputFolderOverride().isEmpty())
        return outputFolderOverride();
    const QString resources = Session::current().resourcesFolder;
    return QDir(resources.isEmpty() ? QDir::tempPath() : resources).filePath(QStringLiteral("TMP"));
}

// The name holds the moment to the second. If that file exists, "_2", "_3" and so on are tried
// until a free name is found.
QString TFDialExportXLS::workbookPath(const QString& folder, const QString& sheetName, const QDateTime& moment)
{
    const QString stem = fileNameOf(sheetName) + u'_' + moment.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    const QDir directory(folder);
    QString path = directory.filePath(stem + QStringLiteral(".xlsx"));
    // A workbook still open in the spreadsheet program is never written over.
    for (int number = 2; QFile::exists(path); ++number)
        path = directory.filePath(stem + QStringLiteral("_%1.xlsx").arg(number));
    return path;
}

// Returns true only when the workbook has been written and opened. A failed reading leaves as an
// exception, whereas a failed writing is shown as a message.
bool TFDialExportXLS::btExporterClick()
{
    // The disabled button also bars a second export while the first one waits in its event loop.
    if (!m_dataSet || !btExporter->isEnabled())
        return false;
    // Comes first, so that the group fields are looked up and the rows read with the dataset in
    // its new layout.
    applyColumns();
    const QList<const db::Field*> groups = groupFields();
    TExportXlsOptions options;
    options.sheetName = edNomFeuille->text();
    options.autoWidth = cbTailleAuto->isChecked();
    options.autoFilter = cbFiltreAuto->isChecked();
    options.greyTitles = cbTitreGrise->isChecked();

    btExporter->setEnabled(false);
    btAnnuler->setEnabled(false);
    // Runs on each way out, the rethrown reading error included.
    const auto enableAgain = qScopeGuard([this] {
        btExporter->setEnabled(m_dataSet != nullptr);
        btAnnuler->setEnabled(true);
    });

    // The rows, read here since the dataset lives on this thread.
    auto rows = std::make_shared<TExportXlsRows>();
    {
        db::DataSet& list = *m_dataSet;
        // The captures by reference hold because follow() returns only when the job has ended,
        // before this block is left.
        job::LocalJob reading([&](job::Progress& progress) {
            progress.setText(ReadingText);
            ControlsDisabled still(list);
            *rows = TExportXlsRows::read(list, groups, &progress);
        });
        follow(reading, this);
        // No file exists yet at this stage, so there is nothing to remove.
        if (reading.status() == job::Job::Status::Cancelled)
            return false;
        if (reading.status() == job::Job::Status::Failed)
            reading.rethrowError();
    }
    // Checked before the folder and the file are created, since a sheet cannot hold more rows than
    // this.
    if (rows->sheetRowCount() > xlsx::Sheet::maximumRows) {
        ui::messages().error(TooManyRowsText);
        return false;
    }

    const QString folder = outputFolder();
    QDir().mkpath(folder);
    const QString path = workbookPath(folder, options.sheetName, QDateTime::currentDateTime());
    // Captured by value, as the lambda runs on another thread: it has its own options and path and
    // shares ownership of the rows.
    job::ThreadJob writing([rows, options, path](job::Progress& progress) {
        progress.setText(WritingText);
        TExportXlsWorkbook::write(*rows, options, path, &progress);
    });
    follow(writing, this);
    if (writing.status() == job::Job::Status::Cancelled) {
        // Removes what a cancelled writing may have left, so that no incomplete workbook stays in
        // the folder.
        QFile::remove(path);
        return false;
    }
    if (writing.status() == job::Job::Status::Failed) {
        QFile::remove(path);
        ui::messages().error(WriteFailedText.arg(QDir::toNativeSeparators(path), writing.errorMessage()));
        return false;
    }
    // Recorded before the opening, so the path is known even when no program takes the file; the
    // workbook then stays on disk.
    m_lastFile = path;
    if (!opener()(QUrl::fromLocalFile(path))) {
        ui::messages().error(OpenFailedText.arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}
