/*
 * Leads from a page of choices to a page of results and runs the export between them as a job with
 * its own attachment. prepare fills the widgets, nextClicked checks them, and startExport hands
 * the job a copy of the choices. Count and print rows come back in an outcome shared by the job's
 * work and its finished handler, which reads it once the work is over. exportEnded then writes the
 * closing line, whichever way the run went. For the remembered folder to count, loadInitialFolder
 * must precede prepare.
 */
#include "admintool/transfer/wnd_wyn_export.h"

#include "admintool/common/ini_file.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/string_helpers.h"
#include "admintool/transfer/export_runner.h"
#include "admintool/transfer/transfer_file_names.h"
#include "platform/db/connection_job.h"
#include "platform/ui/code_editor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace wyn {

namespace {

// Loading and saving have to use the same key, under the section kSectionName.
const QString kFolderKey = QStringLiteral("InitialDir");

struct TypeEntry {
    ExportOptions::Type type;
    const char* caption;
    const char* filter;
};

// The index of an entry is also the id of its radio button, and typeChosen, typeCaption, browse
// and chosenOptions look entries up by it.
const TypeEntry kTypes[] = {
    {ExportOptions::Type::CSV, "CSV", "CSV files (*.csv)"},
    {ExportOptions::Type::Raw, "Raw", "Raw data files (*.raw)"},
    {ExportOptions::Type::XML, "XML", "XML files (*.xml)"},
    {ExportOptions::Type::Printer, "Printer", "All files (*)"},
};

// browse preselects a filter by its text, so these must be spelled exactly as in kTypes.
const QString kSaveFilter =
    QStringLiteral("CSV files (*.csv);;Raw data files (*.raw);;XML files (*.xml);;All files (*)");

// What the job's work leaves for the window once it has ended.
struct ExportOutcome {
    // Set after a failed or cancelled run too, to the rows done by then.
    qint64 rows = 0;
    // Filled only when the run ended without an exception.
    PrintRows printRows;
};

void showPreview(const PrintRows& rows, QWidget* parent)
{
    // Declared ahead of the dialog, which may ask for painting repeatedly, for instance after a
    // change of the page setup, and uses the document each time.
    std::unique_ptr<QTextDocument> document(rows.toDocument());
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document](QPrinter* target) { document->print(target); });
    preview.exec();
}

} // namespace

// Returns a reference to one handler shared by all export wizards, so that assigning to it
// replaces the print preview for the whole process.
Twnd_wyn_Export::PreviewHandler& Twnd_wyn_Export::previewHandler()
{
    static PreviewHandler handler = showPreview;
    return handler;
}

Twnd_wyn_Export::Twnd_wyn_Export(const TransferConnection& connection, QWidget* parent)
    : QDialog(parent),
      m_connection(connection)
{
    setObjectName(QString::fromLatin1(kSectionName));
    setWindowTitle(QStringLiteral("Export Wizard"));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    m_title = new QLabel(header);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_subtitle = new QLabel(header);
    headerLayout->addWidget(m_title);
    headerLayout->addWidget(m_subtitle);
    layout->addWidget(header);
    m_pages = new QStackedWidget(this);
    // The order gives the page numbers showPage works with: 0 for the choices, 1 for the results.
    m_pages->addWidget(buildChoicePage());
    m_pages->addWidget(buildResultPage());
    layout->addWidget(m_pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_back = new QPushButton(QStringLiteral("< &Back"), this);
    m_back->setObjectName(QStringLiteral("btBack"));
    m_next = new QPushButton(QStringLiteral("&Next >"), this);
    m_next->setObjectName(QStringLiteral("btNext"));
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("btClose"));
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    connect(m_next, &QPushButton::clicked, this, &Twnd_wyn_Export::nextClicked);
    connect(m_back, &QPushButton::clicked, this, &Twnd_wyn_Export::backClicked);
    // Goes to reject like the Escape key and the title bar's close button, so the question about a
    // running export is asked on each of these ways.
    connect(m_close, &QPushButton::clicked, this, &Twnd_wyn_Export::reject);
    // Comes last because it sets the header labels and the buttons made above.
    showPage(0);
    resize(560, 520);
}

Twnd_wyn_Export::~Twnd_wyn_Export()
{
    // A cancel is just a request. Without the wait the job could still be working while the window
    // and the label it reports to are destroyed.
    if (running()) {
        m_job->requestCancel();
        m_job->waitForFinished();
    }
}

QWidget* Twnd_wyn_Export::buildChoicePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Exported statement:"), page));
    SQLMemo = new ui::CodeEditor(page);
    SQLMemo->setObjectName(QStringLiteral("SQLMemo"));
    SQLMemo->setLanguage(ui::CodeEditor::Language::Sql);
    SQLMemo->setReadOnly(true);
    layout->addWidget(SQLMemo, 1);
    auto* typeBox = new QGroupBox(QStringLiteral(" Export type "), page);
    typeBox->setObjectName(QStringLiteral("rg"));
    auto* typeLayout = new QHBoxLayout(typeBox);
    rg = new QButtonGroup(typeBox);
    for (int index = 0; index < int(std::size(kTypes)); ++index) {
        auto* button = new QRadioButton(QString::fromLatin1(kTypes[index].caption), typeBox);
        // No button is checked at first, so checkedId() is -1 until the user chooses; the readers
        // of it have to allow for that.
        rg->addButton(button, index);
        typeLayout->addWidget(button);
    }
    // Sent for clicks, not for changes made by code.
    connect(rg, &QButtonGroup::idClicked, this, &Twnd_wyn_Export::typeChosen);
    layout->addWidget(typeBox);
    layout->addWidget(buildCsvGroup());
    layout->addWidget(buildFilePanel());
    return page;
}

QWidget* Twnd_wyn_Export::buildCsvGroup()
{
    gbCSV = new QGroupBox(QStringLiteral(" CSV settings "), this);
    gbCSV->setObjectName(QStringLiteral("gbCSV"));
    auto* grid = new QGridLayout(gbCSV);
    grid->addWidget(new QLabel(QStringLiteral("Separator:"), gbCSV), 0, 0);
    cbSep = new QComboBox(gbCSV);
    cbSep->setObjectName(QStringLiteral("cbSep"));
    // typeChosen selects the entry at index 1, the ";", so the order matters.
    cbSep->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral("<TAB>")});
    grid->addWidget(cbSep, 0, 1);
    cbxQuote = new QCheckBox(QStringLiteral("Quote strings"), gbCSV);
    cbxQuote->setObjectName(QStringLiteral("cbxQuote"));
    cbxTrim = new QCheckBox(QStringLiteral("Trim strings"), gbCSV);
    cbxTrim->setObjectName(QStringLiteral("cbxTrim"));
    cbxTrim->setChecked(true);
    cbxCross = new QCheckBox(QStringLiteral("2D Pivot table "), gbCSV);
    cbxCross->setObjectName(QStringLiteral("cbxCross"));
    grid->addWidget(cbxQuote, 1, 0);
    grid->addWidget(cbxTrim, 1, 1);
    grid->addWidget(cbxCross, 2, 0);
    // Pointers to the members let one loop create the three boxes, so a further field would need
    // just another line here.
    const struct {
        QComboBox** box;
        const char* name;
        const char* caption;
    } lists[] = {{&cbHorz, "cbHorz", "Horizontal cell field"},
                 {&cbVert, "cbVert", "Vertical cell field"},
                 {&cbCross, "cbCross", "Value cell field"}};
    int row = 3;
    for (const auto& list : lists) {
        grid->addWidget(new QLabel(QString::fromLatin1(list.caption), gbCSV), row, 0);
        *list.box = new QComboBox(gbCSV);
        (*list.box)->setObjectName(QString::fromLatin1(list.name));
        (*list.box)->setEnabled(false);
        // The label above takes the same row; the increment after use gives rows 3, 4 and 5.
        grid->addWidget(*list.box, row++, 1);
        // The lists start disabled and follow the check box, since they mean something only for a
        // pivot.
        connect(cbxCross, &QCheckBox::toggled, *list.box, &QWidget::setEnabled);
    }
    // Hidden until typeChosen sees CSV.
    gbCSV->setVisible(false);
    return gbCSV;
}

QWidget* Twnd_wyn_Export::buildFilePanel()
{
    pFile = new QWidget(this);
    pFile->setObjectName(QStringLiteral("pFile"));
    auto* layout = new QHBoxLayout(pFile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Filename:"), pFile));
    eFile = new QLineEdit(pFile);
    eFile->setObjectName(QStringLiteral("eFile"));
    layout->addWidget(eFile, 1);
    auto* browseButton = new QToolButton(pFile);
    browseButton->setText(QStringLiteral("..."));
    browseButton->setToolTip(QStringLiteral("Browse"));
    connect(browseButton, &QToolButton::clicked, this, &Twnd_wyn_Export::browse);
    layout->addWidget(browseButton);
    return pFile;
}

QWidget* Twnd_wyn_Export::buildResultPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    Progress = new QLabel(QStringLiteral("Processing...please wait"), page);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setAlignment(Qt::AlignCenter);
    Progress->setFrameShape(QFrame::StyledPanel);
    Progress->setWordWrap(true);
    layout->addWidget(Progress, 1);
    return page;
}

void Twnd_wyn_Export::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    if (page == 0) {
        m_title->setText(QStringLiteral("What do you want to do?"));
        m_subtitle->setText(QStringLiteral("Choose export options and file for export, then press [Next]"));
    } else {
        m_title->setText(QStringLiteral("Action Results"));
        m_subtitle->setText(QStringLiteral("Here you can review action results."));
    }
    // Next and Back exclude each other: a new run starts from the choices, and Back shows on the
    // results, where startExport disables it during a run.
    m_next->setVisible(page == 0);
    m_back->setVisible(page == 1);
}

void Twnd_wyn_Export::loadInitialFolder()
{
    if (m_connection.settingsFileName.isEmpty())
        return;
    IniFile settings;
    settings.load(m_connection.settingsFileName);
    m_initialFolder = settings.readString(QString::fromLatin1(kSectionName), kFolderKey);
}

void Twnd_wyn_Export::saveInitialFolder() const
{
    if (m_connection.settingsFileName.isEmpty())
        return;
    IniFile settings;
    // Loads the whole file before writing the one value, so that saving keeps the other settings.
    settings.load(m_connection.settingsFileName);
    settings.writeString(QString::fromLatin1(kSectionName), kFolderKey, m_initialFolder);
    settings.save(m_connection.settingsFileName);
}

void Twnd_wyn_Export::prepare(const QString& title, const QString& statement, const StatementDescription& description)
{
    // Cleaned before the folder is joined on; afterwards the folder's own separators would be
    // replaced as well.
    FName = TransferFileNames::safeName(description.singleTable.isEmpty() ? title : description.singleTable);
    if (!m_initialFolder.isEmpty())
        FName = QDir(m_initialFolder).filePath(FName);
    eFile->setText(FName);
    SQLMemo->setText(statement);
    const QStringList names = description.nonBlobColumnNames();
    for (QComboBox* list : {cbHorz, cbVert, cbCross}) {
        list->clear();
        list->addItems(names);
        // Adding items to an empty box selects the first one. Clearing the selection leaves the
        // field names empty until the user picks them.
        list->setCurrentIndex(-1);
    }
}

void Twnd_wyn_Export::typeChosen(int typeIndex)
{
    const ExportOptions::Type type = kTypes[typeIndex].type;
    // Works on the current text, so a folder or name the user has typed survives a change of type.
    eFile->setText(TransferFileNames::withExtension(eFile->text(), type));
    gbCSV->setVisible(type == ExportOptions::Type::CSV);
    pFile->setVisible(type != ExportOptions::Type::Printer);
    // Each choice of a type resets the separator to ";", even one the user had changed.
    cbSep->setCurrentIndex(1);
}

QString Twnd_wyn_Export::typeCaption() const
{
    const int index = rg->checkedId();
    return index < 0 ? QString() : QString::fromLatin1(kTypes[index].caption);
}

void Twnd_wyn_Export::browse()
{
    // Without a chosen type the id is -1, which becomes entry 0, the CSV filter.
    const int index = std::max(rg->checkedId(), 0);
    QString selected = QString::fromLatin1(kTypes[index].filter);
    const QString chosen = QFileDialog::getSaveFileName(this, QString(), eFile->text(), kSaveFilter, &selected);
    // A cancelled dialog returns an empty string and must not wipe the name already there.
    if (!chosen.isEmpty())
        eFile->setText(chosen);
}

// Takes a snapshot of the widgets as plain values, so the job can work from it without touching
// the window.
ExportOptions Twnd_wyn_Export::chosenOptions() const
{
    ExportOptions options;
    options.statement = SQLMemo->text();
    // None marks that no type is chosen, which nextClicked takes as a reason to stay on the page.
    options.type = rg->checkedId() < 0 ? ExportOptions::Type::None : kTypes[rg->checkedId()].type;
    options.fileName = eFile->text();
    options.csv.separator = CsvOptions::separatorOfEntry(cbSep->currentIndex(), cbSep->currentText());
    options.csv.quoteStrings = cbxQuote->isChecked();
    options.csv.trimStrings = cbxTrim->isChecked();
    options.pivot = cbxCross->isChecked();
    options.horizontalField = cbHorz->currentText();
    options.verticalField = cbVert->currentText();
    options.valueField = cbCross->currentText();
    return options;
}

void Twnd_wyn_Export::nextClicked()
{
    const ExportOptions options = chosenOptions();
    if (options.statement.trimmed().isEmpty() || options.type == ExportOptions::Type::None)
        return;
    // A printer run needs no file name, and its file panel is hidden.
    if (options.type != ExportOptions::Type::Printer && options.fileName.trimmed().isEmpty())
        return;
    showPage(1);
    startExport();
}

void Twnd_wyn_Export::backClicked()
{
    if (!running())
        showPage(0);
}

// m_job is tested first because there is no job before the first export.
bool Twnd_wyn_Export::running() const
{
    return m_job && m_job->isRunning();
}

void Twnd_wyn_Export::startExport()
{
    ExportOptions options = chosenOptions();
    Progress->setText(formatMessage(lc("lc_ExportData"), typeCaption()));
    et = QDateTime::currentDateTime();
    // Reset here so that a refused pivot reports 0 records and not the count of the run before.
    m_rows = 0;
    // Checked before the cursor and the Back button are changed, as no finished handler would
    // follow to restore them.
    if (options.type == ExportOptions::Type::CSV && options.pivot && !options.pivotFieldsValid()) {
        ErrorDlg(lc("lc_PivotError"));
        // The box has already been shown, so no error text is passed; the closing line still
        // appears.
        exportEnded(QString(), false);
        return;
    }
    // The cursor and the Back button are put back in the finished handler.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_back->setEnabled(false);
    auto outcome = std::make_shared<ExportOutcome>();
    m_job = new db::ConnectionJob(
        m_connection.databaseName, m_connection.params,
        [options, outcome](db::Database& database, job::Progress& progress) {
            ExportRunner runner(database, options, &progress);
            try {
                outcome->rows = runner.run();
            } catch (...) {
                // Keeps the count reached so far, then passes the exception on so that the job
                // still learns of the failure.
                outcome->rows = runner.rowsDone();
                throw;
            }
            outcome->printRows = runner.printRows();
        },
        this);
    // Ties the job to the guard that reject asks before it closes the window.
    m_closeGuard.watch(m_job);
    connect(m_job, &job::Job::textChanged, Progress, &QLabel::setText);
    connect(m_job, &job::Job::finished, this,
            [this, outcome, type = options.type](job::Job::Status status, const QString& error) {
                // Restored before exportEnded, which may open an error box; the user would
                // otherwise face it with a wait cursor.
                QApplication::restoreOverrideCursor();
                m_back->setEnabled(true);
                m_rows = outcome->rows;
                // A cancelled run passes no error text, so it ends with its count and without a
                // box.
                exportEnded(status == job::Job::Status::Failed ? error : QString(),
                            status == job::Job::Status::Succeeded);
                if (status == job::Job::Status::Succeeded && type == ExportOptions::Type::Printer) {
                    // The title is filled in here, as the work has no access to FName.
                    outcome->printRows.title = FName;
                    previewHandler()(outcome->printRows, this);
                }
                // The job is the sender of the signal being handled, so its deletion is put off
                // until control is back in the event loop.
                m_job->deleteLater();
            });
    // Started after the connections are made, so no signal is missed.
    m_job->start();
}

void Twnd_wyn_Export::exportEnded(const QString& error, bool)
{
    // A bare name gives the current working directory. The folder is remembered after a failed run
    // too, as long as the name is not blank.
    const QString folder = QFileInfo(eFile->text()).absolutePath();
    if (!eFile->text().trimmed().isEmpty())
        m_initialFolder = folder;
    // Milliseconds to seconds: 1500 becomes 1.5.
    const double seconds = double(et.msecsTo(QDateTime::currentDateTime())) / 1000.0;
    // Written before the error box opens, so the count is already in the window behind it.
    Progress->setText(
        formatMessage(lc("lc_ExportFinish"), m_rows, StringHelpers::FormatDuration(false, false, true, seconds)));
    if (!error.isEmpty())
        ErrorDlg(error);
}

// Blocks the calling thread until the job's work is over, and returns at once when no export was
// started. The closing line may still wait in the event queue then.
void Twnd_wyn_Export::waitForExport()
{
    if (m_job)
        m_job->waitForFinished();
}

void Twnd_wyn_Export::reject()
{
    if (running()) {
        // A no leaves both the window and the export as they are.
        if (!m_closeGuard.confirmClose())
            return;
        m_job->requestCancel();
        // The dialog closes only after the work has stopped, which can take as long as the job
        // needs to notice the request.
        waitForExport();
    }
    QDialog::reject();
}

} // namespace wyn
