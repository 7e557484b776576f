/*
 * Takes an optional database path and row count from the command line and returns the benchmark's
 * result as the exit code; a row count that isn't a number becomes 0.
 */
#include "bench/common/quick_mode.h"
#include "bench/cube/cube_benchmark.h"

#include <QCoreApplication>
#include <QDir>

// bench_cube [database file] [rows]
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString path = arguments.value(1, QDir(bench::dataFolder("tamro-bench-cube")).filePath("cube.fdb"));
    const int rows = arguments.value(2, bench::sized<QString>("500000", "2000")).toInt();
    return CubeBenchmark(path, rows).run();
}
