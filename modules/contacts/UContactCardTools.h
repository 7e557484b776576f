#pragma once
// Everything the contact card offers around its addresses and numbers, put
// on a card by one call: the main address's commune box and buttons on the
// pages "Individu" and "Société", the "Adresses" page, the "Vérifier"
// buttons, "Valider la fiche" and the reattribution. The tools find the
// card's widgets by their names and by the columns their boxes edit.
//
//     attachContactAddressTools(this, *trDetail, *QDetail);
//
// Call it once the card has built its pages and set its own handlers on the
// record query: the tools add theirs after the card's.

#include <QObject>

class QWidget;
class TContactAddresses;
class TContactChecks;
class TMainAddressTools;

namespace db {
class Query;
class Transaction;
} // namespace db

class TContactCardTools : public QObject {
    Q_OBJECT
public:
    TContactCardTools(QWidget* card, db::Transaction& transaction, db::Query& detail, const QString& departmentCode);

    TMainAddressTools* mainAddress;
    TContactAddresses* addresses;
    TContactChecks* checks;

public slots:
    // The card's record query opened (a new record, or the same one again after a save).
    void recordOpened();
    // The card arrived at one of its pages.
    void pageArrived(QWidget* page);

private:
    db::Query& m_detail;
};

// Builds the tools on card (parented to it) for its transaction and its
// record query of GEN_INDIV; the department is the installation's. Connects
// the card's signals recordLoaded() and pageArrived(QWidget*) when it has
// them (without recordLoaded, the record query's after-open handler).
TContactCardTools* attachContactAddressTools(QWidget* card, db::Transaction& transaction, db::Query& detail);
