/*
 * Takes the working folder and row count from the command line, with defaults for either one left
 * out, and returns the benchmark's result as the exit code.
 */
#include "bench/common/quick_mode.h"
#include "bench/wyn-sql/listing_benchmark.h"

#include <QCoreApplication>
#include <QDir>

// bench_wyn_sql [folder] [rows]
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString folder = arguments.value(1, bench::dataFolder(QStringLiteral("tamro-bench-wyn-sql")));
    const int rows = arguments.value(2, bench::sized<QString>("200000", "2000")).toInt();
    return ListingBenchmark(folder, rows).run();
}
