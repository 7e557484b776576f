#pragma once
// Fetches every row of a six-column table through db::Query and through a bare
// fbclient cursor, and reports the median and the worst ratio of their rates
// over several rounds, and the memory held per fetched row. In a round the two
// fetch the table side by side, a block of rows each in turn, so that a load
// on the machine, which comes and goes within a second, falls on both alike.
// The database is made once (a million rows) and reused by later runs.

#include <QString>

class FetchBenchmark {
public:
    FetchBenchmark(const QString& databasePath, int rowCount, int rounds);
    int run();

private:
    // Seconds each side spent over one round.
    struct Round {
        double raw = 0;
        double query = 0;
        qint64 rawRows = 0;
        qint64 queryRows = 0;
    };

    void ensureDatabase();
    void runRounds();
    Round interleavedRound(bool rawFirst);
    void reportMemoryPerRow();

    QString m_path;
    int m_rowCount;
    int m_rounds;
};
