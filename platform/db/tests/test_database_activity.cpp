/*
 * Checks the activity figures that Database::info gives and the reports and version read through
 * the service manager. The operation counters are keyed by relation id, so relationId looks up a
 * table's id before they are read, and readAll causes the reads to be counted. The service tests
 * set the server and the parameters first, then attach, and only then ask for anything.
 */
#include "platform/db/tests/test_support.h"

#include "platform/db/database.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace db;
using db::test::TempDatabase;

namespace {

// The name must be given as it is stored, which is upper case for tables created without quotes. A
// name that is not found fails the expectation on fetch.
int relationId(Database& database, const QString& table)
{
    Transaction transaction(&database);
    Statement statement(&database, &transaction);
    statement.prepare(QStringLiteral("select rdb$relation_id from rdb$relations where rdb$relation_name = ?"));
    statement.setParam(0, table);
    statement.execute();
    EXPECT_TRUE(statement.fetch());
    return statement.value(0).toInt();
}

void readAll(Database& database, const QString& sql)
{
    Transaction transaction(&database);
    Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
    // A select reads its rows as they are fetched, so the loop goes to the end for the whole table
    // to be counted.
    while (statement.fetch()) {}
}

} // namespace

TEST(DatabaseActivity, CountsTheAttachmentsOperationsPerTable)
{
    TempDatabase temp;
    temp.execute({"create table ACTIVITY_T (ID integer not null primary key, NAME varchar(20))"});
    temp.execute({"insert into ACTIVITY_T values (1, 'a')", "insert into ACTIVITY_T values (2, 'b')",
                  "insert into ACTIVITY_T values (3, 'c')", "update ACTIVITY_T set NAME = 'z' where ID = 2",
                  "delete from ACTIVITY_T where ID = 3"});
    readAll(temp.database(), QStringLiteral("select * from ACTIVITY_T"));
    readAll(temp.database(), QStringLiteral("select * from ACTIVITY_T where ID = 1"));
    const int id = relationId(temp.database(), QStringLiteral("ACTIVITY_T"));

    const DatabaseInfo info = temp.database().info();
    EXPECT_EQ(info.inserts.value(id), 3);
    EXPECT_EQ(info.updates.value(id), 1);
    EXPECT_EQ(info.deletes.value(id), 1);
    // Rows 1 and 2 are left after the delete, so the full select reads at least 2 in sequence, and
    // the one on ID = 1 goes through the primary key's index. These are lower bounds because other
    // statements may add reads.
    EXPECT_GE(info.sequentialReads.value(id), 2);
    EXPECT_GE(info.indexedReads.value(id), 1);
    // A table without backouts has no entry at all, as opposed to an entry of 0.
    EXPECT_FALSE(info.backouts.contains(id));
    // Other figures keep their values.
    EXPECT_EQ(info.pageSize, 8192);
    EXPECT_GT(info.currentMemory, 0);
    EXPECT_GT(info.numBuffers, 0);
}

TEST(DatabaseActivity, NamesEveryAttachmentsUser)
{
    TempDatabase temp;
    EXPECT_EQ(temp.database().info().attachedUsers, QStringList{"SYSDBA"});
    // Holds the second attachment open while the list is read. The list has one entry for each
    // attachment, so the same user appears twice.
    const auto other = temp.openAnother();
    EXPECT_EQ(temp.database().info().attachedUsers, (QStringList{"SYSDBA", "SYSDBA"}));
}

TEST(DatabaseActivity, ManyTablesStillGiveEveryCount)
{
    // Enough tables that the answer outgrows the first buffer.
    TempDatabase temp;
    QStringList statements;
    for (int i = 0; i < 400; ++i)
        statements << QStringLiteral("create table MANY_%1 (ID integer)").arg(i);
    temp.execute(statements);
    statements.clear();
    for (int i = 0; i < 400; ++i)
        statements << QStringLiteral("insert into MANY_%1 values (1)").arg(i);
    temp.execute(statements);
    const DatabaseInfo info = temp.database().info();
    // A lower bound, because creating tables also inserts rows into system tables, which have
    // counters of their own.
    EXPECT_GE(info.inserts.size(), 400);
    EXPECT_EQ(info.pageSize, 8192);
    // This figure and the page size show that other items of the answer survive when it is read
    // with a larger buffer.
    EXPECT_EQ(info.attachedUsers.size(), 1);
}

TEST(DatabaseActivity, StatisticsArriveLineByLine)
{
    TempDatabase temp;
    temp.execute({"create table STREAMED_T (ID integer)", "insert into STREAMED_T values (1)"});
    Services services;
    services.setServer(temp.path());
    services.setParams({"user_name=SYSDBA"});
    services.attach();
    const int options = Services::DataPages | Services::SystemRelations | Services::RecordVersions;
    const QString whole = services.databaseStatistics(temp.path(), options);
    QStringList lines;
    services.streamDatabaseStatistics(temp.path(), options, [&](const QString& line) { lines << line; });
    // Trailing empty lines are dropped so that the streamed report ends with text.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The same tables in the same order (counters and fills move between the two runs).
    auto pagesPart = [](const QStringList& report) {
        QStringList part;
        bool inPages = false;
        for (const QString& line : report) {
            // Stays true once the heading has been seen, so everything after it belongs to the
            // part.
            inPages = inPages || line.contains("Analyzing database pages");
            // Keeps the unindented lines, which name the tables. The indented ones carry the
            // changing figures, and the Gstat lines carry times.
            if (inPages && !line.isEmpty() && !line.at(0).isSpace() && !line.contains("Gstat"))
                part << line;
        }
        return part;
    };
    // Without this check two empty lists would compare as equal below.
    EXPECT_FALSE(pagesPart(lines).isEmpty());
    EXPECT_EQ(pagesPart(lines), pagesPart(whole.split('\n')));
    EXPECT_TRUE(lines.join('\n').contains("STREAMED_T"));
}

TEST(DatabaseActivity, AHandlerThatThrowsEndsTheReportAndTheServiceServesAgain)
{
    TempDatabase temp;
    Services services;
    services.setServer(temp.path());
    services.setParams({"user_name=SYSDBA"});
    services.attach();
    int seen = 0;
    EXPECT_THROW(services.streamDatabaseStatistics(temp.path(), Services::DataPages | Services::SystemRelations,
                                                   [&](const QString&) {
                                                       // Throws on the third line. The exception must reach
                                                       // the caller with its own type, and the handler must
                                                       // not be called again, so seen stays at 3.
                                                       if (++seen == 3)
                                                           throw std::runtime_error("cancelled");
                                                   }),
                 std::runtime_error);
    EXPECT_EQ(seen, 3);
    services.detach();
    // A new report after attaching again shows that the abandoned one does not block the service.
    services.attach();
    EXPECT_TRUE(services.databaseStatistics(temp.path()).contains("Database header page information"));
}

TEST(DatabaseActivity, TheServiceManagerGivesItsVersion)
{
    TempDatabase temp;
    Services services;
    services.setServer(temp.path());
    services.setParams({"user_name=SYSDBA"});
    services.attach();
    // This is the version of the service manager's interface, not the release of the server.
    EXPECT_EQ(services.serviceVersion(), 2);
}
