/*
 * Opens a connection for a single statement, binds its parameters by position from 0, commits and
 * disconnects.
 */
#include "framework_test_support.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace frameworktest {

void execute(const QString& path, const QString& sql, const QVariantList& params)
{
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    db::Transaction transaction(database.get());
    transaction.start();
    {
        // The inner block destroys the statement before the transaction commits and the connection
        // closes.
        db::Statement statement(database.get(), &transaction);
        statement.prepare(sql);
        for (int index = 0; index < params.size(); ++index)
            statement.setParam(index, params.at(index));
        statement.execute();
    }
    transaction.commit();
    database->disconnect();
}

} // namespace frameworktest
