#pragma once
// Fetches every row of a six-column table twice, through db::Query and through
// a bare fbclient cursor, and reports both rates, their ratio and the memory
// held per fetched row by a query that fetches on demand. The database is made
// once (a million rows) and reused by later runs.

#include <QString>

class FetchBenchmark {
public:
    FetchBenchmark(const QString& databasePath, int rowCount);
    int run();

private:
    void ensureDatabase();
    double rawRowsPerSecond(qint64* rows);
    double queryRowsPerSecond(qint64* rows);
    void reportMemoryPerRow();

    QString m_path;
    int m_rowCount;
};
