#pragma once
// The "Adresses" page of a contact card: the contact version's secondary
// addresses, one per address category, shown one at a time by "Type
// d'adresse :", with their commune box, "Localiser", the postal text for a
// word processor, copy and paste of the clipboard address block, "Supprimer"
// and "Ajouter" (a new address, or the main address duplicated, under one of
// the categories still free). Rows are written at once in the card's
// transaction and kept or undone with the card.

#include "modules/contacts/UCommuneLookup.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QWidget;
class TCommuneBox;
class TMainAddressTools;

namespace db {
class DataSource;
class Field;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

class TContactAddresses : public QObject {
    Q_OBJECT
public:
    TContactAddresses(QWidget* card, db::Transaction& transaction, db::Query& detail, TMainAddressTools& main,
                      const QString& departmentCode);
    ~TContactAddresses() override;

    db::Query* QAdresses;
    db::UpdateSQL* upAdresses;
    db::DataSource* DSAdresses;
    db::Query* refAdrDispo;
    db::Query* QCommuneAdr;
    db::DataSource* DSCommuneAdr;
    QWidget* tsAdresses;
    QComboBox* lkAdresses;
    TCommuneBox* lkCommuneAdr;
    QMenu* popAddAdr;
    QMenu* mnuAddAdr;
    QMenu* mnuDupAdr;

    // Reads the addresses of the card's contact version again; the first is shown.
    void openAddresses();
    void popAddAdrPopup();
    void addAddress(int category, bool duplicateMain);
    void delAdrClick();
    void AdvGlowButton6Click();
    void AdvGlowButton7Click();
    void AdvGlowButton8Click();
    void AdvGlowButton9Click();

private:
    void buildPage();
    void bindBox(const QString& fieldName, const QString& label, const QString& hint, int row);
    void connectButtons();
    void fieldChanged(db::Field* field);
    void shownAddressChanged();
    void showCategories();
    void enableBoxes(bool enabled);
    QString fieldText(const char* name) const;
    void setFitted(const char* column, const QString& text);
    bool hasAddress() const;

    QWidget* m_card;
    db::Transaction& m_transaction;
    db::Query& m_detail;
    TMainAddressTools& m_main;
    db::DataSource* m_rules;
    std::unique_ptr<TCommuneLookup> m_communes;
    QList<QWidget*> m_boxes;
    QWidget* m_panel = nullptr;
    bool m_postalRuleOff = false;
    bool m_showing = false;
    bool m_pasting = false;
};
