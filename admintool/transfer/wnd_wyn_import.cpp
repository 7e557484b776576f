/*
 * Leads the user from choosing a file to a finished import into one table. Next on the file page
 * fills the two field lists and the detected separator csvs; chosenOptions later turns these and
 * the other widgets into one ImportOptions value. A CSV file passes through all four pages, while
 * other files go from the first page straight to the result page. startImport hands copies of the
 * table and options to a job that writes into a log of its own, and the finished handler merges
 * that log into m_log and ends through importEnded. Closing the dialog during a run cancels the
 * job and waits for it.
 */
#include "admintool/transfer/wnd_wyn_import.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/string_helpers.h"
#include "admintool/common/wyn_error.h"
#include "admintool/extract/ib_utils.h"
#include "admintool/transfer/csv_importer.h"
#include "admintool/transfer/csv_line_splitter.h"
#include "admintool/transfer/csv_text_file.h"
#include "admintool/transfer/event_log_view.h"
#include "admintool/transfer/raw_importer.h"
#include "admintool/transfer/transfer_file_names.h"
#include "platform/db/connection_job.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace wyn {

namespace {

// Limits the table preview too, since LoadCSVHeader splits the text held in Memo and not the file.
// With ten lines and a header, the table gets the row of names and nine data rows.
constexpr int kPreviewLines = 10;
// Item data on the bg2 entries that holds the file column number. It travels with the entry when
// the user drags it, so the row position is free to mean the target.
constexpr int kFileColumnRole = Qt::UserRole + 1;

// Indexed by radio button id, which chosenOptions casts to ImportOptions::Mode. The order here has
// to match the values of that enum.
const char* const kModeCaptions[] = {"Append", "Append and Update", "Update"};

struct PageText {
    const char* title;
    const char* subtitle;
};

// Indexed by Page, so there must be one entry per page, in the order of the enum.
const PageText kPageTexts[] = {
    {"What do you want to do?", "Choose action to perform and enter needed values and options."},
    {"Field Assignment", "Choose and assign source fields to target fields."},
    {"Import settings", "Choose how data should be imported and then press Next to start import."},
    {"Action Results", "Here you can review action results and save them to file."},
};

} // namespace

// The connection and table are copied, but log is kept as a reference and also shown by the result
// page, so the caller's log has to outlive the dialog.
Twnd_wyn_Import::Twnd_wyn_Import(const TransferConnection& connection, const ImportTable& table, TEventLog& log,
                                 QWidget* parent)
    : QDialog(parent),
      m_connection(connection),
      m_table(table),
      m_log(log)
{
    setObjectName(QStringLiteral("wnd_wyn_Import"));
    setWindowTitle(QStringLiteral("Import Wizard"));
    m_log.Clear();
    m_log.LiveScroll = true;
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_subtitle = new QLabel(this);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    m_pages = new QStackedWidget(this);
    // The order of these four calls defines the page indexes: showPage passes Page values straight
    // to the stack, so a new page needs its place here, in the enum and in kPageTexts.
    m_pages->addWidget(buildFilePage());
    m_pages->addWidget(buildAssignmentPage());
    m_pages->addWidget(buildSettingsPage());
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
    connect(m_next, &QPushButton::clicked, this, &Twnd_wyn_Import::nextClicked);
    connect(m_back, &QPushButton::clicked, this, &Twnd_wyn_Import::backClicked);
    connect(m_close, &QPushButton::clicked, this, &Twnd_wyn_Import::reject);
    // Has to come after the pages and buttons are built, because showPage reads eFile and changes
    // m_csvPanel, m_preview, m_back and m_next.
    showPage(FilePage);
    resize(620, 520);
}

// Covers destruction without a preceding reject. The job is a child of the dialog and would
// otherwise be deleted while it still runs.
Twnd_wyn_Import::~Twnd_wyn_Import()
{
    if (running()) {
        m_job->requestCancel();
        m_job->waitForFinished();
    }
}

QWidget* Twnd_wyn_Import::buildFilePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Filename:"), page), 0, 0);
    eFile = new QLineEdit(page);
    eFile->setObjectName(QStringLiteral("eFile"));
    grid->addWidget(eFile, 0, 1);
    auto* browseButton = new QToolButton(page);
    browseButton->setText(QStringLiteral("..."));
    browseButton->setToolTip(QStringLiteral("Browse"));
    grid->addWidget(browseButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Table:"), page), 1, 0);
    cbTable = new QComboBox(page);
    cbTable->setObjectName(QStringLiteral("cbTable"));
    cbTable->addItem(m_table.FTable);
    // The target is fixed by the caller; the box has this one entry and just displays it.
    cbTable->setEnabled(false);
    grid->addWidget(cbTable, 1, 1);
    layout->addLayout(grid);
    m_csvPanel = new QWidget(page);
    auto* csvLayout = new QHBoxLayout(m_csvPanel);
    csvLayout->setContentsMargins(0, 0, 0, 0);
    cbxHeader = new QCheckBox(QStringLiteral("First line is header"), m_csvPanel);
    cbxHeader->setObjectName(QStringLiteral("cbxHeader"));
    cbxHeader->setChecked(true);
    cbxAssign = new QCheckBox(QStringLiteral("Try to assign fields by name"), m_csvPanel);
    cbxAssign->setObjectName(QStringLiteral("cbxAssign"));
    cbxAssign->setChecked(true);
    cbSep = new QComboBox(m_csvPanel);
    cbSep->setObjectName(QStringLiteral("cbSep"));
    // The empty first entry is the default and leaves the choice to detectSeparator; the others
    // are passed to it as the user's wish.
    cbSep->addItems({QString(), QStringLiteral(","), QStringLiteral(";"), QStringLiteral("|")});
    cbSep->setToolTip(QStringLiteral("If not specified then detected automatically"));
    csvLayout->addWidget(cbxHeader);
    csvLayout->addWidget(cbxAssign);
    csvLayout->addWidget(new QLabel(QStringLiteral("Separator:"), m_csvPanel));
    csvLayout->addWidget(cbSep);
    csvLayout->addStretch();
    layout->addWidget(m_csvPanel);
    m_preview = new QWidget(page);
    auto* previewLayout = new QVBoxLayout(m_preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(new QLabel(QStringLiteral("Source file preview:"), m_preview));
    Memo = new QPlainTextEdit(m_preview);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    sg = new QTableWidget(m_preview);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewLayout->addWidget(Memo, 1);
    previewLayout->addWidget(sg, 1);
    layout->addWidget(m_preview, 1);
    connect(eFile, &QLineEdit::textChanged, this, &Twnd_wyn_Import::fileNameChanged);
    connect(browseButton, &QToolButton::clicked, this, &Twnd_wyn_Import::browse);
    return page;
}

QWidget* Twnd_wyn_Import::buildAssignmentPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QGridLayout(page);
    m_targetCaption = new QLabel(page);
    m_sourceCaption = new QLabel(page);
    bg1 = new QListWidget(page);
    bg1->setObjectName(QStringLiteral("bg1"));
    bg2 = new QListWidget(page);
    bg2->setObjectName(QStringLiteral("bg2"));
    for (QListWidget* list : {bg1, bg2}) {
        // InternalMove lets entries change their order within a list but not cross to the other
        // one. Row numbers are what pairs a target with a source, so dragging in either list
        // changes the assignment.
        list->setDragDropMode(QAbstractItemView::InternalMove);
        list->setDefaultDropAction(Qt::MoveAction);
    }
    layout->addWidget(m_targetCaption, 0, 0);
    layout->addWidget(m_sourceCaption, 0, 1);
    layout->addWidget(bg1, 1, 0);
    layout->addWidget(bg2, 1, 1);
    return page;
}

QWidget* Twnd_wyn_Import::buildSettingsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* modeBox = new QGroupBox(QStringLiteral("[ Mode ]"), page);
    modeBox->setObjectName(QStringLiteral("rgMode"));
    auto* modeLayout = new QVBoxLayout(modeBox);
    rgMode = new QButtonGroup(modeBox);
    for (int index = 0; index < int(std::size(kModeCaptions)); ++index) {
        auto* button = new QRadioButton(QString::fromLatin1(kModeCaptions[index]), modeBox);
        rgMode->addButton(button, index);
        modeLayout->addWidget(button);
    }
    rgMode->button(int(ImportOptions::Mode::AppendAndUpdate))->setChecked(true);
    layout->addWidget(modeBox);
    cbxUpdate = new QCheckBox(QStringLiteral("Update only null fields"), page);
    cbxUpdate->setObjectName(QStringLiteral("cbxUpdate"));
    cbxUpdate->setChecked(true);
    layout->addWidget(cbxUpdate);
    layout->addStretch();
    return page;
}

QWidget* Twnd_wyn_Import::buildResultPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    lProgress = new QLabel(lc("lc_ImportWait"), page);
    lProgress->setObjectName(QStringLiteral("lProgress"));
    lProgress->setAlignment(Qt::AlignCenter);
    layout->addWidget(lProgress);
    ELBox = new EventLogView(m_log, page);
    layout->addWidget(ELBox, 1);
    m_saveLog = new QPushButton(QStringLiteral("Save to file..."), page);
    m_saveLog->setObjectName(QStringLiteral("btSaveLog"));
    connect(m_saveLog, &QPushButton::clicked, this, &Twnd_wyn_Import::saveLog);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(m_saveLog);
    saveRow->addStretch();
    layout->addLayout(saveRow);
    return page;
}

int Twnd_wyn_Import::currentPage() const
{
    return m_pages->currentIndex();
}

bool Twnd_wyn_Import::running() const
{
    // m_job is a QPointer and becomes null once the finished job is deleted, so the null test
    // covers both the time before the first run and the time after one.
    return m_job && m_job->isRunning();
}

// Expects a valid Page value, as it indexes kPageTexts unchecked. Entering the file page also
// recomputes the CSV panels from the current name and puts the plain text preview back in place of
// the table.
void Twnd_wyn_Import::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    m_title->setText(QString::fromLatin1(kPageTexts[page].title));
    m_subtitle->setText(QString::fromLatin1(kPageTexts[page].subtitle));
    m_back->setVisible(page != FilePage);
    m_next->setVisible(page != ResultPage);
    if (page == FilePage) {
        const bool csv = QFileInfo::exists(eFile->text()) && isCsvFile();
        m_csvPanel->setVisible(csv);
        m_preview->setVisible(csv);
        Memo->setVisible(true);
        sg->setVisible(false);
    }
}

bool Twnd_wyn_Import::isCsvFile() const
{
    // suffix() takes the part after the last dot, so "list.old.CSV" counts as CSV and
    // "list.csv.raw" does not.
    return QFileInfo(eFile->text()).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0;
}

// Runs on every change of the text, including each typed character. The old preview is dropped
// first, so a name that does not exist yet leaves an empty preview and the panels as they were.
void Twnd_wyn_Import::fileNameChanged()
{
    Memo->clear();
    sg->clear();
    // QTableWidget::clear removes the items but keeps the dimensions, so rows and columns are
    // reset separately.
    sg->setRowCount(0);
    sg->setColumnCount(0);
    if (!QFileInfo::exists(eFile->text()))
        return;
    const bool csv = isCsvFile();
    m_csvPanel->setVisible(csv);
    m_preview->setVisible(csv);
    Memo->setVisible(true);
    sg->setVisible(false);
    if (csv)
        Memo->setPlainText(CsvTextFile::firstLines(eFile->text(), kPreviewLines).join(u'\n'));
}

void Twnd_wyn_Import::browse()
{
    const QString chosen = QFileDialog::getOpenFileName(
        this, QString(), eFile->text(),
        QStringLiteral("Supported files (*.csv *.raw);;Raw data files (*.raw);;CSV files (*.csv);;All files (*)"));
    // An empty result means the dialog was cancelled, and the earlier name stays. Setting a
    // different name triggers fileNameChanged through textChanged.
    if (!chosen.isEmpty())
        eFile->setText(chosen);
}

// Lists the columns in table order, which discards any reordering made earlier. The entry text
// must stay the plain column name, because chosenOptions looks the column up by it.
void Twnd_wyn_Import::LoadTargetFields()
{
    bg1->clear();
    m_targetCaption->setText(lc("lc_Target") + QStringLiteral(": ") + m_table.FTable);
    for (const db::ColumnInfo& column : m_table.columns) {
        auto* item = new QListWidgetItem(column.name, bg1);
        item->setToolTip(
            IBUtils::GetXSQLVarTypeText(column.sqlType, int(column.length), column, IBUtils::UtilsSQLDialect()));
    }
}

// Reads the first line afresh from the file, settles the separator, and rebuilds the preview table
// and the source list from it. It throws WynError for an oversized line or too many columns,
// before csvh and the lists of the source side are touched.
void Twnd_wyn_Import::LoadCSVHeader(const QString& fileName)
{
    CsvTextFile file(fileName);
    QString firstLine;
    bool tooLong = false;
    file.readBoundedLine(firstLine, tooLong);
    // A first line of megabytes or of a million separators is no table's
    // header: refused before a list item is made per column.
    if (tooLong)
        throw WynError(QStringLiteral("The first line of %1 is longer than %2 KB: it is no CSV file that can be "
                                      "imported.")
                           .arg(QFileInfo(fileName).fileName())
                           .arg(CsvTextFile::kLineBytes / 1024));
    // Kept in the member because chosenOptions passes this same separator on to the importer.
    csvs = CsvLineSplitter::detectSeparator(firstLine, cbSep->currentText());
    const QStringList firstValues = CsvLineSplitter::split(firstLine, csvs);
    if (firstValues.size() > CsvTextFile::kMaxColumns)
        throw WynError(QStringLiteral("%1 has %2 columns: a CSV file to import may have at most %3.")
                           .arg(QFileInfo(fileName).fileName())
                           .arg(firstValues.size())
                           .arg(CsvTextFile::kMaxColumns));
    csvh = FieldAssignment::columnNames(firstValues, cbxHeader->isChecked());
    QStringList lines = Memo->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    if (cbxHeader->isChecked() && !lines.isEmpty())
        lines.removeFirst();
    sg->clear();
    sg->setColumnCount(int(csvh.size()));
    // The extra row is row 0, which carries the column names in place of the hidden horizontal
    // header.
    sg->setRowCount(int(lines.size()) + 1);
    sg->horizontalHeader()->setVisible(false);
    for (int column = 0; column < csvh.size(); ++column)
        sg->setItem(0, column, new QTableWidgetItem(csvh.at(column)));
    for (int row = 0; row < lines.size(); ++row) {
        const QStringList values = CsvLineSplitter::split(lines.at(row), csvs);
        // Values beyond the named columns are left out of the preview, and a shorter line leaves
        // its last cells empty.
        for (int column = 0; column < values.size() && column < csvh.size(); ++column)
            sg->setItem(row + 1, column, new QTableWidgetItem(values.at(column)));
    }
    Memo->setVisible(false);
    sg->setVisible(true);
    m_sourceCaption->setText(lc("lc_Source") + QStringLiteral(": ") + QFileInfo(fileName).fileName());
    bg2->clear();
    for (const FieldAssignment::Source& source :
         FieldAssignment::assign(m_table.columnNames(), csvh, cbxAssign->isChecked())) {
        auto* item = new QListWidgetItem(source.caption, bg2);
        item->setData(kFileColumnRole, source.fileColumn);
    }
}

// Collects the widgets' state into a plain value. csvs comes from LoadCSVHeader, so for a CSV file
// that must have run first.
ImportOptions Twnd_wyn_Import::chosenOptions() const
{
    ImportOptions options;
    options.fileName = eFile->text();
    options.firstLineIsHeader = cbxHeader->isChecked();
    options.separator = csvs;
    for (int index = 0; index < bg2->count(); ++index)
        options.sources.append({bg2->item(index)->text(), bg2->item(index)->data(kFileColumnRole).toInt()});
    // Target entries may have been reordered too: source i still goes to the i-th target entry.
    QList<FieldAssignment::Source> byColumn(m_table.columns.size());
    // Example: the table has columns A, B, the user drags B to the top, and the sources read x, y.
    // Row 0 pairs B with x and row 1 pairs A with y, so byColumn becomes y, x, in table order
    // again. Columns without a source keep a default Source.
    for (int index = 0; index < bg1->count() && index < options.sources.size(); ++index) {
        const int column = m_table.columnIndex(bg1->item(index)->text());
        if (column >= 0)
            byColumn[column] = options.sources.at(index);
    }
    if (bg1->count() > 0)
        options.sources = byColumn;
    // checkedId is -1 when no button is checked; that falls back to the first mode and keeps the
    // caption index valid.
    const int mode = std::max(rgMode->checkedId(), 0);
    options.mode = ImportOptions::Mode(mode);
    options.modeCaption = QString::fromLatin1(kModeCaptions[mode]);
    options.updateOnlyNullFields = cbxUpdate->isChecked();
    return options;
}

void Twnd_wyn_Import::nextClicked()
{
    switch (currentPage()) {
    case FilePage:
        if (eFile->text().trimmed().isEmpty())
            return;
        // Both lists are rebuilt on each Next from this page, so going back to it and forward
        // again loses a manual assignment.
        LoadTargetFields();
        if (isCsvFile()) {
            // Comes before the page change, so an exception leaves the wizard on the file page.
            LoadCSVHeader(eFile->text());
            showPage(AssignmentPage);
        } else if (ConfirmDlg(lc("lc_ImportQuery"))) {
            showPage(ResultPage);
            startImport();
        }
        return;
    case AssignmentPage: showPage(SettingsPage); return;
    case SettingsPage:
        if (!ConfirmDlg(lc("lc_ImportQuery")))
            return;
        m_preview->setVisible(false);
        showPage(ResultPage);
        startImport();
        return;
    default: return;
    }
}

void Twnd_wyn_Import::backClicked()
{
    if (running())
        return;
    const int page = currentPage();
    // The result page returns to the start for another import, since a raw file skipped the pages
    // between. Elsewhere it is one step back.
    showPage(page == ResultPage ? FilePage : std::max(page - 1, 0));
}

void Twnd_wyn_Import::startImport()
{
    lProgress->setText(lc("lc_ImportWait"));
    lProgress->setVisible(true);
    ELBox->setVisible(false);
    m_saveLog->setVisible(false);
    m_back->setEnabled(false);
    // Set before the suffix test because importEnded computes the elapsed time from it on the
    // early path too.
    et = QDateTime::currentDateTime();
    const QString suffix = QFileInfo(eFile->text()).suffix().toLower();
    // Other suffixes start no job and get just the elapsed time in the log. Leaving before the
    // override cursor is set keeps it paired with the restore in the finished handler.
    if (suffix != u"csv" && suffix != u"raw") {
        importEnded();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Read here and captured by value, so the job works without touching the widgets.
    const ImportOptions options = chosenOptions();
    // Shared by the job's function and the finished handler, so it lives until the later of the
    // two lets go. The job's entries reach m_log and ELBox when the handler merges them.
    auto jobLog = std::make_shared<TEventLog>();
    const bool csv = suffix == u"csv";
    m_job = new db::ConnectionJob(
        m_connection.databaseName, m_connection.params,
        [table = m_table, options, jobLog, csv](db::Database& database, job::Progress& progress) {
            if (csv) {
                CsvImporter importer(database, table, options, *jobLog, &progress);
                importer.ImportCSV();
            } else {
                RawImporter importer(database, table, options.fileName, *jobLog, &progress);
                importer.ImportRaw();
            }
        },
        this);
    // The guard and the handlers are attached before start, so that no signal of a short run is
    // missed.
    m_closeGuard.watch(m_job);
    connect(m_job, &job::Job::textChanged, lProgress, &QLabel::setText);
    connect(m_job, &job::Job::finished, this, [this, jobLog](job::Job::Status status, const QString& error) {
        QApplication::restoreOverrideCursor();
        // The order shapes the log: the job's own entries, then the error of a failed run, then
        // the elapsed time from importEnded.
        m_log.AddFromEventLogToListbox(ELBox, *jobLog);
        if (status == job::Job::Status::Failed)
            m_log.AddToListBox(ELBox, TEventLogType::eltError, error, 1);
        importEnded();
        m_job->deleteLater();
    });
    m_job->start();
}

// Undoes what startImport hid and disabled, for both the job and the early path. 2500 ms since et
// is reported as 2.5 seconds.
void Twnd_wyn_Import::importEnded()
{
    const double seconds = double(et.msecsTo(QDateTime::currentDateTime())) / 1000.0;
    m_log.AddToListBox(ELBox, TEventLogType::eltInfo,
                       formatMessage(lc("lc_ElapsedTime"), StringHelpers::FormatDuration(false, false, true, seconds)),
                       1);
    lProgress->setVisible(false);
    ELBox->setVisible(true);
    m_saveLog->setVisible(true);
    m_back->setEnabled(true);
}

QString Twnd_wyn_Import::proposedLogName() const
{
    return TransferFileNames::importLogName(m_table.FTable);
}

void Twnd_wyn_Import::saveLog()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
    // Appended by the dialog when the typed name has no suffix.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(proposedLogName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_log.SaveToFile(dialog.selectedFiles().first());
}

void Twnd_wyn_Import::waitForImport()
{
    if (m_job)
        m_job->waitForFinished();
}

// The Close button, Esc and the window's close box all arrive here. Answering no keeps the dialog
// open and the import going; otherwise the call blocks until the cancelled job has ended, and then
// the dialog closes.
void Twnd_wyn_Import::reject()
{
    if (running()) {
        if (!m_closeGuard.confirmClose())
            return;
        m_job->requestCancel();
        waitForImport();
    }
    QDialog::reject();
}

} // namespace wyn
