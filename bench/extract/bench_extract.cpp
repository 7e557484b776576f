// Whole-database extraction speed. Without arguments: builds a schema of 2,000
// tables (10 columns, a primary key and an index each), 500 views, 500
// procedures and 1,000 triggers in a temporary embedded database, extracts it
// with our component and with isql-fb -x, and prints both times and the ratio
// (ours / isql; the target is at most 1.0). With a database path: prints that
// database's script on standard output.

#include "admintool/extract/qib_extract.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/script_runner.h"
#include "platform/db/transaction.h"

#include "bench/common/generated_schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

QString generatedSchema()
{
    return benchschema::generatedSchema() + QStringLiteral("COMMIT;\n");
}

db::Database* openDatabase(const QString& path, bool create)
{
    auto* database = new db::Database;
    database->setDatabaseName(path);
    const QStringList params{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};
    if (create) {
        database->setParams(params
                            + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=UTF8")});
        database->create();
        database->disconnect();
    }
    database->setParams(params);
    database->connect();
    return database;
}

int printScript(const QString& path)
{
    std::unique_ptr<db::Database> database(openDatabase(path, false));
    wyn::TQIBExtract extraction(database.get());
    extraction.ExtractObject(wyn::TExtractObjectTypes::eoDatabase);
    const QByteArray text = extraction.text().toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputs("\r\n", stdout);
    return 0;
}

int runBenchmark()
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("bench_extract.fdb"));
    QElapsedTimer timer;
    timer.start();
    {
        std::unique_ptr<db::Database> database(openDatabase(path, true));
        db::Transaction transaction(database.get());
        db::ScriptRunner runner(database.get(), &transaction);
        runner.setCommitAfterDdl(true);
        runner.setCommitAtEnd(true);
        runner.run(generatedSchema());
    }
    std::printf("schema built in %.1f s (%d tables, %d views, %d procedures, %d triggers)\n", timer.elapsed() / 1000.0,
                benchschema::TableCount, benchschema::ViewCount, benchschema::ProcedureCount,
                benchschema::TriggerCount);

    std::unique_ptr<db::Database> database(openDatabase(path, false));
    qsizetype ourLength = 0;
    timer.restart();
    {
        wyn::TQIBExtract extraction(database.get());
        extraction.ExtractObject(wyn::TExtractObjectTypes::eoDatabase);
        ourLength = extraction.text().size();
    }
    const double ours = timer.nsecsElapsed() / 1e9;
    database->disconnect();

    QProcess isql;
    timer.restart();
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-x"), path, QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    if (!isql.waitForStarted()) {
        std::printf("ours: %.3f s (%lld characters); isql-fb not found\n", ours, qlonglong(ourLength));
        return 0;
    }
    isql.waitForFinished(-1);
    const qsizetype isqlLength = isql.readAllStandardOutput().size();
    const double theirs = timer.nsecsElapsed() / 1e9;
    std::printf("ours:    %.3f s (%lld characters)\n", ours, qlonglong(ourLength));
    std::printf("isql -x: %.3f s (%lld bytes, exit %d)\n", theirs, qlonglong(isqlLength), isql.exitCode());
    std::printf("ratio ours/isql: %.2f\n", theirs > 0 ? ours / theirs : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    try {
        if (argc > 1)
            return printScript(QString::fromLocal8Bit(argv[1]));
        return runBenchmark();
    } catch (const db::DatabaseError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
