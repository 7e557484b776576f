/*
 * Runs the account removal against a real Firebird server, both through TFenwaRemover and through
 * the built program. The fixture creates a database with the role and a set of accounts before
 * each test, and drops the remaining accounts afterwards. The tests then read the server's account
 * list and the role grants over connections of their own, so they do not rely on the code under
 * test. The last test needs no server and covers the failure to reach one.
 */
#include "tools/common/testing/tool_test_support.h"
#include "tools/fenwa/UFenwa.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Its tests are skipped when the environment names no test server.
class FenwaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = TestServer::fromEnvironment();
        if (!server)
            GTEST_SKIP() << "no loopback server";
        database0 = server->databaseName(QStringLiteral("fenwa_base0.fdb"));
        createServerDatabase(*server, database0, {QStringLiteral("CREATE ROLE USERRUO")});
        // CREATE OR ALTER accepts an account left over from an interrupted run, where a plain
        // CREATE would fail.
        for (const QString& user : accounts)
            runAsAdmin(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD 'pw12'").arg(user));
        // The ordinary accounts get the role as well, so a test can tell that the name, and not
        // the role, decides who is removed.
        for (const QString& user : accounts)
            runAsAdmin(QStringLiteral("GRANT USERRUO TO %1").arg(user));
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when there is no server to clean.
        if (!server)
            return;
        for (const QString& user : serverUsers()) {
            // The server returns bare names, but the lower-case account is listed with its quotes;
            // both forms are compared so that tam_0_7 is found too.
            if (accounts.contains(QLatin1Char('"') + user + QLatin1Char('"')) || accounts.contains(user)) {
                try {
                    // Quoted because the name is already in its stored case: without quotes
                    // Firebird would turn tam_0_7 into TAM_0_7, another account.
                    runAsAdmin(QStringLiteral("DROP USER \"%1\"").arg(user));
                } catch (const db::DatabaseError&) {
                    // Other test programs share the server's accounts: one may have dropped it already.
                }
            }
        }
    }

    // Opens a connection for one statement and commits it, so the change is visible to the
    // connections opened next.
    void runAsAdmin(const QString& sql)
    {
        db::Database database;
        database.setDatabaseName(database0);
        database.setParams(server->adminParams());
        database.connect();
        db::Transaction transaction(&database);
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
        transaction.commit();
    }

    QStringList serverUsers()
    {
        db::Services services;
        services.setServer(server->address);
        services.setParams(server->adminParams());
        services.attach();
        QStringList names;
        for (const db::ServerUser& user : services.users())
            names << user.userName;
        return names;
    }

    int grantsOf(const QString& user)
    {
        db::Database database;
        database.setDatabaseName(database0);
        database.setParams(server->adminParams());
        database.connect();
        db::Transaction transaction(&database);
        db::Statement statement(&database, &transaction);
        // Firebird keeps a role grant as a row with the role's name in RDB$RELATION_NAME, so the
        // count is 0 once the role is revoked.
        statement.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = :U AND RDB$RELATION_NAME = 'USERRUO'"));
        statement.setParam(QStringLiteral("U"), user);
        statement.execute();
        statement.fetch();
        return statement.value(0).toInt();
    }

    std::optional<TestServer> server;
    QString database0;
    // Two application accounts, one with the prefix in lower case, one with it
    // inside the name, and an ordinary account.
    const QStringList accounts{QStringLiteral("TAM_0_1"), QStringLiteral("TAM_3_12"), QStringLiteral("\"tam_0_7\""),
                               QStringLiteral("X_TAM_0_4"), QStringLiteral("USERPUBLIC")};
};

TEST_F(FenwaTest, RemovesOnlyApplicationAccountsAndIsRepeatable)
{
    const TFenwaRemover remover(database0, server->address, server->adminParams());
    EXPECT_EQ(remover.Run(), 0);
    const QStringList left = serverUsers();
    EXPECT_FALSE(left.contains(QStringLiteral("TAM_0_1")));
    EXPECT_FALSE(left.contains(QStringLiteral("TAM_3_12")));
    // The administrator is compared in upper case, the form in which Firebird stores a name given
    // without quotes.
    for (const QString& kept : {QStringLiteral("tam_0_7"), QStringLiteral("X_TAM_0_4"), QStringLiteral("USERPUBLIC"),
                                server->adminUser.toUpper()})
        EXPECT_TRUE(left.contains(kept)) << kept.toStdString();
    // Deleting an account does not by itself prove the role was revoked in database 0, so the
    // grants are counted separately.
    EXPECT_EQ(grantsOf(QStringLiteral("TAM_0_1")), 0);
    EXPECT_EQ(grantsOf(QStringLiteral("USERPUBLIC")), 1);

    EXPECT_EQ(remover.Run(), 0) << "a second run finds nothing to remove";
}

TEST_F(FenwaTest, UnreachableDatabaseZeroStopsWithTheAccountKept)
{
    // The server answers and the listing works, but the role cannot be revoked in a database that
    // does not exist. The account must then survive.
    const TFenwaRemover remover(server->databaseName(QStringLiteral("missing.fdb")), server->address,
                                server->adminParams());
    QString report;
    QTextStream reportStream(&report);
    EXPECT_EQ(remover.Run(&reportStream), 1);
    EXPECT_TRUE(serverUsers().contains(QStringLiteral("TAM_0_1")));
    // The pattern leaves the account name open because the server decides which of the two TAM_
    // accounts is listed first.
    EXPECT_TRUE(
        report.contains(QRegularExpression(QStringLiteral("^Fenwa : le compte TAM_\\w+ n'a pas pu être supprimé : "))))
        << report.toStdString();

    // A wrong password must give 1 too; this call passes no report, which Run accepts.
    const TFenwaRemover refused(database0, server->address,
                                {QStringLiteral("user_name=") + server->adminUser, QStringLiteral("password=wrong")});
    EXPECT_EQ(refused.Run(), 1);
}

TEST_F(FenwaTest, ProgramReadsItsFilesBesideItself)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("Fenwa"));
    // The program looks for its settings in its own folder, so a copy beside the test's files
    // keeps it away from those of the build folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENWA_PROGRAM), program));
    writeInstallationFile(folder.path(), *server);
    // Pathperso0 is the key from which the program takes the path of database 0.
    writeServerIni(folder.filePath(QStringLiteral("RUO_Server.ini")), QStringLiteral("Pathperso0"), database0);
    EXPECT_EQ(runProgram(program, {}).exitCode, 0);
    EXPECT_FALSE(serverUsers().contains(QStringLiteral("TAM_0_1")));
}

// A server nobody answers on: the listing fails before anything is touched.
TEST(FenwaWithoutServer, AnUnreachableServerEndsWithExitCodeOne)
{
    // The part after the slash is the port; port 1 on loopback refuses the connection.
    const TestServer nobody{QStringLiteral("127.0.0.1/1"), QString(), QStringLiteral("SYSDBA"), QStringLiteral("x")};
    QTemporaryDir folder;
    EXPECT_EQ(TFenwaRemover(folder.filePath(QStringLiteral("base0.fdb")), nobody.address, nobody.adminParams()).Run(),
              1);

    const QString program = folder.filePath(QStringLiteral("Fenwa"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENWA_PROGRAM), program));
    writeInstallationFile(folder.path(), nobody);
    // With RUO_Server.ini absent the path of database 0 is empty, and the result must still be an
    // ordinary exit code.
    EXPECT_EQ(runProgram(program, {}).exitCode, 1) << "no RUO_Server.ini, no server";
    writeServerIni(folder.filePath(QStringLiteral("RUO_Server.ini")), QStringLiteral("Pathperso0"),
                   folder.filePath(QStringLiteral("absent.fdb")));
    const ProgramResult result = runProgram(program, {});
    EXPECT_EQ(result.exitCode, 1);
    // The path is now set, but the run ends at the listing, before database 0 is opened, and no
    // file may have been created there.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("absent.fdb"))));
    // Someone who runs it by hand learns why, in French, on standard error.
    EXPECT_TRUE(result.output.contains(
        QStringLiteral("Fenwa : la liste des comptes du serveur 127.0.0.1/1 n'a pas pu être lue : ")))
        << result.output.toStdString();
}

} // namespace
