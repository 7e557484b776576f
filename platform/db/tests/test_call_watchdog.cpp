// A call on a server attachment that the server leaves unanswered is ended
// from the client side after the call time limit; a call that may run long
// raises the limit and is left alone.
#include "platform/db/call_time_limit.h"
#include "platform/db/call_watch.h"
#include "platform/db/call_watchdog.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/tests/dedicated_server.h"
#include "platform/db/tests/test_support.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace db;

namespace {

// What Firebird 3 reports for a connection that is gone.
bool isLostConnection(long code)
{
    return code == 335544721 || code == 335544726 || code == 335544727 || code == 335544741 || code == 335544648;
}

int countRows(Database& database, const QString& table)
{
    Transaction transaction(&database);
    Statement statement(&database, &transaction);
    statement.prepare(QStringLiteral("select count(*) from ") + table);
    statement.execute();
    statement.fetch();
    return statement.value(0).toInt();
}

void insertRow(Statement& statement, int id)
{
    statement.setParam(0, id);
    statement.execute();
}

} // namespace

TEST(CallWatchdog, EmbeddedAttachmentsAreNotWatched)
{
    test::TempDatabase file;
    EXPECT_EQ(file.database().callWatch(), nullptr);
    EXPECT_EQ(file.database().callTimeLimit(), CallWatchdog::defaultLimitSeconds());
}

TEST(CallWatchdog, TheLimitIsRaisedForTheLifetimeOfACallTimeLimit)
{
    Database database;
    database.setCallTimeLimit(5);
    {
        const CallTimeLimit raised(&database, 600);
        EXPECT_EQ(database.callTimeLimit(), 600);
        {
            const CallTimeLimit lifted(&database, 0);
            EXPECT_EQ(database.callTimeLimit(), 0);
        }
        EXPECT_EQ(database.callTimeLimit(), 600);
    }
    EXPECT_EQ(database.callTimeLimit(), 5);
}

TEST(CallWatchdog, ACallOnAFrozenServerReturnsWithTheLostConnectionErrorAndNothingUncommittedStays)
{
    TAMRO_REQUIRE_SERVER(environmentServer);
    (void)environmentServer; // this test stops a server: one of its own, never the shared one
    test::DedicatedServer server;
    test::ServerDatabase file(server.settings(), QStringLiteral("frozen.fdb"));
    file.execute({"create table FROZEN_T (ID integer not null primary key)", "insert into FROZEN_T values (1)"});

    Database client;
    client.setDatabaseName(file.name());
    client.setParams(server.settings().adminParams());
    client.setCallTimeLimit(2);
    client.connect();
    ASSERT_NE(client.callWatch(), nullptr);
    Transaction transaction(&client);
    Statement insert(&client, &transaction);
    insert.prepare(QStringLiteral("insert into FROZEN_T values (?)"));
    insertRow(insert, 2);

    // The guard thaws the server after 60 s should the watchdog fail: the
    // insert then succeeds and the test fails instead of hanging.
    server.freeze(60);
    long code = 0;
    try {
        insertRow(insert, 3);
    } catch (const DatabaseError& error) {
        code = error.firebirdCode();
    }
    const bool frozenThroughout = server.frozen();
    server.thaw();
    EXPECT_TRUE(frozenThroughout) << "the call returned only when the server was thawed";
    EXPECT_TRUE(isLostConnection(code)) << code;
    EXPECT_TRUE(client.callWatch() && client.callWatch()->aborted());
    client.disconnect();
    EXPECT_FALSE(client.connected());

    // Only the committed row: the server dropped the aborted attachment's work.
    Database checker;
    checker.setDatabaseName(file.name());
    checker.setParams(server.settings().adminParams());
    checker.connect();
    EXPECT_EQ(countRows(checker, QStringLiteral("FROZEN_T")), 1);
    checker.disconnect();
}

TEST(CallWatchdog, AStatementThatWaitsUnderARaisedLimitIsNotAborted)
{
    TAMRO_REQUIRE_SERVER(settings);
    test::ServerDatabase file(settings, test::uniqueName("longcall") + ".fdb");
    file.execute(
        {"create table LONG_T (ID integer not null primary key, V integer)", "insert into LONG_T values (1, 0)"});

    // The other attachment holds the row; the statement waits on its lock
    // until it commits, seconds past the short limit.
    auto holder = std::make_unique<Database>();
    holder->setDatabaseName(file.name());
    holder->setParams(settings.adminParams());
    holder->connect();
    auto holding = std::make_unique<Transaction>(holder.get());
    {
        Statement update(holder.get(), holding.get());
        update.prepare(QStringLiteral("update LONG_T set V = 1 where ID = 1"));
        update.execute();
    }

    Database client;
    client.setDatabaseName(file.name());
    client.setParams(settings.adminParams());
    client.setCallTimeLimit(1);
    client.connect();
    Transaction waiting(&client);
    waiting.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    Statement update(&client, &waiting);
    update.prepare(QStringLiteral("update LONG_T set V = 2 where ID = 1"));
    waiting.ensureStarted();

    // The holder is used by this thread alone from here on.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        holding->rollback();
    });
    {
        const CallTimeLimit raised(&client, 120);
        EXPECT_NO_THROW(update.execute());
    }
    release.join();
    EXPECT_FALSE(client.callWatch()->aborted());
    EXPECT_EQ(client.callTimeLimit(), 1);
    waiting.commit();
    EXPECT_EQ(countRows(client, QStringLiteral("LONG_T")), 1);
    holding.reset();
    holder->disconnect();
}

// A commit that the watchdog cuts off may have reached the server: it is told
// as of unknown outcome. A commit on an attachment aborted before it began
// carried nothing, and stays an ordinary failure.
TEST(CallWatchdog, ACommitCutOffByAFrozenServerIsOfUnknownOutcome)
{
    TAMRO_REQUIRE_SERVER(environmentServer);
    (void)environmentServer; // this test stops a server: one of its own, never the shared one
    test::DedicatedServer server;
    test::ServerDatabase file(server.settings(), QStringLiteral("commit.fdb"));
    file.execute({"create table COMMIT_T (ID integer not null primary key)"});

    const struct {
        bool abortBeforeCommit;
        DatabaseError::Kind expected;
    } cases[] = {
        {false, DatabaseError::Kind::CommitInterrupted},
        {true, DatabaseError::Kind::Failure},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.abortBeforeCommit);
        Database client;
        client.setDatabaseName(file.name());
        client.setParams(server.settings().adminParams());
        client.setCallTimeLimit(2);
        client.connect();
        Transaction transaction(&client);
        Statement insert(&client, &transaction);
        insert.prepare(QStringLiteral("insert into COMMIT_T values (?)"));
        insertRow(insert, testCase.abortBeforeCommit ? 10 : 20);

        server.freeze(60);
        if (testCase.abortBeforeCommit)
            EXPECT_THROW(insertRow(insert, 11), DatabaseError);
        std::optional<DatabaseError> failure;
        try {
            transaction.commit();
        } catch (const DatabaseError& error) {
            failure = error;
        }
        const bool frozenThroughout = server.frozen();
        server.thaw();
        EXPECT_TRUE(frozenThroughout) << "the commit returned only when the server was thawed";
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind(), testCase.expected) << failure->message().toStdString();
        EXPECT_TRUE(failure->connectionLost()) << failure->firebirdCode();
        EXPECT_EQ(failure->message().startsWith(DatabaseError::CommitInterruptedText),
                  testCase.expected == DatabaseError::Kind::CommitInterrupted);
        transaction.abandon();
        client.disconnect();
    }
}
