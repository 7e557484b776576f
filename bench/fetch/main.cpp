#include "bench/common/quick_mode.h"
#include "bench/fetch/fetch_benchmark.h"

#include <QCoreApplication>
#include <QDir>

// bench_fetch [database file] [rows] [rounds]
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString path = arguments.value(1, QDir(bench::dataFolder("tamro-bench-fetch")).filePath("fetch.fdb"));
    const int rows = arguments.value(2, bench::sized<QString>("1000000", "5000")).toInt();
    const int rounds = arguments.value(3, bench::sized<QString>("9", "1")).toInt();
    return FetchBenchmark(path, rows, rounds).run();
}
