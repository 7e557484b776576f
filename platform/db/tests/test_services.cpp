/*
 * Exercises Services against a configured Firebird server and, through local paths, against the
 * embedded engine. Server tests get their settings from TAMRO_REQUIRE_SERVER and mostly start from
 * adminServices, while local ones give a path without a host and a user name without a password.
 * An action needs setServer, setParams and attach before it, in that order here. Where possible
 * the effect is checked from outside, by reopening the database with Database and Statement or by
 * restoring a backup and reading a row back.
 */
#include "platform/db/tests/test_support.h"

#include "platform/db/database_error.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace db;

namespace {

// Returns an object already attached as the administrator. A failed attach throws DatabaseError
// out of here, so callers never hold an unattached one.
std::unique_ptr<Services> adminServices(const db::test::ServerSettings& settings)
{
    auto services = std::make_unique<Services>();
    services->setServer(settings.server);
    services->setParams({"user_name=" + settings.adminUser, "password=" + settings.adminPassword});
    services->attach();
    return services;
}

// Names match whatever their case. The pointer leads into the caller's list and dies when that
// list is changed or destroyed, so calls on a temporary list compare it with null and do nothing
// more.
const ServerUser* findUser(const QList<ServerUser>& users, const QString& name)
{
    for (const ServerUser& user : users)
        if (user.userName.compare(name, Qt::CaseInsensitive) == 0)
            return &user;
    return nullptr;
}

} // namespace

TEST(Services, ServerNamesAreTakenFromDatabaseNames)
{
    struct Case {
        QString given;
        QString server;
        QString path;
    };
    // A single letter before the colon is a drive, not a server: a path starting with "C:" has no
    // server, while "serveur:C:" and so on is cut at its first colon. A host and port with no path
    // come back unchanged both as server and as path.
    const std::vector<Case> cases{
        {"/data/tamro.fdb", "", "/data/tamro.fdb"},
        {"srv:/data/tamro.fdb", "srv", "/data/tamro.fdb"},
        {"127.0.0.1/3061:/data/t.fdb", "127.0.0.1/3061", "/data/t.fdb"},
        {"C:\\Tamro\\BASE.FDB", "", "C:\\Tamro\\BASE.FDB"},
        {"serveur:C:\\Tamro\\BASE.FDB", "serveur", "C:\\Tamro\\BASE.FDB"},
        {"127.0.0.1/3061", "127.0.0.1/3061", "127.0.0.1/3061"},
        {"", "", ""},
    };
    for (const Case& item : cases) {
        Services services;
        services.setServer(item.given);
        EXPECT_EQ(services.server(), item.server) << item.given.toStdString();
        EXPECT_EQ(Services::localPath(item.given), item.path) << item.given.toStdString();
    }
}

TEST(Services, ReportsServerVersionAndImplementation)
{
    TAMRO_REQUIRE_SERVER(settings);
    auto services = adminServices(settings);
    EXPECT_TRUE(services->serverVersion().contains("Firebird 3")) << services->serverVersion().toStdString();
    EXPECT_FALSE(services->implementation().isEmpty());
    // An empty log is accepted here, a null string is not.
    EXPECT_FALSE(services->serverLog().isNull());
}

TEST(Services, WrongAdministratorPasswordIsRefused)
{
    TAMRO_REQUIRE_SERVER(settings);
    Services services;
    services.setServer(settings.server);
    services.setParams({"user_name=" + settings.adminUser, "password=not-" + settings.adminPassword});
    EXPECT_THROW(services.attach(), DatabaseError);
    // A refused attach leaves the object detached, and an action on it throws rather than
    // returning an empty version.
    EXPECT_FALSE(services.attached());
    EXPECT_THROW(services.serverVersion(), DatabaseError);
}

TEST(Services, ListsAddsModifiesAndDeletesUsers)
{
    TAMRO_REQUIRE_SERVER(settings);
    auto services = adminServices(settings);
    const QString name = db::test::uniqueName("TAM_SVC").toUpper();
    EXPECT_NE(findUser(services->users(), settings.adminUser), nullptr);
    // The user must be absent before the addition, or finding it later would prove nothing about
    // addUser.
    EXPECT_EQ(findUser(services->users(), name), nullptr);

    services->addUser(ServerUser{name, "Jean", "", "Dupont", 0, 0, false}, "Initial1");
    QList<ServerUser> users = services->users();
    const ServerUser* added = findUser(users, name);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->firstName, "Jean");
    EXPECT_EQ(added->lastName, "Dupont");

    services->modifyUser(ServerUser{name, "Jeanne", {}, "Durand", 0, 0, false}, "Changed2");
    // Assigning the new list invalidates the pointer in added, so the user is looked up again.
    users = services->users();
    ASSERT_NE(findUser(users, name), nullptr);
    EXPECT_EQ(findUser(users, name)->lastName, "Durand");

    // The new password opens a database; the old one no longer does.
    db::test::ServerDatabase server(settings, db::test::uniqueName("svcuser") + ".fdb");
    Database database;
    database.setDatabaseName(server.name());
    database.setParams({"user_name=" + name, "password=Initial1"});
    // The old password is tried first; after the refusal the same object takes new parameters and
    // connects.
    EXPECT_THROW(database.connect(), DatabaseError);
    database.setParams({"user_name=" + name, "password=Changed2"});
    database.connect();
    database.disconnect();

    services->deleteUser(name);
    EXPECT_EQ(findUser(services->users(), name), nullptr);
    // Deleting an absent user and adding one without a name are both errors, not silent no-ops.
    EXPECT_THROW(services->deleteUser(name), DatabaseError);
    EXPECT_THROW(services->addUser(ServerUser{}, "x"), DatabaseError);
}

TEST(Services, StatisticsValidationAndProperties)
{
    TAMRO_REQUIRE_SERVER(settings);
    db::test::ServerDatabase server(settings, db::test::uniqueName("props") + ".fdb");
    server.execute({"create table PROPS_T (ID integer)", "insert into PROPS_T values (1)"});
    // The test's own connection is closed before the service actions and reopened just to read the
    // properties back through info().
    server.database().disconnect();
    auto services = adminServices(settings);
    const QString path = server.path();

    const QString header = services->databaseStatistics(path, Services::HeaderPages);
    EXPECT_TRUE(header.contains("Database header page information")) << header.left(300).toStdString();
    // Page kinds are flags. Data and index pages may be combined, but header pages together with
    // data pages are refused below.
    const QString tables = services->databaseStatistics(path, Services::DataPages | Services::IndexPages);
    EXPECT_TRUE(tables.contains("PROPS_T")) << tables.left(300).toStdString();
    EXPECT_THROW(services->databaseStatistics(path, Services::HeaderPages | Services::DataPages), DatabaseError);
    EXPECT_NO_THROW(services->validate(path));

    services->setSweepInterval(path, 12345);
    services->setForcedWrites(path, false);
    services->setDialect(path, 3);
    server.database().connect();
    // info holds the values at the moment of the call, so it is fetched again after the next
    // changes.
    DatabaseInfo info = server.database().info();
    EXPECT_EQ(info.sweepInterval, 12345);
    EXPECT_FALSE(info.forcedWrites);
    server.database().disconnect();

    // The two flags are set together to show that one does not disturb the other. Read-only is
    // cleared again afterwards, so the shutdown part starts from an ordinary database.
    services->setForcedWrites(path, true);
    services->setReadOnly(path, true);
    server.database().connect();
    info = server.database().info();
    EXPECT_TRUE(info.readOnly);
    EXPECT_TRUE(info.forcedWrites);
    server.database().disconnect();
    services->setReadOnly(path, false);

    // A full shutdown refuses even the administrator. After bringOnline the same Database object
    // connects with unchanged settings, which shows that the refusal came from the shutdown and
    // not from the parameters.
    services->shutdown(path, Services::ShutdownMode::Forced, 0, Services::ShutdownState::Full);
    Database refused;
    refused.setDatabaseName(server.name());
    refused.setParams(settings.adminParams());
    EXPECT_THROW(refused.connect(), DatabaseError);
    services->bringOnline(path);
    refused.connect();
    EXPECT_TRUE(refused.connected());
    refused.disconnect();
    EXPECT_THROW(services->validate(settings.databasePath("missing.fdb")), DatabaseError);
}

TEST(Services, BackupDeliversVerboseLinesAndRestoreMakesAWorkingCopy)
{
    TAMRO_REQUIRE_SERVER(settings);
    db::test::ServerDatabase server(settings, db::test::uniqueName("backup") + ".fdb");
    server.execute({"create table BK (ID integer, NAME varchar(10))", "insert into BK values (7, 'sept')"});
    auto services = adminServices(settings);
    // The server writes this file and the test looks for it with QFile, so both must see the same
    // folder under the same path.
    const QString backupFile = settings.databasePath(db::test::uniqueName("backup") + ".fbk");
    QStringList lines;
    services->backup(server.path(), backupFile, [&](const QString& line) { lines << line; });
    EXPECT_TRUE(QFile::exists(backupFile));
    EXPECT_GT(lines.size(), 10);
    EXPECT_TRUE(lines.join('\n').contains("BK")) << lines.join('\n').left(400).toStdString();

    const QString restoredName = db::test::uniqueName("restored") + ".fdb";
    QStringList restoreLines;
    // The false forbids replacing an existing database. This target does not exist yet, so the
    // restore goes through; the same call on server.path() further down must throw.
    services->restore(backupFile, settings.databasePath(restoredName), false,
                      [&](const QString& line) { restoreLines << line; });
    EXPECT_FALSE(restoreLines.isEmpty());
    {
        // The block limits the life of the copy's statement, transaction and connection, which are
        // destroyed in that order, the reverse of their declaration.
        Database restored;
        restored.setDatabaseName(settings.databaseName(restoredName));
        restored.setParams(settings.adminParams());
        restored.connect();
        Transaction transaction(&restored);
        Statement select(&restored, &transaction);
        select.prepare("select NAME from BK where ID = 7");
        select.execute();
        ASSERT_TRUE(select.fetch());
        EXPECT_EQ(select.value(0), QVariant("sept"));
        transaction.commit();
        restored.dropDatabase();
    }
    EXPECT_THROW(services->restore(backupFile, server.path(), false), DatabaseError); // exists, no replace
    QFile::remove(backupFile);
}

TEST(Services, EmbeddedEngineServesALocalDatabase)
{
    db::test::TempDatabase temp;
    Services services;
    // A path without a host gives an empty server name, which selects the embedded engine, so no
    // server has to run.
    services.setServer(temp.path());
    EXPECT_TRUE(services.server().isEmpty());
    services.setParams({"user_name=SYSDBA"});
    services.attach();
    EXPECT_TRUE(services.serverVersion().contains("Firebird")) << services.serverVersion().toStdString();
    const QString header = services.databaseStatistics(temp.path(), Services::HeaderPages);
    EXPECT_TRUE(header.contains("Database header page information")) << header.left(300).toStdString();
    services.setSweepInterval(temp.path(), 777);
    // Unlike the server test, this reads the new value without a reconnect.
    EXPECT_EQ(temp.database().info().sweepInterval, 777);

    const QString backupFile = temp.path() + ".fbk";
    int lines = 0;
    services.backup(temp.path(), backupFile, [&](const QString&) { ++lines; });
    EXPECT_GT(lines, 0);
    EXPECT_TRUE(QFile::exists(backupFile));
}

TEST(Services, EmbeddedEngineStreamsValidationAndTellsItsConfigurationAndDatabases)
{
    db::test::TempDatabase temp;
    Services services;
    services.setServer(temp.path());
    services.setParams({"user_name=SYSDBA"});
    services.attach();
    const ServerDatabases databases = services.serverDatabases();
    // temp still has its own connection open here, so at least one connection and the path of its
    // file must be reported.
    EXPECT_GE(databases.connections, 1);
    EXPECT_EQ(databases.databases, databases.names.size());
    EXPECT_TRUE(databases.names.contains(temp.path())) << databases.names.join(",").toStdString();
    const ServerConfiguration configuration = services.serverConfiguration();
    EXPECT_FALSE(configuration.baseFolder.isEmpty());
    EXPECT_FALSE(configuration.securityDatabase.isEmpty());

    // Validation wants the database to itself.
    temp.database().disconnect();
    QStringList lines;
    services.streamValidate(temp.path(), Services::ValidateDatabase | Services::ReadOnly,
                            [&](const QString& line) { lines << line; });
    // The outcome is judged by the delivered lines: none may contain "error", in whatever case.
    EXPECT_FALSE(lines.join(u'\n').contains("error", Qt::CaseInsensitive)) << lines.join(u'\n').toStdString();
    QStringList logLines;
    // The log may hold no lines at all, so their number is not checked; the call just has to run
    // to its end.
    services.streamServerLog([&](const QString& line) { logLines << line; });
    services.detach();
}

namespace {

// Restores a backup file through the embedded engine into a file of this
// process and reads back the one value of BK.
QString restoredValue(const QString& backupFile, const QString& databasePath)
{
    Services local;
    local.setServer(QString());
    local.setParams({"user_name=SYSDBA"});
    local.attach();
    // The true lets the restore replace a file already at databasePath. The service then detaches
    // before the file is opened as a database.
    local.restore(backupFile, databasePath, true);
    local.detach();
    Database restored;
    restored.setDatabaseName(databasePath);
    restored.setParams({"user_name=SYSDBA"});
    restored.connect();
    Transaction transaction(&restored);
    Statement select(&restored, &transaction);
    select.prepare("select NAME from BK where ID = 7");
    select.execute();
    // Without a row the result is a null string, so the caller's comparison fails instead of
    // value() throwing.
    const QString value = select.fetch() ? select.value(0).toString() : QString();
    // Cursor, transaction and connection are closed in this order, each before the one it depends
    // on.
    select.close();
    transaction.commit();
    restored.disconnect();
    return value;
}

// Joins the chunks in their order of arrival. The counter is raised but not reset, so callers
// start it at 0.
QByteArray streamedBackup(Services& services, const QString& databasePath, int& chunks)
{
    QByteArray bytes;
    services.backupToCaller(databasePath, [&](const QByteArray& chunk) {
        bytes += chunk;
        ++chunks;
    });
    return bytes;
}

// Returns void because the ASSERT macros need that. A failed open ends this function but not the
// calling test. The destructor of file flushes and closes it, so a restore that follows sees all
// the bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(Services, ServerBackupStreamedToTheCallerRestoresLocally)
{
    TAMRO_REQUIRE_SERVER(settings);
    db::test::ServerDatabase server(settings, db::test::uniqueName("stream") + ".fdb");
    // The block adds 4000 rows with random text so that the backup arrives in several chunks.
    // Their IDs run from 100 to 4099, so ID 7 stays unique for the query in restoredValue.
    server.execute({"create table BK (ID integer, NAME varchar(10), FILLER varchar(40))",
                    "insert into BK values (7, 'sept', null)",
                    "execute block as declare i integer = 0; begin while (i < 4000) do begin "
                    "insert into BK values (:i + 100, 'x', uuid_to_char(gen_uuid())); i = i + 1; end end"});
    auto services = adminServices(settings);
    int chunks = 0;
    const QByteArray backup = streamedBackup(*services, server.path(), chunks);
    EXPECT_GT(chunks, 1) << "delivered as the server writes it";

    // The folder is removed with its files when the test ends; restoredValue has disconnected from
    // the copy by then.
    QTemporaryDir folder;
    writeFile(folder.filePath("copy.fbk"), backup);
    EXPECT_EQ(restoredValue(folder.filePath("copy.fbk"), folder.filePath("copy.fdb")), "sept");

    // The same attachment serves the next action: the whole output was read.
    EXPECT_TRUE(services->serverVersion().contains("Firebird"));
    EXPECT_THROW(services->backupToCaller(settings.databasePath("missing-stream.fdb"), [](const QByteArray&) {}),
                 DatabaseError);
}

TEST(Services, EmbeddedBackupStreamedToTheCaller)
{
    db::test::TempDatabase temp;
    temp.execute({"create table BK (ID integer, NAME varchar(10))"});
    temp.execute({"insert into BK values (7, 'sept')"});
    Services services;
    services.setServer(temp.path());
    services.setParams({"user_name=SYSDBA"});
    services.attach();
    int chunks = 0;
    // The number of chunks is not checked here, as the database holds a single short row.
    const QByteArray backup = streamedBackup(services, temp.path(), chunks);

    QTemporaryDir folder;
    writeFile(folder.filePath("copy.fbk"), backup);
    EXPECT_EQ(restoredValue(folder.filePath("copy.fbk"), folder.filePath("copy.fdb")), "sept");
}

TEST(Services, AStreamedBackupStopsWhenTheCallerThrows)
{
    TAMRO_REQUIRE_SERVER(settings);
    db::test::ServerDatabase server(settings, db::test::uniqueName("streamstop") + ".fdb");
    server.execute({"create table BK (ID integer, FILLER varchar(4000))",
                    "execute block as declare i integer = 0; begin while (i < 400) do begin "
                    "insert into BK values (:i, lpad('', 4000, 'y')); i = i + 1; end end"});
    auto services = adminServices(settings);
    int chunks = 0;
    // A type of its own, unrelated to DatabaseError, shows that the callback's exception reaches
    // the caller unchanged.
    struct Stop {};
    EXPECT_THROW(services->backupToCaller(server.path(),
                                          [&](const QByteArray&) {
                                              // The 400 rows of 4000 characters are there to give
                                              // at least two chunks. A count of 2 afterwards shows
                                              // that no further chunk was delivered once the
                                              // callback had thrown.
                                              if (++chunks == 2)
                                                  throw Stop();
                                          }),
                 Stop);
    EXPECT_EQ(chunks, 2);
    // The rest of the output was left unread, so the object attaches anew before its next action.
    services->detach();
    services->attach();
    EXPECT_TRUE(services->serverVersion().contains("Firebird"));
}
