/*
 * Lists one table twice, through isql-fb as a child process and through the query runner inside
 * this process, and compares the times. The database is created afresh and disconnected first,
 * then the two listings take turns and the best time of each is kept. The in-process listing also
 * hands back its line count, text size and buffer size by reference, so the figures printed are
 * those of the last round. A missing or failing isql-fb is marked by -1 and costs only the ratio.
 */
#include "bench/wyn-sql/listing_benchmark.h"

#include "admintool/common/locale_format.h"
#include "admintool/sql/query_connection.h"
#include "admintool/sql/query_runner.h"
#include "admintool/sql/result_buffer.h"
#include "admintool/sql/settings.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace {

const QString kSelect = QStringLiteral("select ID, NAME, CITY, DAY_OF, AMOUNT, STAMP from LISTED");
const QStringList kParams = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};
// Rounds per listing; it must stay at least 1, as the minimum of an empty vector cannot be read.
constexpr int kRepeats = 3;

void print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

ListingBenchmark::ListingBenchmark(const QString& folder, int rows)
    : m_folder(folder),
      m_path(QDir(folder).filePath(QStringLiteral("listing.fdb"))),
      m_rows(rows)
{}

void ListingBenchmark::createDatabase()
{
    QDir().mkpath(m_folder);
    // An earlier file may hold another number of rows, and creating a database over an existing
    // file fails.
    QFile::remove(m_path);
    db::Database database;
    database.setDatabaseName(m_path);
    database.setParams(kParams
                       + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=ISO8859_1")});
    database.create();
    db::Transaction transaction(&database);
    transaction.start();
    // The statement lives only for the call, while both calls share the one transaction.
    auto run = [&](const QString& sql) {
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
    };
    run(QStringLiteral("create table LISTED (ID integer, NAME varchar(40), CITY varchar(40), DAY_OF date, "
                       "AMOUNT numeric(15,2), STAMP timestamp)"));
    // The insert can be prepared only once the table is committed; retaining keeps the same
    // transaction going for it.
    transaction.commitRetaining();
    // Row 3001 gets 'Commune 1', amount 3751.25 and the time 08:50:01.005, so the text columns
    // vary in length and the stamp carries milliseconds.
    run(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                       "insert into LISTED values (:i, 'Exploitation agricole numero ' || :i, "
                       "'Commune ' || mod(:i, 3000), dateadd(mod(:i, 9000) day to date '2000-01-01'), "
                       ":i * 1.25, dateadd(:i second to timestamp '2020-01-01 08:00:00.005')); "
                       "i = i + 1; end end")
            .arg(m_rows));
    transaction.commit();
    // Frees the file for the isql process, which opens it first.
    database.disconnect();
}

double ListingBenchmark::isqlSeconds()
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        return -1;
    const QString input = QDir(m_folder).filePath(QStringLiteral("listing.sql"));
    QFile file(input);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write((kSelect + QStringLiteral(";\n")).toUtf8());
    // Closing flushes the script to disk before the child process reads it.
    file.close();
    QProcess process;
    // isql still formats the rows, but nothing is piped back through this process.
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(isql,
                  {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"),
                   QStringLiteral("ISO8859_1"), QStringLiteral("-i"), input, m_path});
    // -1 switches off the default limit of 30 seconds, which a long listing could pass.
    process.waitForFinished(-1);
    return process.exitCode() == 0 ? double(clock.elapsed()) / 1000.0 : -1;
}

double ListingBenchmark::coreSeconds(qint64& listedBytes, qint64& bufferBytes, int& lines)
{
    wyn::TQueryConnection connection;
    connection.connect(m_path, kParams);
    wyn::TResultBuffer buffer;
    wyn::TQueryRunner runner(connection, buffer);
    wyn::TSettings settings;
    settings.ComplexParser = true;
    runner.setSettings(settings);
    runner.setLocale(wyn::LocaleFormat::invariant());
    // The clock covers the batch alone: connecting and settings come before it, and turning the
    // buffer into text comes after.
    QElapsedTimer clock;
    clock.start();
    runner.ExecuteBatch(kSelect);
    const double seconds = double(clock.elapsed()) / 1000.0;
    lines = buffer.lineCount();
    listedBytes = buffer.text().toUtf8().size();
    // Characters of the text (UTF-16) plus one line start per line.
    bufferBytes = buffer.characterCount() * qint64(sizeof(QChar)) + qint64(lines) * qint64(sizeof(qsizetype));
    // Ends the query transaction before the connection goes out of scope.
    connection.transQuery().commit();
    return seconds;
}

int ListingBenchmark::run()
{
    print(QStringLiteral("Creating %1 rows in %2").arg(m_rows).arg(m_path));
    createDatabase();
    std::vector<double> isqlTimes;
    std::vector<double> coreTimes;
    qint64 listedBytes = 0;
    qint64 bufferBytes = 0;
    int lines = 0;
    // Alternating rounds, each process alone on the file (embedded engines lock it).
    for (int round = 0; round < kRepeats; ++round) {
        isqlTimes.push_back(isqlSeconds());
        coreTimes.push_back(coreSeconds(listedBytes, bufferBytes, lines));
    }
    // The minimum is the least disturbed round. A single failed isql round makes it -1, which
    // drops the ratio below.
    const double isql = *std::min_element(isqlTimes.begin(), isqlTimes.end());
    const double core = *std::min_element(coreTimes.begin(), coreTimes.end());
    print(QStringLiteral("isql-fb to /dev/null:        %1 s (best of %2)").arg(isql, 0, 'f', 3).arg(kRepeats));
    print(QStringLiteral("core into TResultBuffer:     %1 s (best of %2), %3 lines")
              .arg(core, 0, 'f', 3)
              .arg(kRepeats)
              .arg(lines));
    if (isql > 0)
        print(QStringLiteral("ratio core / isql:           %1 (target <= 1.20)").arg(core / isql, 0, 'f', 2));
    else
        print(QStringLiteral("isql-fb not found or failed: no ratio"));
    print(QStringLiteral("listed text:                 %1 bytes").arg(listedBytes));
    // The floor of 1 avoids dividing by zero on an empty listing. For ASCII text of 1,000
    // characters in 10 lines the buffer counts 2,080 bytes on a 64-bit system, about twice the
    // text.
    print(QStringLiteral("buffer memory:               %1 bytes, %2 x the text (target <= 3)")
              .arg(bufferBytes)
              .arg(double(bufferBytes) / double(std::max<qint64>(1, listedBytes)), 0, 'f', 2));
    return 0;
}
