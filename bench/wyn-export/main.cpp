/*
 * Takes the database file and row count from the command line, with defaults for either one left
 * out, and returns the benchmark's result as the exit code.
 */
#include "bench/common/quick_mode.h"
#include "bench/wyn-export/export_benchmark.h"

#include <QApplication>
#include <QDir>

// bench_wyn_export [database file] [rows]
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString path = arguments.value(1, QDir(bench::dataFolder("tamro-bench-wyn-export")).filePath("export.fdb"));
    const int rows = arguments.value(2, bench::sized<QString>("1000000", "5000")).toInt();
    return ExportBenchmark(path, rows).run();
}
