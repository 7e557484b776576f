// Record locks taken and released through the two procedures, first on one
// attachment, then by two users on the server.

#include "db/testing/embedded_test_database.h"
#include "db/testing/server_test_database.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::ServerTestDatabase;

namespace {

// Who has the lock when a request is refused. Both names stay empty when it is granted, so the
// tests read an empty name as "granted".
struct Holder {
    QString name;
    QString firstName;
};

// As the application asks for a lock: one short transaction, committed at once.
Holder takeLock(db::Database& database, int user, const QString& id, const QVariant& subId = QString())
{
    db::Transaction transaction(&database);
    db::Statement statement(&database, &transaction);
    // This procedure takes the sub-identifier before the identifier, and P_APP_DEL_VERROU takes
    // them the other way round. Binding by name keeps the two from being swapped.
    statement.prepare(
        QStringLiteral("select O_NOM_CONS, O_PNOM_CONS from P_APP_GET_VERROU(:P_NUM_CONS, :P_SUB_ID_VER, :P_ID_VER)"));
    statement.setParam(QStringLiteral("P_NUM_CONS"), user);
    statement.setParam(QStringLiteral("P_SUB_ID_VER"), subId);
    statement.setParam(QStringLiteral("P_ID_VER"), id);
    statement.execute();
    Holder holder;
    // A null holder turns into an empty string here, and no row at all leaves the same empty
    // result.
    if (statement.fetch()) {
        holder.name = statement.value(0).toString();
        holder.firstName = statement.value(1).toString();
    }
    statement.close();
    // Until this commit, other transactions cannot read the lock row.
    transaction.commit();
    return holder;
}

// The user number passed decides whose lock is released, not the account of the attachment. The
// sub-identifier is the empty one, matching the default of takeLock.
void releaseLock(db::Database& database, int user, const QString& id)
{
    db::Transaction transaction(&database);
    db::Statement statement(&database, &transaction);
    statement.prepare(QStringLiteral("execute procedure P_APP_DEL_VERROU(:P_NUM_CONS, :P_ID_VER, :P_SUB_ID_VER)"));
    statement.setParam(QStringLiteral("P_NUM_CONS"), user);
    statement.setParam(QStringLiteral("P_ID_VER"), id);
    statement.setParam(QStringLiteral("P_SUB_ID_VER"), QString());
    statement.execute();
    transaction.commit();
}

// Users 2 and 3 share one attachment here, so it is the number given to the procedure that tells
// them apart.
TEST(RecordLocks, SecondUserGetsTheHolderUntilTheLockIsReleased)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
    EXPECT_TRUE(takeLock(*database, 2, QStringLiteral("AM009C12")).name.isEmpty());
    const Holder holder = takeLock(*database, 3, QStringLiteral("AM009C12"));
    EXPECT_EQ(holder.name, QStringLiteral("MARTIN"));
    EXPECT_EQ(holder.firstName, QStringLiteral("Claire"));
    // The holder asking again (another window, a run that stopped) is granted.
    EXPECT_TRUE(takeLock(*database, 2, QStringLiteral("AM009C12")).name.isEmpty());
    // A NULL sub-identifier is the empty one.
    EXPECT_EQ(takeLock(*database, 3, QStringLiteral("AM009C12"), QVariant()).name, QStringLiteral("MARTIN"));
    // Releasing a lock one does not hold changes nothing.
    releaseLock(*database, 3, QStringLiteral("AM009C12"));
    // User 2 is still named after the release by user 3; the grant below follows from user 2's own
    // release.
    EXPECT_EQ(takeLock(*database, 3, QStringLiteral("AM009C12")).name, QStringLiteral("MARTIN"));
    releaseLock(*database, 2, QStringLiteral("AM009C12"));
    EXPECT_TRUE(takeLock(*database, 3, QStringLiteral("AM009C12")).name.isEmpty());
}

// Writes to the table directly, without the procedures, so that the refusal can only come from the
// database itself.
TEST(RecordLocks, UniqueKeyRefusesASecondRowForTheSameIdentifier)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
    db::Transaction transaction(database.get());
    db::Statement insert(database.get(), &transaction);
    insert.prepare(
        QStringLiteral("insert into APP_VERROU (NUM_CONS_VER, ID_VER, SUB_ID_VER) values (:CONS, 'FAM022A', '')"));
    insert.setParam(QStringLiteral("CONS"), 2);
    insert.execute();
    // Only the user changes between the two rows, which shows that the key does not include it:
    // one identifier has room for one holder.
    insert.setParam(QStringLiteral("CONS"), 3);
    try {
        insert.execute();
        // Reached when the second insert goes through. FAIL() records the failure and returns from
        // the test.
        FAIL() << "second lock row accepted";
    } catch (const db::DatabaseError& error) {
        // Checking the code keeps an unrelated database error from passing for the expected
        // refusal.
        EXPECT_EQ(error.firebirdCode(), 335544665L) << error.what();
    }
    transaction.rollback();
}

// Gives each test a database on the server and two accounts with unique names, so that runs
// sharing a server do not collide.
class ServerRecordLocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first, as everything after it needs the server. A skip in SetUp also keeps
        // GoogleTest from running the test body.
        TAMRO_SKIP_WITHOUT_SERVER();
        server = std::make_unique<ServerTestDatabase>(DemoData::With);
        userA = ServerTestDatabase::uniqueName(QStringLiteral("TAMT_A"));
        userB = ServerTestDatabase::uniqueName(QStringLiteral("TAMT_B"));
        server->createUser(userA, QStringLiteral("secretA"));
        server->createUser(userB, QStringLiteral("secretB"));
    }

    // A pointer because the database can be made only after the skip check. The attachments are
    // locals of the test bodies, so they are gone before the fixture destroys it.
    std::unique_ptr<ServerTestDatabase> server;
    QString userA;
    QString userB;
};

TEST_F(ServerRecordLocks, SecondAttachmentGetsTheHolder)
{
    auto first = server->connect(userA, QStringLiteral("secretA"));
    auto second = server->connect(userB, QStringLiteral("secretB"));
    // The application's user numbers 2 and 3 are passed as parameters and are independent of the
    // two server accounts.
    EXPECT_TRUE(takeLock(*first, 2, QStringLiteral("AM009C40")).name.isEmpty());
    const Holder holder = takeLock(*second, 3, QStringLiteral("AM009C40"));
    EXPECT_EQ(holder.firstName + QLatin1Char(' ') + holder.name, QStringLiteral("Claire MARTIN"));
    releaseLock(*first, 2, QStringLiteral("AM009C40"));
    EXPECT_TRUE(takeLock(*second, 3, QStringLiteral("AM009C40")).name.isEmpty());
}

// Two workstations at the same moment: the first has inserted its row but not
// committed; the second, not waiting, must not get the lock as well.
TEST_F(ServerRecordLocks, LockBeingTakenElsewhereIsNotGrantedTwice)
{
    auto first = server->connect(userA, QStringLiteral("secretA"));
    auto second = server->connect(userB, QStringLiteral("secretB"));
    // This transaction stays open until the second user has had an answer, which keeps the first
    // user's row uncommitted meanwhile.
    db::Transaction pending(first.get());
    db::Statement take(first.get(), &pending);
    take.prepare(QStringLiteral("select O_NOM_CONS from P_APP_GET_VERROU(2, '', 'AM009C41')"));
    take.execute();
    ASSERT_TRUE(take.fetch());
    // A null holder means the lock is granted to user 2.
    EXPECT_TRUE(take.value(0).isNull());
    // Closes the cursor but leaves the transaction, and with it the lock row, pending.
    take.close();

    db::Transaction noWait(second.get());
    // A snapshot that reports a conflict at once. With waiting, the second request would block on
    // the pending row, and the commit that could free it comes later on this same thread.
    noWait.setParams({QStringLiteral("concurrency"), QStringLiteral("nowait")});
    db::Statement other(second.get(), &noWait);
    other.prepare(QStringLiteral("select O_NOM_CONS from P_APP_GET_VERROU(3, '', 'AM009C41')"));
    other.execute();
    ASSERT_TRUE(other.fetch());
    // The uncommitted row cannot be read from here, so the test asks for some holder text and does
    // not fix which.
    EXPECT_FALSE(other.value(0).toString().isEmpty());
    other.close();
    noWait.commit();

    pending.commit();
    // takeLock opens a new transaction, which sees the row now committed and can name its holder.
    EXPECT_EQ(takeLock(*second, 3, QStringLiteral("AM009C41")).name, QStringLiteral("MARTIN"));
}

// The pre-login account reads what the start-up needs and nothing of the locks.
TEST_F(ServerRecordLocks, PreLoginAccountSeesOnlyWhatTheLoginReads)
{
    const QString publicUser = QStringLiteral("USERPUBLIC");
    // This name is fixed, unlike the unique ones of the fixture, so an account already on the
    // server makes the test step aside and leave it alone.
    try {
        server->createUser(publicUser, QStringLiteral("public"), false);
    } catch (const db::DatabaseError&) {
        GTEST_SKIP() << "USERPUBLIC already exists on this server";
    }
    auto database = server->connect(publicUser, QStringLiteral("public"));
    db::Transaction transaction(database.get());
    db::Statement version(database.get(), &transaction);
    version.prepare(QStringLiteral("select LOG_VERSION from APP_VERSION where LOG_NOM = 'DBBRELAC'"));
    version.execute();
    ASSERT_TRUE(version.fetch());
    EXPECT_EQ(version.value(0).toString(), QStringLiteral("420"));
    version.close();

    // The login's rows are written before the user's own account takes over,
    // through the journal's procedure (a refused password needs no checked
    // login); the users are read without their passwords.
    db::Statement journal(database.get(), &transaction);
    // The call writes a row for a refused login. It must succeed for an account that has not
    // logged in to the application.
    journal.prepare(QStringLiteral(
        "select O_ID_SES from P_APP_SESSION_ROW('Tamro', 2, 'Claire MARTIN', 'E', 'Echec mot de passe', null, null)"));
    EXPECT_NO_THROW(journal.execute());
    EXPECT_TRUE(journal.fetch());
    journal.close();
    db::Statement users(database.get(), &transaction);
    users.prepare(QStringLiteral("select count(*) from V_APP_LOGIN_USERS"));
    EXPECT_NO_THROW(users.execute());
    users.close();

    db::Statement locks(database.get(), &transaction);
    // Both calls are inside the try, because Firebird may refuse for lack of rights as early as
    // the prepare.
    try {
        locks.prepare(QStringLiteral("select count(*) from APP_VERROU"));
        locks.execute();
        FAIL() << "the pre-login account reads the locks";
    } catch (const db::DatabaseError& error) {
        EXPECT_EQ(error.firebirdCode(), 335544352L) << error.what(); // no permission
    }
    // Undoes the session row written above along with the rest.
    transaction.rollback();
}

} // namespace
