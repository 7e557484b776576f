#pragma once
// A planning-like table on the embedded engine, made once: loads a cube from a
// query and from a statement, times them against a plain fetch, binds one to
// the query, recomputes a slice, one with a key field on each axis, and prints
// the store's memory per source row.

#include <QString>

namespace db {
class Database;
class Transaction;
} // namespace db
#include <QStringList>

class CubeBenchmark {
public:
    CubeBenchmark(const QString& databasePath, int rowCount);
    int run();
    // Makes the table once; the grid benchmark reads the same data.
    void ensureDatabase();
    static QString selectSql();
    static QStringList connectionParams();

private:
    void runKeySlice(db::Database& database, db::Transaction& transaction);

    QString m_path;
    int m_rowCount;
};
