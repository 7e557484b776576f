/*
 * Runs Query against a real Firebird database: reading and typing columns, writing rows through an
 * UpdateSQL object, cached updates, generators, master and detail, and what each kind of commit
 * does to open queries. One temporary database serves the whole suite, and SetUp refills its
 * tables. A test works through one transaction and query, then commits and checks the result with
 * scalar(), which reads in a transaction of its own. Two triggers refuse chosen names, giving
 * server errors on demand. A full commit or rollback closes the queries on that transaction, so
 * tests reopen them where they go on.
 */
#include "platform/db/tests/test_support.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"

#include <gtest/gtest.h>

using namespace db;
using db::test::TempDatabase;

namespace {

// One database for the whole program: the tables are refilled by each test.
class QueryTest : public ::testing::Test {
protected:
    // The tables are made once, as creating a database for each test would be slow. Updates to the
    // name REFUS and deletes of a row named GARDE are refused by the triggers, and tests use those
    // names to provoke an error.
    static void SetUpTestSuite()
    {
        database = new TempDatabase();
        database->execute({
            "create table PERSON (NUM integer not null primary key, NOM varchar(40), VILLE varchar(40),"
            " NE date, SOLDE numeric(15,2), NB smallint)",
            "create generator INC_NUM_PERSON",
            "create exception E_REFUS 'ligne refusée'",
            "create trigger PERSON_BU for PERSON before update as begin"
            " if (new.NOM = 'REFUS') then exception E_REFUS; end",
            "create trigger PERSON_BD for PERSON before delete as begin"
            " if (old.NOM = 'GARDE') then exception E_REFUS; end",
            "create table ORDERS (NUM_ORDER integer not null primary key, NUM integer, LIB varchar(20))",
            "create table NOTE (NUM integer not null primary key, TEXTE blob sub_type text)",
        });
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }

    void SetUp() override
    {
        // The order matters: the delete trigger refuses a row named GARDE, so that name is cleared
        // before PERSON is emptied. Without the update, the second test to run would fail here.
        database->execute({
            "delete from ORDERS",
            "update PERSON set NOM = null where NOM = 'GARDE'",
            "delete from PERSON",
            "insert into PERSON values (1, 'Martin', 'Rennes', '2001-02-03', 10.50, 1)",
            "insert into PERSON values (2, 'Durand', 'Brest', null, -3.25, 2)",
            "insert into PERSON values (3, 'Martin', 'Brest', null, 0, 3)",
            "insert into PERSON values (4, 'GARDE', 'Vannes', null, null, 4)",
            "insert into ORDERS values (10, 1, 'un-a')",
            "insert into ORDERS values (11, 1, 'un-b')",
            "insert into ORDERS values (20, 2, 'deux')",
        });
        transaction = std::make_unique<Transaction>(&database->database());
        query = std::make_unique<Query>(&database->database(), transaction.get());
        query->setObjectName("QPerson");
        query->setSql(QStringList{"select NUM, NOM, VILLE, NE, SOLDE, NB", "from PERSON", "order by NUM"});
        // A plain parameter takes the new value of a field, and the OLD_ prefix takes the value
        // read before the edit. NE and NB are not in the statement, so changes to them would not
        // be written.
        update.modifySQL = QStringList{"update PERSON set NUM = :NUM, NOM = :NOM, VILLE = :VILLE, SOLDE = :SOLDE",
                                       "where NUM = :OLD_NUM"};
        update.insertSQL =
            QStringList{"insert into PERSON (NUM, NOM, VILLE, SOLDE) values (:NUM, :NOM, :VILLE, :SOLDE)"};
        update.deleteSQL = QStringList{"delete from PERSON where NUM = :OLD_NUM"};
        query->setUpdateObject(&update);
    }
    void TearDown() override
    {
        // The query uses the transaction and must go before it. Tests may end with the transaction
        // still active, and it is rolled back so that no lock remains for the next refill.
        query.reset();
        if (transaction->active())
            transaction->rollback();
        transaction.reset();
    }

    // What another transaction reads, after the test's transaction committed or not.
    QVariant scalar(const QString& sql)
    {
        // A separate transaction on the same attachment: it does not see what the test's own
        // transaction has not committed. A statement without a row gives an invalid QVariant.
        Transaction reader(&database->database());
        reader.start();
        Statement statement(&database->database(), &reader);
        statement.prepare(sql);
        statement.execute();
        const QVariant value = statement.fetch() ? statement.value(0) : QVariant();
        statement.close();
        reader.commit();
        return value;
    }
    int num() const { return query->fieldByName("NUM")->asInteger(); }

    static TempDatabase* database;
    std::unique_ptr<Transaction> transaction;
    std::unique_ptr<Query> query;
    UpdateSQL update;
};

TempDatabase* QueryTest::database = nullptr;

TEST_F(QueryTest, OpensItsTransactionAndDecodesTheColumns)
{
    EXPECT_FALSE(transaction->active());
    query->open();
    // Opening the query started the transaction; the caller did not have to.
    EXPECT_TRUE(transaction->active());
    ASSERT_EQ(query->fieldCount(), 6);
    EXPECT_EQ(query->fieldByName("NOM")->dataType(), FieldType::String);
    EXPECT_EQ(query->fieldByName("NOM")->size(), 40);
    EXPECT_EQ(query->fieldByName("SOLDE")->dataType(), FieldType::Decimal);
    EXPECT_EQ(query->fieldByName("SOLDE")->scale(), 2);
    EXPECT_EQ(query->fieldByName("NE")->asDate(), QDate(2001, 2, 3));
    // A scaled column keeps its exact units: 10.50 is 1050 at scale 2, with no passage through a
    // floating-point value.
    EXPECT_EQ(query->fieldByName("SOLDE")->asDecimal(), Decimal(1050, 2));
    EXPECT_EQ(query->fieldByName("NB")->value(), QVariant(1));
    query->next();
    EXPECT_TRUE(query->fieldByName("NE")->isNull());
    EXPECT_EQ(query->fieldByName("SOLDE")->displayText(), "-3,25");
}

TEST_F(QueryTest, OldValuesFindTheRowWhenTheKeyItselfChanges)
{
    query->open();
    ASSERT_TRUE(query->locate("NUM", 2));
    query->edit();
    // The key goes from 2 to 20. The update must search for 2, the old value; searching for 20
    // would find no row.
    query->fieldByName("NUM")->setValue(20);
    // Fifteen digits, 1234567890123.45, fill the declared precision of the column, so any rounding
    // on the way would show.
    query->fieldByName("SOLDE")->setValue(QVariant::fromValue(Decimal(123456789012345LL, 2)));
    query->post();
    EXPECT_EQ(num(), 20);
    transaction->commit();
    EXPECT_EQ(scalar("select count(*) from PERSON where NUM = 2").toInt(), 0);
    EXPECT_EQ(scalar("select NOM from PERSON where NUM = 20").toString(), "Durand");
    EXPECT_EQ(scalar("select SOLDE from PERSON where NUM = 20").value<Decimal>(), Decimal(123456789012345LL, 2));
}

TEST_F(QueryTest, ARefusedPostKeepsTheEditAndCancelRevertsIt)
{
    query->open();
    query->edit();
    query->fieldByName("NOM")->setValue("REFUS");
    // Caught by hand so that the server's code and the accented message can both be examined.
    try {
        query->post();
        FAIL() << "the trigger should refuse the row";
    } catch (const DatabaseError& error) {
        EXPECT_NE(error.firebirdCode(), 0);
        EXPECT_TRUE(error.message().contains("ligne refusée")) << error.message().toStdString();
    }
    // The refused row stays open with the text the user typed; cancel then brings back what was
    // read.
    EXPECT_EQ(query->state(), DataSetState::Edit);
    EXPECT_EQ(query->fieldByName("NOM")->asString(), "REFUS");
    query->cancel();
    EXPECT_EQ(query->fieldByName("NOM")->asString(), "Martin");
    transaction->commit();
    EXPECT_EQ(scalar("select NOM from PERSON where NUM = 1").toString(), "Martin");
}

TEST_F(QueryTest, ACommitTheServerRefusesKeepsEveryDatasetWithItsRowsAndEdits)
{
    // This trigger fires on commits in the shared database and stays there for later tests, so
    // none of them may commit the name SANS SUITE.
    database->execute({"create or alter trigger PERSON_COMMIT on transaction commit as begin"
                       " if (exists(select 1 from PERSON where NOM = 'SANS SUITE')) then exception E_REFUS; end"});
    // A list sharing the transaction, with rows still on its cursor.
    Query list(&database->database(), transaction.get());
    // The recursive select makes 500 rows without a table, enough for some to be still unread on
    // the cursor, as the assertion after the open confirms.
    list.setSql("with recursive N (I) as (select 1 from RDB$DATABASE union all select I + 1 from N where I < 500)"
                " select I from N");
    list.open();
    ASSERT_FALSE(list.allRowsFetched());
    query->open();
    ASSERT_TRUE(query->locate("NUM", 2));
    query->edit();
    query->fieldByName("NOM")->setValue("SANS SUITE");
    query->post();
    // A second edit is left open on purpose: at the commit there is one change already posted and
    // one that is still only typed.
    query->edit();
    query->fieldByName("VILLE")->setValue("Quimper");

    // The commit fails in the server, so the transaction goes on. Had the queries been closed
    // beforehand, their rows and the typed town would be lost.
    EXPECT_THROW(transaction->commit(), DatabaseError);
    EXPECT_TRUE(transaction->active());
    ASSERT_TRUE(query->active());
    EXPECT_EQ(query->state(), DataSetState::Edit);
    EXPECT_EQ(num(), 2);
    EXPECT_EQ(query->fieldByName("NOM")->asString(), "SANS SUITE");
    EXPECT_EQ(query->fieldByName("VILLE")->asString(), "Quimper");
    EXPECT_EQ(query->recordCount(), 4);
    ASSERT_TRUE(list.active());
    // Going to the last row reads the rest of the cursor, which works only if the refused commit
    // left it open.
    list.last();
    EXPECT_EQ(list.recordCount(), 500);
    EXPECT_EQ(list.fieldByName("I")->asInteger(), 500);

    // Corrected, the same window saves again.
    query->fieldByName("NOM")->setValue("Durand-Le Goff");
    query->post();
    transaction->commit();
    EXPECT_FALSE(transaction->active());
    // This time the commit succeeds, and both queries sharing the transaction are closed.
    EXPECT_FALSE(query->active());
    EXPECT_FALSE(list.active());
    EXPECT_EQ(scalar("select NOM || ' ' || VILLE from PERSON where NUM = 2").toString(), "Durand-Le Goff Quimper");
}

TEST_F(QueryTest, ARefusedDeleteKeepsTheRow)
{
    query->open();
    ASSERT_TRUE(query->locate("NUM", 4));
    // Row 4 bears the protected name. The row may leave the local list only after the server has
    // accepted the delete, so it is still there and still current.
    EXPECT_THROW(query->remove(), DatabaseError);
    EXPECT_EQ(query->recordCount(), 4);
    EXPECT_EQ(num(), 4);
    EXPECT_EQ(query->state(), DataSetState::Browse);
    query->first();
    query->remove();
    EXPECT_EQ(query->recordCount(), 3);
    EXPECT_EQ(num(), 2);
}

TEST_F(QueryTest, AnUpdateThatFindsNoRowIsAnError)
{
    // Read committed lets this transaction see the delete committed by the other attachment. The
    // parameters are set before the open, which starts the transaction.
    transaction->setParams({"read_committed", "rec_version", "nowait"});
    query->open();
    ASSERT_TRUE(query->locate("NUM", 3));
    {
        // A second attachment plays another user; it is closed at the end of the block, before the
        // post.
        auto other = database->openAnother();
        Transaction writer(other.get());
        writer.start();
        Statement change(other.get(), &writer);
        change.prepare("delete from PERSON where NUM = 3");
        change.execute();
        writer.commit();
    }
    query->edit();
    query->fieldByName("NOM")->setValue("Leroy");
    // For the server an update that matches no row is a success, so the query has to look at the
    // number of rows itself and raise the error.
    EXPECT_THROW(query->post(), DatabaseError);
    EXPECT_EQ(query->state(), DataSetState::Edit);
    query->cancel();
}

TEST_F(QueryTest, HardCommitClosesTheQueryAndCommitRetainingDoesNot)
{
    query->open();
    query->next();
    // The retaining forms keep the transaction and its cursors, so the query stays open on row 2;
    // the plain commit and rollback below close it.
    transaction->commitRetaining();
    EXPECT_TRUE(query->active());
    EXPECT_EQ(num(), 2);
    transaction->rollbackRetaining();
    EXPECT_TRUE(query->active());
    transaction->commit();
    EXPECT_FALSE(query->active());
    query->open(); // starts the transaction again
    EXPECT_TRUE(transaction->active());
    transaction->rollback();
    EXPECT_FALSE(query->active());
}

TEST_F(QueryTest, AHandlerThatCommitsLeavesTheQueryClosedWithoutHarm)
{
    query->open();
    query->events.beforePost = [this](DataSet&) { transaction->commit(); };
    query->edit();
    query->fieldByName("NOM")->setValue("Leroy");
    // The handler's commit closes the query in the middle of this post. The post must notice it
    // and return without touching the row that no longer exists.
    query->post();
    EXPECT_FALSE(query->active());
    query->events.beforePost = nullptr;
    query->open();
    query->events.beforeDelete = [this](DataSet&) { transaction->rollback(); };
    query->remove();
    EXPECT_FALSE(query->active());
    // Neither handler let its operation reach the server: the delete was dropped when the rollback
    // closed the query.
    EXPECT_EQ(scalar("select count(*) from PERSON").toInt(), 4);
}

TEST_F(QueryTest, DisconnectingClosesTheQuery)
{
    // A separate attachment is disconnected, so the shared one stays usable for the other tests.
    auto other = database->openAnother();
    Transaction otherTransaction(other.get());
    Query otherQuery(other.get(), &otherTransaction);
    otherQuery.setSql("select NUM from PERSON");
    otherQuery.open();
    other->disconnect();
    EXPECT_FALSE(otherQuery.active());
    EXPECT_THROW(otherQuery.open(), DatabaseError);
}

TEST_F(QueryTest, GeneratorKeyIsReadableAfterPost)
{
    // The generator stands at 100, so the first key taken from it is 101.
    database->execute({"set generator INC_NUM_PERSON to 100"});
    query->setGenerator("NUM", "INC_NUM_PERSON");
    query->open();
    query->append();
    // In the default mode the key is fetched during the post, so a cancelled row uses up no
    // number.
    EXPECT_TRUE(query->fieldByName("NUM")->isNull());
    query->fieldByName("NOM")->setValue("Nouveau");
    query->post();
    EXPECT_EQ(num(), 101);
    transaction->commit();
    EXPECT_EQ(scalar("select NOM from PERSON where NUM = 101").toString(), "Nouveau");

    // The name is in lower case here although the generator was created in upper case, and it must
    // still be found.
    query->setGenerator("NUM", "inc_num_person", GeneratorMode::OnNewRecord);
    query->open();
    query->append();
    EXPECT_EQ(num(), 102); // given as soon as the row exists
    // A key given by the generator is not something the user typed, so the new row does not count
    // as changed.
    EXPECT_FALSE(query->modified());
}

TEST_F(QueryTest, WithoutUpdateObjectTheQueryIsReadOnly)
{
    query->setUpdateObject(nullptr);
    query->open();
    EXPECT_FALSE(query->canModify());
    EXPECT_THROW(query->edit(), DatabaseError);
    // Whether the query can be modified depends on the update object it has now, not on the one it
    // had when it was opened.
    query->setUpdateObject(&update); // attached again at run time
    EXPECT_TRUE(query->canModify());
    query->edit();
    EXPECT_EQ(query->state(), DataSetState::Edit);
}

TEST_F(QueryTest, CachedUpdatesApplyInTheTransactionWithoutCommit)
{
    // Posts and deletes now stay in memory, where they wait for applyUpdates.
    query->setCachedUpdates(true);
    query->open();
    query->edit();
    query->fieldByName("NOM")->setValue("Leroy");
    query->post(); // row 1 modified
    query->next();
    // The delete moves on to row 3; the append that follows adds its row at the end whatever the
    // current row is.
    query->remove(); // row 2 deleted
    query->append();
    query->fieldByName("NUM")->setValue(7);
    query->fieldByName("NOM")->setValue("Roux");
    query->post(); // row 7 inserted
    EXPECT_TRUE(query->updatesPending());
    EXPECT_EQ(scalar("select count(*) from PERSON where NUM = 7").toInt(), 0);

    // The three changes are sent in the test's transaction and are no longer pending, but ending
    // that transaction is left to the caller, as the next checks show.
    query->applyUpdates();
    EXPECT_FALSE(query->updatesPending());
    EXPECT_TRUE(transaction->active());
    EXPECT_EQ(scalar("select count(*) from PERSON where NUM = 7").toInt(), 0); // not committed
    transaction->commit();
    EXPECT_EQ(scalar("select NOM from PERSON where NUM = 1").toString(), "Leroy");
    EXPECT_EQ(scalar("select count(*) from PERSON where NUM = 2").toInt(), 0);
    EXPECT_EQ(scalar("select NOM from PERSON where NUM = 7").toString(), "Roux");
}

TEST_F(QueryTest, AFailedApplyWritesNothingAndKeepsEveryChange)
{
    query->setCachedUpdates(true);
    query->open();
    query->edit();
    query->fieldByName("NOM")->setValue("Leroy");
    query->post();
    ASSERT_TRUE(query->locate("NUM", 4));
    // In cached mode the delete is accepted locally even though the row is protected.
    query->remove(); // refused by the trigger when applied
    EXPECT_THROW(query->applyUpdates(), DatabaseError);
    EXPECT_TRUE(query->updatesPending());
    // The commit shows what the failed apply left in the database. The change of row 1 was valid
    // by itself, yet it must not be there, and it remains pending in the query.
    transaction->commit();
    EXPECT_EQ(scalar("select NOM from PERSON where NUM = 1").toString(), "Martin");
}

TEST_F(QueryTest, CancelAndRevertOfCachedUpdates)
{
    // Pairs a change with the call that should undo it; both work on the same query, and the name
    // tells which pair failed.
    struct Case {
        const char* name;
        std::function<void(Query&)> change;
        std::function<void(Query&)> undo;
    };
    const Case cases[] = {
        {"modified row, cancelUpdates",
         [](Query& q) {
             q.edit();
             q.fieldByName("NOM")->setValue("X");
             q.post();
         },
         [](Query& q) { q.cancelUpdates(); }},
        {"modified row, revertRecord",
         [](Query& q) {
             q.edit();
             q.fieldByName("NOM")->setValue("X");
             q.post();
         },
         [](Query& q) { q.revertRecord(); }},
        {"inserted row, revertRecord",
         [](Query& q) {
             q.append();
             q.fieldByName("NUM")->setValue(8);
             q.post();
         },
         [](Query& q) { q.revertRecord(); }},
        {"deleted row, revertRecord",
         [](Query& q) {
             q.setRecNo(2);
             q.remove();
         },
         [](Query& q) {
             // A deleted row is hidden, so it has to be shown before it can be made current and
             // reverted.
             q.setShowDeleted(true);
             q.setRecNo(2);
             q.revertRecord();
             q.setShowDeleted(false);
         }},
        {"deleted and inserted rows, cancelUpdates",
         [](Query& q) {
             q.setRecNo(3);
             q.remove();
             // The new row goes in next to the deleted one, so the undo has to remove one, bring
             // back the other and keep the original order.
             q.insert();
             q.fieldByName("NUM")->setValue(9);
             q.post();
         },
         [](Query& q) { q.cancelUpdates(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing drops what the preceding case left in memory; the four rows are then read again
        // from the database.
        query->close();
        query->setCachedUpdates(true);
        query->open();
        c.change(*query);
        EXPECT_TRUE(query->updatesPending());
        c.undo(*query);
        EXPECT_FALSE(query->updatesPending());
        QStringList rows;
        for (query->first(); !query->eof(); query->next())
            rows << QString::number(num()) + ":" + query->fieldByName("NOM")->asString();
        // Comparing the rows in order also catches one that came back in the wrong place.
        EXPECT_EQ(rows, QStringList({"1:Martin", "2:Durand", "3:Martin", "4:GARDE"}));
        query->applyUpdates(); // nothing left to write
    }
    transaction->commit();
    EXPECT_EQ(scalar("select count(*) from PERSON").toInt(), 4);
}

TEST_F(QueryTest, FetchOnDemandHoldsOnlyWhatWasFetched)
{
    // Numbers 100 to 1099 make a thousand rows, 1004 with the four from SetUp. The query sorts by
    // NUM, so those four come first.
    database->execute({"execute block as declare i integer = 100; begin"
                       " while (i < 1100) do begin"
                       " insert into PERSON (NUM, NOM, VILLE, NE, SOLDE, NB) values (:i, 'Nom ' || :i, 'Ville', "
                       "current_date, :i * 1.25, 1);"
                       " i = i + 1; end end"});
    query->setTag(126);
    query->open();
    const int afterOpen = query->recordCount();
    // Opening fetches some rows but not all of them, so recordCount() gives the rows held so far,
    // not the size of the result.
    EXPECT_GT(afterOpen, 0);
    EXPECT_LT(afterOpen, 1004);
    // From row 1 the move ends on row 200, and it fetches at least that far.
    query->moveBy(199);
    EXPECT_EQ(query->recNo(), 200);
    EXPECT_GE(query->recordCount(), 200);
    EXPECT_LT(query->recordCount(), 1004);
    EXPECT_FALSE(query->allRowsFetched());
    // The search fetches until it finds its row: number 600 is the 505th of 1004, so the rest may
    // stay on the server.
    ASSERT_TRUE(query->locate("NUM", 600));
    EXPECT_LT(query->recordCount(), 1004);
    // The last row is known only once all have been fetched, so the count becomes exact.
    query->last();
    EXPECT_EQ(query->recordCount(), 1004);
    EXPECT_EQ(num(), 1099);
    // One compact copy per row: far below a decoded row of six values.
    EXPECT_LT(query->rowMemory() / query->recordCount(), 300);

    query->close();
    // Without fetching on demand, the open itself reads the whole result.
    query->setFetchOnDemand(false);
    query->open();
    EXPECT_EQ(query->recordCount(), 1004);
}

TEST_F(QueryTest, DetailReopensWhenTheMasterMoves)
{
    query->open();
    DataSource masterSource(query.get());
    Query detail(&database->database(), transaction.get());
    detail.setSql(QStringList{"select NUM_ORDER, LIB from ORDERS", "where NUM = :NUM", "order by NUM_ORDER"});
    // The parameter NUM is filled from the field of the same name in the master's current row, so
    // the master has to be open first.
    detail.setDataSource(&masterSource);
    detail.open();
    auto labels = [&] {
        QStringList result;
        for (detail.first(); !detail.eof(); detail.next())
            result << detail.fieldByName("LIB")->asString();
        return result;
    };
    EXPECT_EQ(labels(), QStringList({"un-a", "un-b"}));
    query->next();
    EXPECT_TRUE(detail.active());
    // The move of the master changed the parameter from 1 to 2 and ran the detail again.
    EXPECT_EQ(detail.param("NUM").toInt(), 2);
    EXPECT_EQ(labels(), QStringList({"deux"}));
    query->next();
    // Person 3 has no orders: the detail is open without rows, not closed.
    EXPECT_TRUE(detail.isEmpty());
    // A post on the master that keeps its key does not reopen the detail.
    int opens = 0;
    detail.events.afterOpen = [&](DataSet&) { ++opens; };
    query->edit();
    query->fieldByName("VILLE")->setValue("Lorient");
    query->post();
    EXPECT_EQ(opens, 0);
    query->first();
    // The master goes from person 3 back to person 1, a different key, which costs exactly one
    // reopening.
    EXPECT_EQ(opens, 1);
}

TEST_F(QueryTest, BookmarkIsRestoredAfterAReopenByKey)
{
    // The same steps run with NUM named as the key field and then with no key field named; the
    // bookmark must find its row either way.
    for (const QString& keys : {QStringLiteral("NUM"), QString()}) {
        SCOPED_TRACE(keys.toStdString());
        query->setKeyFields(keys);
        query->open();
        ASSERT_TRUE(query->locate("NUM", 3));
        const Bookmark mark = query->bookmark();
        transaction->commit(); // closes the query, as a refresh of a list does
        ASSERT_FALSE(query->active());
        query->open();
        EXPECT_TRUE(query->bookmarkValid(mark));
        // The rows were read anew, so the bookmark cannot rely on a position in the old ones; it
        // has to recognise the row by its values.
        ASSERT_TRUE(query->gotoBookmark(mark));
        EXPECT_EQ(num(), 3);
        query->close();
    }
}

TEST_F(QueryTest, RefreshReadsAgainAndStaysOnTheRow)
{
    // Read committed is needed here: a snapshot would go on showing Brest however often the query
    // was read again.
    transaction->setParams({"read_committed", "rec_version", "nowait"});
    query->setKeyFields("NUM");
    query->open();
    ASSERT_TRUE(query->locate("NUM", 3));
    EXPECT_EQ(query->fieldByName("VILLE")->asString(), "Brest");
    {
        auto other = database->openAnother();
        Transaction writer(other.get());
        writer.start();
        Statement change(other.get(), &writer);
        change.prepare("update PERSON set VILLE = 'Lorient' where NUM = 3");
        change.execute();
        writer.commit();
    }
    // The rows are read again from the server, and the key field brings the query back to person
    // 3.
    query->refresh();
    EXPECT_EQ(num(), 3);
    EXPECT_EQ(query->fieldByName("VILLE")->asString(), "Lorient");
}

TEST_F(QueryTest, LocateOnTwoFieldsAndParametersByNameAndIndex)
{
    query->setSql(
        QStringList{"select NUM, NOM, VILLE from PERSON", "where VILLE = :VILLE or NOM = :NOM", "order by NUM"});
    // Parameters are listed in the order they appear in the text, so index 1 below is NOM; names
    // are found whatever their case.
    EXPECT_EQ(query->paramNames(), QStringList({"VILLE", "NOM"}));
    query->setParam("ville", "Brest");
    query->setParam(1, "Martin");
    query->open();
    // Brest gives persons 2 and 3, Martin gives 1 and 3: three different rows.
    EXPECT_EQ(query->recordCount(), 3);
    ASSERT_TRUE(query->locate("NOM;VILLE", {QString("Martin"), QString("Brest")}));
    EXPECT_EQ(num(), 3);
    // Callers rewrite the lines; the values of the parameters stay.
    query->close();
    // The list of lines is changed in place, so the query has to notice the new text at the next
    // open. VILLE still holds Brest, which leaves persons 2 and 3.
    query->sql()[1] = "where VILLE = :VILLE";
    query->open();
    EXPECT_EQ(query->recordCount(), 2);
}

TEST_F(QueryTest, RefreshStatementReadsBackWhatTheServerComputed)
{
    // Runs after a post for the row just written and copies the columns it returns into the
    // fields, so quimper comes back as QUIMPER without a reopen.
    update.refreshSQL = QStringList{"select NOM, upper(VILLE) as VILLE from PERSON where NUM = :NUM"};
    query->open();
    query->edit();
    query->fieldByName("VILLE")->setValue("quimper");
    query->post();
    EXPECT_EQ(query->fieldByName("VILLE")->asString(), "QUIMPER");
}

TEST_F(QueryTest, TextBlobsAreReadAndWrittenAsText)
{
    database->execute({"delete from NOTE", "insert into NOTE values (1, 'première note')"});
    // Declared before the query that points to it, so it is destroyed after it.
    UpdateSQL notes;
    notes.setModifySQL("update NOTE set TEXTE = :TEXTE where NUM = :OLD_NUM");
    Query note(&database->database(), transaction.get());
    note.setSql("select NUM, TEXTE from NOTE");
    note.setUpdateObject(&notes);
    note.open();
    Field* text = note.fieldByName("TEXTE");
    EXPECT_EQ(text->dataType(), FieldType::Memo);
    EXPECT_EQ(text->asString(), QString::fromUtf8("première note"));
    // A grid cell shows a placeholder; the text itself comes from asString().
    EXPECT_EQ(text->displayText(), "(MEMO)");
    // With 70001 characters the text is longer than the 65535 bytes one blob segment can hold, so
    // it must be written in pieces. The final accent takes two bytes in UTF-8, so the count from
    // the server also tells characters from bytes.
    const QString longText = QString(70000, QChar('x')) + QString::fromUtf8("é");
    note.edit();
    text->setValue(longText);
    note.post();
    EXPECT_EQ(text->asString(), longText);
    transaction->commit();
    EXPECT_EQ(scalar("select char_length(TEXTE) from NOTE where NUM = 1").toInt(), 70001);
}

} // namespace
