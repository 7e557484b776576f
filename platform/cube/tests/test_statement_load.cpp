/*
 * Loads the same query into a cube by two routes, once through a dataset and once through a
 * prepared statement, and requires both cubes to agree. The first test compares the fields and the
 * texts of a computed slice; the second goes through the columns value by value. In both, the
 * query and the statement share one transaction and the rows are ordered by relation id, so a row
 * index means the same record on both sides.
 */
#include "db/testing/embedded_test_database.h"
#include "platform/cube/cube_data.h"
#include "platform/cube/layout.h"
#include "platform/cube/slice.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

using namespace cube;

namespace {

// The system tables give every database rows to group: a flag, a number and a name.
const char* const relationsSql =
    "select r.RDB$SYSTEM_FLAG as FLAG, cast(r.RDB$RELATION_ID / 7 as integer) as GROUPE,"
    " cast(r.RDB$RELATION_ID as numeric(15,2)) / 4 as MONTANT, trim(r.RDB$RELATION_NAME) as NOM,"
    " cast('2025-01-01' as date) + r.RDB$RELATION_ID as JOUR"
    " from RDB$RELATIONS r order by r.RDB$RELATION_ID";

// Flattens a computed slice into one list: row headers, then column headers, then cells. A
// difference in grouping, order or formatting therefore shows up as a difference between two
// lists. MONTANT is measured twice, as a sum and as an average, so the list also covers two
// aggregates over one field.
QStringList cellTexts(CubeData& data)
{
    Slice slice(data);
    slice.beginUpdate();
    slice.setFields(Axis::Rows, {"FLAG", "GROUPE"});
    slice.setFields(Axis::Columns, {"JOUR:month"});
    slice.setMeasures({{"MONTANT", Aggregate::Sum}, {"NOM", Aggregate::Count}, {"MONTANT", Aggregate::Average}});
    slice.endUpdate();
    QStringList texts;
    for (const HeaderLine& line : slice.result().rows)
        texts << line.texts.join('/');
    for (const HeaderLine& line : slice.result().columns)
        texts << line.texts.join('/');
    for (const SliceCell& cell : slice.result().cells)
        texts << cell.text;
    return texts;
}

TEST(StatementLoadTest, GivesTheSameCellsAsTheLoadFromADatasetOfTheSameQuery)
{
    auto database = testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::sharedPath());
    db::Transaction transaction(database.get());
    transaction.start();

    db::Query query;
    query.setDatabase(database.get());
    query.setTransaction(&transaction);
    query.setSql(QString::fromLatin1(relationsSql));
    query.open();
    CubeData fromDataSet;
    fromDataSet.load(query);

    db::Statement statement(database.get(), &transaction);
    statement.prepare(QString::fromLatin1(relationsSql));
    // The statement has to be prepared and executed before the cube can read its rows.
    statement.execute();
    CubeData fromStatement;
    fromStatement.load(statement);

    // Stops the test here if few rows came back, as two empty cubes would agree on everything
    // below.
    ASSERT_GT(fromStatement.rowCount(), 10);
    EXPECT_EQ(fromStatement.rowCount(), fromDataSet.rowCount());
    EXPECT_EQ(fromStatement.fieldCount(), fromDataSet.fieldCount());
    for (int field = 0; field < fromDataSet.fieldCount(); ++field) {
        EXPECT_EQ(fromStatement.field(field).key, fromDataSet.field(field).key);
        EXPECT_EQ(int(fromStatement.field(field).kind), int(fromDataSet.field(field).kind))
            << fromDataSet.field(field).key.toStdString();
    }
    const QStringList expected = cellTexts(fromDataSet);
    EXPECT_EQ(cellTexts(fromStatement), expected);
    // Guards the comparison above in the same way: two empty lists would be equal too.
    EXPECT_GT(expected.size(), 20);
    transaction.commit();
}

// Every column type the raw reader decodes itself, nulls included, against
// the values the dataset gives for the same query.
const char* const typesSql =
    "select cast(iif(mod(r.RDB$RELATION_ID, 5) = 0, null, 'c' || mod(r.RDB$RELATION_ID, 3)) as char(4)) as FIXE,"
    " cast('Été ' || mod(r.RDB$RELATION_ID, 4) as varchar(20)) as TEXTE,"
    " cast(mod(r.RDB$RELATION_ID, 6) - 3 as smallint) as PETIT,"
    " cast(r.RDB$RELATION_ID as bigint) * 10000000000 as GRAND,"
    " cast(r.RDB$RELATION_ID as double precision) / 3 as REEL,"
    " cast(r.RDB$RELATION_ID as float) / 2 as SIMPLE,"
    " cast(iif(mod(r.RDB$RELATION_ID, 4) = 0, null, r.RDB$RELATION_ID) as numeric(18,4)) / 8 as MONTANT,"
    " cast('1858-11-10' as date) + r.RDB$RELATION_ID as AVANT,"
    " cast('23:59:59.5' as time) - r.RDB$RELATION_ID * 60 as HEURE,"
    " cast('2024-12-31 23:00' as timestamp) + r.RDB$RELATION_ID / 24.0 as MOMENT,"
    " mod(r.RDB$RELATION_ID, 2) = 0 as PAIR"
    " from RDB$RELATIONS r order by r.RDB$RELATION_ID";

TEST(StatementLoadTest, EveryColumnTypeGivesTheValuesOfTheDataset)
{
    auto database = testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::sharedPath());
    db::Transaction transaction(database.get());
    transaction.start();
    db::Query query;
    query.setDatabase(database.get());
    query.setTransaction(&transaction);
    query.setSql(QString::fromLatin1(typesSql));
    query.open();
    CubeData fromDataSet;
    fromDataSet.load(query);
    db::Statement statement(database.get(), &transaction);
    statement.prepare(QString::fromLatin1(typesSql));
    statement.execute();
    CubeData fromStatement;
    fromStatement.load(statement);

    // The sizes are asserted, not just expected, because the loops below use the dataset's counts
    // to index both cubes.
    ASSERT_EQ(fromStatement.rowCount(), fromDataSet.rowCount());
    ASSERT_EQ(fromStatement.fieldCount(), fromDataSet.fieldCount());
    for (int field = 0; field < fromDataSet.fieldCount(); ++field) {
        const std::string key = fromDataSet.field(field).key.toStdString();
        ASSERT_EQ(int(fromStatement.field(field).kind), int(fromDataSet.field(field).kind)) << key;
        EXPECT_EQ(fromStatement.field(field).scale, fromDataSet.field(field).scale) << key;
        // Equal member counts show that both routes found the same number of distinct values,
        // which a comparison row by row would not reveal.
        ASSERT_EQ(fromStatement.memberCount(field), fromDataSet.memberCount(field)) << key;
        for (int row = 0; row < fromDataSet.rowCount(); ++row) {
            const QVariant expected = fromDataSet.value(field, row);
            const QVariant actual = fromStatement.value(field, row);
            // The type is checked apart from the value because QVariant can call two numbers of
            // different types equal, such as an int 1 and a double 1.0.
            EXPECT_EQ(actual.metaType(), expected.metaType()) << key << " row " << row;
            EXPECT_EQ(actual, expected) << key << " row " << row;
            EXPECT_EQ(fromStatement.displayText(field, row), fromDataSet.displayText(field, row)) << key;
        }
    }
    // Fixed expectations, so that the two routes cannot pass by being wrong alike. Row 1 has
    // relation id 1: mod(1, 3) gives "c1", and the padding of the char(4) column must be gone. Row
    // 0 has id 0, where mod(0, 4) = 0 makes MONTANT null.
    EXPECT_EQ(fromStatement.displayText(fromStatement.fieldIndex("FIXE"), 1), "c1");
    EXPECT_TRUE(fromStatement.isNull(fromStatement.fieldIndex("MONTANT"), 0));
    transaction.commit();
}

} // namespace
