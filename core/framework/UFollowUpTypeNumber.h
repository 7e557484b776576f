#pragma once
// The number of a new follow-up type: the largest of category 900 plus one,
// 900001 for the first. Two administrators adding a type at once draw the
// same number; the insert is then tried again with a number drawn anew, so
// both types are added, each under its own number.

#include <QString>

#include <functional>

namespace db {
class Database;
class Transaction;
} // namespace db

class TFollowUpTypeNumber {
public:
    static constexpr int Attempts = 5;

    // The next number as seen by the transaction.
    static int draw(db::Database& database, db::Transaction& transaction);
    // Inserts the type (REF_SP category 900) in a transaction of its own and returns its number.
    // Raises the last db::DatabaseError when every attempt collided, or any other error at once.
    // beforeInsert, when given, is told each drawn number before its insert.
    static int insertType(db::Database& database, const QString& label,
                          const std::function<void(int drawn)>& beforeInsert = {});

    // A collision with another attachment's insert of the same number.
    static bool isCollision(long firebirdCode);
};
