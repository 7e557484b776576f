#pragma once
// One sales document as the document window, the batch invoicing and the
// copies work on it: opened by number in a transaction of its own (read
// committed, no wait, so a document another workstation holds fails at once
// rather than freezing the window), its totals computed and stored by the
// rounding rule, its edition stamp, and the copy of another document into it.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Database;
class Query;
class Transaction;
} // namespace db

namespace sales {

class TNumberDrawer;

// The first six lines of a postal address text, padded with empty lines.
QStringList PostalAddressLines(const QString& postalText);

// What CalculTOTAL shows; stored too unless the document is locked.
struct TSalesTotals {
    double gross = 0; // "Total HT Brut"
    double totalDiscount = 0; // footer of the discount amounts
    double net = 0; // "Total HT Net"
    double vat = 0; // "Total TVA"
    double ttc = 0; // "Total TTC"
    double netToPay = 0; // "Net à payer", the TTC before rounding
    QString netToPayText; // with the total decimals
};

class TSalesDocument {
public:
    inline static const QString MissingSourceText = QStringLiteral("Cette facture n'existe pas !");
    inline static const QString EditedTargetText =
        QStringLiteral("Cette pièce a été éditée : elle ne peut pas être remplacée par une copie.");
    inline static const QString CopyDoneText = QStringLiteral("Création terminé !");
    inline static const QString CopyActionsQuestion =
        QStringLiteral("Voulez-vous copier/coller les actions et programmes ?");

    explicit TSalesDocument(db::Database& database);
    // The document of a window: the window's transaction and its header
    // query (which the window's controls and the record framework use) are
    // the model's; the window commits and rolls back.
    TSalesDocument(db::Database& database, db::Transaction& transaction, db::Query& header);
    ~TSalesDocument(); // an uncommitted document is rolled back
    TSalesDocument(const TSalesDocument&) = delete;
    TSalesDocument& operator=(const TSalesDocument&) = delete;

    // Opens the document numCom; raises a French error when it does not exist.
    void open(int numCom);
    // The logged-in user, stamped on every save.
    void setUser(int consNumber, const QString& userName);
    // A new document of the type, stamped and defaulted as a save would, and
    // opened. consNumber and userName are the logged-in user's.
    void startNew(int type, int consNumber, const QString& userName);

    int number() const { return m_number; }
    int type() const;
    int nature() const; // of the document's type: 0 invoice, 1 quote or order, 2 model, 3 delivery note
    // Locked while the edition date is set, and once a delivery note was
    // validated: billing data are not written (lines, discounts, totals,
    // customer, dates), payment, observations, dossier and actions stay open.
    bool locked() const;
    QVariant headerValue(const QString& column) const;

    inline static const QString GroupCustomerText = QStringLiteral("Impossible de lié une facture à un groupe !");
    inline static const QString LockedText =
        QStringLiteral("Cette facture a été éditée, les informations de facturation ne sont pas modifiables.");
    inline static const QString BusyElsewhereText =
        QStringLiteral("Cette pièce est en cours de modification sur un autre poste : réessayez lorsqu'elle aura "
                       "été enregistrée.");
    inline static const QString ChangedElsewhereText =
        QStringLiteral("Cette pièce a été modifiée sur un autre poste depuis son ouverture : vos modifications sont "
                       "conservées, rechargez la pièce pour les refaire.");

    // Header rules. The customer: its postal address (category 108001) fills
    // the six address lines; an invoice with an issue date gets its reminders
    // replaced by one at the issue date + FAC_DELAIS_RELANCE (none when 0).
    // A group is refused.
    void setCustomer(int numIndiv, int seqIndiv = 0);
    // The issue date: an invoice's due date follows at + FAC_DELAIS_REGL.
    void setIssueDate(const QDate& date);
    // The payment date: an invoice without payment mode takes the first one.
    void setPaymentDate(const QDate& date);
    // Any other header column, checked against its length; billing columns
    // of a locked document are refused in French.
    void setHeaderValue(const QString& column, const QVariant& value);

    // A line: from the catalogue when reference names an article (its
    // designation, unit, price and VAT rate), free text otherwise; quantity
    // and price are read as numbers (French error naming the field). The
    // amount is rounded to FAC_DECIM_LIGNE; the order follows the last.
    // Refused silently (0) while locked; returns the line's key.
    int addLine(const QString& reference, const QVariant& quantity, const QVariant& unitPrice = {},
                const QString& designation = {}, const QVariant& vatRate = {});
    // A global discount, a percentage or a fixed amount; refused silently (0)
    // while locked.
    int addDiscount(const QString& label, const QVariant& percent, const QVariant& amount = {});
    void addReminder(const QDate& date, const QString& observation = {});
    void addProgressStep(int state, const QDate& date, const QString& observation = {});

    // The header's before-save stamps and defaults, the totals, and the
    // commit; a document another workstation changed meanwhile is refused.
    void save();

    // The document's four totals from its lines, discounts and VAT rates,
    // the discount cascade in ORDER_REM order; written unless locked.
    TSalesTotals CalculTOTAL();

    // Draws the administrative number when the document may get one: its type
    // numbers automatically, it has no number yet, it is not locked and the
    // user may change it. Returns the number now held (or "[ERROR]").
    QString drawNumber(TNumberDrawer& drawer, bool canModify = true);

    // Copies the source document's header, lines and discounts into this one
    // (reminders and progress steps never); actions are copied when the source
    // has some and, unless silent, askCopyActions answers yes. Refuses an
    // edited target and an unknown source with a French error; the totals are
    // recomputed at the end. The caller commits.
    void DupliqueFact(int sourceNumber, bool silent, const std::function<bool(const QString&)>& askCopyActions = {});

    // A new document of the type made from the quote or order quoteNumber:
    // copied, pointing back to it, numbered, and the quote given the progress
    // step 232006 (invoice) or 232007 (delivery note). Both are committed;
    // returns the new document's number.
    static int GenerateFromQuote(db::Database& database, int quoteNumber, int type, TNumberDrawer& drawer,
                                 int consNumber, const QString& userName);

    // The document's datasets as the window shows them and edits them, on the
    // model's transaction: the header, lines, discounts, reminders, progress
    // steps, the types and the VAT per rate. The header writes back through
    // its update statement; the four child lists keep cached updates applied
    // at once, so what a grid posts is in the transaction the totals read.
    // The rules of the operations below run on these edits too: a catalogue
    // reference fills its line, quantity and price give the rounded amount,
    // the issue date its due date, the customer its address and reminder, a
    // group is refused, the header's stamps are set before it is posted, and
    // a line or discount posted while locked is dropped without a word.
    db::Query& QDetail() { return dataset(0); }
    db::Query& QArticle() { return dataset(1); }
    db::Query& QRem() { return dataset(2); }
    db::Query& QRelance() { return dataset(3); }
    db::Query& QAvanceDevis() { return dataset(4); }
    db::Query& QTyp() { return dataset(5); }
    db::Query& QTVA() { return dataset(6); }
    // Reads the open datasets again (after an operation wrote through its
    // own statements); the ones closed stay closed until next used.
    void refreshDatasets();
    // Makes the datasets with their statements and rules without opening
    // them, so that a window binds its controls first.
    void prepareDatasets();
    // (Re)opens every dataset but the header on the document now held.
    void openChildDatasets();
    // The document the header dataset now shows (a window's record loaded
    // by its framework): read again as the model's own.
    void followHeader();
    // Posts what the datasets are editing, as a window does before saving.
    void postDatasets();

    void commit();
    void rollback();
    db::Transaction& transaction()
    {
        ensureTransaction();
        return *m_tx;
    }

    // The edition stamp after printing, and its cancellation: each in a short
    // transaction of its own, after the model's own changes were committed.
    static void stampEdition(db::Database& database, int numCom);
    static void cancelEdition(db::Database& database, int numCom);

    // A whole-number invoicing parameter, read when used.
    int wholeParam(const QString& name);

private:
    db::Query& dataset(int index);
    void createDatasets();
    void installHeaderRules(db::Query& header);
    void installLineRules(db::Query& lines);
    void installDiscountRules(db::Query& discounts);
    void beforeHeaderPost(db::Query& header);
    void afterChildChange();
    void fillLineFromCatalogue(db::Query& lines, const QString& reference);
    void replaceReminders(const QDate& issue);
    // The header dataset when it is open, so that the model's writes go
    // through it instead of leaving it stale.
    db::Query* openHeader();
    // Reads the dataset again when it is open and not being edited.
    void refreshOpen(int index);
    int natureOf(const QVariant& type);
    void ensureTransaction();
    void writeHeader(const QString& column, const QVariant& value);
    void refuseWhileLocked() const;
    void touch();
    void applySaveDefaults();
    void reloadHeader();
    QVariant scalar(const QString& sql, const QVariantList& params);
    void exec(const QString& sql, const QVariantList& params);

    db::Database& m_database;
    std::unique_ptr<db::Transaction> m_transaction; // when the model has its own
    db::Transaction* m_tx = nullptr;
    db::Query* m_windowHeader = nullptr;
    std::vector<std::unique_ptr<db::Query>> m_ownedDatasets;
    int m_number = 0;
    QVariantMap m_header;
    std::vector<db::Query*> m_datasets;
    QVariant m_readModification; // DATE_MOD_COM as last read or written by this model
    int m_consNumber = 0;
    QString m_userName;
    // Set while the model itself writes a header field, so that the field's
    // rule does not run a second time.
    bool m_modelWriting = false;
};

} // namespace sales
