/*
 * Runs the export from the dialog's choices to a written file or a filled clipboard. Export
 * settles the format and the path first, then a job copies the dataset into a TListExportTable and
 * hands that copy to the writer for the format. The clipboard text, the messages and the opening
 * of a viewed file wait until the job has succeeded. The format list and TListExportFormats::all()
 * share one order, so a row number stands for a format. The save dialog, the desktop opener and
 * the temporary folder are function-local statics shared by all dialogs.
 */
#include "core/framework/UListExport.h"

#include "core/framework/UListExportTable.h"
#include "core/framework/UListExportWriters.h"
#include "core/framework/UListExportXlsx.h"
#include "core/framework/UListTools.h"
#include "platform/job/local_job.h"
#include "platform/os/os_error.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

// A caption as a file name: the characters file systems refuse become "_".
QString fileNameOf(const QString& caption)
{
    // Trimming comes first, so a blank caption ends up empty and takes the name "Export". Control
    // characters are replaced too: "Ventes 01/02" gives "Ventes 01_02".
    QString name = caption.trimmed();
    for (QChar& character : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(character) || character.unicode() < 0x20)
            character = u'_';
    return name.isEmpty() ? QStringLiteral("Export") : name;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes beside the target and replaces it only at commit, so a failed write leaves
    // an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw os::OsError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
}

} // namespace

TFListExport::TFListExport(db::DataSet& rows, const QString& caption, QWidget* parent)
    : QDialog(parent),
      m_rows(rows),
      m_caption(caption)
{
    setObjectName(QStringLiteral("FListExport"));
    setWindowTitle(Caption);
    lbFormats = new QLabel(QStringLiteral("&Formats d'export :"), this);
    lstFormats = new QListWidget(this);
    lstFormats->setObjectName(QStringLiteral("lstFormats"));
    // Rows are added in the order of all(), which format() and setFormat() rely on to convert
    // between row and format.
    for (TListExportFormat format : TListExportFormats::all())
        lstFormats->addItem(TListExportFormats::label(format));
    lbFormats->setBuddy(lstFormats);
    rbSave = new QRadioButton(QStringLiteral("Enregi&strer un fichier"), this);
    rbView = new QRadioButton(QStringLiteral("&Voir uniquement"), this);
    rbSave->setChecked(true);
    btExporter = new QPushButton(QStringLiteral("&Exporter"), this);
    btAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    btExporter->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btExporter);
    buttons->addWidget(btAnnuler);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbFormats);
    layout->addWidget(lstFormats);
    layout->addWidget(rbSave);
    layout->addWidget(rbView);
    layout->addLayout(buttons);

    connect(lstFormats, &QListWidget::currentRowChanged, this, [this] { updateDestination(); });
    // The dialog closes only after a finished export; when the user gives up or cancels, it stays
    // open with the choices kept.
    connect(btExporter, &QPushButton::clicked, this, [this] {
        if (Export())
            accept();
    });
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // Done after the connections, so that selecting the first row also runs updateDestination().
    setFormat(TListExportFormat::Excel);
}

TListExportFormat TFListExport::format() const
{
    // With no row selected, currentRow() is -1 and value() falls back to Excel.
    return TListExportFormats::all().value(lstFormats->currentRow(), TListExportFormat::Excel);
}

void TFListExport::setFormat(TListExportFormat format)
{
    lstFormats->setCurrentRow(int(TListExportFormats::all().indexOf(format)));
}

void TFListExport::updateDestination()
{
    // Only the enabled state changes: the checked button survives a pass through the clipboard
    // format.
    const bool file = TListExportFormats::writesFile(format());
    rbSave->setEnabled(file);
    rbView->setEnabled(file);
}

QString TFListExport::targetFile()
{
    const TListExportFormat chosen = format();
    const QString name = fileNameOf(m_caption) + u'.' + TListExportFormats::extension(chosen);
    // Viewing asks nothing: the same caption and format give the same path in the run's folder, so
    // a later view replaces the earlier file.
    if (rbView->isChecked())
        return QDir(viewFolder()).filePath(name);
    return fileChooser()(this, TListExportFormats::fileFilter(chosen), name);
}

bool TFListExport::Export()
{
    const TListExportFormat chosen = format();
    QString path;
    if (TListExportFormats::writesFile(chosen)) {
        path = targetFile();
        // An empty path means the save dialog was dismissed; nothing has been read yet.
        if (path.isEmpty())
            return false;
    }
    QString copied;
    // The job uses this function's locals by reference, so they must outlive it. The clipboard
    // text leaves through "copied" and is set only after success.
    job::LocalJob exporting([&](job::Progress& progress) {
        const TListExportTable table = TListExportTable::read(m_rows, m_caption, &progress);
        if (chosen == TListExportFormat::Clipboard)
            copied = TListExportWriters::clipboardText(table);
        else if (chosen == TListExportFormat::Excel)
            TListExportXlsx::write(table, path, &progress);
        else
            writeBytes(path, TListExportWriters::document(chosen, table));
    });
    ui::JobProgressDialog::follow(&exporting, ProgressText, this);
    if (!exporting.exec()) {
        // A cancel is an ordinary false, whereas a failure inside the job is raised again here for
        // the caller.
        if (exporting.status() == job::Job::Status::Cancelled)
            return false;
        exporting.rethrowError();
    }
    // Empty after a clipboard export; a cancelled or failed one keeps the previous value.
    m_lastFile = path;
    if (chosen == TListExportFormat::Clipboard) {
        QGuiApplication::clipboard()->setText(copied);
        ui::messages().information(CopiedText);
    } else if (rbView->isChecked() && !opener()(QUrl::fromLocalFile(path))) {
        // The file is already written, so a missing viewer only brings a warning with its path and
        // the export still counts as done.
        ui::messages().warning(NoViewerText.arg(QFileInfo(path).suffix(), QDir::toNativeSeparators(path)));
    }
    return true;
}

void TFListExport::Show(db::DataSet& rows, const QString& caption, QWidget* parent)
{
    TFListExport dialog(rows, caption, parent);
    dialog.exec();
}

void TFListExport::offerInLists()
{
    TListTools::listExporter() = &TFListExport::Show;
}

TFListExport::FileChooser& TFListExport::fileChooser()
{
    // getSaveFileName returns an empty string on cancel, which Export takes as giving up.
    static FileChooser chooser = [](QWidget* parent, const QString& filter, const QString& proposed) {
        return QFileDialog::getSaveFileName(parent, SaveTitle, proposed, filter);
    };
    return chooser;
}

TFListExport::Opener& TFListExport::opener()
{
    static Opener open = [](const QUrl& file) { return QDesktopServices::openUrl(file); };
    return open;
}

QString TFListExport::viewFolder()
{
    // Made on first use, readable by the user alone, removed when the run ends.
    static std::unique_ptr<QTemporaryDir> folder;
    // A folder that could not be created is tried again at the next call instead of failing for
    // the rest of the run.
    if (!folder || !folder->isValid())
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tamro-export-XXXXXX"));
    if (!folder->isValid())
        throw os::OsError(QStringLiteral("Impossible de créer le dossier temporaire : %1").arg(folder->errorString()));
    return folder->path();
}
