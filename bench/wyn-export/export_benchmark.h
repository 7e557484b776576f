#pragma once
// How fast the export wizard writes a CSV file compared with the fastest a
// client can fetch the same rows, and whether its memory stays flat: the
// resident size is sampled every 100 rows, and its peak over the first tenth
// of the rows is set against its peak over the whole export.

#include <QString>

class ExportBenchmark {
public:
    ExportBenchmark(const QString& databasePath, int rowCount);
    int run();

private:
    void ensureDatabase();
    double rawLoopSeconds();
    double exportSeconds();

    QString m_path;
    int m_rowCount;
    qint64 m_peakAtTenth = 0;
    qint64 m_peak = 0;
};
