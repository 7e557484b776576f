#include "bench/fetch/fetch_benchmark.h"

#include "bench/common/bench_database.h"
#include "bench/fetch/raw_cursor.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* const kSelect = "select ID, NOM, VILLE, JOUR, MONTANT, NB from BENCH_ROW";
const QStringList kParams = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};
// Rows each side fetches in its turn: a few milliseconds, shorter than the
// swings of a loaded machine.
constexpr int kBlockRows = 4096;

void runStatement(db::Database& database, db::Transaction& transaction, const QString& sql,
                  const QVariantList& values = {})
{
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        statement.setParam(i, values[i]);
    statement.execute();
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Processor time of the calling thread, in seconds.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A side's time for one block, on both clocks.
class BlockTimer {
public:
    BlockTimer() : m_cpuStart(threadCpuSeconds()) { m_wall.start(); }
    void addTo(double& wall, double& cpu) const
    {
        wall += double(m_wall.nsecsElapsed()) / 1e9;
        cpu += threadCpuSeconds() - m_cpuStart;
    }

private:
    QElapsedTimer m_wall;
    double m_cpuStart;
};

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

FetchBenchmark::FetchBenchmark(const QString& databasePath, int rowCount, int rounds)
    : m_path(databasePath),
      m_rowCount(rowCount),
      m_rounds(std::max(rounds, 1))
{}

int FetchBenchmark::run()
{
    try {
        ensureDatabase();
        runRounds();
        reportMemoryPerRow();
    } catch (const db::DatabaseError& error) {
        print(QStringLiteral("database error: ") + error.message());
        return 1;
    } catch (const Firebird::FbException& error) {
        char text[512];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, error.getStatus());
        print(QStringLiteral("fbclient error: ") + QString::fromLocal8Bit(text));
        return 1;
    }
    return 0;
}

void FetchBenchmark::runRounds()
{
    // One attachment stays open through the rounds: without it the engine
    // closes the database after each round, and the next one pays for the
    // reopening, a cold page cache and the shutdown still running.
    db::Database keeper;
    keeper.setDatabaseName(m_path);
    keeper.setParams(kParams);
    keeper.connect();
    interleavedRound(0);

    std::vector<Ratios> ratios;
    std::vector<double> rawRates;
    std::vector<double> queryRates;
    for (int round = 0; round < m_rounds; ++round) {
        const Round times = interleavedRound(round % 3);
        if (times.raw.rows != times.query.rows || times.raw.rows != times.control.rows)
            print(QStringLiteral("rows differ: raw loop %1, Query %2, control %3")
                      .arg(times.raw.rows)
                      .arg(times.query.rows)
                      .arg(times.control.rows));
        auto rate = [](const Side& side, double seconds) { return double(side.rows) / seconds; };
        const double raw = rate(times.raw, times.raw.wall);
        const double rawCpu = rate(times.raw, times.raw.cpu);
        const Ratios roundRatios{rate(times.query, times.query.wall) / raw, rate(times.query, times.query.cpu) / rawCpu,
                                 rate(times.control, times.control.wall) / raw,
                                 rate(times.control, times.control.cpu) / rawCpu};
        ratios.push_back(roundRatios);
        rawRates.push_back(raw);
        queryRates.push_back(rate(times.query, times.query.wall));
        print(QStringLiteral("round %1: raw %2 rows/s, Query %3 rows/s, ratio %4 (processor time %5; control %6)")
                  .arg(round + 1)
                  .arg(qint64(raw))
                  .arg(qint64(queryRates.back()))
                  .arg(roundRatios.query, 0, 'f', 3)
                  .arg(roundRatios.queryCpu, 0, 'f', 3)
                  .arg(roundRatios.control, 0, 'f', 3));
    }
    printSummary(ratios, medianOf(rawRates), medianOf(queryRates));
}

void FetchBenchmark::printSummary(const std::vector<Ratios>& ratios, double rawRate, double queryRate) const
{
    auto line = [&](const char* label, double Ratios::*member) {
        std::vector<double> values;
        for (const Ratios& round : ratios)
            values.push_back(round.*member);
        return QStringLiteral("%1 over %2 rounds: median %3, worst %4")
            .arg(QString::fromLatin1(label))
            .arg(m_rounds)
            .arg(medianOf(values), 0, 'f', 3)
            .arg(*std::min_element(values.begin(), values.end()), 0, 'f', 3);
    };
    print(QStringLiteral("rows per round: %1").arg(m_rowCount));
    print(QStringLiteral("raw fbclient loop: %1 rows/s (median)").arg(qint64(rawRate)));
    print(QStringLiteral("db::Query:         %1 rows/s (median)").arg(qint64(queryRate)));
    print(line("ratio Query/raw, wall clock    ", &Ratios::query)
          + QStringLiteral(" (target 0.95 or better for both)"));
    print(line("ratio Query/raw, processor time", &Ratios::queryCpu));
    // Two identical loops: how far from 1 the machine alone puts a ratio.
    print(line("control raw/raw, wall clock    ", &Ratios::control));
    print(line("control raw/raw, processor time", &Ratios::controlCpu));
}

FetchBenchmark::Round FetchBenchmark::interleavedRound(int firstSide)
{
    RawCursor raw(m_path);
    RawCursor control(m_path);
    db::Database database;
    database.setDatabaseName(m_path);
    database.setParams(kParams);
    database.connect();
    db::Transaction transaction(&database);
    db::Query query(&database, &transaction);
    query.setSql(QString::fromLatin1(kSelect));
    query.setFetchOnDemand(true);

    Round round;
    auto rawStep = [](RawCursor& cursor, Side& side, bool opening) {
        const BlockTimer timer;
        if (opening)
            cursor.open(kSelect);
        const int fetched = cursor.fetch(kBlockRows);
        timer.addTo(side.wall, side.cpu);
        side.rows += fetched;
        return fetched == kBlockRows;
    };
    // The query fetches its blocks as an application's does, through the
    // dataset's own fetching; fetchAll does the same in blocks of its own.
    auto queryStep = [&](bool opening) {
        const BlockTimer timer;
        if (opening)
            query.open();
        const int before = query.recordCount();
        query.ensureRows(before + kBlockRows);
        timer.addTo(round.query.wall, round.query.cpu);
        round.query.rows = query.recordCount();
        return query.recordCount() - before == kBlockRows;
    };
    bool more[3] = {true, true, true};
    auto step = [&](int side, bool opening) {
        if (!more[side])
            return;
        if (side == 0)
            more[0] = rawStep(raw, round.raw, opening);
        else if (side == 1)
            more[1] = queryStep(opening);
        else
            more[2] = rawStep(control, round.control, opening);
    };
    for (int block = 0; more[0] || more[1] || more[2]; ++block) {
        // Who goes first changes with each block.
        const int first = (firstSide + block) % 3;
        for (int i = 0; i < 3; ++i)
            step((first + i) % 3, block == 0);
    }
    // No side's closing is counted: it is no part of the fetch.
    query.close();
    transaction.commit();
    if (raw.checksum() != control.checksum())
        print(QStringLiteral("unexpected checksum")); // keeps the raw reads from being optimised away
    return round;
}

void FetchBenchmark::ensureDatabase()
{
    db::Database database;
    if (!bench::prepareDatabase(database, m_path, kParams, QStringLiteral("BENCH_ROW"), m_rowCount))
        return;
    print(QStringLiteral("creating %1 with %2 rows...").arg(m_path).arg(m_rowCount));
    db::Transaction transaction(&database);
    transaction.start();
    runStatement(database, transaction,
                 QStringLiteral("create table BENCH_ROW (ID integer not null primary key, NOM varchar(40),"
                                " VILLE varchar(40), JOUR date, MONTANT numeric(15,2), NB smallint)"));
    transaction.commit();
    transaction.start();
    runStatement(database, transaction,
                 QStringLiteral("execute block (N integer = ?) as declare i integer = 0; begin"
                                " while (i < N) do begin"
                                " insert into BENCH_ROW values (:i, 'Nom numéro ' || :i, 'Ville ' || mod(:i, 1000),"
                                " dateadd(mod(:i, 3650) day to date '2000-01-01'), :i * 0.25, mod(:i, 100));"
                                " i = i + 1; end end"),
                 {m_rowCount});
    transaction.commit();
}

void FetchBenchmark::reportMemoryPerRow()
{
    db::Database database;
    database.setDatabaseName(m_path);
    database.setParams(kParams);
    database.connect();
    db::Transaction transaction(&database);
    db::Query query(&database, &transaction);
    query.setSql(QString::fromLatin1(kSelect));
    query.setFetchOnDemand(true);

    const qint64 before = residentBytes();
    query.open();
    const int target = std::min(m_rowCount, 200000);
    query.moveBy(target - 1);
    const qint64 after = residentBytes();
    const int held = query.recordCount();
    print(QStringLiteral("fetch on demand: moved to row %1, %2 of %3 rows held")
              .arg(query.recNo())
              .arg(held)
              .arg(m_rowCount));
    print(QStringLiteral(
              "memory per fetched row: %1 bytes held by the query, %2 bytes of process growth (target under 150)")
              .arg(query.rowMemory() / std::max(held, 1))
              .arg((after - before) / std::max(held, 1)));
    // Reading back every value of the held rows, decoded on demand.
    QElapsedTimer timer;
    timer.start();
    qint64 checksum = 0;
    for (int row = 0; row < held; ++row) {
        query.setReadIndex(row);
        for (db::Field* field : query.fields())
            checksum += field->value().isNull() ? 0 : 1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    print(QStringLiteral("decoding every field of the held rows: %1 rows/s (%2 values)")
              .arg(qint64(held / seconds))
              .arg(checksum));
}
