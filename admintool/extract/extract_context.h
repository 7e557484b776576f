#pragma once
// What every DDL writer of one extraction shares: the database and transaction
// it reads, the output list, the database's dialect and on-disk structure, the
// identifier form, and the small catalogue tables (character sets, collations,
// index columns, array bounds) read once per extraction and looked up in memory.

#include "admintool/extract/catalogue_rows.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace wyn {

class ExtractContext {
public:
    ExtractContext(db::Database* database, db::Transaction* transaction, QStringList& items);

    // Reads the dialect, ODS and page size of the attached database and drops
    // the catalogue tables of an earlier extraction.
    void refresh();

    db::Database* database() const { return m_database; }
    db::Transaction* transaction() const { return m_transaction; }
    QStringList& items() { return m_items; }
    void append(const QString& entry) { m_items << entry; }
    // The empty entry that separates a new section from what was written before.
    void separateSection()
    {
        if (!m_items.isEmpty())
            m_items << QString();
    }

    int sqlDialect() const { return m_sqlDialect; }
    int odsMajor() const { return m_odsMajor; }
    int pageSize() const { return m_pageSize; }
    // Firebird 3 catalogue (ODS 12): identity columns, packages, PSQL functions.
    bool hasFirebird3Catalogue() const { return m_odsMajor >= 12; }

    QString ident(const QString& name) const;
    QString asReadName(const QString& name) const;
    CatalogueRows read(const QString& sql, const QVariantMap& params = {}) const;
    bool relationExists(const QString& relationName) const;

    QString characterSets(int charSetId, int collation, bool collateOnly);
    QString arrayField(const QString& fieldName);
    QString indexColumns(const QString& indexName);
    // As stored, in segment order.
    QStringList indexColumnNames(const QString& indexName);
    // NONE too (id 0), which characterSets leaves out; empty when unknown.
    QString characterSetName(int charSetId);
    // The database has a default character set other than NONE.
    bool hasDefaultCharacterSet();

private:
    struct CharacterSet {
        QString name;
        QString defaultCollation;
    };
    void loadCharacterSets();
    void loadIndexColumns();
    void loadDimensions();

    db::Database* m_database;
    db::Transaction* m_transaction;
    QStringList& m_items;
    int m_sqlDialect = 3;
    int m_odsMajor = 0;
    int m_pageSize = 0;

    bool m_characterSetsLoaded = false;
    QHash<int, CharacterSet> m_characterSets;
    QHash<qint64, QString> m_collationNames; // character set id << 16 | collation id
    bool m_indexColumnsLoaded = false;
    QHash<QString, QStringList> m_indexColumns;
    int m_defaultCharacterSetKnown = -1; // -1 not read yet, else 0 or 1
    bool m_dimensionsLoaded = false;
    QHash<QString, QString> m_dimensions;
};

} // namespace wyn
