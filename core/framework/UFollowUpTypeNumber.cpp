/*
 * Adds a follow-up type under the next free number and copes with others doing the same.
 * insertOnce draws, announces and inserts within one transaction; insertType repeats it while the
 * error is a collision. Each attempt opens a new transaction, so its draw can see the row that won
 * the previous round.
 */
#include "core/framework/UFollowUpTypeNumber.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <optional>

namespace {

constexpr long kUniqueViolation = 335544665;
constexpr long kUpdateConflict = 335544336;
constexpr long kLockConflict = 335544345;

int insertOnce(db::Database& database, const QString& label, const std::function<void(int drawn)>& beforeInsert)
{
    db::Transaction transaction(&database);
    // If beforeInsert or the insert throws, commit is not reached and the attempt is rolled back.
    transaction.setDefaultAction(db::EndAction::Rollback);
    transaction.start();
    const int number = TFollowUpTypeNumber::draw(database, transaction);
    if (beforeInsert)
        beforeInsert(number);
    {
        db::Statement insert(&database, &transaction);
        insert.prepare(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) "
                                      "values (:NUM_REF_SP, 900, :LIBELLE_REF_SP)"));
        insert.setParam(QStringLiteral("NUM_REF_SP"), number);
        insert.setParam(QStringLiteral("LIBELLE_REF_SP"), label);
        insert.execute();
    }
    transaction.commit();
    return number;
}

} // namespace

int TFollowUpTypeNumber::draw(db::Database& database, db::Transaction& transaction)
{
    db::Statement select(&database, &transaction);
    // With 900007 as the largest number this gives 900008. In an empty category max is null, null
    // plus one stays null, and coalesce supplies 900001. An aggregate returns one row even then,
    // so fetch is not tested.
    select.prepare(QStringLiteral("select coalesce(max(num_ref_sp)+1,900001) NEW_NUM from ref_sp "
                                  "where num_cat_ref_sp = 900"));
    select.execute();
    select.fetch();
    return select.value(0).toInt();
}

int TFollowUpTypeNumber::insertType(db::Database& database, const QString& label,
                                    const std::function<void(int drawn)>& beforeInsert)
{
    std::optional<db::DatabaseError> lastCollision;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        try {
            // beforeInsert runs again on every attempt, so its caller must let the latest number
            // replace earlier ones.
            return insertOnce(database, label, beforeInsert);
        } catch (const db::DatabaseError& error) {
            if (!isCollision(error.firebirdCode()))
                throw;
            lastCollision = error;
        }
    }
    // Reached only after every attempt collided, so lastCollision is set, provided Attempts stays
    // at least 1.
    throw *lastCollision;
}

bool TFollowUpTypeNumber::isCollision(long firebirdCode)
{
    return firebirdCode == kUniqueViolation || firebirdCode == kUpdateConflict || firebirdCode == kLockConflict;
}
