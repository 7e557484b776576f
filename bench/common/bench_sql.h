#pragma once
// One statement run and committed in a transaction of its own: how the
// benchmarks fill their databases.

#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QString>

namespace bench {

inline void exec(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    db::Query statement(&database, &transaction);
    statement.setSql(sql);
    statement.execSQL();
    transaction.commit();
}

} // namespace bench
