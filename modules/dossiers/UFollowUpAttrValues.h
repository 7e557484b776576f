#pragma once
// The attribute values of one follow-up as its record window edits them: the
// shown items of its type (REF_MODELE_DON, top level, no table items) with the
// value of each read from ATTR_<type> and turned into the text the grid shows
// (lookups resolved to their labels), the group tabs, the check of a typed
// value against its kind, and the write of every shown item back to its
// column. Values are bound, converted from their text by kind, never pasted
// into the statement; the table and column names are built from numbers.

#include <QString>
#include <QStringList>
#include <QDateTime>
#include <QVariant>

#include <map>
#include <vector>

namespace db {
class Database;
class Transaction;
} // namespace db

class TFollowUpAttrValues {
public:
    // One item definition of QLibDon.
    struct Item {
        int NUM_MOD_DON = 0;
        QString LIB_MOD_DON;
        QString UNITE_MOD_DON;
        QString TYPE_MOD_DON;
        QString ONGLET_MOD_DON;
        int VISIBLE_DON = 1;
        QVariant NUM_CAT_REF_MOD_DON;
    };
    // One row of memAttrFull: the six fields, in their order.
    struct Row {
        QString Donnee;
        QString Valeur;
        QString Unit;
        int NUM_MOD_DON = 0;
        QString Onglet;
        // The key of a lookup kind (adviser, contact, farm, reference row); null otherwise or when cleared.
        QVariant ValRef;
    };

    static QString allTabCaption(); // "Toutes les données"

    TFollowUpAttrValues(db::Database& database, db::Transaction& transaction);

    // Makes sure the follow-up has its row in ATTR_<type> (in the transaction,
    // so that it goes or stays with the follow-up's save).
    void EnsureAttrRow(int type, int numSuiv);
    // EnsureAttrRow, then the shown items of the type with their values.
    void LoadAttr(int type, int numSuiv);
    bool loaded() const { return m_loaded; }
    int type() const { return m_type; }

    const std::vector<Item>& items() const { return m_items; } // every top-level item, hidden ones included
    const Item* item(int numModDon) const;
    const std::vector<Row>& rows() const { return m_rows; }
    Row* row(int numModDon);

    // The group tabs: the groups of the shown items in ascending order, then "Toutes les données".
    QStringList tabs() const;
    // The rows of a group tab by its exact caption; every row for "Toutes les données" or an empty group.
    std::vector<Row> FilterAttr(const QString& group) const;
    // Copies an edited grid row back into the full list (matched by item number).
    void updateRow(const Row& edited);

    // The choices the "Valeur" drop-down offers for an item: "Oui", "Non"
    // for 'Oui/Non', an empty entry and the item's choices for 'Texte' with
    // choices, nothing otherwise.
    QStringList choices(int numModDon);

    // Empty when the value fits the kind, else the warning to show.
    static QString CheckAttrValue(const QString& value, const QString& kind);
    // What a row writes into its column: the value converted from its text by kind, null for an empty one.
    static QVariant writeValue(const Row& row, const QString& kind);
    // A date, or a date with a time, as the grid shows it (dd/mm/yyyy, dd/mm/yyyy hh:nn).
    static QDateTime readDateValue(const QString& value);

    // EnsureAttrRow, then one update per shown item; nothing beyond the row
    // when the values were never loaded in this window.
    void SaveAttr(int type, int numSuiv);

    // The rows a lookup kind offers (key, label); 'Référentiel' by its category, 41 for the productions.
    const std::map<int, QString>& lookupList(const QString& kind, int category);

    // The statements SaveAttr ran last, for the benchmark and the tests.
    int lastWriteCount() const { return m_lastWriteCount; }

private:
    QString tableName(int type) const;
    QString lookupLabel(const Item& item, const QVariant& key, bool* found);

    db::Database& m_database;
    db::Transaction& m_transaction;
    std::vector<Item> m_items;
    std::vector<Row> m_rows;
    std::map<QString, std::map<int, QString>> m_lookups;
    std::map<int, QStringList> m_choices;
    bool m_loaded = false;
    int m_type = 0;
    int m_lastWriteCount = 0;
};
