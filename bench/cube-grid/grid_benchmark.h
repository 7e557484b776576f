#pragma once
// Loads bench/cube's planning table, shows a slice of about 2,000 rows by 50
// columns in the pivot grid and times a repaint after every scroll step.

#include <QString>

class GridBenchmark {
public:
    GridBenchmark(const QString& databasePath, int rowCount);
    int run();

private:
    QString m_path;
    int m_rowCount;
};
