/*
 * Measures what it costs to bring the planning table into a cube's column store and to slice it.
 * run() makes sure the table exists, then reads it through a dataset, a bound cube, a statement
 * and a bare fetch, all with one select text and within one transaction, so that the figures can
 * be set against each other. Two slices follow: a small one over grouped fields, and one with
 * key-like fields on both axes whose memory is measured too. The path, select and connection
 * parameters also serve the grid benchmark, which loads the same table.
 */
#include "bench/cube/cube_benchmark.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"
#include "bench/common/bench_database.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <ctime>

namespace {

const char* const kSelect = "select ID, JOUR, DEBUT, CONSEILLER, EQUIPE, LIBELLE, NATURE, HEURES, COUT, TAUX,"
                            " FACTURE, NB from PLANNING";
const QStringList kParams = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};

void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Binds the values by position, from 0. The statement is gone on return, so the caller can commit
// straight afterwards.
void runStatement(db::Database& database, db::Transaction& transaction, const QString& sql,
                  const QVariantList& values = {})
{
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        statement.setParam(i, values[i]);
    statement.execute();
}

} // namespace

QString CubeBenchmark::selectSql()
{
    return QString::fromLatin1(kSelect);
}

QStringList CubeBenchmark::connectionParams()
{
    return kParams;
}

CubeBenchmark::CubeBenchmark(const QString& databasePath, int rowCount) : m_path(databasePath), m_rowCount(rowCount) {}

int CubeBenchmark::run()
{
    try {
        ensureDatabase();
        db::Database database;
        database.setDatabaseName(m_path);
        database.setParams(kParams);
        database.connect();
        db::Transaction transaction(&database);
        transaction.start();

        QElapsedTimer timer;
        timer.start();
        db::Query query;
        query.setDatabase(&database);
        query.setTransaction(&transaction);
        query.setSql(QString::fromLatin1(kSelect));
        query.open();
        // Brings all rows into the dataset now, so that the loads timed below read rows already
        // fetched and do not pay for the server.
        query.fetchAll();
        const qint64 fetchMs = timer.elapsed();

        timer.restart();
        cube::CubeData fromDataSet;
        fromDataSet.load(query);
        const qint64 columnStoreMs = timer.elapsed();

        // Binding reads the same rows once, as load does, and follows the
        // dataset afterwards; the best of four rounds of each.
        int bindLoads = 0;
        // The first load already counts as a candidate, while the bind time starts at the largest
        // value so that the first bind replaces it.
        qint64 bestLoadMs = columnStoreMs;
        qint64 bindMs = std::numeric_limits<qint64>::max();
        const auto timeLoad = [&] {
            // Each trial fills a new cube, made before the clock restarts and destroyed after it
            // is read, so neither end is in the time.
            cube::CubeData loaded;
            timer.restart();
            loaded.load(query);
            bestLoadMs = std::min(bestLoadMs, timer.elapsed());
        };
        const auto timeBind = [&] {
            cube::CubeData bound;
            int loads = 0;
            // Connected before the bind, so that a reload signalled during the bind itself is
            // counted.
            QObject::connect(&bound, &cube::CubeData::reloaded, &bound, [&loads] { ++loads; });
            timer.restart();
            bound.bind(&query);
            bindMs = std::min(bindMs, timer.elapsed());
            // Keeps the highest count of the rounds, so that one round with an extra load is
            // enough to show in the report.
            bindLoads = std::max(bindLoads, loads);
        };
        for (int round = 0; round < 4; ++round) { // in turn first, so that neither gains from coming second
            if (round % 2 == 0) {
                timeLoad();
                timeBind();
            } else {
                timeBind();
                timeLoad();
            }
        }
        query.close();

        timer.restart();
        // This figure covers preparing, executing and fetching as well as storing, which is why it
        // is compared with the plain fetch and not with the load alone.
        db::Statement statement(&database, &transaction);
        statement.prepare(QString::fromLatin1(kSelect));
        statement.execute();
        cube::CubeData data;
        data.load(statement);
        const qint64 statementMs = timer.elapsed();

        // What the engine's fetch alone costs, so that the store's own share shows.
        timer.restart();
        db::Statement bare(&database, &transaction);
        bare.prepare(QString::fromLatin1(kSelect));
        bare.execute();
        // Steps through the rows without reading a value from them.
        while (bare.fetch()) {}
        const qint64 bareMs = timer.elapsed();

        cube::Slice slice(data);
        timer.restart();
        slice.beginUpdate();
        // These two fields give 120 row pairs, not 40 x 12 = 480, because the adviser number and
        // the nature number, both taken from the row number, repeat together every 120 rows.
        slice.setFields(cube::Axis::Rows, {"CONSEILLER", "NATURE"});
        slice.setFields(cube::Axis::Columns, {"JOUR:month"});
        slice.setMeasures({{"HEURES", cube::Aggregate::Sum}, {"HEURES", cube::Aggregate::Count}});
        slice.endUpdate();
        const qint64 sliceMs = timer.elapsed();

        print(QStringLiteral("rows: %1").arg(data.rowCount()));
        print(QStringLiteral("plain fetch (Query):          %1 ms").arg(fetchMs));
        // The ratio sets fetch plus store against the fetch: 200 ms and 50 ms give 1.25. The
        // divisor is at least 1, since a small table can be fetched in under a millisecond and
        // would otherwise divide by zero.
        print(QStringLiteral("cube beside the dataset:      %1 ms more (fetch + store %2 ms, ratio %3)")
                  .arg(columnStoreMs)
                  .arg(fetchMs + columnStoreMs)
                  .arg(double(fetchMs + columnStoreMs) / double(qMax<qint64>(1, fetchMs)), 0, 'f', 2));
        print(QStringLiteral("cube bound to the dataset:    %1 ms, %2 load(s), load alone %3 ms, ratio %4 (target 1.1 "
                             "or less, best of four)")
                  .arg(bindMs)
                  .arg(bindLoads)
                  .arg(bestLoadMs)
                  .arg(double(bindMs) / double(qMax<qint64>(1, bestLoadMs)), 0, 'f', 2));
        print(QStringLiteral("cube from a statement:        %1 ms, ratio to the fetch %2 (target 1.5 or less)")
                  .arg(statementMs)
                  .arg(double(statementMs) / double(qMax<qint64>(1, fetchMs)), 0, 'f', 2));
        print(QStringLiteral("bare statement fetch:         %1 ms").arg(bareMs));
        print(QStringLiteral("slice 2 rows x 1 column, sum and count: %1 ms (target under 150)").arg(sliceMs));
        print(QStringLiteral("store memory: %1 bytes per row (target under 150)")
                  .arg(double(data.memoryBytes()) / double(qMax(1, data.rowCount())), 0, 'f', 1));
        // Runs before the commit because it reads through the same transaction.
        runKeySlice(database, transaction);
        transaction.commit();
    } catch (const db::DatabaseError& error) {
        // Only a database error changes the exit code; a missed target shows in the printed
        // figures alone.
        print(QStringLiteral("database error: ") + error.message());
        return 1;
    }
    return 0;
}

namespace {

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
qint64 statusKilobytes(const char* name)
{
    // This file belongs to Linux; where it cannot be opened the answer is -1, which the caller
    // takes as unknown.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Read whole and then split, because files under /proc report a size of zero and a loop that
    // trusts the size would stop at once.
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   5120 kB" is cut after the colon and trimmed, and its first word
        // gives 5120.
        if (line.startsWith(name))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resets the peak resident size, so that VmHWM tells the peak of what follows.
bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // The byte reaches the kernel at the latest when the file object closes on return, before the
    // caller starts the work to be measured.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// A key-like field with 3,000 members on each axis, as a user gets by
// dragging a list's key field to the columns: the slice keeps the cells the
// rows reach, not 3,000 x 3,000.
void CubeBenchmark::runKeySlice(db::Database& database, db::Transaction& transaction)
{
    db::Statement statement(&database, &transaction);
    // The integer division moves B on by one for every 3,000 rows, so the same A meets a new B
    // each time: ID 0 gives the pair 0, 0 and ID 3000 gives 0, 1. At 500,000 rows each row has a
    // pair of its own, so 500,000 of the 9,000,000 possible cells are reached.
    statement.prepare(QStringLiteral("select mod(ID, 3000) as A, mod(ID * 7 + ID / 3000, 3000) as B, HEURES"
                                     " from PLANNING"));
    statement.execute();
    cube::CubeData data;
    data.load(statement);
    cube::Slice slice(data);
    // Taken after the load, so that the store's own memory is in the base and drops out of the
    // difference.
    const qint64 residentBefore = statusKilobytes("VmRSS");
    const bool peakKnown = resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    // On Linux this counts the processor time of all the process's threads, so it can exceed the
    // elapsed time if the work is shared out.
    const std::clock_t cpuBefore = std::clock();
    slice.beginUpdate();
    slice.setFields(cube::Axis::Rows, {"A"});
    slice.setFields(cube::Axis::Columns, {"B"});
    slice.setMeasures({{"HEURES", cube::Aggregate::Sum}});
    slice.endUpdate();
    const qint64 sliceMs = timer.elapsed();
    const qint64 cpuMs = qint64(double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC);
    // Read right after the slice is built, before the report's own strings can add to the peak.
    const qint64 peak = statusKilobytes("VmHWM");
    print(QStringLiteral("slice %1 x %2 lines (key fields on both axes), %3 cells kept: %4 ms, %5 ms of processor"
                         " (target under 1000)")
              .arg(slice.result().rows.size())
              .arg(slice.result().columns.size())
              .arg(slice.result().cellKeys.size())
              .arg(sliceMs)
              .arg(cpuMs));
    // The difference means something only if the peak was reset and both readings succeeded.
    // Kilobytes are divided by 1,024: from 204,800 to 307,200 is 100 MB.
    if (peakKnown && peak >= 0 && residentBefore >= 0)
        print(QStringLiteral("  its peak memory: %1 MB (target under 300)")
                  .arg(double(peak - residentBefore) / 1024.0, 0, 'f', 1));
    else
        print(QStringLiteral("  its peak memory: not measurable here"));
}

// Creates and fills the table only when prepareDatabase returns true. The connection is local to
// this method, so callers open their own afterwards.
void CubeBenchmark::ensureDatabase()
{
    db::Database database;
    if (!bench::prepareDatabase(database, m_path, kParams, QStringLiteral("PLANNING"), m_rowCount))
        return;
    print(QStringLiteral("creating %1 with %2 rows...").arg(m_path).arg(m_rowCount));
    db::Transaction transaction(&database);
    transaction.start();
    runStatement(database, transaction,
                 QStringLiteral("create table PLANNING (ID integer not null primary key, JOUR date, DEBUT timestamp,"
                                " CONSEILLER varchar(40), EQUIPE varchar(20), LIBELLE varchar(60), NATURE varchar(20),"
                                " HEURES numeric(15,2), COUT numeric(15,2), TAUX double precision, FACTURE boolean,"
                                " NB smallint)"));
    // Firebird makes a new table usable by later statements once its creation is committed, so the
    // insert runs in a second transaction.
    transaction.commit();
    transaction.start();
    // One block fills the table on the server, without a round trip for each row. Everything
    // derives from the row number, which runs from 0 to N - 1, so the same count gives the same
    // data: row 1000 gets 'Conseiller 0', 'Equipe 0', 'Tache 0', 'Nature 4' and 200 * 0.25 = 50
    // hours. The slices rely on these cycles for their sizes.
    runStatement(database, transaction,
                 QStringLiteral("execute block (N integer = ?) as declare i integer = 0; begin"
                                " while (i < N) do begin"
                                " insert into PLANNING values (:i, dateadd(mod(:i, 730) day to date '2024-01-01'),"
                                " dateadd(mod(:i, 600) minute to timestamp '2024-01-01 08:00'),"
                                " 'Conseiller ' || mod(:i, 40), 'Equipe ' || mod(:i, 8), 'Tache ' || mod(:i, 500),"
                                " 'Nature ' || mod(:i, 12), mod(:i, 800) * 0.25, mod(:i, 997) * 1.5,"
                                " mod(:i, 100) / 7.0, mod(:i, 2) = 0, mod(:i, 30));"
                                " i = i + 1; end end"),
                 {m_rowCount});
    transaction.commit();
}
