#pragma once
// Loads bench/cube's planning table, shows a slice of about 2,000 rows by 50
// columns in the pivot grid and times a repaint after every scroll step, then
// the export of that slice and the cube file written and read back.

#include <QString>

namespace cube {
class PivotGrid;
}

class GridBenchmark {
public:
    GridBenchmark(const QString& databasePath, int rowCount);
    int run();

private:
    static void printFileTimes(const cube::PivotGrid& grid);

    QString m_path;
    int m_rowCount;
};
