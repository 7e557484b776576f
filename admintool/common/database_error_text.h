#pragma once
// The text WYN shows for a database error: the server's own message, except
// where the database layer's kind of error says more than the server could,
// as for a commit cut off by a lost connection, which may or may not have
// been written.

#include <QString>

namespace db {
class DatabaseError;
}

namespace wyn {

QString databaseErrorText(const db::DatabaseError& error);

} // namespace wyn
