/*
 * Saves and opens layouts and cubes, and exports the grid to a workbook, on behalf of the pivot
 * grid it is a child of. The ask methods get a path from a chooser and hand it to the method that
 * does the work; an empty path ends the command silently. Files are written to a temporary path
 * supplied by FileReplacement and take the chosen name only at commit, the last step of each save.
 * Layout commands and cube opening run at once and raise errors that the ask methods turn into
 * messages. Cube saving and export start a job, and follow reports its failure.
 */
#include "platform/cube/widgets/pivot_file_commands.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/cube_file.h"
#include "platform/cube/cube_file_error.h"
#include "platform/cube/layout_error.h"
#include "platform/cube/slice.h"
#include "platform/cube/widgets/file_replacement.h"
#include "platform/cube/widgets/file_write_error.h"
#include "platform/cube/widgets/grid_export.h"
#include "platform/cube/widgets/pivot_grid.h"
#include "platform/job/thread_job.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"
#include "platform/xlsx/xlsx_error.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <limits>
#include <memory>

namespace cube {

namespace {

// Gives the path as the user knows it, with the platform's separators. The messages are built with
// this form, and follow searches for the same form in them.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Reads a file into memory, refusing one that is larger than limit before any byte is loaded. A
// file of exactly limit bytes is accepted.
QByteArray readWhole(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CubeFileError("lecture impossible");
    if (file.size() > limit)
        throw CubeFileError("le fichier est trop grand");
    return file.readAll();
}

// Raises unless every byte was taken and flushed. Without the flush, a full disk could go
// unnoticed here, since QFile buffers its writes. The message names target, the file the user
// chose, and not the temporary one being written.
void writeOrFail(QFile& file, const QByteArray& bytes, const QString& target)
{
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw FileWriteError(QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(shown(target)).toStdString());
}

} // namespace

// Being a child of the grid, this object and its actions are deleted with it. The actions are
// plain QObject children too, which is why follow filters its children by job type.
PivotFileCommands::PivotFileCommands(PivotGrid& grid) : QObject(&grid), m_grid(grid)
{
    m_saveLayout = new QAction(QStringLiteral("Enregistrer le schéma..."), this);
    m_openLayout = new QAction(QStringLiteral("Ouvrir un schéma..."), this);
    m_saveCube = new QAction(QStringLiteral("Enregistrer le cube..."), this);
    m_openCube = new QAction(QStringLiteral("Ouvrir un cube..."), this);
    m_export = new QAction(QStringLiteral("Exporter vers Excel..."), this);
    connect(m_saveLayout, &QAction::triggered, this, &PivotFileCommands::askSaveLayout);
    connect(m_openLayout, &QAction::triggered, this, &PivotFileCommands::askOpenLayout);
    connect(m_saveCube, &QAction::triggered, this, &PivotFileCommands::askSaveCube);
    connect(m_openCube, &QAction::triggered, this, &PivotFileCommands::askOpenCube);
    connect(m_export, &QAction::triggered, this, &PivotFileCommands::askExport);
}

// The file object is declared after the replacement, so when an error is raised it is closed
// before the replacement is destroyed.
void PivotFileCommands::saveLayout(const QString& path) const
{
    const QByteArray text = m_grid.captureLayout().toText().toUtf8();
    FileReplacement replacement(path);
    QFile file(replacement.temporaryPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileWriteError(QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(shown(path)).toStdString());
    writeOrFail(file, text, path);
    // Closed before the commit, because some platforms refuse to rename a file that is still open.
    file.close();
    replacement.commit();
}

void PivotFileCommands::openLayout(const QString& path)
{
    // A UTF-8 character takes up to four bytes, so the byte limit is four times the text limit and
    // does not refuse accented text that is short enough.
    const QByteArray bytes = readWhole(path, Layout::maximumTextSize * 4);
    m_grid.applyLayout(Layout::fromText(QString::fromUtf8(bytes)));
}

void PivotFileCommands::openCube(const QString& path)
{
    CubeFile::Contents contents = CubeFile::read(readWhole(path, std::numeric_limits<qint64>::max()));
    const Layout layout = Layout::fromText(contents.layoutText);
    {
        // The layout is tried on a copy first, so that a file whose layout does
        // not fit its data leaves the grid as it was.
        CubeData trial;
        // The store is passed without a move, because the real load below still needs it. The
        // trial objects are gone by then, as their block ends first.
        trial.load(contents.store);
        Slice trialSlice(trial);
        PivotGrid trialGrid(trialSlice);
        trialGrid.applyLayout(layout);
    }
    // The data must be loaded before the layout, whose fields are looked up in it.
    m_grid.data().load(std::move(contents.store));
    m_grid.applyLayout(layout);
}

job::Job* PivotFileCommands::saveCube(const QString& path)
{
    // The store and the layout are taken here, before the thread starts, so the work never reads
    // the grid or its data.
    auto store = std::make_shared<CubeStore>(m_grid.data().store());
    const QString layoutText = m_grid.captureLayout().toText();
    auto* saving = new job::ThreadJob(
        [store, layoutText, path](job::Progress& progress) mutable {
            // The job outlives its work, and its function with it. Moving the pointer into a local
            // frees the copied store when the work ends; it also means the function can run only
            // once.
            const std::shared_ptr<CubeStore> data = std::move(store); // released when the work ends
            progress.setText(QStringLiteral("Enregistrement du cube"));
            FileReplacement replacement(path);
            QFile file(replacement.temporaryPath());
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw FileWriteError(
                    QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(shown(path)).toStdString());
            // A CubeFileError carries no path here, so it is replaced by a message naming the
            // file. Other exceptions pass through untouched.
            try {
                CubeFile::write(file, *data, layoutText, [&progress](int done, int total) {
                    progress.checkCancelled();
                    progress.setProgress(done, total);
                });
                if (!file.flush())
                    throw CubeFileError("écriture impossible");
            } catch (const CubeFileError&) {
                throw FileWriteError(
                    QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(shown(path)).toStdString());
            }
            file.close();
            // Last point at which a cancellation can take effect; after the commit the chosen file
            // has been replaced.
            progress.checkCancelled();
            replacement.commit();
        },
        this);
    follow(saving, QStringLiteral("Enregistrement du cube"), path);
    return saving;
}

job::Job* PivotFileCommands::exportToExcel(const QString& path)
{
    // The export object is built from the grid before the job starts, so the thread works on it
    // and not on the widget. As in saveCube, the work takes the only lasting reference to it.
    auto grid = std::make_shared<GridExport>(m_grid);
    auto* exporting = new job::ThreadJob(
        [grid, path](job::Progress& progress) mutable {
            const std::shared_ptr<GridExport> shownGrid = std::move(grid);
            progress.setText(QStringLiteral("Export vers Excel"));
            FileReplacement replacement(path);
            try {
                shownGrid->write(replacement.temporaryPath(), &progress);
            } catch (const xlsx::XlsxError&) {
                throw FileWriteError(
                    QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(shown(path)).toStdString());
            }
            progress.checkCancelled();
            replacement.commit();
        },
        this);
    follow(exporting, QStringLiteral("Export vers Excel"), path);
    return exporting;
}

// Shared end of both job commands. The connection, the dialog and jobStarted all come before
// start, so no listener can miss the end of a very short job. Only a failure shows a message; a
// success or a cancellation shows none. A message that already names the file is shown as it is,
// otherwise the path is put in front of it.
void PivotFileCommands::follow(job::Job* job, const QString& title, const QString& path)
{
    connect(job, &job::Job::finished, this, [path](job::Job::Status status, const QString& message) {
        if (status == job::Job::Status::Failed)
            ui::messages().error(
                message.contains(shown(path))
                    ? message
                    : QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(shown(path), message));
    });
    // Each job is kept until the next one starts, so that its end can still be read.
    for (job::Job* earlier : findChildren<job::Job*>(Qt::FindDirectChildrenOnly)) {
        // A job still running is left alone, so a second save can start while the first is at
        // work.
        if (earlier != job && earlier->isFinished())
            delete earlier;
    }
    ui::JobProgressDialog::follow(job, title, &m_grid);
    emit jobStarted(job);
    job->start();
}

// Appends the suffix unless the name already ends with it in any case: "ventes" becomes
// "ventes.cube", "ventes.CUBE" stays, and "ventes.v2" becomes "ventes.v2.cube". An empty path
// stays empty, so a cancelled choice is not turned into a file called ".cube".
QString PivotFileCommands::withSuffix(const QString& path, const QString& suffix)
{
    if (path.isEmpty() || QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + suffix;
}

// A replaced chooser has its suffix added by withSuffix; the file dialog adds it itself. Both
// return an empty path on cancel.
QString PivotFileCommands::chooseSave(const QString& folder, const QString& filter, const QString& suffix) const
{
    if (m_chooseSave)
        return withSuffix(m_chooseSave(folder, filter), suffix);
    QFileDialog dialog(&m_grid, QString(), folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix); // the dialog then asks before replacing the file with its suffix
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString PivotFileCommands::chooseOpen(const QString& folder, const QString& filter) const
{
    if (m_chooseOpen)
        return m_chooseOpen(folder, filter);
    return QFileDialog::getOpenFileName(&m_grid, QString(), folder, filter);
}

void PivotFileCommands::askSaveLayout()
{
    const QString path = chooseSave(m_grid.layoutFolder(), layoutFilter, QStringLiteral("cubelayout"));
    if (path.isEmpty())
        return;
    try {
        saveLayout(path);
    } catch (const FileWriteError& error) {
        ui::messages().error(QString::fromStdString(error.what()));
    }
}

// The two errors get different messages: CubeFileError means the file could not be read or was too
// large, LayoutError that its content was refused.
void PivotFileCommands::askOpenLayout()
{
    const QString path = chooseOpen(m_grid.layoutFolder(), layoutFilter);
    if (path.isEmpty())
        return;
    try {
        openLayout(path);
    } catch (const CubeFileError& error) {
        ui::messages().error(QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2.")
                                 .arg(shown(path), QString::fromStdString(error.what())));
    } catch (const LayoutError& error) {
        ui::messages().error(QStringLiteral("Le fichier « %1 » n'est pas un schéma d'analyse lisible (%2).")
                                 .arg(shown(path), QString::fromStdString(error.what())));
    }
}

// Needs no error handling of its own: failures occur inside the job and are shown by follow.
void PivotFileCommands::askSaveCube()
{
    const QString path = chooseSave(m_grid.cubeFolder(), cubeFilter, QStringLiteral("cube"));
    if (!path.isEmpty())
        saveCube(path);
}

void PivotFileCommands::askOpenCube()
{
    const QString path = chooseOpen(m_grid.cubeFolder(), cubeFilter);
    if (path.isEmpty())
        return;
    try {
        openCube(path);
    } catch (const CubeFileError& error) {
        ui::messages().error(QStringLiteral("Le fichier « %1 » n'est pas un cube d'analyse lisible : %2.")
                                 .arg(shown(path), QString::fromStdString(error.what())));
    } catch (const LayoutError& error) {
        // Here the cube itself was read, and it is the layout stored with it that was refused.
        ui::messages().error(QStringLiteral("Le schéma du cube « %1 » est illisible (%2).")
                                 .arg(shown(path), QString::fromStdString(error.what())));
    }
}

// Like askSaveCube, it leaves the reporting of errors to follow.
void PivotFileCommands::askExport()
{
    const QString path = chooseSave(m_grid.exportFolder(), exportFilter, QStringLiteral("xlsx"));
    if (!path.isEmpty())
        exportToExcel(path);
}

} // namespace cube
