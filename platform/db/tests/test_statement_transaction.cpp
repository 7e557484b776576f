// Typed transaction commands (COMMIT, ROLLBACK, SET TRANSACTION) run as
// statements: the Transaction object follows what the server did with its
// transaction.

#include "platform/db/tests/test_support.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/transaction_client.h"

#include <gtest/gtest.h>

#include <optional>

using namespace db;
using db::test::TempDatabase;

namespace {

// Records each ending the transaction reports. It holds a reference and unregisters in its
// destructor, so declare it after the transaction, which must outlive it.
class EndingRecorder : public TransactionClient {
public:
    explicit EndingRecorder(Transaction& transaction) : m_transaction(transaction) { transaction.addClient(this); }
    ~EndingRecorder() override { m_transaction.removeClient(this); }
    void transactionEnding(bool committed) override
    {
        endings.push_back(committed);
        // Sampled inside the callback, because the state after the command has finished cannot
        // show whether clients were told while the transaction was still active.
        activeWhenTold = m_transaction.active();
    }
    std::vector<bool> endings;
    bool activeWhenTold = false;

private:
    Transaction& m_transaction;
};

// The statement is destroyed on return, but the transaction stays as the command left it, so an
// insert remains uncommitted until the caller ends it.
void run(Database& database, Transaction& transaction, const QString& sql)
{
    Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
}

// Returns the first column of the first row. It uses EXPECT_TRUE because gtest's ASSERT macros
// cannot be used in a function that returns a value.
qlonglong scalar(Database& database, Transaction& transaction, const QString& sql)
{
    Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
    EXPECT_TRUE(statement.fetch());
    return statement.value(0).toLongLong();
}

// Seen from another attachment, so only committed rows count.
qlonglong committedRows(Database& other, int id)
{
    // A new reader per call keeps an earlier call's snapshot from hiding later commits.
    Transaction reader(&other);
    return scalar(other, reader, QStringLiteral("select count(*) from T where ID = %1").arg(id));
}

// Members initialize in declaration order, so temp exists before openAnother() uses it, and both
// attachments are open before the constructor body creates T. Destruction closes the second
// attachment first.
struct Fixture {
    Fixture() { temp.execute({"create table T (ID integer)"}); }
    TempDatabase temp;
    std::unique_ptr<Database> other = temp.openAnother();
};

} // namespace

TEST(StatementTransaction, TypedCommitAndRollbackEndOrKeepTheTransaction)
{
    Fixture f;
    // staysActive and rowKept vary independently: "rollback work retain" keeps the transaction
    // active but drops the row, while "commit" ends it and keeps the row.
    struct Case {
        QString sql;
        bool staysActive;
        bool rowKept;
        std::optional<bool> toldCommitted; // clients told of a hard end, with its kind
    };
    const std::vector<Case> cases{
        {"commit", false, true, true},
        {"COMMIT WORK", false, true, true},
        {"commit retain", true, true, std::nullopt},
        {"rollback", false, false, false},
        {"rollback work", false, false, false},
        {"rollback work retain", true, false, std::nullopt},
        {"/* done */ commit work retain", true, true, std::nullopt},
    };
    int id = 0;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.sql.toStdString());
        // A fresh ID per case keeps the counts apart, as rows committed by earlier cases stay in
        // T.
        ++id;
        Transaction transaction(&f.temp.database());
        EndingRecorder recorder(transaction);
        run(f.temp.database(), transaction, QStringLiteral("insert into T values (%1)").arg(id));
        // Left open across the command under test: a hard end must close it, a retaining one must
        // leave it usable.
        Statement cursor(&f.temp.database(), &transaction);
        cursor.prepare("select ID from T");
        cursor.execute();

        run(f.temp.database(), transaction, item.sql);

        EXPECT_EQ(transaction.active(), item.staysActive);
        EXPECT_EQ(committedRows(*f.other, id), item.rowKept ? 1 : 0);
        // An unset value means no notification at all, which differs from false, a notified
        // rollback.
        if (item.toldCommitted) {
            ASSERT_EQ(recorder.endings.size(), 1u);
            EXPECT_EQ(recorder.endings.front(), *item.toldCommitted);
            EXPECT_TRUE(recorder.activeWhenTold);
            EXPECT_FALSE(cursor.isOpen());
        } else {
            EXPECT_TRUE(recorder.endings.empty());
            EXPECT_TRUE(cursor.isOpen());
        }
        // The transaction goes on (or starts again) with a live handle.
        EXPECT_EQ(
            scalar(f.temp.database(), transaction, QStringLiteral("select count(*) from T where ID = %1").arg(id)),
            item.rowKept ? 1 : 0);
        // The count above ran in this transaction, restarting it if the command had ended it, so
        // there is an active one to commit in every case.
        transaction.commit();
        EXPECT_FALSE(transaction.active());
    }
}

TEST(StatementTransaction, PreparedCommitEndsEachTransactionItRunsIn)
{
    Fixture f;
    Transaction transaction(&f.temp.database());
    // One prepared statement serves three transactions: each insert starts a new one, and the same
    // commit must end it without being prepared again.
    Statement commit(&f.temp.database(), &transaction);
    commit.prepare("commit");
    for (int id = 1; id <= 3; ++id) {
        run(f.temp.database(), transaction, QStringLiteral("insert into T values (%1)").arg(id));
        commit.execute();
        EXPECT_FALSE(transaction.active());
        EXPECT_EQ(committedRows(*f.other, id), 1);
    }
}

TEST(StatementTransaction, SetTransactionStartsTheTransactionWithItsOptions)
{
    Fixture f;
    Transaction transaction(&f.temp.database());
    Statement setTransaction(&f.temp.database(), &transaction);
    setTransaction.prepare("set transaction read only isolation level snapshot");
    // Preparing alone must not start the transaction; execution does.
    EXPECT_FALSE(transaction.active());
    setTransaction.execute();
    ASSERT_TRUE(transaction.active());

    // Its options hold: reading works, writing is refused, and a second start too.
    EXPECT_EQ(scalar(f.temp.database(), transaction, "select count(*) from T"), 0);
    EXPECT_THROW(run(f.temp.database(), transaction, "insert into T values (1)"), DatabaseError);
    // The refused second start must leave the running transaction active, as the next check shows.
    EXPECT_THROW(setTransaction.execute(), DatabaseError);
    EXPECT_TRUE(transaction.active());

    run(f.temp.database(), transaction, "rollback");
    EXPECT_FALSE(transaction.active());
    // The statement works again once the rollback has ended the transaction, without a new
    // prepare.
    setTransaction.execute();
    EXPECT_TRUE(transaction.active());
    transaction.commit();

    // A plain start() must not inherit the read only option from the earlier SET TRANSACTION, or
    // this insert would be refused.
    transaction.start();
    run(f.temp.database(), transaction, "insert into T values (2)");
    transaction.commit();
    EXPECT_EQ(committedRows(*f.other, 2), 1);
}

TEST(StatementTransaction, SetTransactionRefusesAnActiveTransaction)
{
    Fixture f;
    Transaction transaction(&f.temp.database());
    transaction.start();
    // This pending row is the witness: if the refused command had rolled back or replaced the
    // transaction, the final count would be 0 instead of 1.
    run(f.temp.database(), transaction, "insert into T values (1)");
    EXPECT_THROW(run(f.temp.database(), transaction, "set transaction"), DatabaseError);
    ASSERT_TRUE(transaction.active());
    transaction.commit();
    EXPECT_EQ(committedRows(*f.other, 1), 1);
}
