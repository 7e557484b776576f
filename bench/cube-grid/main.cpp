/*
 * Runs the grid benchmark on the database file and row count from the command line, with defaults
 * that follow the size mode.
 */
#include "bench/common/quick_mode.h"
#include "bench/cube-grid/grid_benchmark.h"

#include <QApplication>
#include <QDir>

// bench_cube_grid [database file] [rows]; offscreen unless told otherwise.
int main(int argc, char** argv)
{
    // Must precede the application object, which loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString path = arguments.value(1, QDir(bench::dataFolder("tamro-bench-cube")).filePath("cube.fdb"));
    // The default is text because it replaces a missing argument before the conversion to a
    // number.
    const int rows = arguments.value(2, bench::sized<QString>("500000", "2000")).toInt();
    return GridBenchmark(path, rows).run();
}
