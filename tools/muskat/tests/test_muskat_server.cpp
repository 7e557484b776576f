/*
 * Runs the import against a real database server, with the runner as it is and a sink that keeps
 * only the texts. The single test places an empty key and an unreachable database between two good
 * ones, then counts the domains of both good databases through administrator connections.
 */
#include "tools/muskat/MuskatDatabaseRunner.h"
#include "tools/muskat/MuskatMessageSink.h"
#include "tools/muskat/UMuskat.h"

#include "db/testing/committed_statement.h"
#include "db/testing/server_test_database.h"
#include "modules/analysis/domainfile/AnalysisDomainFile.h"
#include "platform/db/database.h"
#include "tools/common/testing/tool_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Works without a lock because the list is read only after Run has returned, when no worker
// reports any more.
class Recorder : public TMuskatMessageSink {
public:
    void error(const QString& text) override { messages.append(text); }
    void warning(const QString& text) override { messages.append(text); }
    QStringList messages;
};

int domains(const testdb::ServerTestDatabase& database)
{
    auto admin = database.connectAdmin();
    return testdb::firstValue(*admin, QStringLiteral("select count(*) from STAT_CUBE_DOM")).toInt();
}

// Two databases of the loopback server, attached with the administrator of the installation file.
TEST(MuskatOnServer, EveryConfiguredDatabaseReceivesTheDomainsAndAnUnreachableOneIsNamed)
{
    TAMRO_SKIP_WITHOUT_SERVER();
    const std::optional<TestServer> server = TestServer::fromEnvironment();
    ASSERT_TRUE(server);
    // The final count of 1 needs databases that hold no domain of their own, so both are made
    // without demo data.
    testdb::ServerTestDatabase first(testdb::DemoData::Without);
    testdb::ServerTestDatabase second(testdb::DemoData::Without);
    QTemporaryDir folder;
    const QString serverIni = QDir(folder.path()).filePath(QStringLiteral("Appli/System/Core/Tamro_server.ini"));
    writeInstallationFile(QFileInfo(serverIni).absolutePath(), *server);
    const QString unreachable = server->databaseName(QStringLiteral("absent-muskat.fdb"));
    writeServerIni(serverIni, QStringLiteral("PathPerso2"), first.connectionString());
    writeServerIni(serverIni, QStringLiteral("PathPerso3"), QString());
    writeServerIni(serverIni, QStringLiteral("PathPerso4"), unreachable);
    // Comes after the empty key and the unreachable database, so it receives its domain only if
    // the loop passes both.
    writeServerIni(serverIni, QStringLiteral("PathPerso5"), second.connectionString());
    QFile file(QDir(folder.path()).filePath(QStringLiteral("DOM_suivi.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        analysis::AnalysisDomainFile::write({QStringLiteral("Suivi élevage"), QString(), {}}, QStringLiteral("35")));
    // The file object lives until the end of the test, so it is closed here to get its buffered
    // bytes to disk before the importer reads them.
    file.close();

    Recorder sink;
    TMuskatDatabaseRunner runner;
    TMuskatImporter(folder.path(), sink, runner).Run();

    // Four keys give one message: the empty key is skipped silently and the good databases report
    // nothing.
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.first().contains(unreachable)) << sink.messages.first().toStdString();
    EXPECT_EQ(domains(first), 1);
    EXPECT_EQ(domains(second), 1);
}

} // namespace
