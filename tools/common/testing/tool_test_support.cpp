/*
 * Prepares what a tool's test needs around it: server details, ini files, databases and a finished
 * run of the program. A test usually begins with TestServer::fromEnvironment, whose result
 * supplies the database names and login lines that the other helpers take. The two database
 * helpers differ in how they clear away an old database, then both run their statements one
 * transaction at a time.
 */
#include "tools/common/testing/tool_test_support.h"

#include "core/framework/InstallationSettings.h"
#include "db/testing/server_settings.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/os/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

std::optional<TestServer> TestServer::fromEnvironment()
{
    const auto settings = testdb::ServerSettings::fromEnvironment();
    if (!settings)
        return std::nullopt;
    return TestServer{settings->server, settings->dataFolder, settings->adminUser, settings->adminPassword};
}

QString TestServer::databaseName(const QString& fileName) const
{
    return address + QLatin1Char(':') + QDir(dataFolder).filePath(fileName);
}

QStringList TestServer::adminParams() const
{
    return {QStringLiteral("user_name=") + adminUser, QStringLiteral("password=") + adminPassword};
}

void writeInstallationFile(const QString& folder, const TestServer& server, const std::optional<QString>& password)
{
    QDir().mkpath(folder);
    InstallationSettings settings;
    settings.serverAdminUser = server.adminUser;
    // Only nullopt falls back to the server's password; an empty string that is passed in is
    // written as an empty password.
    settings.serverAdminPassword = password.value_or(server.adminPassword);
    const QString path = QDir(folder).filePath(InstallationSettings::FileName);
    InstallationSettings::writeFile(path, settings);
    // The address is no part of the settings filled above, so it is added to the same file, under
    // the section and key that UtilitySettings reads.
    os::IniFile(path).writeString(QStringLiteral("SERVER_ADMIN"), QStringLiteral("Server"), server.address);
}

void writeServerIni(const QString& path, const QString& key, const QString& value)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    os::IniFile(path).writeString(QStringLiteral("SERVER"), key, value);
}

ProgramResult runProgram(const QString& program, const QStringList& arguments, int timeoutMilliseconds)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces an inherited value, so the program passes ProgramStart's display check on a machine
    // without a display server.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Also false when the program could not be started, so -1 with "timed out" stands for both
    // cases.
    if (!process.waitForFinished(timeoutMilliseconds)) {
        process.kill();
        // kill only sends the signal; this wait lets the process end before the QProcess object is
        // destroyed.
        process.waitForFinished();
        return {-1, QStringLiteral("timed out")};
    }
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

void createServerDatabase(const TestServer& server, const QString& databaseName, const QStringList& statements)
{
    db::Database database;
    database.setDatabaseName(databaseName);
    database.setParams(server.adminParams()
                       << QStringLiteral("lc_ctype=ISO8859_1") << QStringLiteral("set_db_charset=ISO8859_1"));
    try {
        // Dropping needs an open connection. A failure of either call is swallowed, and create
        // follows in every case.
        database.connect();
        database.dropDatabase();
    } catch (...) {
        // Nothing left over from an earlier run.
    }
    database.create();
    db::Transaction transaction(&database);
    for (const QString& sql : statements) {
        transaction.start();
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
        // Committed one by one, so that a later statement can use a table an earlier one created.
        transaction.commit();
    }
    database.disconnect();
}

void createLocalDatabase(const QString& path, const QStringList& statements)
{
    // A local file is simply deleted; a missing one makes remove return false, which is ignored.
    QFile::remove(path);
    db::Database database;
    database.setDatabaseName(path);
    database.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1"),
                        QStringLiteral("set_db_charset=ISO8859_1")});
    database.create();
    db::Transaction transaction(&database);
    for (const QString& sql : statements) {
        transaction.start();
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
        transaction.commit();
    }
    database.disconnect();
}
