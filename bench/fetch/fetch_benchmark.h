#pragma once
// Fetches every row of a six-column table through db::Query and through a bare
// fbclient cursor, and reports the median and the worst ratio of their rates
// over several rounds, and the memory held per fetched row. In a round the two
// fetch the table side by side, a block of rows each in turn, so that a load
// on the machine, which comes and goes within a second, falls on both alike.
// Each side's time is taken twice: on the wall clock, and as the processor
// time of the fetching thread, which leaves out the moments the thread waited
// for a processor that other programs held (on a loaded machine these fall on
// one side's block or the other's by chance, and make the worst round's
// wall-clock ratio a measure of the load more than of the fetch). A second
// bare cursor runs beside them as a control: its ratio to the first shows how
// far the machine alone moves a ratio in this run.
// The database is made once (a million rows) and reused by later runs.

#include <QString>

#include <vector>

class FetchBenchmark {
public:
    FetchBenchmark(const QString& databasePath, int rowCount, int rounds);
    int run();

private:
    // What one side spent over a round: seconds on both clocks, rows fetched.
    struct Side {
        double wall = 0;
        double cpu = 0;
        qint64 rows = 0;
    };
    struct Round {
        Side raw;
        Side query;
        Side control;
    };
    // One round's ratios to the raw loop.
    struct Ratios {
        double query = 0;
        double queryCpu = 0;
        double control = 0;
        double controlCpu = 0;
    };

    void ensureDatabase();
    void runRounds();
    Round interleavedRound(int firstSide);
    void printSummary(const std::vector<Ratios>& ratios, double rawRate, double queryRate) const;
    void reportMemoryPerRow();

    QString m_path;
    int m_rowCount;
    int m_rounds;
};
