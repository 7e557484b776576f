/*
 * Prepares a folder as an engine root and points the process at it. writeSharedRoot fills the
 * folder with the configuration and the character-set files, taken by default from the root the
 * client library reports; useRootBeside later selects such a folder through the FIREBIRD variable.
 * Failures while writing raise DatabaseError, whereas useRootBeside merely answers false when it
 * leaves the choice alone.
 */
#include "platform/db/engine_root.h"

#include "platform/db/database_error.h"
#include "platform/db/fb_api.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace db {

namespace {

void copyFolder(const QString& source, const QString& target)
{
    const QDir from(source);
    if (!from.exists())
        throw DatabaseError(QStringLiteral("Dossier du moteur Firebird introuvable : ") + source);
    if (!QDir().mkpath(target))
        throw DatabaseError(QStringLiteral("Dossier impossible à créer : ") + target);
    // Takes plain files only, without descending into subfolders. Copies already present are
    // skipped, so a second run adds just what is lacking.
    for (const QFileInfo& entry : from.entryInfoList(QDir::Files)) {
        const QString copy = QDir(target).filePath(entry.fileName());
        // A real copy: reached through a link, the module loads but finds
        // none of its character sets.
        if (!QFile::exists(copy) && !QFile::copy(entry.canonicalFilePath(), copy))
            throw DatabaseError(QStringLiteral("Copie impossible : ") + copy);
    }
}

} // namespace

QString EngineRoot::sharedConfiguration()
{
    return QStringLiteral("# The embedded engine of this installation: several programs share a\n"
                          "# database file (the application, a second copy of it, RUO_Maintenance).\n"
                          "ServerMode = SuperClassic\n");
}

void EngineRoot::writeSharedRoot(const QString& folder, const QString& sourceRoot)
{
    if (!QDir().mkpath(folder))
        throw DatabaseError(QStringLiteral("Dossier impossible à créer : ") + folder);
    const QString configuration = QDir(folder).filePath(ConfigurationFile);
    if (!QFile::exists(configuration)) {
        // QSaveFile puts the file in place only at commit, so a failed write leaves no partial
        // configuration that the exists test above would then keep.
        QSaveFile file(configuration);
        if (!file.open(QIODevice::WriteOnly) || file.write(sharedConfiguration().toUtf8()) < 0 || !file.commit())
            throw DatabaseError(QStringLiteral("Ecriture impossible de ") + configuration + QStringLiteral(" : ")
                                + file.errorString());
    }
    // The client library is asked for its root only when the caller names none.
    const QString source = sourceRoot.isEmpty() ? currentRoot() : sourceRoot;
    if (QDir(source) != QDir(folder))
        copyFolder(QDir(source).filePath(CharacterSetFolder), QDir(folder).filePath(CharacterSetFolder));
}

bool EngineRoot::useRootBeside(const QString& programFolder)
{
    // A variable that is set but empty counts as no choice.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD"))
        return false;
    if (!QFile::exists(QDir(programFolder).filePath(ConfigurationFile)))
        return false;
    // The absolute path keeps the choice valid if the working directory changes. Child processes
    // started afterwards inherit it.
    qputenv("FIREBIRD", QFile::encodeName(QDir(programFolder).absolutePath()));
    return true;
}

QString EngineRoot::currentRoot()
{
    Firebird::IConfigManager* manager = fb::master()->getConfigManager();
    return QFile::decodeName(manager->getRootDirectory());
}

} // namespace db
