#pragma once
// Tells the database who "the current user" of an attachment is: the views
// that show a user his own rows (his tasks, ...) read the attachment's
// context variable NUM_CONS. Every attachment made for a user sets it right
// after connecting. It only chooses what those views show, since any client
// can set it: rights stay with AllowAccess and, inside procedures, with the
// server account (CURRENT_USER).

namespace db {
class Database;
}

namespace CurrentUser {

// Sets NUM_CONS of the attachment (its own transaction, committed).
void attach(db::Database& database, int userNumber);

// The number the attachment holds; 0 when none is set.
int attached(db::Database& database);

} // namespace CurrentUser
