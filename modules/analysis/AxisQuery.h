#pragma once
// The one place an axis's SQL is prepared before it runs. Axis SQL is free
// text that every user who opens the axis runs, and it also arrives in domain
// files from other installations: it runs in a read-only transaction, and
// only when the server describes it as a select.

#include <QObject>
#include <QString>
#include <QStringList>

namespace db {
class Database;
class Query;
class Transaction;
} // namespace db

namespace analysis {

class AxisQuery : public QObject {
    Q_OBJECT
public:
    static const QString kNotASelectMessage;
    static QStringList readOnlyParams();

    explicit AxisQuery(db::Database* database, QObject* parent = nullptr);

    // Prepares sql and opens the query on it; raises db::DatabaseError with
    // kNotASelectMessage, before anything runs, for any other kind of statement.
    void open(const QString& sql);
    // Prepares sql in the read-only transaction and raises as open() does.
    void check(const QString& sql);

    db::Query* query() const { return m_query; }
    db::Transaction* transaction() const { return m_transaction; }

private:
    db::Transaction* m_transaction;
    db::Query* m_query;
};

} // namespace analysis
