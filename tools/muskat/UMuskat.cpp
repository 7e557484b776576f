/*
 * Finds the server ini file and the domain files, then merges the files into each configured
 * database in turn. Run passes every non-empty database name to ImportIntoDatabase, which uses one
 * attachment and one transaction for all the files of that database. A file that fails with an
 * outcome is reported and the loop goes on, while a database error that reaches ImportIntoDatabase
 * ends the work for that database only.
 */
#include "tools/muskat/UMuskat.h"

#include "modules/analysis/domainfile/AnalysisDomainDatasets.h"
#include "modules/analysis/domainfile/AnalysisDomainFile.h"
#include "modules/analysis/domainfile/AnalysisDomainMerger.h"
#include "platform/db/database_error.h"
#include "platform/db/transaction.h"
#include "tools/common/utility_settings.h"
#include "tools/muskat/MuskatDatabaseRunner.h"
#include "tools/muskat/MuskatMessageSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString TMuskatImporter::kIniNotFoundMessage = QStringLiteral("Fichier ini non trouvé");

namespace {

// The installations were made on Windows, where names compare without case.
QString childWithoutCase(const QDir& folder, const QString& name, QDir::Filters kind)
{
    // The exact spelling wins. The listing is searched for another case only when that spelling is
    // absent.
    if (folder.exists(name))
        return folder.filePath(name);
    for (const QString& entry : folder.entryList(kind | QDir::NoDotAndDotDot | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return {};
}

analysis::AnalysisDomainMerger::Outcome mergeFile(analysis::AnalysisDomainMerger& merger, QFile& file)
{
    using Outcome = analysis::AnalysisDomainMerger::Outcome;
    // The shift by 20 turns megabytes into bytes: a limit of 3 would give 3145728. The size is
    // tested before readAll, so an oversized file is never loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (analysis::AnalysisDomainFile::kMaximumFileMegabytes << 20))
        return Outcome::Failed;
    const QByteArray bytes = file.readAll();
    return merger.merge(bytes);
}

} // namespace

TMuskatImporter::TMuskatImporter(QString programFolder, TMuskatMessageSink& sink, TMuskatDatabaseRunner& runner)
    : mProgramFolder(std::move(programFolder)),
      mSink(sink),
      mRunner(runner)
{}

QString TMuskatImporter::FindServerIni(const QString& folder)
{
    QString current = folder;
    for (const QString& part : {QStringLiteral("Appli"), QStringLiteral("System"), QStringLiteral("Core")}) {
        current = childWithoutCase(QDir(current), part, QDir::Dirs);
        // A QDir made from an empty path stands for the current working directory, so the search
        // must end at the first missing part.
        if (current.isEmpty())
            return {};
    }
    return childWithoutCase(QDir(current), QStringLiteral("Tamro_server.ini"), QDir::Files);
}

QStringList TMuskatImporter::DomainFiles(const QString& folder)
{
    // Sorted by name, so that the result never depends on a directory's order.
    QDir directory(folder);
    QStringList files;
    for (const QString& name :
         directory.entryList({QStringLiteral("DOM_*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        files.append(directory.filePath(name));
    return files;
}

void TMuskatImporter::Run()
{
    const QString iniPath = FindServerIni(mProgramFolder);
    if (iniPath.isEmpty()) {
        // The file's place, so whoever installs the program sees where it must be.
        mSink.error(kIniNotFoundMessage + QStringLiteral(" : ")
                    + QDir(mProgramFolder).filePath(QStringLiteral("Appli/System/Core/Tamro_Server.ini")));
        return;
    }
    const QStringList files = DomainFiles(mProgramFolder);
    const UtilitySettings settings(QFileInfo(iniPath).absolutePath());
    const QStringList params = settings.adminParams(true);
    for (int number = 0; number < kDatabaseCount; ++number) {
        const QString databaseName =
            UtilitySettings::ReadServerKey(iniPath, QStringLiteral("PathPerso") + QString::number(number));
        // An empty key is a gap, not the end of the list: with PathPerso3 empty, PathPerso4 is
        // still read.
        if (!databaseName.isEmpty())
            ImportIntoDatabase(databaseName, files, params);
    }
}

void TMuskatImporter::ImportIntoDatabase(const QString& databaseName, const QStringList& files,
                                         const QStringList& params)
{
    // With nothing to merge the database is not even attached, so one out of reach gives no
    // message here.
    if (files.isEmpty())
        return;
    try {
        mRunner.run(databaseName, params, [&](db::Database& database) {
            // Declared first so that it outlives the datasets and the merger, which are destroyed
            // in reverse order and work within it.
            db::Transaction transaction(&database);
            analysis::AnalysisDomainDatasets datasets(&database, &transaction);
            datasets.open();
            analysis::AnalysisDomainMerger merger(datasets);
            for (const QString& file : files)
                ImportDomainFile(merger, file);
            // Also reached when some files failed, since their outcome is reported and not thrown.
            // An exception skips it, and nothing of this database is committed here.
            transaction.commit();
        });
    } catch (const db::DatabaseError& error) {
        // One database out of reach must not keep the later ones from their models.
        mSink.error(QStringLiteral("Base de données %1 :\r\n%2").arg(databaseName, error.message()));
    }
}

void TMuskatImporter::ImportDomainFile(analysis::AnalysisDomainMerger& merger, const QString& fileName)
{
    QFile file(fileName);
    const auto outcome = mergeFile(merger, file);
    const QString message = analysis::AnalysisDomainMerger::messageFor(outcome);
    // Only these two outcomes reach the user. After any other the message is dropped and the file
    // passes silently.
    if (outcome == analysis::AnalysisDomainMerger::Outcome::NotADomainFile)
        mSink.warning(message);
    else if (outcome == analysis::AnalysisDomainMerger::Outcome::Failed)
        mSink.error(message);
}
