/*
 * Finds the folder of the shipped scripts and lists what it holds. The search and isValid() apply
 * the same test, a schema subfolder. names() gives paths relative to the root, which serve as keys
 * in the database, and filePath() turns them back into files.
 */
#include "db/tool/schema_scripts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace {

QString folderName(SchemaScripts::Set set)
{
    return set == SchemaScripts::Set::Schema ? QStringLiteral("schema") : QStringLiteral("demo");
}

// An empty name is refused first: QDir takes it for the current folder, so an unset variable could
// match by accident.
bool holdsSchema(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("schema"))).isDir();
}

} // namespace

SchemaScripts::SchemaScripts(QString rootFolder) : m_root(std::move(rootFolder)) {}

QString SchemaScripts::findRootFolder()
{
    QStringList candidates;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    candidates << environment.value(QStringLiteral("TAMRO_DB_SCRIPTS_DIR"));
    // Qt knows the program's folder only once an application object exists.
    if (QCoreApplication::instance()) {
        const QString programFolder = QCoreApplication::applicationDirPath();
        candidates << QDir(programFolder).filePath(QStringLiteral("db"))
                   << QDir(programFolder).filePath(QStringLiteral("../share/tamro/db"));
    }
    // Set for the tests by the build.
    if (environment.contains(QStringLiteral("TAMRO_SOURCE_DIR")))
        candidates << QDir(environment.value(QStringLiteral("TAMRO_SOURCE_DIR"))).filePath(QStringLiteral("db"));
#ifdef TAMRO_DB_SOURCE_DIR
    candidates << QStringLiteral(TAMRO_DB_SOURCE_DIR);
#endif
    // The order of the candidates is their priority: the environment variable wins.
    for (const QString& candidate : candidates) {
        if (holdsSchema(candidate))
            return QDir(candidate).absolutePath();
    }
    return {};
}

bool SchemaScripts::isValid() const
{
    return holdsSchema(m_root);
}

QStringList SchemaScripts::names(Set set) const
{
    const QString folder = folderName(set);
    const QDir dir(QDir(m_root).filePath(folder));
    QStringList result;
    // Sorting is by text, so numbers need equal length: "100-" would come before "20-". A missing
    // folder gives an empty list.
    for (const QString& file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        result << folder + QLatin1Char('/') + file;
    return result;
}

QString SchemaScripts::filePath(const QString& name) const
{
    return QDir(m_root).filePath(name);
}
