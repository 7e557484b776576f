/*
 * Picks the text shown for a database error: a table message for interrupted commits, otherwise
 * the error's own.
 */
#include "admintool/common/database_error_text.h"

#include "admintool/common/message_table.h"
#include "platform/db/database_error.h"

namespace wyn {

QString databaseErrorText(const db::DatabaseError& error)
{
    if (error.kind() == db::DatabaseError::Kind::CommitInterrupted)
        return lc("lc_CommitInterrupted");
    return error.message();
}

} // namespace wyn
