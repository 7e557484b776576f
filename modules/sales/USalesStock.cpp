/*
 * Moves stock through the procedure P_FAC_ART_MOVE, and builds delivery notes and inventories on
 * top of it. TStockMover::check and move share one call that differs by a flag, and database
 * conflicts come back as the outcome Busy while other errors are thrown. moveDeliveryNote and
 * applyInventory first read their lines into memory, then pass them to a mover one by one.
 * Everything runs in the caller's transaction, which is started if needed but never committed
 * here. A refused delivery note undoes its own movements through a savepoint, whereas a stopped
 * inventory leaves its movements for the caller to roll back.
 */
#include "modules/sales/USalesStock.h"

#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDateTime>

#include <cmath>
#include <vector>

namespace sales {

namespace {

const QString CallWith = QStringLiteral(
    "select MOVE_OK from P_FAC_ART_MOVE(:P_REF_ART, :P_DATE, :P_CONS_MOD, :P_TYPE_MOVE, :P_NUM_COM, :P_NB_ART, "
    ":P_VERIF_ONLY, :P_OBS_MOVE)");
// The last argument is left out altogether, because a null passed in its place would override the
// procedure's default.
const QString CallWithout = QStringLiteral(
    "select MOVE_OK from P_FAC_ART_MOVE(:P_REF_ART, :P_DATE, :P_CONS_MOD, :P_TYPE_MOVE, :P_NUM_COM, :P_NB_ART, "
    ":P_VERIF_ONLY)");

} // namespace

// Both references are used by each later call, so the database and the transaction must outlive
// the mover.
TStockMover::TStockMover(db::Database& database, db::Transaction& transaction)
    : m_database(database),
      m_transaction(transaction)
{}

TStockMover::~TStockMover() = default;

MoveOutcome TStockMover::check(const StockMove& move)
{
    return call(move, true);
}

MoveOutcome TStockMover::move(const StockMove& move)
{
    return call(move, false);
}

MoveOutcome TStockMover::call(const StockMove& move, bool verifyOnly)
{
    const bool omitted = move.observation.isNull();
    // A reference to the member, not a copy: the statement made below stays there, so each form of
    // the call is prepared once per mover, and only if it is needed.
    std::unique_ptr<db::Statement>& statement = omitted ? m_withoutObservation : m_withObservation;
    m_transaction.ensureStarted();
    if (!statement) {
        statement = std::make_unique<db::Statement>(&m_database, &m_transaction);
        statement->prepare(omitted ? CallWithout : CallWith);
    }
    statement->setParam(QStringLiteral("P_REF_ART"), move.reference);
    statement->setParam(QStringLiteral("P_DATE"), move.date);
    statement->setParam(QStringLiteral("P_CONS_MOD"), move.user);
    statement->setParam(QStringLiteral("P_TYPE_MOVE"), move.type);
    statement->setParam(QStringLiteral("P_NUM_COM"), move.origin);
    statement->setParam(QStringLiteral("P_NB_ART"), move.quantity);
    statement->setParam(QStringLiteral("P_VERIF_ONLY"), verifyOnly ? 1 : 0);
    // P_OBS_MOVE exists only in the longer text, so it is bound only when that one was chosen.
    if (!omitted)
        statement->setParam(QStringLiteral("P_OBS_MOVE"), move.observation);
    try {
        statement->execute();
        const bool row = statement->fetch();
        // A call that returns no row counts as 0, hence as Refused.
        const int ok = row ? statement->value(0).toInt() : 0;
        statement->close();
        return ok != 0 ? MoveOutcome::Done : MoveOutcome::Refused;
    } catch (const db::DatabaseError& error) {
        // The error can come before or after the cursor opens. It is closed here because the same
        // statement serves the next call.
        if (statement->isOpen())
            statement->close();
        // Busy undoes nothing: movements made earlier in the transaction are still there, and the
        // caller must deal with them.
        if (isConflict(error))
            return MoveOutcome::Busy;
        throw;
    }
}

bool TStockMover::isConflict(const db::DatabaseError& error)
{
    // The same three codes as TNumberDrawer::isConflictCode; there the draw is retried, here the
    // conflict is reported and not retried.
    switch (error.firebirdCode()) {
    case 335544336: // deadlock (an update conflict once the other committed)
    case 335544451: // update conflicts with concurrent update
    case 335544345: // lock conflict on no wait transaction
        return true;
    default: return false;
    }
}

QString TStockMover::busyText(const QString& reference)
{
    return QStringLiteral("L'article ") + reference
        + QStringLiteral(" est en cours de mouvement sur un autre poste : veuillez réessayer.");
}

QString TStockMover::shortText(const QString& designation)
{
    return QStringLiteral("Il n'y a pas assez de ") + designation + QStringLiteral(" en stock.");
}

QString inventoryRefusedText(const QString& reference)
{
    return QStringLiteral("Le mouvement de l'article ") + reference
        + QStringLiteral(" a été refusé : l'inventaire n'a pas été appliqué.");
}

StockOutcome moveDeliveryNote(db::Database& database, db::Transaction& transaction, int numCom, const QString& user)
{
    struct Line {
        QString reference;
        QString designation;
        double quantity;
    };
    std::vector<Line> lines;
    transaction.ensureStarted();
    {
        // A stocked line: its reference is a catalogue article keeping a stock.
        db::Statement read(&database, &transaction);
        // Both passes below stop at the first refusal, so this order decides which line the user
        // is told about.
        read.prepare(QStringLiteral(
            "select D.NUM_ART, D.LIBELLE_ART, D.NB_ART from FAC_COM_DETAIL D join REF_FAC_ARTICLE A on A.REF_ART = "
            "D.NUM_ART where D.NUM_COM_ART = ? and A.STOCK_ART = 1 order by D.ORDER_ART, D.NUM_LINE_ART"));
        read.setParam(0, numCom);
        read.execute();
        while (read.fetch())
            lines.push_back({read.value(0).toString(), read.value(1).toString(), read.value(2).toDouble()});
        read.close();
    }
    TStockMover mover(database, transaction);
    // The sign is turned because a movement is added to the stock: 3 on the note is sent as -3,
    // and a negative quantity goes back in. The time is taken at each use, so a line's check and
    // its move carry different ones.
    const auto moveOf = [&](const Line& line) {
        return StockMove{line.reference, QDateTime::currentDateTime(), user, DeliveryMoveType, numCom, -line.quantity,
                         QString()};
    };
    const auto refusal = [](const Line& line, MoveOutcome outcome) {
        return StockOutcome{false,
                            outcome == MoveOutcome::Busy ? TStockMover::busyText(line.reference)
                                                         : TStockMover::shortText(line.designation)};
    };
    // Each line alone against the current stock.
    for (const Line& line : lines) {
        const MoveOutcome outcome = mover.check(moveOf(line));
        if (outcome != MoveOutcome::Done)
            return refusal(line, outcome);
    }
    // Two lines of one article, or a stock changed elsewhere since the
    // check, can still be refused here: then nothing of the note moves.
    const QString savepoint = QStringLiteral("DELIVERY_NOTE_MOVES");
    // Set after the checks and before the first movement, so going back to it keeps whatever the
    // caller did earlier in the transaction.
    transaction.savepoint(savepoint);
    try {
        // With a stock of 5 and two lines of 3 for one article, each line is checked against 5,
        // but the second move finds only 2 left.
        for (const Line& line : lines) {
            const MoveOutcome outcome = mover.move(moveOf(line));
            if (outcome != MoveOutcome::Done) {
                transaction.rollbackToSavepoint(savepoint);
                return refusal(line, outcome);
            }
        }
    } catch (...) {
        // Errors that are not conflicts arrive here; the movements are undone before the error
        // goes on to the caller.
        transaction.rollbackToSavepoint(savepoint);
        throw;
    }
    // Releasing the savepoint keeps the movements as part of the transaction, still uncommitted. A
    // note without stocked lines also gets here and counts as done.
    transaction.releaseSavepoint(savepoint);
    return {true, {}};
}

int createInventoryLines(db::Database& database, db::Transaction& transaction, int numInv)
{
    transaction.ensureStarted();
    db::Statement insert(&database, &transaction);
    // Once only: an inventory that has lines is never filled again.
    insert.prepare(QStringLiteral(
        "insert into REF_FAC_ART_INV_ART (NUM_INV_ART, REF_ART, NB_STOCK_ART) select ?, A.REF_ART, A.NB_STOCK_ART "
        "from REF_FAC_ARTICLE A where A.STOCK_ART = 1 and A.COMPOSE_ART is distinct from 1 and not exists (select 1 "
        "from REF_FAC_ART_INV_ART L where L.NUM_INV_ART = ?)"));
    insert.setParam(0, numInv);
    // The number is bound twice, once as the inserted value and once for the test that no line
    // exists yet. A second call for a filled inventory therefore inserts nothing and returns 0.
    insert.setParam(1, numInv);
    insert.execute();
    return int(insert.rowsAffected());
}

StockOutcome applyInventory(db::Database& database, db::Transaction& transaction, int numInv, const QString& user,
                            const std::function<bool(int, int)>& progress)
{
    struct Line {
        QString reference;
        double difference;
    };
    std::vector<Line> lines;
    transaction.ensureStarted();
    {
        db::Statement read(&database, &transaction);
        read.prepare(QStringLiteral("select REF_ART, NB_DIFF_ART from V_REF_FAC_ART_INV_ART where NUM_INV_ART = ? "
                                    "and NB_DIFF_ART is not null order by REF_ART"));
        read.setParam(0, numInv);
        read.execute();
        while (read.fetch()) {
            // Only the test uses the rounded value: a difference of 0.5 rounds to 0 and is left
            // out, while 1.5 is kept and later moved as 1.5, not 2.
            const double difference = read.value(1).toDouble();
            // Rounded to the nearest whole number, halves to even.
            if (std::nearbyint(difference) != 0)
                lines.push_back({read.value(0).toString(), difference});
        }
        read.close();
    }
    TStockMover mover(database, transaction);
    const int total = int(lines.size());
    for (int i = 0; i < total; ++i) {
        // Called before each movement with the number already made. Cancelling returns done false
        // with an empty warning, so the caller must test done and not just the warning.
        if (progress && !progress(i, total))
            return {};
        const Line& line = lines[size_t(i)];
        // The difference goes in with its own sign, so a positive one adds to the stock. The null
        // date leaves the time to the server.
        const MoveOutcome outcome =
            mover.move(StockMove{line.reference, QVariant(), user, InventoryMoveType, numInv, line.difference, {}});
        if (outcome == MoveOutcome::Busy)
            return {false, TStockMover::busyText(line.reference)};
        if (outcome == MoveOutcome::Refused)
            return {false, inventoryRefusedText(line.reference)};
    }
    // The last chance to cancel, with all movements made but the inventory not yet flagged. It is
    // called even when there was nothing to move, then with 0 and 0.
    if (progress && !progress(total, total))
        return {};
    // The flag is written in the same transaction as the movements, so the two are committed or
    // rolled back together.
    db::Statement flag(&database, &transaction);
    flag.prepare(QStringLiteral("update REF_FAC_ART_INV set APPLIED_INV = 1 where NUM_INV = ?"));
    flag.setParam(0, numInv);
    flag.execute();
    return {true, {}};
}

} // namespace sales
