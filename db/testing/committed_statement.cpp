/*
 * Runs one SQL statement in a transaction of its own and commits it before returning. Both public
 * functions go through run() and differ only in whether the first value is read.
 */
#include "db/testing/committed_statement.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace testdb {

namespace {

QVariant run(db::Database& database, const QString& sql, const QVariantList& params, bool readFirstValue)
{
    db::Transaction transaction(&database);
    transaction.start();
    QVariant result;
    {
        // The inner block destroys the statement before the commit; a value it read is already
        // held in result.
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        for (int index = 0; index < params.size(); ++index)
            statement.setParam(index, params.at(index));
        statement.execute();
        if (readFirstValue && statement.fetch())
            result = statement.value(0);
    }
    // Reached only when each step above succeeded: an exception leaves without a commit.
    transaction.commit();
    return result;
}

} // namespace

void execute(db::Database& database, const QString& sql, const QVariantList& params)
{
    run(database, sql, params, false);
}

QVariant firstValue(db::Database& database, const QString& sql, const QVariantList& params)
{
    return run(database, sql, params, true);
}

} // namespace testdb
