/*
 * Checks a CubeData bound to a query on an embedded database: which events make it load, and what
 * a slice keeps when the query is opened again with another condition. openUpTo() changes the rows
 * through the LAST_ID parameter, and the cube and its slices follow through the binding. Expected
 * totals come from a separate SQL count, so the result is compared with the database and not with
 * itself.
 */
#include "db/testing/embedded_test_database.h"
#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace cube;

namespace {

// The system tables numbered up to :LAST_ID, grouped by sevens.
const char* const relationsSql = "select cast(r.RDB$RELATION_ID / 7 as integer) as GROUPE,"
                                 " trim(r.RDB$RELATION_NAME) as NOM from RDB$RELATIONS r"
                                 " where r.RDB$RELATION_ID <= :LAST_ID order by r.RDB$RELATION_ID";

class ReopenReloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::sharedPath());
        transaction = std::make_unique<db::Transaction>(database.get());
        transaction->start();
        query.setDatabase(database.get());
        query.setTransaction(transaction.get());
        query.setSql(QString::fromLatin1(relationsSql));
    }
    void TearDown() override
    {
        // The query reads within the transaction, so it is closed before the commit.
        query.close();
        transaction->commit();
    }
    // The parameter applies from the next open. A last number of 20 gives groups 0 to 2, since 20
    // / 7 is 2 in whole numbers; 40 gives groups up to 5.
    void openUpTo(int lastId)
    {
        query.close();
        query.setParam("LAST_ID", lastId);
        query.open();
    }
    // Relations up to the number, leaving out those of the group.
    qint64 countUpTo(int lastId, int groupLeftOut)
    {
        db::Statement statement(database.get(), transaction.get());
        statement.prepare("select count(*) from RDB$RELATIONS where RDB$RELATION_ID <= ?"
                          " and cast(RDB$RELATION_ID / 7 as integer) <> ?");
        statement.setParam(0, lastId);
        statement.setParam(1, groupLeftOut);
        statement.execute();
        statement.fetch();
        return statement.value(0).toLongLong();
    }
    // The groups, by their subtotal lines or, collapsed ("+"), their one line.
    QStringList groupLines(const Slice& slice) const
    {
        QStringList lines;
        for (const HeaderLine& line : slice.result().rows) {
            // Level 0 is the outer field, GROUPE; lines for single names are deeper, and the grand
            // total is left out by its kind.
            if (line.kind != HeaderLine::Kind::Total && line.level() == 0)
                lines << line.texts.first() + (line.collapsed ? "+" : "");
        }
        return lines;
    }

    // Members are destroyed in reverse order: the query first, then its transaction, then the
    // connection both of them use.
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Transaction> transaction;
    db::Query query;
};

TEST_F(ReopenReloadTest, ReopeningWithAnotherConditionGivesTheNewCellsAndKeepsTheLayout)
{
    openUpTo(20);
    CubeData cube;
    cube.bind(&query);
    Slice slice(cube);
    slice.beginUpdate();
    slice.setFields(Axis::Rows, {"GROUPE", "NOM"});
    slice.setMeasures({{"NOM", Aggregate::Count}});
    slice.setCollapsed(Axis::Rows, {1}, true);
    // A filter lists the members to leave out, and a value that no row holds yet is accepted.
    slice.setFilter("GROUPE", {3}); // absent from the first rows
    slice.endUpdate();
    ASSERT_EQ(groupLines(slice), (QStringList{"0", "1+", "2"}));
    EXPECT_EQ(slice.result().rows.back().kind, HeaderLine::Kind::Total);
    // The last cell is the grand total. Group 3 starts at number 21, so up to 20 the filter
    // removes nothing and the count covers all rows.
    EXPECT_EQ(slice.result().cells.back().value.toLongLong(), countUpTo(20, 3));

    int changes = 0;
    QObject::connect(&slice, &Slice::changed, [&] { ++changes; });
    openUpTo(40);
    // openUpTo() closes and opens the query, yet the slice must announce one change only.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cube.rowCount(), query.recordCount());
    EXPECT_EQ(slice.fields(Axis::Rows), (QStringList{"GROUPE", "NOM"}));
    EXPECT_EQ(groupLines(slice), (QStringList{"0", "1+", "2", "4", "5"})); // 3 filtered out now that it is there
    EXPECT_EQ(slice.result().cells.back().value.toLongLong(), countUpTo(40, 3));
    EXPECT_EQ(slice.filters().value("GROUPE"), (QVariantList{3}));
}

// Each step of a bound cube's life and the loads it must cause: one when the
// rows are needed, none when the link is only attached or detached.
TEST_F(ReopenReloadTest, ABoundCubeLoadsOnlyWhenTheRowsChange)
{
    // This query stops at 5 and the main one at 20 or more, so the row count tells which of them
    // the cube has loaded.
    db::Query other;
    other.setDatabase(database.get());
    other.setTransaction(transaction.get());
    other.setSql(QString::fromLatin1(relationsSql));
    other.setParam("LAST_ID", 5);
    other.open();
    openUpTo(20);

    // Held by pointer so the test can destroy the cube while the query and the counter are still
    // there.
    auto cube = std::make_unique<CubeData>();
    int reloads = 0;
    QObject receiver;
    QObject::connect(cube.get(), &CubeData::reloaded, &receiver, [&] { ++reloads; });
    // The store is copied out of a cube that is gone before the steps begin, so loading it later
    // depends on no dataset.
    CubeStore small;
    {
        CubeData source;
        source.load(other);
        small = source.store();
    }
    struct Step {
        const char* what;
        std::function<void()> action;
        int loads;
        std::function<int(int before)> rows; // the cube's rows after the step
        bool bound;
    };
    // Both return functions that run after the step: rowsOf reads the dataset's count at that
    // moment, and unchanged hands back the count taken before.
    const auto rowsOf = [](db::Query& dataSet) { return [&dataSet](int) { return dataSet.recordCount(); }; };
    const auto unchanged = [](int before) { return before; };
    // The steps share one cube and build on each other, so their order matters. Closing the query
    // leaves the loaded rows in place. Loading a store ends the binding, which is why the
    // reopening after it causes no load until the cube is bound again.
    const std::vector<Step> steps = {
        {"bind an open dataset", [&] { cube->bind(&query); }, 1, rowsOf(query), true},
        {"bind another one", [&] { cube->bind(&other); }, 1, rowsOf(other), true},
        {"bind the first again", [&] { cube->bind(&query); }, 1, rowsOf(query), true},
        {"close the dataset", [&] { query.close(); }, 0, unchanged, true},
        {"open it again", [&] { openUpTo(40); }, 1, rowsOf(query), true},
        {"load a store", [&] { cube->load(small); }, 1, [&](int) { return small.rowCount; }, false},
        {"reopen the dataset it no longer follows", [&] { openUpTo(20); }, 0, unchanged, false},
        {"bind again", [&] { cube->bind(&query); }, 1, rowsOf(query), true},
    };
    // With equal row counts the store step could not be told from a cube that kept its old rows.
    ASSERT_NE(small.rowCount, query.recordCount());
    for (const Step& step : steps) {
        reloads = 0;
        const int before = cube->rowCount();
        step.action();
        EXPECT_EQ(reloads, step.loads) << step.what;
        EXPECT_EQ(cube->rowCount(), step.rows(before)) << step.what;
        EXPECT_EQ(cube->hasDataSet(), step.bound) << step.what;
    }
    // Destroying a bound cube detaches its link without reading the rows again.
    reloads = 0;
    cube.reset();
    EXPECT_EQ(reloads, 0);
    // The query must still be open and hold its rows after the cube is gone. No group is numbered
    // -1, so the count leaves nothing out.
    EXPECT_EQ(query.recordCount(), countUpTo(20, -1));
}

} // namespace
