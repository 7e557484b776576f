/*
 * Writes an export into a temporary folder, then renames the resulting files into the target's
 * folder. Progress counts two steps, the writing and the renaming, and cancellation is checked
 * before each.
 */
#include "platform/report/export_job.h"

#include "platform/report/prepared_report.h"
#include "platform/report/report_error.h"
#include "platform/report/report_export.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <system_error>

namespace report {

namespace {

// Every file of the finished export takes its place beside the target,
// replacing what was there.
void publish(const QDir& staging, const QDir& target)
{
    // One export may consist of several files, and each keeps its name when moved.
    for (const QString& name : staging.entryList(QDir::Files)) {
        std::error_code failure;
        std::filesystem::rename(staging.filePath(name).toStdU16String(), target.filePath(name).toStdU16String(),
                                failure);
        if (failure)
            throw ReportError(QStringLiteral("Export impossible vers \"%1\" : %2")
                                  .arg(target.filePath(name), QString::fromLocal8Bit(failure.message())));
    }
}

void exportPages(const PreparedReport& pages, const QString& path, const QString& title, job::Progress& progress)
{
    const QFileInfo target(path);
    progress.setText(QStringLiteral("Export de l'état vers « %1 »").arg(target.fileName()));
    progress.setProgress(0, 2);
    progress.checkCancelled();
    // The folder is created next to the target because a rename generally cannot cross file
    // systems. QTemporaryDir removes it on leaving the function, also when an exception is thrown.
    QTemporaryDir staging(target.absoluteDir().filePath(QStringLiteral(".export-XXXXXX")));
    if (!staging.isValid())
        throw ReportError(QStringLiteral("Export impossible vers \"%1\" : %2").arg(path, staging.errorString()));
    ReportExport::toFile(pages, QDir(staging.path()).filePath(target.fileName()), title);
    progress.setProgress(1, 2);
    // The last point where cancelling takes effect; the renames then run without a further check.
    progress.checkCancelled();
    publish(QDir(staging.path()), target.absoluteDir());
    progress.setProgress(2, 2);
}

} // namespace

// The pages are copied during construction, and the shared pointer lets copies of the lambda use
// that one copy.
ExportJob::ExportJob(const PreparedReport& pages, const QString& path, const QString& title, QObject* parent)
    : job::ThreadJob([copy = std::make_shared<const PreparedReport>(pages), path,
                      title](job::Progress& progress) { exportPages(*copy, path, title, progress); },
                     parent)
{}

} // namespace report
