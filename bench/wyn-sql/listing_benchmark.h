#pragma once
// The SQL editor core's listing speed against isql-fb on one embedded file.

#include <QString>

class ListingBenchmark {
public:
    ListingBenchmark(const QString& folder, int rows);
    int run();

private:
    void createDatabase();
    double isqlSeconds();
    double coreSeconds(qint64& listedBytes, qint64& bufferBytes, int& lines);

    QString m_folder;
    QString m_path;
    int m_rows;
};
