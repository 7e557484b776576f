// Writing a record into a dataset answers false for what the record lacks or
// the dataset does not have, but a dataset that refuses raises its error.

#include "admintool/common/dataset_helpers.h"

#include "platform/db/database_error.h"
#include "platform/db/memtable.h"

#include <gtest/gtest.h>

using namespace wyn;

namespace {

TEST(DataSetHelpersErrors, ARefusingDatasetRaisesItsError)
{
    db::MemTable closed;
    closed.addField(QStringLiteral("NAME"), db::FieldType::String, 20);
    RecordValue record;
    record.names = QStringList{QStringLiteral("NAME")};
    record.values = QVariantList{QStringLiteral("first")};
    EXPECT_THROW(DataSetHelpers::VariantToRecord(record, closed, {}), db::DatabaseError);

    closed.open();
    closed.append();
    EXPECT_TRUE(DataSetHelpers::VariantToRecord(record, closed, {}));
    EXPECT_EQ(closed.fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("first"));
}

} // namespace
