// The headless driver: output, exit codes, and the password it never shows.

#include "admintool/sql/tests/sql_test_database.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace wyn::test {
namespace {

#ifdef WYN_SQL_PROGRAM

// The password reaches the driver only through ISC_PASSWORD. The text is distinctive, so finding
// it in the output, the errors or the history file can only mean that the driver wrote it there.
const QString kPassword = QStringLiteral("Pw-Only-In-Env-7319");

struct DriverRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs the driver once with the test's own environment plus the two login variables, gives it
// input as its whole standard input, and returns the exit code and both streams once the wait is
// over.
DriverRun runDriver(const QStringList& arguments, const QString& input)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ISC_USER", "SYSDBA");
    environment.insert("ISC_PASSWORD", kPassword);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(WYN_SQL_PROGRAM), arguments);
    process.write(input.toUtf8());
    // The driver reads standard input to its end before it runs anything, so it needs this end of
    // file to start; without it the wait below would run to its limit.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(WynSqlDriver, ExitCodesAndOutput)
{
    SqlTestDatabase database;
    const DriverRun good = runDriver({"--complex", database.path()}, "select 1 from rdb$database;");
    EXPECT_EQ(good.exitCode, 0) << good.errors.toStdString();
    EXPECT_TRUE(good.output.startsWith("    CONSTANT  \n     INTEGER  \n")) << good.output.toStdString();
    EXPECT_TRUE(good.output.contains("1 row(s) fetched (1 row(s) listed).")) << good.output.toStdString();

    // The first statement succeeds and the second fails, so the number 2 must appear both in the
    // printed result and in the message row on standard error.
    const DriverRun failed = runDriver({database.path()}, "select 1 from rdb$database;select x from nowhere;");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.output.contains("Statement #2:\n")) << failed.output.toStdString();
    EXPECT_TRUE(failed.errors.contains("#2: ")) << failed.errors.toStdString();

    // The script commits the table but not the row, so the count below finds the row only if the
    // driver commits at its end.
    const DriverRun script = runDriver({"--script", "--silent", database.path()},
                                       "create table T (ID integer);\ncommit;\ninsert into T values (1);\n");
    EXPECT_EQ(script.exitCode, 0) << script.output.toStdString();
    EXPECT_TRUE(script.output.contains("Done: 3 statements, 0 errors")) << script.output.toStdString();
    // What the run left open is committed when the driver ends.
    EXPECT_EQ(database.scalar("select count(*) from T").toInt(), 1);

    QTemporaryDir folder;
    // The temporary folder is new and empty, so the connection itself fails and no statement is
    // run.
    const DriverRun missing = runDriver({folder.filePath("missing.fdb")}, "select 1 from rdb$database;");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_FALSE(missing.errors.isEmpty());

    // The four runs cover success, a failed statement, a script and a failed connection, since
    // each prints through different code.
    for (const DriverRun* run : {&good, &failed, &script, &missing}) {
        EXPECT_FALSE(run->output.contains(kPassword));
        EXPECT_FALSE(run->errors.contains(kPassword));
    }
}

TEST(WynSqlDriver, ColumnLayoutAndHistoryFile)
{
    SqlTestDatabase database;
    QTemporaryDir folder;
    const QString history = folder.filePath("history.shf");
    const DriverRun run = runDriver({"--format", "column", "--history", history, database.path()},
                                    "select 1 as A from rdb$database;select x from nowhere;");
    EXPECT_TRUE(run.output.startsWith("A: 1\n\n")) << run.output.toStdString();
    QFile file(history);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains("select 1 as A from rdb$database"));
    // "nowhere" occurs only in the failing statement, so its absence shows that a failed statement
    // is not recorded.
    EXPECT_FALSE(content.contains("nowhere"));
    EXPECT_FALSE(run.output.contains(kPassword));
}

#endif

} // namespace
} // namespace wyn::test
