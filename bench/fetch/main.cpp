#include "bench/fetch/fetch_benchmark.h"

#include <QCoreApplication>
#include <QDir>

// bench_fetch [database file] [rows] [rounds]
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString path = arguments.value(1, QDir::temp().filePath("tamro-bench-fetch/fetch.fdb"));
    const int rows = arguments.value(2, "1000000").toInt();
    const int rounds = arguments.value(3, "9").toInt();
    return FetchBenchmark(path, rows, rounds).run();
}
