// bench_wyn_compress [database file] [rows]
//
// The table is made again on every run, since the run compresses it in place.

#include "bench/common/quick_mode.h"
#include "admintool/blob/column_compression.h"
#include "bench/common/bench_database.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace {

// Fills a table with generated BLOBs, times the in-place compression of that table, then times
// zlib alone over the same values and prints both rates and their quotient. valueOf ties the two
// halves together: fill stores its result, and the zlib pass makes the same bytes again from the
// row number, so the values need not be kept in memory. The table must be filled before the run,
// and the resident size is read between the two, so that the peak is counted from the state after
// filling.
constexpr int kValueSize = 100 * 1024;
const QStringList kParams = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};

// The second field of statm is the resident set in pages, so 2560 pages of 4096 bytes give 10 MB.
// Where the file cannot be opened the result is 0.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Row by row: random bytes, text, half of each, or sparse bytes.
QByteArray valueOf(int row)
{
    // The seed depends on the row alone, which is what lets fill and zlibAloneSeconds get
    // identical bytes. The unsigned product wraps at 32 bits: row 2 gives 5308871522 - 4294967296
    // = 1013904226.
    QRandomGenerator generator(quint32(row) * 2654435761u);
    QByteArray bytes(kValueSize, '\0');
    const int kind = row % 4;
    for (int index = 0; index < kValueSize; ++index) {
        switch (kind) {
        case 0: bytes[index] = char(generator.bounded(256)); break;
        // The text is 41 characters long without its terminator; the modulus must follow any
        // change to it.
        case 1: bytes[index] = "row of plain text, now and then a number "[index % 41]; break;
        // The first 51200 bytes are random, the rest repeats the letters a to g.
        case 2: bytes[index] = index < kValueSize / 2 ? char(generator.bounded(256)) : char('a' + index % 7); break;
        default: bytes[index] = generator.bounded(16) == 0 ? char(generator.bounded(256)) : '\0'; break;
        }
    }
    return bytes;
}

void fill(db::Database& database, int rows)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement create(&database, &transaction);
    create.prepare(
        QStringLiteral("create table BENCH_COMPRESS (ID integer not null primary key, DATA blob sub_type 0)"));
    create.execute();
    // Firebird carries out the create at the commit, so the insert below can be prepared only
    // after it. Retaining keeps the transaction open for the inserts.
    transaction.commitRetaining();
    db::Statement insert(&database, &transaction);
    insert.prepare(QStringLiteral("insert into BENCH_COMPRESS (ID, DATA) values (?, ?)"));
    for (int row = 0; row < rows; ++row) {
        insert.setParam(0, row);
        insert.setParam(1, valueOf(row));
        insert.execute();
        // Commits after rows 499, 999 and so on, about 49 MB of values each time; the commit after
        // the loop takes the remainder.
        if (row % 500 == 499)
            transaction.commitRetaining();
    }
    transaction.commit();
}

// Samples the resident size at every row the run reports.
class MemorySampler : public job::Progress {
public:
    explicit MemorySampler(qint64& peak) : m_peak(peak) {}
    // The size is read only when progress is reported, so a rise and fall between two reports goes
    // unseen.
    void setProgress(qint64, qint64) override { m_peak = std::max(m_peak, residentBytes()); }
    void setText(const QString&) override {}
    bool cancelRequested() const override { return false; }

private:
    qint64& m_peak;
};

// Adds to bytesIn without clearing it, so the caller passes a zero. Only the compress2 calls are
// timed, since making the values is no part of zlib's work.
double zlibAloneSeconds(int rows, qint64& bytesIn)
{
    QElapsedTimer timer;
    qint64 elapsed = 0;
    // compressBound is the worst case for this length, so one buffer has room for whatever each
    // row yields.
    std::vector<Bytef> out(compressBound(kValueSize));
    for (int row = 0; row < rows; ++row) {
        const QByteArray value = valueOf(row);
        timer.start();
        // compress2 reads the room from size and writes the compressed length back into it, hence
        // the reset for every row.
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, reinterpret_cast<const Bytef*>(value.constData()), uLong(value.size()), 8);
        elapsed += timer.nsecsElapsed();
        bytesIn += value.size();
    }
    return double(elapsed) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString path =
        arguments.value(1, QDir(bench::dataFolder("tamro-bench-wyn-compress")).filePath("compress.fdb"));
    const int rows = arguments.value(2, bench::sized<QString>("5000", "50")).toInt();

    db::Database database;
    // A count no table holds: the database is made again, since the last run compressed it.
    bench::prepareDatabase(database, path, kParams, QStringLiteral("BENCH_COMPRESS"), -1);
    print(QStringLiteral("Filling %1 rows of %2 KB...").arg(rows).arg(kValueSize / 1024));
    fill(database, rows);

    const qint64 start = residentBytes();
    // Starting at the first reading keeps the printed difference from falling below zero.
    qint64 peak = start;
    wyn::TColumnCompression compression(QStringLiteral("BENCH_COMPRESS"), wyn::TColumnCompression::Direction::Compress);
    MemorySampler sampler(peak);
    QElapsedTimer timer;
    timer.start();
    compression.run(database, sampler);
    const double runSeconds = double(timer.nsecsElapsed()) / 1e9;
    const wyn::TColumnCompression::Counters& counters = compression.counters();

    qint64 zlibBytes = 0;
    const double zlibSeconds = zlibAloneSeconds(rows, zlibBytes);
    // Each rate uses its own byte count; 5000 rows are 488.3 MB on the zlib side.
    const double runRate = double(counters.bytesIn) / 1048576.0 / runSeconds;
    const double zlibRate = double(zlibBytes) / 1048576.0 / zlibSeconds;
    print(QStringLiteral("Compress BLOBs: %1 rows, %2 changed, ratio %3 %, %4 s, %5 MB/s")
              .arg(counters.processed)
              .arg(counters.changed)
              .arg(counters.ratio(), 0, 'f', 1)
              .arg(runSeconds, 0, 'f', 2)
              .arg(runRate, 0, 'f', 1));
    print(QStringLiteral("zlib level 8 alone: %1 s, %2 MB/s").arg(zlibSeconds, 0, 'f', 2).arg(zlibRate, 0, 'f', 1));
    print(QStringLiteral("Throughput against zlib alone: %1 (target at least 0.5)").arg(runRate / zlibRate, 0, 'f', 2));
    print(QStringLiteral("Peak memory above the start: %1 MB (target under 64 MB)")
              .arg(double(peak - start) / 1048576.0, 0, 'f', 1));
    database.disconnect();
    return 0;
}
