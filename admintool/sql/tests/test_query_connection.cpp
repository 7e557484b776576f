// The editor's connection over an attachment it is given (a connection worker's).

#include "admintool/sql/query_connection.h"
#include "admintool/sql/query_runner.h"
#include "admintool/sql/result_buffer.h"
#include "admintool/sql/tests/sql_test_database.h"

#include <gtest/gtest.h>

using namespace wyn;
using namespace wyn::test;

TEST(QueryConnectionOnAGivenAttachment, RunsThereAndLeavesItConnected)
{
    SqlTestDatabase database;
    database.execute({QStringLiteral("create table T (A integer)")});
    db::Database attachment;
    attachment.setDatabaseName(database.path());
    attachment.setParams(database.params());
    attachment.connect();
    {
        // The inner scope destroys the editor's objects first, so the checks after it show that
        // the attachment outlives them.
        TQueryConnection connection(attachment);
        // Comparing addresses proves that the connection works on the given attachment itself and
        // has not opened a second one to the same file.
        EXPECT_EQ(&connection.database(), &attachment);
        EXPECT_EQ(connection.fileName(), database.path());
        TResultBuffer buffer;
        TQueryRunner runner(connection, buffer);
        runner.setSettings(EditorCore::defaultSettings());
        EXPECT_EQ(runner.ExecuteBatch(QStringLiteral("insert into T values (1);")).errors, 0);
        EXPECT_TRUE(runner.transactionActive());
        // Letting go of the editor ends its transaction, not the attachment.
        connection.disconnect();
        EXPECT_FALSE(connection.transQuery().active());
    }
    EXPECT_TRUE(attachment.connected());
    // The insert succeeded but was never committed. A count of zero shows that disconnecting
    // rolled it back.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from T")).toInt(), 0);
}
