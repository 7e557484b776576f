#pragma once
// The contact card's actions beyond editing fields: the checks of the
// social-security number, the bank account number (RIB) and the IBAN, each
// on demand; the validation of a contact that waits for it; and the
// reattribution of everything attached to the contact to another one, run by
// the database (which checks the user's right) on the card's own connection.
// Attaches to the card's buttons by their names.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace db {
class Query;
class Transaction;
} // namespace db

class TContactChecks : public QObject {
    Q_OBJECT
public:
    // card holds the buttons and boxes; transaction and detail are the card's
    // own (the record query of GEN_INDIV).
    TContactChecks(QWidget* card, db::Transaction& transaction, db::Query& detail);

    enum class InseeResult { Correct, Mismatch, Unreadable };
    // The texts as the two boxes show them.
    static InseeResult checkInsee(const QString& number, const QString& key);

    void btVerifINSEEClick();
    void btVerifBanqueClick();
    void btVerifIBANClick();
    void btValiderClick();
    void btReattribClick();

    // Run after a reattribution: the desk frame's LoadBureau, once the card has one.
    std::function<void()> LoadBureau;
    db::Transaction* trReattrib;

private:
    QString shownText(const QString& fieldName) const;
    QString fieldText(const char* fieldName) const;
    void connectButton(const char* name, void (TContactChecks::*handler)());
    // The target's description; nothing when no contact has that number.
    std::optional<QString> targetDescription(int number);
    void runReattribution(int from, int to);

    QWidget* m_card;
    db::Transaction& m_transaction;
    db::Query& m_detail;
};
