// The tamro-db command line: exit codes and French messages.

#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "db/testing/test_database_template.h"
#include "db/tool/schema_command.h"
#include "db/tool/schema_scripts.h"

#include "core/framework/InstallationSettings.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/engine_root.h"
#include "platform/db/services.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// What one run leaves behind. The two outputs are kept apart because the tests check which of them
// a message went to.
struct CommandRun {
    int exitCode;
    QString out;
    QString err;
};

// Runs the command inside the test process, so variables set with qputenv reach it. Both streams
// are flushed before their strings are copied into the result.
CommandRun runCommand(const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    SchemaCommand command(SchemaScripts(SchemaScripts::findRootFolder()), outStream, errStream);
    const int code = command.run(arguments);
    outStream.flush();
    errStream.flush();
    return {code, out, err};
}

// A server database made by the command gets the pre-login account: the
// account is dropped again when the server had none, and the installation's
// settings go to a folder of the test's own.
class PreLoginAccountGuard {
public:
    // Has to be built before the command runs: it notes whether the account is already there, and
    // later it would find the one the command made.
    explicit PreLoginAccountGuard(const testdb::ServerSettings& server)
    {
        m_services.setServer(server.server);
        m_services.setParams(
            {QStringLiteral("user_name=") + server.adminUser, QStringLiteral("password=") + server.adminPassword});
        m_services.attach();
        for (const db::ServerUser& user : m_services.users())
            m_existedBefore = m_existedBefore || user.userName == User;
        // Sends the command to a settings file in the temporary folder, so the settings of a real
        // installation on this machine are not touched.
        qputenv("TAMRO_INSTALL_INI", settingsPath().toLocal8Bit());
    }
    // Runs when a test returns early on a failed assertion too. The account is dropped before the
    // detach, since the deletion goes through that services attachment.
    ~PreLoginAccountGuard()
    {
        qunsetenv("TAMRO_INSTALL_INI");
        // An account that was there before the test belongs to the server and stays.
        if (!m_existedBefore) {
            try {
                m_services.deleteUser(User);
            } catch (const db::DatabaseError&) {
                // Never made: nothing to drop.
            }
        }
        m_services.detach();
    }
    QString settingsPath() const { return m_folder.filePath(QStringLiteral("Tamro_Install.ini")); }
    QString folder() const { return m_folder.path(); }

    static inline const QString User = QStringLiteral("USERPUBLIC");

private:
    // QTemporaryDir deletes the folder with the settings file in it, after the destructor's body
    // has cleared the variable that points there.
    QTemporaryDir m_folder;
    db::Services m_services;
    bool m_existedBefore = false;
};

// Four commands run in turn on one file, each relying on the state the previous one left.
TEST(SchemaCommand, CreateDemoAndVersionSucceed)
{
    const QString path = QDir(testdb::TestDatabaseTemplate::folder()).filePath(QStringLiteral("command.fdb"));
    const CommandRun created = runCommand({QStringLiteral("create"), path});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_TRUE(created.err.isEmpty());
    EXPECT_EQ(runCommand({QStringLiteral("demo"), path}).exitCode, 0);
    // Right after a creation the upgrade has nothing to do, which shows that create already
    // applied and recorded the scripts.
    EXPECT_EQ(runCommand({QStringLiteral("upgrade"), path}).out, QStringLiteral("La base de données est à jour.\n"));
    const CommandRun version = runCommand({QStringLiteral("version"), path});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.contains(QStringLiteral("Version de la base : 420"))) << version.out.toStdString();
    EXPECT_TRUE(version.out.contains(QStringLiteral("Scripts à appliquer : aucun"))) << version.out.toStdString();
}

TEST(SchemaCommand, HelpPrintsTheUsageOnTheOutputAndSucceeds)
{
    // A usage that was asked for goes to the output with code 0. The same text goes to the error
    // stream with code 1 when arguments are missing.
    for (const char* help : {"--help", "-h"}) {
        const CommandRun run = runCommand({QString::fromLatin1(help)});
        EXPECT_EQ(run.exitCode, 0) << help;
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage : tamro-db create"))) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

TEST(SchemaCommand, FailuresAnswerOneWithAFrenchMessage)
{
    const QString folder = testdb::TestDatabaseTemplate::folder();
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // A folder that does not exist, a file that does not exist, an unknown command, a command
    // without its path, and no argument at all.
    const Case cases[] = {
        {{QStringLiteral("create"), QDir(folder).filePath(QStringLiteral("no/such/folder/x.fdb"))},
         "Erreur : Impossible de créer la base de données"},
        {{QStringLiteral("version"), QDir(folder).filePath(QStringLiteral("missing.fdb"))},
         "Erreur : Impossible d'ouvrir la base de données"},
        {{QStringLiteral("drop"), QStringLiteral("x.fdb")}, "Erreur : commande inconnue « drop »"},
        {{QStringLiteral("create")}, "Usage : tamro-db"},
        {{}, "Usage : tamro-db"},
    };
    for (const Case& c : cases) {
        const CommandRun run = runCommand(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments.join(' ').toStdString();
        // Only the beginning is compared, which leaves room for details after it. The expected
        // texts hold accents and French quotation marks, hence fromUtf8.
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
}

// A server database is created under the administrator account of the
// environment, and refused without its password.
TEST(SchemaCommand, CreatesAServerDatabaseWithTheAccountOfTheEnvironment)
{
    TAMRO_SKIP_WITHOUT_SERVER();
    // Dereferenced without a check, so it must stay below the skip.
    const testdb::ServerSettings server = *testdb::ServerSettings::fromEnvironment();
    const PreLoginAccountGuard account(server);
    const QString file =
        QDir(server.dataFolder)
            .filePath(testdb::ServerTestDatabase::uniqueName(QStringLiteral("command")) + QStringLiteral(".fdb"));
    // Firebird's "server:file" form. The file part is a path on the server, and the removal at the
    // end uses it as a local path, so the data folder must be reachable from the test's machine
    // too.
    const QString path = server.server + QLatin1Char(':') + file;
    qputenv("ISC_USER", server.adminUser.toUtf8());
    // The wrong password comes first, on the path used again below, so the refused attempt must
    // leave nothing that blocks the real creation.
    qputenv("ISC_PASSWORD", "not the password");
    const CommandRun refused = runCommand({QStringLiteral("create"), path});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("Erreur : Impossible de créer la base de données")))
        << refused.err.toStdString();
    // The error text must not repeat the password it was given.
    EXPECT_FALSE(refused.err.contains(QStringLiteral("not the password")));

    qputenv("ISC_PASSWORD", server.adminPassword.toUtf8());
    const CommandRun created = runCommand({QStringLiteral("create"), path});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    const CommandRun version = runCommand({QStringLiteral("version"), path});
    EXPECT_TRUE(version.out.contains(QStringLiteral("Version de la base : 420"))) << version.err.toStdString();
    // Cleared so that later tests in this process do not run under this account.
    qunsetenv("ISC_USER");
    qunsetenv("ISC_PASSWORD");
    QFile::remove(file);
}

// On a server the pre-login account is made with the installation's
// password, the settings file written first when the installation has none.
TEST(SchemaCommand, ServerCreationMakesThePreLoginAccount)
{
    TAMRO_SKIP_WITHOUT_SERVER();
    const testdb::ServerSettings server = *testdb::ServerSettings::fromEnvironment();
    const PreLoginAccountGuard account(server);
    const QString publicUser = PreLoginAccountGuard::User;
    const QString settingsPath = account.settingsPath();
    qputenv("ISC_USER", server.adminUser.toUtf8());
    qputenv("ISC_PASSWORD", server.adminPassword.toUtf8());
    const QString file =
        QDir(server.dataFolder)
            .filePath(testdb::ServerTestDatabase::uniqueName(QStringLiteral("prelogin")) + QStringLiteral(".fdb"));
    const QString path = server.server + QLatin1Char(':') + file;
    const CommandRun created = runCommand({QStringLiteral("create"), path});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    // Stops here if the file is missing, since the password needed below is read from it.
    ASSERT_TRUE(QFile::exists(settingsPath));
    const InstallationSettings settings = InstallationSettings::load(settingsPath);
    // The opposite of the local creation tested below, which does write this file.
    EXPECT_FALSE(QFile::exists(QDir(account.folder()).filePath(db::EngineRoot::ConfigurationFile)))
        << "a server needs no local engine";

    // Logs in with the password found in the settings file, which proves that the account and the
    // file agree.
    db::Database preLogin;
    preLogin.setDatabaseName(path);
    preLogin.setParams(
        {QStringLiteral("user_name=") + publicUser, QStringLiteral("password=") + settings.preLoginPassword});
    EXPECT_NO_THROW(preLogin.connect());
    preLogin.disconnect();
    // A second command on the same server database meets the account already made and must still
    // succeed.
    EXPECT_EQ(runCommand({QStringLiteral("demo"), path}).exitCode, 0) << "the account made again is no failure";

    qunsetenv("ISC_USER");
    qunsetenv("ISC_PASSWORD");
    QFile::remove(file);
}

// A local installation gets the embedded engine's shared root beside its settings.
TEST(SchemaCommand, LocalCreationWritesTheEngineRootBesideTheSettings)
{
    QTemporaryDir folder;
    const QString settingsPath = folder.filePath(QStringLiteral("Core/Tamro_Install.ini"));
    // The folder is made beforehand; the test then looks for the engine's files inside it, next to
    // the settings path.
    QDir().mkpath(folder.filePath(QStringLiteral("Core")));
    qputenv("TAMRO_INSTALL_INI", settingsPath.toLocal8Bit());
    const QString path = folder.filePath(QStringLiteral("base.fdb"));
    const CommandRun created = runCommand({QStringLiteral("create"), path});
    // Cleared before the first check, so that an ASSERT that returns early cannot leave the
    // variable pointing at a deleted folder.
    qunsetenv("TAMRO_INSTALL_INI");
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    QFile configuration(folder.filePath(QStringLiteral("Core/firebird.conf")));
    ASSERT_TRUE(configuration.open(QIODevice::ReadOnly));
    // In this mode several processes can have the same database open through the embedded engine,
    // whereas Firebird's SuperServer mode keeps the file to one process.
    EXPECT_TRUE(configuration.readAll().contains("ServerMode = SuperClassic"));
    // Firebird looks for its character set configuration under its root folder, so the root must
    // hold this file as well as firebird.conf.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Core/intl/fbintl.conf"))));
}

} // namespace
