#include "bench/fetch/fetch_benchmark.h"

#include "bench/common/bench_database.h"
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

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* const kSelect = "select ID, NOM, VILLE, JOUR, MONTANT, NB from BENCH_ROW";
const QStringList kParams = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};
constexpr int kRepeats = 3;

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

} // namespace

FetchBenchmark::FetchBenchmark(const QString& databasePath, int rowCount) : m_path(databasePath), m_rowCount(rowCount)
{}

int FetchBenchmark::run()
{
    try {
        ensureDatabase();
        double bestRaw = 0;
        double bestQuery = 0;
        qint64 rawRows = 0;
        qint64 queryRows = 0;
        // Alternate the two so that neither profits alone from a warm cache.
        for (int i = 0; i < kRepeats; ++i) {
            bestRaw = std::max(bestRaw, rawRowsPerSecond(&rawRows));
            bestQuery = std::max(bestQuery, queryRowsPerSecond(&queryRows));
        }
        print(QStringLiteral("rows fetched: raw loop %1, Query %2").arg(rawRows).arg(queryRows));
        print(QStringLiteral("raw fbclient loop: %1 rows/s").arg(qint64(bestRaw)));
        print(QStringLiteral("db::Query:         %1 rows/s").arg(qint64(bestQuery)));
        print(QStringLiteral("ratio Query/raw:   %1 (target 0.8 or better)").arg(bestQuery / bestRaw, 0, 'f', 2));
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

double FetchBenchmark::rawRowsPerSecond(qint64* rows)
{
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IProvider* provider = master->getDispatcher();
    IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&status, isc_dpb_lc_ctype, "ISO8859_1");
    const QByteArray path = QFile::encodeName(m_path);
    IAttachment* attachment =
        provider->attachDatabase(&status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    ITransaction* transaction = attachment->startTransaction(&status, 0, nullptr);

    QElapsedTimer timer;
    timer.start();
    IResultSet* cursor =
        attachment->openCursor(&status, transaction, 0, kSelect, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr, 0);
    IMessageMetadata* metadata = cursor->getMetadata(&status);
    std::vector<unsigned char> buffer(metadata->getMessageLength(&status));
    const unsigned keyOffset = metadata->getOffset(&status, 0);
    qint64 count = 0;
    qint64 checksum = 0;
    while (cursor->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK) {
        checksum += *reinterpret_cast<const int*>(buffer.data() + keyOffset);
        ++count;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    cursor->close(&status);
    metadata->release();
    transaction->commit(&status);
    attachment->detach(&status);
    dpb->dispose();
    provider->release();
    status.dispose();
    *rows = count + (checksum == -1 ? 1 : 0); // keeps the reads from being optimised away
    return double(count) / seconds;
}

double FetchBenchmark::queryRowsPerSecond(qint64* rows)
{
    db::Database database;
    database.setDatabaseName(m_path);
    database.setParams(kParams);
    database.connect();
    db::Transaction transaction(&database);
    db::Query query(&database, &transaction);
    query.setSql(QString::fromLatin1(kSelect));

    QElapsedTimer timer;
    timer.start();
    query.open();
    query.fetchAll();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    *rows = query.recordCount();
    query.close();
    transaction.commit();
    return double(*rows) / seconds;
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
              "memory per fetched row: %1 bytes held by the query, %2 bytes of process growth (target under 300)")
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
