// The tamro-db command line: exit codes and French messages.

#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "db/testing/test_database_template.h"
#include "db/tool/schema_command.h"
#include "db/tool/schema_scripts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

struct CommandRun {
    int exitCode;
    QString out;
    QString err;
};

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

TEST(SchemaCommand, CreateDemoAndVersionSucceed)
{
    const QString path = QDir(testdb::TestDatabaseTemplate::folder()).filePath(QStringLiteral("command.fdb"));
    const CommandRun created = runCommand({QStringLiteral("create"), path});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_TRUE(created.err.isEmpty());
    EXPECT_EQ(runCommand({QStringLiteral("demo"), path}).exitCode, 0);
    EXPECT_EQ(runCommand({QStringLiteral("upgrade"), path}).out, QStringLiteral("La base de données est à jour.\n"));
    const CommandRun version = runCommand({QStringLiteral("version"), path});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.contains(QStringLiteral("Version de la base : 420"))) << version.out.toStdString();
    EXPECT_TRUE(version.out.contains(QStringLiteral("Scripts à appliquer : aucun"))) << version.out.toStdString();
}

TEST(SchemaCommand, FailuresAnswerOneWithAFrenchMessage)
{
    const QString folder = testdb::TestDatabaseTemplate::folder();
    struct Case {
        QStringList arguments;
        const char* message;
    };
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
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
}

// A server database is created under the administrator account of the
// environment, and refused without its password.
TEST(SchemaCommand, CreatesAServerDatabaseWithTheAccountOfTheEnvironment)
{
    TAMRO_SKIP_WITHOUT_SERVER();
    const testdb::ServerSettings server = *testdb::ServerSettings::fromEnvironment();
    const QString file =
        QDir(server.dataFolder)
            .filePath(testdb::ServerTestDatabase::uniqueName(QStringLiteral("command")) + QStringLiteral(".fdb"));
    const QString path = server.server + QLatin1Char(':') + file;
    qputenv("ISC_USER", server.adminUser.toUtf8());
    qputenv("ISC_PASSWORD", "not the password");
    const CommandRun refused = runCommand({QStringLiteral("create"), path});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("Erreur : Impossible de créer la base de données")))
        << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(QStringLiteral("not the password")));

    qputenv("ISC_PASSWORD", server.adminPassword.toUtf8());
    const CommandRun created = runCommand({QStringLiteral("create"), path});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    const CommandRun version = runCommand({QStringLiteral("version"), path});
    EXPECT_TRUE(version.out.contains(QStringLiteral("Version de la base : 420"))) << version.err.toStdString();
    qunsetenv("ISC_USER");
    qunsetenv("ISC_PASSWORD");
    QFile::remove(file);
}

} // namespace
