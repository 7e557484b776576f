// The HILDA export of one year of 20,000 dossiers: the year's statement run
// and fetched alone (the server's time), then the export's own work on the
// same rows: reading them into plain values, the CSV and its archive. Target:
// the export within the statement's time plus 1 s.

#include "bench/common/bench_database.h"
#include "bench/common/quick_mode.h"
#include "modules/analysis/HildaExport.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int kRows = bench::sized(20000, 200);
const QStringList kParams = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};

void run(db::Database& database, const QString& sql, const QVariantList& params = {})
{
    db::Transaction transaction(&database);
    transaction.start();
    {
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        for (int index = 0; index < params.size(); ++index)
            statement.setParam(index, params.at(index));
        statement.execute();
    }
    transaction.commit();
}

void ensureDatabase(db::Database& database, const QString& path)
{
    if (!bench::prepareDatabase(database, path, kParams, QStringLiteral("BENCH_DJA"), kRows))
        return;
    std::printf("creating %s with %d dossiers...\n", qPrintable(path), kRows);
    run(database,
        QStringLiteral("create function EXTRACTYEAR (D timestamp) returns integer as begin "
                       "return extract(year from D); end"));
    run(database,
        QStringLiteral("create table BENCH_DJA (NUM_DOSSIER_JA integer not null primary key, "
                       "VERSION_EXPORT varchar(10), NUM_DJA varchar(20), NOM_INDIV varchar(50), "
                       "PNOM_INDIV varchar(50), COMMUNE varchar(50), SURFACE numeric(15,2), "
                       "DATE_REFERENCE_DOSSIER date, DATE_CDOA date, MONTANT numeric(15,2))"));
    run(database,
        QStringLiteral("execute block (N integer = ?) as declare i integer = 0; begin while (i < N) do begin "
                       "insert into BENCH_DJA values (:i, 'V3', 'DJA-' || :i, 'Nom numéro ' || :i, 'Prénom', "
                       "'Commune ' || mod(:i, 500), :i * 0.5, dateadd(mod(:i, 365) day to date '2025-01-01'), "
                       "case when mod(:i, 3) = 0 then null else date '2025-06-01' end, :i * 1.25); "
                       "i = i + 1; end end"),
        {kRows});
    run(database, QStringLiteral("create view V_EXPORT_HILDA_JA as select * from BENCH_DJA"));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    db::Database database;
    const QString path = QDir(bench::dataFolder(QStringLiteral("tamro-bench-hilda"))).filePath("hilda.fdb");
    QDir().mkpath(QFileInfo(path).absolutePath());
    ensureDatabase(database, path);

    db::Transaction transaction(&database);
    transaction.start();
    QElapsedTimer timer;
    timer.start();
    int fetched = 0;
    {
        db::Statement statement(&database, &transaction);
        statement.prepare(hilda::Dossiers::YearSql);
        statement.setParam(QStringLiteral("pANNEE"), 2025);
        statement.execute();
        while (statement.fetch())
            ++fetched;
    }
    const qint64 statementMs = timer.elapsed();

    QTemporaryDir folder;
    timer.restart();
    const hilda::Dossiers dossiers = hilda::Dossiers::read(database, transaction, 2025);
    const QString csv = QDir(folder.path()).filePath(QStringLiteral("PELMOR_DJA_PREV_2025.csv"));
    const QString archive = QDir(folder.path()).filePath(QStringLiteral("PELMOR_DJA_PREV_2025.bz2"));
    hilda::writeCsv(csv, dossiers, hilda::Config{});
    hilda::writeArchive(archive, csv);
    const qint64 exportMs = timer.elapsed();
    transaction.commit();

    std::printf("year statement (server, %d rows): %lld ms\n", fetched, static_cast<long long>(statementMs));
    std::printf("export (read, CSV %lld bytes, archive %lld bytes): %lld ms\n",
                static_cast<long long>(QFileInfo(csv).size()), static_cast<long long>(QFileInfo(archive).size()),
                static_cast<long long>(exportMs));
    const bool met = exportMs <= statementMs + 1000;
    std::printf("target (export within the statement's time + 1 s): %s\n", met ? "met" : "missed");
    return met ? 0 : bench::missedTarget(1);
}
