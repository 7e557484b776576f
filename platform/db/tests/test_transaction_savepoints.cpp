// Savepoints of a transaction: a rollback to one undoes only what followed it.

#include "platform/db/tests/test_support.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

using namespace db;
using db::test::TempDatabase;

namespace {

void run(Database& database, Transaction& transaction, const QString& sql)
{
    Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
}

// Counts inside the given transaction, so its own uncommitted rows are included. A result of -1
// means the query gave no row, which cannot be mistaken for an empty table.
int countRows(Database& database, Transaction& transaction)
{
    Statement statement(&database, &transaction);
    statement.prepare(QStringLiteral("select count(*) from T"));
    statement.execute();
    const int rows = statement.fetch() ? statement.value(0).toInt() : -1;
    statement.close();
    return rows;
}

class SavepointTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts with an empty T in its own
    // database file.
    void SetUp() override { temp.execute({QStringLiteral("create table T (A integer)")}); }
    TempDatabase temp;
};

} // namespace

TEST_F(SavepointTest, RollingBackToASavepointUndoesOnlyWhatFollowedIt)
{
    Transaction transaction(&temp.database());
    transaction.start();
    run(temp.database(), transaction, QStringLiteral("insert into T values (1)"));
    // The space and the double quotes make this name valid only as a quoted identifier, so the
    // test also covers the quoting in runSavepointCommand.
    transaction.savepoint(QStringLiteral("apply \"edits\""));
    run(temp.database(), transaction, QStringLiteral("insert into T values (2)"));
    run(temp.database(), transaction, QStringLiteral("insert into T values (3)"));
    transaction.rollbackToSavepoint(QStringLiteral("apply \"edits\""));
    EXPECT_TRUE(transaction.active());
    // Row 1 came before the savepoint and remains; rows 2 and 3 are gone.
    EXPECT_EQ(countRows(temp.database(), transaction), 1);
    // The savepoint stays: a second attempt can go back to it again.
    run(temp.database(), transaction, QStringLiteral("insert into T values (4)"));
    transaction.rollbackToSavepoint(QStringLiteral("apply \"edits\""));
    EXPECT_EQ(countRows(temp.database(), transaction), 1);
    transaction.commit();

    // A second attachment sees committed rows only, so a count of 1 here proves that the commit
    // kept row 1 and nothing that was undone.
    auto other = temp.openAnother();
    Transaction reading(other.get());
    reading.start();
    EXPECT_EQ(countRows(*other, reading), 1);
}

TEST_F(SavepointTest, ReleasingKeepsTheWorkAndForgetsTheSavepoint)
{
    Transaction transaction(&temp.database());
    transaction.start();
    transaction.savepoint(QStringLiteral("S1"));
    run(temp.database(), transaction, QStringLiteral("insert into T values (1)"));
    transaction.releaseSavepoint(QStringLiteral("S1"));
    EXPECT_EQ(countRows(temp.database(), transaction), 1);
    // The failed command must raise without ending the transaction, which is why active() is
    // checked afterwards. The transaction is then rolled back by its destructor, before the
    // fixture closes the database.
    EXPECT_THROW(transaction.rollbackToSavepoint(QStringLiteral("S1")), DatabaseError);
    EXPECT_TRUE(transaction.active());
}

TEST_F(SavepointTest, AnInactiveTransactionHasNoSavepoints)
{
    Transaction transaction(&temp.database());
    // The check comes before any statement is built, so the refused call must not start the
    // transaction as a side effect.
    EXPECT_THROW(transaction.savepoint(QStringLiteral("S1")), DatabaseError);
    EXPECT_FALSE(transaction.active());
}
