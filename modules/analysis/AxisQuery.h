#pragma once
// The one place an axis's SQL is prepared before it runs. Axis SQL is free
// text that every user who opens the axis runs, and it also arrives in domain
// files from other installations: it runs in a read-only transaction, only
// when the server describes it as a plain select, and never when it draws a
// sequence's value or sets a context variable (neither is undone with the
// transaction).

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
    // Whether sql is anything but a query (beginning with SELECT or WITH),
    // or calls GEN_ID, NEXT VALUE FOR or RDB$SET_CONTEXT outside its
    // literals and comments.
    static bool refusedBeforePreparing(const QString& sql);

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
