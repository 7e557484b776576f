/*
 * Stores a user number in the attachment's session context and reads it back. Each function runs a
 * short transaction of its own on the given database, which must be connected. The value belongs
 * to the attachment, so it outlives the commit.
 */
#include "core/framework/UCurrentUser.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace CurrentUser {

void attach(db::Database& database, int userNumber)
{
    db::Transaction transaction(&database);
    transaction.start();
    {
        db::Statement statement(&database, &transaction);
        statement.prepare(QStringLiteral("select rdb$set_context('USER_SESSION', 'NUM_CONS', ?) from rdb$database"));
        statement.setParam(0, QString::number(userNumber));
        statement.execute();
        // The function is evaluated as the select produces its row, so the row is fetched although
        // its value is ignored.
        statement.fetch();
    }
    transaction.commit();
}

int attached(db::Database& database)
{
    db::Transaction transaction(&database);
    transaction.start();
    int number = 0;
    {
        db::Statement statement(&database, &transaction);
        statement.prepare(
            QStringLiteral("select cast(rdb$get_context('USER_SESSION', 'NUM_CONS') as integer) from rdb$database"));
        statement.execute();
        // An unset variable comes back as null.
        if (statement.fetch())
            number = statement.value(0).toInt();
    }
    transaction.commit();
    return number;
}

} // namespace CurrentUser
