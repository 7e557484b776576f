#pragma once
// One statement run in a transaction of its own and committed, the way tests
// set up and read back their data beside the code under test.

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace db {
class Database;
}

namespace testdb {

// Runs sql with params bound by position.
void execute(db::Database& database, const QString& sql, const QVariantList& params = {});
// The first column of the first row, or an invalid value when there is none.
QVariant firstValue(db::Database& database, const QString& sql, const QVariantList& params = {});

} // namespace testdb
