#pragma once
// The administrative numbers of sales documents: the numbering mask language
// (pure, shared by the draw and the parameters window's preview) and the
// atomic draw of a type's counter.

#include <QDate>
#include <QString>

#include <memory>

namespace db {
class Database;
class Statement;
class Transaction;
} // namespace db

namespace sales {

// The text a malformed mask gives.
inline const QString MaskErrorText = QStringLiteral("[ERROR]");
// What the parameters window's preview shows for a malformed mask.
inline const QString MaskPreviewErrorText = QStringLiteral("Erreur dans le masque");

// The mask with counter and date filled in, or "[ERROR]" when it is malformed
// (an unclosed "[", an empty or unknown token; tokens are case-sensitive).
QString FormatNumberMask(const QString& mask, qint64 counter, const QDate& date);
// Whether the mask is well formed.
bool NumberMaskIsValid(const QString& mask);
// Whether the mask holds a counter token ("[#...]").
bool NumberMaskHasCounter(const QString& mask);
// The preview of a mask: empty for an empty mask, "Erreur dans le masque"
// for a malformed one; never draws anything.
QString PreviewNumberMask(const QString& mask, qint64 counter, const QDate& date);

// Whether a document may get a drawn number: only while it has none and may
// be changed. Never depends on a control's read-only flag, so an existing
// document of an automatic type without a number can still get one.
bool DocumentMayDrawNumber(const QString& currentNumber, bool locked, bool canModify);

// Draws administrative numbers for the types of REF_FAC_TYP on one
// attachment. Each draw reads the type afresh and advances its counter in a
// short transaction of its own, committed at once, whatever becomes of the
// document; a conflict with another workstation drawing at the same moment
// is retried in a new transaction.
class TNumberDrawer {
public:
    // How long a draw goes on retrying conflicts before it gives up: a busy
    // server can make two workstations meet many times in a row, and a draw
    // that waits a little is better than a document left without number.
    static constexpr int MaxRetryMilliseconds = 10000;

    explicit TNumberDrawer(db::Database& database);
    ~TNumberDrawer();
    TNumberDrawer(const TNumberDrawer&) = delete;
    TNumberDrawer& operator=(const TNumberDrawer&) = delete;

    // The number for a document of the type: empty when the type does not
    // number automatically (or is unknown), "[ERROR]" for a malformed mask
    // (the counter untouched), the formatted number otherwise. The date
    // tokens take today's date on the workstation unless a date is given.
    QString draw(int typeNumber, const QDate& today = QDate::currentDate());

    // Conflicts met and retried since this drawer was made.
    int conflictsRetried() const { return m_conflicts; }

    // Whether a Firebird error code is a conflict with a concurrent update.
    static bool isConflictCode(long firebirdCode);

private:
    QString drawOnce(int typeNumber, const QDate& today);

    db::Database& m_database;
    int m_conflicts = 0;
    // Kept prepared from one draw to the next; each draw is still a
    // transaction of its own.
    std::unique_ptr<db::Transaction> m_transaction;
    std::unique_ptr<db::Statement> m_advance;
};

} // namespace sales
