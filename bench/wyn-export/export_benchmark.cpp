/*
 * Measures how fast a CSV export runs against a bare fetch loop over the same select, and how much
 * resident memory it takes on the way. The run makes sure of the table first, since both measures
 * open the database file by its path, then times the raw loop and the export one after the other.
 * During the export a progress object writes its memory peaks through references into the
 * benchmark's own members, which are printed at the end. Errors from the database classes and from
 * the fbclient interface both end in exit code 1.
 */
#include "bench/wyn-export/export_benchmark.h"

#include "admintool/transfer/export_runner.h"
#include "bench/common/bench_database.h"
#include "bench/fetch/raw_cursor.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"

#include <firebird/Interface.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

// Both measures run this one statement, so the ratio compares the same rows and columns.
const char* const kSelect = "select ID, NAME, CITY, DAY_DATE, AMOUNT, STAMP from BENCH_EXPORT";
const QStringList kParams = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    // A reading of 0 cannot disturb the peaks, because they are only ever raised.
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size in pages: 2,560 pages of 4,096 bytes give
    // 10,485,760 bytes, printed as 10.0 MB.
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Samples the resident size each time the export reports its count (every 100 rows).
class MemorySampler : public job::Progress {
public:
    // The peaks are kept by reference, so the two variables must outlive the sampler.
    MemorySampler(qint64 tenth, qint64& peakAtTenth, qint64& peak)
        : m_tenth(tenth),
          m_peakAtTenth(peakAtTenth),
          m_peak(peak)
    {}
    void setProgress(qint64, qint64) override {}
    // The text is ignored; a call stands for 100 more rows. With 1,000,000 rows the tenth is
    // 100,000, so calls 1 to 1,000 raise both peaks and later calls only the overall one.
    void setText(const QString&) override
    {
        m_rows += 100;
        const qint64 resident = residentBytes();
        m_peak = std::max(m_peak, resident);
        if (m_rows <= m_tenth)
            m_peakAtTenth = std::max(m_peakAtTenth, resident);
    }
    bool cancelRequested() const override { return false; }

private:
    qint64 m_tenth;
    qint64& m_peakAtTenth;
    qint64& m_peak;
    qint64 m_rows = 0;
};

} // namespace

ExportBenchmark::ExportBenchmark(const QString& databasePath, int rowCount) : m_path(databasePath), m_rowCount(rowCount)
{}

void ExportBenchmark::ensureDatabase()
{
    db::Database database;
    // A false result leaves the table as it is; only a true one leads to creating and filling it.
    if (!bench::prepareDatabase(database, m_path, kParams, QStringLiteral("BENCH_EXPORT"), m_rowCount))
        return;
    print(QStringLiteral("Filling %1 rows...").arg(m_rowCount));
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement create(&database, &transaction);
    create.prepare(QStringLiteral("create table BENCH_EXPORT (ID integer, NAME varchar(20), CITY varchar(20), "
                                  "DAY_DATE date, AMOUNT numeric(15,2), STAMP timestamp)"));
    create.execute();
    // The table must be committed before an insert into it can be prepared; retaining keeps the
    // transaction active for the fill.
    transaction.commitRetaining();
    db::Statement fill(&database, &transaction);
    // The loop runs inside the engine, so one execute makes all the rows. Row 1000 gets 'Name
    // 1000', 'City 23', amount 1250.00 and the time 00:16:40.
    fill.prepare(QStringLiteral("execute block (N integer = ?) as declare i integer = 0; begin while (i < N) do begin "
                                "insert into BENCH_EXPORT values (:i, 'Name ' || :i, 'City ' || mod(:i, 977), "
                                "dateadd(mod(:i, 3650) day to date '2000-01-01'), :i * 1.25, "
                                "dateadd(:i second to timestamp '2020-01-01 00:00:00')); i = i + 1; end end"));
    fill.setParam(0, m_rowCount);
    fill.execute();
    transaction.commit();
}

double ExportBenchmark::rawLoopSeconds()
{
    RawCursor cursor(m_path);
    QElapsedTimer timer;
    timer.start();
    cursor.open(kSelect);
    qint64 rows = 0;
    // A cursor past its end must not be fetched again: stop at the first short block.
    constexpr int kBlock = 4096;
    // Starting at a full block lets the loop in. 1,000,000 rows take 244 full blocks and a last
    // one of 576; an exact multiple of 4096 takes one more fetch that returns 0.
    for (int fetched = kBlock; fetched == kBlock;) {
        fetched = cursor.fetch(kBlock);
        rows += fetched;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (rows != m_rowCount)
        print(QStringLiteral("raw loop fetched %1 rows").arg(rows));
    return seconds;
}

double ExportBenchmark::exportSeconds()
{
    db::Database database;
    database.setDatabaseName(m_path);
    database.setParams(kParams);
    database.connect();
    wyn::ExportOptions options;
    options.type = wyn::ExportOptions::Type::CSV;
    options.statement = QString::fromLatin1(kSelect);
    options.fileName = QFileInfo(m_path).absolutePath() + QStringLiteral("/export.csv");
    options.csv.quoteStrings = true;
    // The users' own short date and long time, which the export writes.
    options.locale.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    options.locale.longTimeFormat = QStringLiteral("HH:mm:ss");
    // Declared before the runner, which holds a pointer to it, so it is destroyed after the
    // runner.
    MemorySampler sampler(m_rowCount / 10, m_peakAtTenth, m_peak);
    wyn::ExportRunner runner(database, options, &sampler);
    QElapsedTimer timer;
    timer.start();
    const qint64 rows = runner.run();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (rows != m_rowCount)
        print(QStringLiteral("export wrote %1 rows").arg(rows));
    // Deleted after the clock was read, so the removal does not count.
    QFile::remove(options.fileName);
    return seconds;
}

int ExportBenchmark::run()
{
    try {
        ensureDatabase();
        const double raw = rawLoopSeconds();
        const double csv = exportSeconds();
        const double rawRate = m_rowCount / raw;
        const double csvRate = m_rowCount / csv;
        print(QStringLiteral("raw fetch loop: %1 rows/s (%2 s)").arg(rawRate, 0, 'f', 0).arg(raw, 0, 'f', 2));
        print(QStringLiteral("CSV export:     %1 rows/s (%2 s)").arg(csvRate, 0, 'f', 0).arg(csv, 0, 'f', 2));
        // The row count cancels out, leaving raw time over export time: 2 s against 3 s gives
        // 0.67.
        print(QStringLiteral("ratio export/raw: %1 (target at least 0.50)").arg(csvRate / rawRate, 0, 'f', 2));
        print(QStringLiteral("peak resident: %1 MB over the first tenth, %2 MB over the whole export")
                  .arg(double(m_peakAtTenth) / 1048576.0, 0, 'f', 1)
                  .arg(double(m_peak) / 1048576.0, 0, 'f', 1));
        return 0;
    } catch (const db::DatabaseError& error) {
        print(QStringLiteral("database error: %1").arg(error.message()));
        return 1;
    } catch (const Firebird::FbException& error) {
        // This exception carries a status vector rather than a message, so the client library has
        // to format it into text.
        char text[1024];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, error.getStatus());
        print(QStringLiteral("fbclient error: %1").arg(QString::fromLocal8Bit(text)));
        return 1;
    }
}
