/*
 * Builds up to two database files, one plain and one with the demonstration data, and copies them
 * for the tests. path() has a file made at its first request and remembers it. The demonstration
 * file starts from a copy of the plain one, so asking for it first builds both.
 */
#include "db/testing/test_database_template.h"

#include "db/tool/admin_account.h"
#include "db/tool/schema_error.h"
#include "db/tool/schema_installer.h"
#include "db/tool/schema_scripts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace testdb {

namespace {

// Created at first use, so a program that asks for no test database makes no folder.
QTemporaryDir& temporaryFolder()
{
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("tamro-testdb-XXXXXX")));
    return folder;
}

SchemaInstaller embeddedInstaller()
{
    AdminAccount account;
    account.user = QStringLiteral("SYSDBA"); // the embedded engine checks no password
    return SchemaInstaller(SchemaScripts(SchemaScripts::findRootFolder()), account);
}

QString makeTemplate(DemoData demo)
{
    const QString name = demo == DemoData::With ? QStringLiteral("template-demo.fdb") : QStringLiteral("template.fdb");
    const QString target = QDir(TestDatabaseTemplate::folder()).filePath(name);
    SchemaInstaller installer = embeddedInstaller();
    if (demo == DemoData::With) {
        // path() may come back into makeTemplate() here, one level deep, to build the plain file
        // first.
        QFile::copy(TestDatabaseTemplate::path(DemoData::Without), target);
        // Set before loadDemo(), which has to write to the file.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        installer.loadDemo(target);
    } else {
        installer.create(target);
    }
    return target;
}

} // namespace

QString TestDatabaseTemplate::folder()
{
    QTemporaryDir& dir = temporaryFolder();
    // QTemporaryDir does not throw when it fails; isValid() is the only sign of it.
    if (!dir.isValid())
        throw SchemaError(QStringLiteral("Dossier temporaire des bases de test impossible à créer"));
    return dir.path();
}

QString TestDatabaseTemplate::path(DemoData demo)
{
    static QString withoutDemo;
    static QString withDemo;
    QString& path = demo == DemoData::With ? withDemo : withoutDemo;
    // A build that throws leaves the path empty, so the next call tries again.
    if (path.isEmpty())
        path = makeTemplate(demo);
    return path;
}

QString TestDatabaseTemplate::copy(DemoData demo, const QString& target)
{
    static std::atomic<int> counter{0};
    const QString source = path(demo);
    const QString destination =
        target.isEmpty() ? QDir(folder()).filePath(QStringLiteral("copy-%1.fdb").arg(++counter)) : target;
    // QFile::copy() refuses to overwrite, so a file already at the destination goes first.
    QFile::remove(destination);
    if (!QFile::copy(source, destination))
        throw SchemaError(QStringLiteral("Copie de la base de test impossible vers « %1 »").arg(destination));
    // Group write access lets a process of the same group, such as a database server, change the
    // copy.
    QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return destination;
}

} // namespace testdb
