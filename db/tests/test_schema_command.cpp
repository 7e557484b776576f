// The tamro-db command line: exit codes and French messages.

#include "db/testing/test_database_template.h"
#include "db/tool/schema_command.h"
#include "db/tool/schema_scripts.h"

#include <gtest/gtest.h>

#include <QDir>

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
    struct Case { QStringList arguments; const char* message; };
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

} // namespace
