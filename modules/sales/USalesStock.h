#pragma once
// The stock's one way of changing: P_FAC_ART_MOVE, called in the caller's
// transaction, and what its callers build on it: the validation of a
// delivery note (every stocked line leaves the stock or none does), the
// lines of a new inventory and its application. A movement another
// workstation holds on the same article (not yet committed) makes the
// server fail the update with a conflict: it is reported as a refusal of
// its own, never as an error, and the caller undoes what it had moved.

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace db {
class Database;
class DatabaseError;
class Statement;
class Transaction;
} // namespace db

namespace sales {

inline constexpr int InventoryMoveType = 233000;
inline constexpr int DeliveryMoveType = 233002;

enum class MoveOutcome { Done, Refused, Busy };

struct StockMove {
    QString reference;
    QVariant date; // empty: the server's current time
    QString user;
    int type = 0;
    QVariant origin; // the document or the inventory
    double quantity = 0; // signed: added to the stock
    QVariant observation; // empty: the procedure's default
};

class TStockMover {
public:
    TStockMover(db::Database& database, db::Transaction& transaction);
    ~TStockMover();

    // Whether the movement is possible, writing nothing.
    MoveOutcome check(const StockMove& move);
    // Makes it when possible.
    MoveOutcome move(const StockMove& move);

    // The server's update conflict, deadlock or lock conflict on a row.
    static bool isConflict(const db::DatabaseError& error);
    static QString busyText(const QString& reference);
    static QString shortText(const QString& designation);
    inline static const QString ImpossibleText = QStringLiteral("Ce mouvement est impossible.");

private:
    MoveOutcome call(const StockMove& move, bool verifyOnly);

    db::Database& m_database;
    db::Transaction& m_transaction;
    std::unique_ptr<db::Statement> m_withObservation;
    std::unique_ptr<db::Statement> m_withoutObservation;
};

// What a validation or an application ended with: empty warning = done.
struct StockOutcome {
    bool done = false;
    QString warning;
};

// Takes every stocked line of the delivery note numCom out of the stock in
// transaction (which the caller commits with the note): a checking pass
// line by line, then the moving pass, whose first refusal undoes every
// movement already made (a savepoint). Lines are read as posted in
// transaction. Does not touch VALID_BL_COM.
StockOutcome moveDeliveryNote(db::Database& database, db::Transaction& transaction, int numCom, const QString& user);

// The lines of inventory numInv, one per stocked non-composed article at its
// current stock, when it has none yet. Returns the number created.
int createInventoryLines(db::Database& database, db::Transaction& transaction, int numInv);

// Moves every line of inventory numInv whose difference, rounded to the
// nearest whole number (halves to even), is not 0, then sets APPLIED_INV,
// all in transaction, which the caller commits or rolls back. A refusal
// stops at once with its warning; progress(done, total) returning false
// stops too (cancelled, no warning). Nothing is undone here: the caller
// rolls the transaction back.
StockOutcome applyInventory(db::Database& database, db::Transaction& transaction, int numInv, const QString& user,
                            const std::function<bool(int, int)>& progress = {});

inline const QString DeliveryQuestionText = QStringLiteral(
    "Ceci entraînera le verrouillage du bon de livraison.\r\nLes articles concernés seront retirés du stock et la "
    "modification de la fiche sera impossible.\r\n\r\nÊtes-vous sûr de vouloir continuer ?");
inline const QString ApplyQuestionText =
    QStringLiteral("L'inventaire va être appliquer au stock.\r\nVoulez-vous continuer ?");
QString inventoryRefusedText(const QString& reference);

} // namespace sales
