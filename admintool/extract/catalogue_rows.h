#pragma once
// The rows of one catalogue query, read whole so that the writers can group
// them in memory: the extraction reads each system table with a few set-wise
// queries instead of one query per object. Text values come back trimmed.

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace wyn {

class CatalogueRows {
public:
    class Row {
    public:
        Row(const CatalogueRows& rows, int index) : m_rows(&rows), m_index(index) {}
        bool isNull(const char* column) const { return value(column).isNull(); }
        QVariant value(const char* column) const;
        QString text(const char* column) const { return value(column).toString(); }
        // 0 for null, unless another fallback is given.
        qint64 number(const char* column, qint64 whenNull = 0) const;
        bool hasColumn(const char* column) const { return m_rows->hasColumn(column); }

    private:
        const CatalogueRows* m_rows;
        int m_index;
    };

    // Runs the query with the parameters bound by name.
    static CatalogueRows read(db::Database* database, db::Transaction* transaction, const QString& sql,
                              const QVariantMap& params = {});

    int size() const { return int(m_values.size()); }
    bool isEmpty() const { return m_values.empty(); }
    Row row(int index) const { return Row(*this, index); }
    bool hasColumn(const char* column) const { return m_columns.contains(QString::fromLatin1(column)); }

private:
    QHash<QString, int> m_columns; // upper-case alias or field name
    std::vector<std::vector<QVariant>> m_values;
};

} // namespace wyn
