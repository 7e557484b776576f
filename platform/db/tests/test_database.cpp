/*
 * Exercises connections, transactions, statements and trace output against temporary Firebird
 * databases. Two recording clients register with a database or a transaction and note the
 * callbacks they get, which lets the tests check that clients are told before the end takes
 * effect. Rows are read back through countRows in a transaction of its own, so a count shows what
 * was committed. Server errors are mostly recognised by the Firebird code in DatabaseError. Trace
 * keeps its sink and categories in static state, so the test that changes them has to reset them.
 */
#include "platform/db/tests/test_support.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/trace.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace db;
using db::test::TempDatabase;

namespace {

// Registers itself on construction and removes itself on destruction through the stored reference,
// so it must be destroyed before its database. Declaring it after the database in the same scope
// ensures that.
class RecordingDatabaseClient : public DatabaseClient {
public:
    explicit RecordingDatabaseClient(Database& database) : m_database(database) { database.addClient(this); }
    ~RecordingDatabaseClient() override { m_database.removeClient(this); }
    void databaseDisconnecting() override
    {
        ++calls;
        // Sampled inside the callback: true means the notice came before the attachment was
        // dropped.
        stillConnectedWhenTold = m_database.connected();
    }
    int calls = 0;
    bool stillConnectedWhenTold = false;

private:
    Database& m_database;
};

// Collects one entry for each ending it is told of, true for a commit and false for a rollback. It
// must not outlive its transaction, because the destructor calls back into it.
class RecordingTransactionClient : public TransactionClient {
public:
    explicit RecordingTransactionClient(Transaction& transaction) : m_transaction(transaction)
    {
        transaction.addClient(this);
    }
    ~RecordingTransactionClient() override { m_transaction.removeClient(this); }
    void transactionEnding(bool committed) override
    {
        endings.push_back(committed);
        // Overwritten at each call, so it describes the latest ending.
        activeWhenTold = m_transaction.active();
    }
    std::vector<bool> endings;
    bool activeWhenTold = false;

private:
    Transaction& m_transaction;
};

// Uses a new transaction, so uncommitted work of other transactions is not counted. An aggregate
// without grouping returns one row even for an empty table, so the fetch must succeed. The table
// name is joined into the text because a parameter cannot stand for a name; callers pass literals.
qlonglong countRows(Database& database, const QString& table)
{
    Transaction transaction(&database);
    Statement statement(&database, &transaction);
    statement.prepare(QStringLiteral("select count(*) from ") + table);
    statement.execute();
    EXPECT_TRUE(statement.fetch());
    return statement.value(0).toLongLong();
}

} // namespace

TEST(Database, EmbeddedFileConnectsAndReportsItsFacts)
{
    TempDatabase temp;
    Database& database = temp.database();
    ASSERT_TRUE(database.connected());
    EXPECT_EQ(database.characterSet(), QStringLiteral("ISO8859_1"));
    const DatabaseInfo info = database.info();
    EXPECT_EQ(info.pageSize, 8192);
    // On-disk structure 12 is the one Firebird 3 creates, in line with the server version checked
    // below.
    EXPECT_EQ(info.odsMajor, 12);
    EXPECT_EQ(info.sqlDialect, 3);
    EXPECT_TRUE(info.serverVersion.contains(QStringLiteral("Firebird 3"))) << info.serverVersion.toStdString();
    EXPECT_FALSE(info.siteName.isEmpty());
    // The two counters are added because the split between pages found in the cache and pages read
    // from disk is not fixed.
    EXPECT_GT(info.fetches + info.reads, 0);
    EXPECT_TRUE(database.testConnection());
    database.disconnect();
    EXPECT_FALSE(database.connected());
    // On a disconnected database the check answers false and does not raise.
    EXPECT_FALSE(database.testConnection());
}

TEST(Database, ParamsAreReadByNameWithoutCase)
{
    Database database;
    // Nothing is connected here, so the answers come from the stored list alone.
    database.setParams({QStringLiteral("user_name=TAM_10_1000"), QStringLiteral("sql_role_name=USERRUO"),
                        QStringLiteral("password=a=b"), QStringLiteral("lc_ctype=ISO8859_1")});
    EXPECT_EQ(database.param(QStringLiteral("USER_NAME")), QStringLiteral("TAM_10_1000"));
    // The entry is split at its first equals sign only: "password=a=b" gives the name "password"
    // and the value "a=b".
    EXPECT_EQ(database.param(QStringLiteral("password")), QStringLiteral("a=b"));
    EXPECT_EQ(database.params().at(1), QStringLiteral("sql_role_name=USERRUO"));
    EXPECT_EQ(database.characterSet(), QStringLiteral("ISO8859_1"));
}

TEST(Database, BadConnectionsRaiseAndStayDisconnected)
{
    struct Case {
        QString name;
        QStringList params;
    };
    TempDatabase temp;
    // In order: a path without a file, an unknown parameter name, a word where page_size needs a
    // number, an unknown character set and an empty database name.
    const std::vector<Case> cases{
        {temp.path() + QStringLiteral(".missing"), {QStringLiteral("user_name=SYSDBA")}},
        {temp.path(), {QStringLiteral("user_name=SYSDBA"), QStringLiteral("no_such_item=1")}},
        {temp.path(), {QStringLiteral("user_name=SYSDBA"), QStringLiteral("page_size=many")}},
        {temp.path(), {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=NO_SUCH_SET")}},
        {QString(), {QStringLiteral("user_name=SYSDBA")}},
    };
    for (const Case& item : cases) {
        // A new object for each case, so a failed attempt cannot influence the next one.
        Database database;
        database.setDatabaseName(item.name);
        database.setParams(item.params);
        EXPECT_THROW(database.connect(), DatabaseError) << item.params.join(u' ').toStdString();
        EXPECT_FALSE(database.connected());
    }
}

TEST(Database, MissingFileGivesTheServerReason)
{
    Database database;
    database.setDatabaseName(QStringLiteral("/nonexistent-folder/none.fdb"));
    try {
        database.connect();
        // FAIL returns from the test, so the checks in the handler run only when connect raises.
        FAIL() << "connect should fail";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.firebirdCode(), 335544344L); // isc_io_error
        EXPECT_TRUE(error.message().contains(QStringLiteral("none.fdb"))) << error.message().toStdString();
    }
}

TEST(Database, DisconnectTellsClientsFirstAndEndsTransactionsWithTheirDefaultAction)
{
    TempDatabase temp;
    temp.execute({QStringLiteral("create table T (ID integer)")});
    Database& database = temp.database();
    RecordingDatabaseClient client(database);

    Transaction committing(&database);
    // Both transactions are left open with one uncommitted insert each: row 1 under an explicit
    // Commit default, row 2 under the default a new transaction has.
    committing.setDefaultAction(EndAction::Commit);
    committing.start();
    Statement insert(&database, &committing);
    insert.prepare(QStringLiteral("insert into T values (1)"));
    insert.execute();

    Transaction rollingBack(&database);
    rollingBack.start();
    Statement insertLost(&database, &rollingBack);
    insertLost.prepare(QStringLiteral("insert into T values (2)"));
    insertLost.execute();

    database.disconnect();
    EXPECT_EQ(client.calls, 1);
    EXPECT_TRUE(client.stillConnectedWhenTold);
    EXPECT_FALSE(committing.active());
    EXPECT_FALSE(rollingBack.active());
    // A prepared statement belongs to its attachment, so it has to be prepared again after a
    // reconnect.
    EXPECT_FALSE(insert.prepared());

    database.connect();
    // One row is left: row 1 was committed by the disconnect and row 2 was rolled back.
    EXPECT_EQ(countRows(database, QStringLiteral("T")), 1);
}

TEST(Transaction, HardEndsTellClientsRetainingOnesDoNot)
{
    TempDatabase temp;
    Database& database = temp.database();
    Transaction transaction(&database);
    RecordingTransactionClient client(transaction);

    transaction.start();
    // A retaining end saves or undoes the work but keeps the transaction context, so it stays
    // active and clients have nothing to release.
    transaction.commitRetaining();
    transaction.rollbackRetaining();
    EXPECT_TRUE(client.endings.empty());
    EXPECT_TRUE(transaction.active());

    transaction.commit();
    ASSERT_EQ(client.endings.size(), 1u);
    EXPECT_TRUE(client.endings[0]);
    // The client is called while the transaction is still active, so it can still close what
    // depends on it.
    EXPECT_TRUE(client.activeWhenTold);

    transaction.start();
    transaction.rollback();
    ASSERT_EQ(client.endings.size(), 2u);
    EXPECT_FALSE(client.endings[1]);
}

TEST(Transaction, CommitClosesOpenCursorsAndCommitRetainingKeepsThem)
{
    TempDatabase temp;
    temp.execute({QStringLiteral("create table T (ID integer)"), QStringLiteral("insert into T values (1)"),
                  QStringLiteral("insert into T values (2)")});
    Database& database = temp.database();
    Transaction transaction(&database);
    Statement select(&database, &transaction);
    select.prepare(QStringLiteral("select ID from T order by ID"));
    select.execute();
    ASSERT_TRUE(select.fetch());
    // The first fetch took ID 1. The cursor must keep its position through the retaining commit,
    // so the next fetch gives 2 and does not start over.
    transaction.commitRetaining();
    EXPECT_TRUE(select.isOpen());
    ASSERT_TRUE(select.fetch());
    EXPECT_EQ(select.value(0).toInt(), 2);

    // Executes again while the cursor is still open, so that the hard commit below has an open
    // cursor to close.
    select.execute();
    transaction.commit();
    // A hard commit ends the cursor but not the preparation, so the statement can be executed
    // again without another prepare.
    EXPECT_FALSE(select.isOpen());
    EXPECT_TRUE(select.prepared());
    select.execute(); // starts the transaction again
    EXPECT_TRUE(transaction.active());
    EXPECT_TRUE(select.fetch());
}

TEST(Transaction, ParameterStringsAreCheckedAndDestroyedTransactionsUseTheirDefault)
{
    TempDatabase temp;
    temp.execute({QStringLiteral("create table T (ID integer)")});
    Database& database = temp.database();
    {
        // The scope ends with the transaction still active, so its destructor applies the default
        // action. The statement is declared later and is therefore destroyed first.
        Transaction transaction(&database);
        transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                               QStringLiteral("nowait"), QStringLiteral("write")});
        transaction.setDefaultAction(EndAction::Commit);
        Statement insert(&database, &transaction);
        insert.prepare(QStringLiteral("insert into T values (1)"));
        insert.execute();
    }
    EXPECT_EQ(countRows(database, QStringLiteral("T")), 1);
    {
        // No default action is set here, and row 2 is lost when the scope ends: the count stays at
        // 1.
        Transaction transaction(&database);
        transaction.setParams({QStringLiteral("concurrency"), QStringLiteral("nowait")});
        Statement insert(&database, &transaction);
        insert.prepare(QStringLiteral("insert into T values (2)"));
        insert.execute();
    }
    EXPECT_EQ(countRows(database, QStringLiteral("T")), 1);

    Transaction readOnly(&database);
    readOnly.setParams({QStringLiteral("read"), QStringLiteral("consistency"), QStringLiteral("wait")});
    readOnly.start();
    Statement insert(&database, &readOnly);
    insert.prepare(QStringLiteral("insert into T values (3)"));
    // The insert prepares without error in a read-only transaction and is refused when it is
    // executed.
    EXPECT_THROW(insert.execute(), DatabaseError);
    // The failed insert does not end the transaction, so it is ended here.
    readOnly.rollback();

    Transaction unknown(&database);
    // Storing the unknown word raises nothing; the strings are checked by start, which must leave
    // the transaction inactive when it refuses them.
    unknown.setParams({QStringLiteral("concurrency"), QStringLiteral("fast")});
    EXPECT_THROW(unknown.start(), DatabaseError);
    EXPECT_FALSE(unknown.active());
}

TEST(Database, UniqueViolationCarriesItsFirebirdCode)
{
    TempDatabase temp;
    temp.execute({QStringLiteral("create table T (ID integer not null primary key)"),
                  QStringLiteral("insert into T values (1)")});
    Database& database = temp.database();
    Transaction transaction(&database);
    Statement insert(&database, &transaction);
    insert.prepare(QStringLiteral("insert into T values (:ID)"));
    insert.setParam(QStringLiteral("ID"), 1);
    try {
        insert.execute();
        FAIL() << "duplicate accepted";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.firebirdCode(), 335544665L);
        EXPECT_EQ(error.sqlCode(), -803);
        EXPECT_TRUE(error.message().contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive))
            << error.message().toStdString();
    }
    // A failed statement leaves its transaction active, so the caller decides whether to commit
    // the rest or roll back.
    EXPECT_TRUE(transaction.active());
}

TEST(Database, ForeignKeyViolationCarriesItsFirebirdCode)
{
    TempDatabase temp;
    temp.execute({QStringLiteral("create table P (ID integer not null primary key)"),
                  QStringLiteral("create table C (ID integer, P_ID integer references P(ID))"),
                  QStringLiteral("insert into P values (1)"), QStringLiteral("insert into C values (1, 1)")});
    Database& database = temp.database();
    Transaction transaction(&database);
    Statement remove(&database, &transaction);
    // Row 1 of P is still referenced by the row in C, so the server must refuse the delete.
    remove.prepare(QStringLiteral("delete from P where ID = 1"));
    try {
        remove.execute();
        FAIL() << "delete of a referenced row accepted";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.firebirdCode(), 335544466L);
    }
}

TEST(Trace, LogsByCategoryAndNeverShowsPasswords)
{
    std::vector<std::pair<Trace::Category, QString>> lines;
    // The sink is static and holds a reference to lines, so it has to be removed before this
    // function returns.
    Trace::setSink([&](Trace::Category category, const QString& text) { lines.emplace_back(category, text); });
    Trace::setCategories(Trace::Connect | Trace::Prepare | Trace::Error);
    {
        TempDatabase temp;
        temp.database().disconnect();
        // The database is reconnected with a password added, so that the connect line has
        // something to mask.
        temp.database().setParams(temp.params() + QStringList{QStringLiteral("password=Secret42")});
        temp.database().connect();
        Transaction transaction(&temp.database());
        Statement statement(&temp.database(), &transaction);
        // Fails on the unknown table and so produces the line for the Error category.
        EXPECT_THROW(statement.prepare(QStringLiteral("select nothing from nowhere where password = 'Secret43'")),
                     DatabaseError);
        statement.prepare(QStringLiteral("select 1 from rdb$database"));
        // Execute is not among the chosen categories, so this call must leave no line; the loop
        // below checks that.
        statement.execute();
    }
    Trace::setCategories(0);
    Trace::setSink({});

    bool sawConnect = false, sawPrepare = false, sawError = false;
    for (const auto& [category, text] : lines) {
        EXPECT_FALSE(text.contains(QStringLiteral("Secret42"))) << text.toStdString();
        EXPECT_NE(category, Trace::Execute);
        // The flags add up over all lines, because neither their number nor their order is fixed.
        sawConnect |= category == Trace::Connect && text.contains(QStringLiteral("password=*****"));
        sawPrepare |= category == Trace::Prepare && text.contains(QStringLiteral("rdb$database"));
        sawError |= category == Trace::Error;
    }
    EXPECT_TRUE(sawConnect);
    EXPECT_TRUE(sawPrepare);
    EXPECT_TRUE(sawError);

    // The key is matched without regard to case but keeps its spelling, and entries other than the
    // password pass unchanged.
    EXPECT_EQ(Trace::maskedParams({QStringLiteral("user_name=A"), QStringLiteral("PASSWORD=x")}),
              (QStringList{QStringLiteral("user_name=A"), QStringLiteral("PASSWORD=*****")}));
}

TEST(Database, CancelOperationStopsARunningStatementFromAnotherThread)
{
    TempDatabase temp;
    Database& database = temp.database();
    Transaction transaction(&database);
    Statement slow(&database, &transaction);
    // A query long enough to be still running when the cancel arrives.
    slow.prepare(QStringLiteral("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d"));
    std::atomic<bool> stop{false};
    // The cancel is repeated every 50 ms because one sent before the statement is running has
    // nothing to stop. Errors from it are swallowed, since an exception leaving the thread
    // function would terminate the program.
    std::thread canceller([&] {
        while (!stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            try {
                database.cancelOperation();
            } catch (const DatabaseError&) {}
        }
    });
    try {
        slow.execute();
        slow.fetch();
        // ADD_FAILURE lets the test go on to the join. FAIL would return at once and destroy a
        // thread that is still joinable, which terminates the program.
        ADD_FAILURE() << "the statement was not cancelled";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.firebirdCode(), 335544794L); // isc_cancelled
    }
    stop = true;
    // After the join no more cancels are sent, so the check below sees only whether the attachment
    // survived the cancelled statement.
    canceller.join();
    EXPECT_TRUE(database.testConnection());
}

TEST(Database, KilledAttachmentRaisesThenDisconnectsQuietlyAndReconnects)
{
    TempDatabase temp;
    temp.execute({"create table T (ID integer)"});
    auto victim = temp.openAnother();
    Transaction victimTransaction(victim.get());
    Statement victimSelect(victim.get(), &victimTransaction);
    victimSelect.prepare("select current_connection from rdb$database");
    victimSelect.execute();
    ASSERT_TRUE(victimSelect.fetch());
    const qlonglong attachmentId = victimSelect.value(0).toLongLong();
    // Closes the cursor only; the victim's transaction is still open when its attachment is
    // killed.
    victimSelect.close();

    {
        Transaction killer(&temp.database());
        Statement kill(&temp.database(), &killer);
        // Deleting an attachment's row from this monitoring table makes Firebird end that
        // attachment.
        kill.prepare("delete from mon$attachments where mon$attachment_id = :ID");
        kill.setParam("ID", attachmentId);
        kill.execute();
        killer.commit();
    }
    Statement afterKill(victim.get(), &victimTransaction);
    // Prepare and execute stand in one block because either of them may be the first to meet the
    // dead attachment.
    EXPECT_THROW(
        {
            afterKill.prepare("select count(*) from T");
            afterKill.execute();
        },
        DatabaseError);
    EXPECT_FALSE(victim->testConnection());
    // The server side is already gone, but disconnect must still clear the local state, including
    // the open transaction, without raising. Only then can the same object connect again.
    EXPECT_NO_THROW(victim->disconnect());
    EXPECT_FALSE(victim->connected());
    EXPECT_FALSE(victimTransaction.active());
    victim->connect();
    EXPECT_EQ(countRows(*victim, "T"), 0);
}
