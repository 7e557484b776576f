#include "bench/wyn-sql/listing_benchmark.h"

#include <QCoreApplication>
#include <QDir>

// bench_wyn_sql [folder] [rows]
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString folder = arguments.value(1, QDir::temp().filePath(QStringLiteral("tamro-bench-wyn-sql")));
    const int rows = arguments.value(2, QStringLiteral("200000")).toInt();
    return ListingBenchmark(folder, rows).run();
}
