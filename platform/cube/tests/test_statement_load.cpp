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
    statement.execute();
    CubeData fromStatement;
    fromStatement.load(statement);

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
    EXPECT_GT(expected.size(), 20);
    transaction.commit();
}

} // namespace
