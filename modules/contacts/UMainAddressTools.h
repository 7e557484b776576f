#pragma once
// The main address of a contact card, on the pages "Individu" and "Société":
// the empty-box hints, the commune box that lists the communes of the postal
// code, the rules between the postal code and the commune, and the buttons
// "Localiser", "Copie Word", copy and paste of the clipboard address block.
// Finds the card's address boxes by the columns they edit and puts the
// commune box in place of the plain box of the INSEE number.

#include "modules/contacts/UCommuneLookup.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QAbstractButton;
class QWidget;
class TCommuneBox;

namespace ui {
class DBEdit;
class DBLookupComboBox;
} // namespace ui

namespace db {
class DataSource;
class Field;
class Query;
class Transaction;
} // namespace db

class TMainAddressTools : public QObject {
    Q_OBJECT
public:
    TMainAddressTools(QWidget* card, db::Transaction& transaction, db::Query& detail, const QString& departmentCode);
    ~TMainAddressTools() override;

    db::Query* QCommune;
    db::DataSource* DSCommune;
    TCommuneLookup& communes() { return *m_communes; }
    const QList<ui::DBLookupComboBox*>& communeBoxes() const { return m_communeBoxes; }

    void btLocateClick();
    void BitBtn1Click();
    void btCopyClick();
    void btPasteClick();
    // The record opened: its commune is listed by its INSEE number.
    void recordOpened();
    // The twelve lines of the card's main address.
    QStringList blockLines();

private:
    void fitAddressGroup(QWidget* postalCodeBox);
    void putCommuneBox(ui::DBEdit* edit);
    QAbstractButton* findOrAddButton(QWidget* group, const QString& name, const QString& text, const QString& hint);
    void fieldChanged(db::Field* field);
    void postalCodeChanged();
    void communeChanged();
    void communeDropping(TCommuneBox& box);
    ui::DBLookupComboBox* shownCommuneBox() const;
    QString fieldText(const char* name) const;

    QWidget* m_card;
    db::Transaction& m_transaction;
    db::Query& m_detail;
    db::DataSource* m_rules;
    std::unique_ptr<TCommuneLookup> m_communes;
    QList<ui::DBLookupComboBox*> m_communeBoxes;
    bool m_pasting = false;
};
