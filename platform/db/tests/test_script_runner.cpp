/*
 * Runs SQL scripts through ScriptRunner on a real Firebird database created for each test, then
 * reads the outcome back with plain queries. The scripts work in the fixture's transaction, while
 * the reads use one of their own and so see only what the script committed. Failures met on the
 * way are collected in the fixture by the handler that run() installs, which also decides whether
 * the script goes on. Two tests look elsewhere: one uses a runner with no handler and expects an
 * exception, the other reads the trace output.
 */
#include "platform/db/script_runner.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/trace.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using db::ScriptFailure;
using db::ScriptResult;
using db::ScriptRunner;

namespace {

// A new empty ISO8859_1 database on the embedded engine for each test.
class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        database.setDatabaseName(QDir(folder.path()).filePath(QStringLiteral("script.fdb")));
        database.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1"),
                            QStringLiteral("set_db_charset=ISO8859_1")});
        database.create();
    }

    // GoogleTest calls this even after a fatal failure in SetUp, when there may be neither
    // transaction nor connection to end; hence both checks. The transaction goes first because it
    // belongs to the database being dropped.
    void TearDown() override
    {
        if (transaction.active())
            transaction.rollback();
        if (database.connected())
            database.dropDatabase();
    }

    // Gives the first column of the first row, or an invalid QVariant when there is no row;
    // toLongLong() turns that into 0, the same as a count of zero. The value is taken before the
    // statement is closed.
    QVariant scalar(const QString& sql)
    {
        db::Transaction reader(&database);
        db::Statement statement(&database, &reader);
        statement.prepare(sql);
        statement.execute();
        const QVariant value = statement.fetch() ? statement.value(0) : QVariant();
        statement.close();
        reader.commit();
        return value;
    }

    // Failures are appended to those of earlier calls, so a test that runs several scripts has to
    // clear the list between them.
    ScriptResult run(const QString& script, ScriptRunner::Decision onFailure = ScriptRunner::Decision::Continue)
    {
        ScriptRunner runner(&database, &transaction);
        runner.setCommitAfterDdl(true);
        runner.setCommitAtEnd(true);
        runner.setFailureHandler([this, onFailure](const ScriptFailure& failure) {
            failures.push_back(failure);
            return onFailure;
        });
        return runner.run(script);
    }

    // Members are destroyed in reverse order: the transaction before the database it points to,
    // and the folder last, once nothing above it uses the file.
    QTemporaryDir folder;
    db::Database database;
    db::Transaction transaction{&database};
    std::vector<ScriptFailure> failures;
};

TEST_F(ScriptRunnerTest, RunsAProcedureBodyBetweenSetTerm)
{
    const ScriptResult result = run(QStringLiteral("SET SQL DIALECT 3;\n"
                                                   "SET NAMES ISO8859_1;\n"
                                                   "CREATE TABLE T (A INTEGER, B VARCHAR(20));\n"
                                                   "SET TERM ^ ;\n"
                                                   "CREATE PROCEDURE P_FILL (N INTEGER) AS\n"
                                                   "DECLARE I INTEGER = 0;\n"
                                                   "BEGIN\n"
                                                   "  WHILE (I < :N) DO\n"
                                                   "  BEGIN\n"
                                                   "    INSERT INTO T (A, B) VALUES (:I, 'r;' || :I);\n"
                                                   "    I = I + 1;\n"
                                                   "  END\n"
                                                   "END^\n"
                                                   "SET TERM ; ^\n"
                                                   "EXECUTE PROCEDURE P_FILL(3);\n"
                                                   "COMMIT;\n"));
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front().error.what());
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T")).toLongLong(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select B from T where A = 2")).toString(), QStringLiteral("r;2"));
}

TEST_F(ScriptRunnerTest, LeavesTerminatorsInLiteralsAndCommentsAlone)
{
    // Four semicolons here sit inside a comment or a literal; a split at one of them would send a
    // broken fragment and show up in failures. The doubled quote in l''été must not end its
    // literal either.
    run(QStringLiteral("CREATE TABLE T (B VARCHAR(40));\n"
                       "/* a comment; with a terminator */\n"
                       "INSERT INTO T VALUES ('un; deux'); -- and a tail; comment\n"
                       "INSERT INTO T VALUES ('l''été; à Noël');\n"));
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front().error.what());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T")).toLongLong(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select B from T where B starting 'l'")).toString(),
              QStringLiteral("l'été; à Noël"));
}

TEST_F(ScriptRunnerTest, ReportsAFailingStatementWithItsLineAndGoesOnOrStops)
{
    struct Case {
        const char* table;
        ScriptRunner::Decision decision;
        qlonglong rows;
        bool stopped;
    };
    // The second insert of key 1 fails. Going on still adds key 2, which makes two rows; stopping
    // leaves only the first. The table names differ because both cases share one database.
    const Case cases[] = {{"GOES_ON", ScriptRunner::Decision::Continue, 2, false},
                          {"STOPS", ScriptRunner::Decision::Stop, 1, true}};
    for (const Case& c : cases) {
        failures.clear();
        const ScriptResult result = run(QStringLiteral("CREATE TABLE %1 (A INTEGER NOT NULL PRIMARY KEY);\n"
                                                       "INSERT INTO %1 VALUES (1);\n"
                                                       "\n"
                                                       "INSERT INTO\n"
                                                       "  %1 VALUES (1);\n"
                                                       "INSERT INTO %1 VALUES (2);\n")
                                            .arg(QLatin1String(c.table)),
                                        c.decision);
        // Fatal on a mismatch, since front() on an empty vector is undefined.
        ASSERT_EQ(failures.size(), 1u) << c.table;
        EXPECT_EQ(failures.front().line, 4);
        EXPECT_EQ(failures.front().error.firebirdCode(), 335544665L) << failures.front().error.what();
        EXPECT_TRUE(failures.front().sql.startsWith(
            QStringLiteral("INSERT INTO\n  %1 VALUES (1)").arg(QLatin1String(c.table))));
        EXPECT_EQ(result.stopped, c.stopped);
        EXPECT_EQ(result.failed, 1);
        // A stopped script can leave its transaction open with the first row uncommitted, and
        // scalar() would not see that row.
        if (transaction.active())
            transaction.commit();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(c.table))).toLongLong(), c.rows)
            << c.table;
    }
}

TEST_F(ScriptRunnerTest, WithoutAHandlerTheFirstFailureIsRaisedWithItsLine)
{
    ScriptRunner runner(&database, &transaction);
    try {
        runner.run(QStringLiteral("SELECT 1 FROM RDB$DATABASE;\nSELECT * FROM NO_SUCH_TABLE;\n"));
        FAIL() << "no error raised";
    } catch (const db::DatabaseError& error) {
        // The runner puts the line in front of the message, and the engine's code must survive
        // that rewording.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Ligne 2 : "))) << error.what();
        EXPECT_NE(error.firebirdCode(), 0);
    }
}

TEST_F(ScriptRunnerTest, RollbackOfTheScriptUndoesWhatFollowsTheLastCommit)
{
    run(QStringLiteral("CREATE TABLE T (A INTEGER);\n"
                       "INSERT INTO T VALUES (1);\n"
                       "COMMIT WORK;\n"
                       "INSERT INTO T VALUES (2);\n"
                       "ROLLBACK;\n"));
    EXPECT_TRUE(failures.empty());
    // Row 1 is kept by COMMIT WORK and row 2 undone by ROLLBACK; the commit at the end of the run
    // then finds nothing of row 2 to keep.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T")).toLongLong(), 1);
}

TEST_F(ScriptRunnerTest, RefusesWhatAScriptCannotDoHere)
{
    const ScriptResult result = run(QStringLiteral("CREATE DATABASE 'other.fdb';\n"
                                                   "SET SQL DIALECT 1;\n"
                                                   "SET TRANSACTION READ ONLY;\n"
                                                   "SELECT 1 FROM RDB$DATABASE;\n"));
    // The first three statements are refused one by one and reported under their own lines, while
    // the SELECT after them still runs. Only that one counts as executed.
    EXPECT_EQ(result.failed, 3);
    EXPECT_EQ(result.executed, 1);
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].line, 1);
    EXPECT_EQ(failures[1].line, 2);
    EXPECT_EQ(failures[2].line, 3);
}

TEST_F(ScriptRunnerTest, TraceShowsStatementsWithoutTheirPasswords)
{
    QStringList lines;
    db::Trace::setSink([&lines](db::Trace::Category, const QString& text) { lines << text; });
    db::Trace::setCategories(db::Trace::Prepare);
    // The doubled quote is the hard part: masking that ended at the first quote after "it" would
    // leave "secret" in the trace. The password sits in a comment, so the engine just runs a
    // SELECT.
    run(QStringLiteral("SELECT 1 FROM RDB$DATABASE /* ALTER USER X PASSWORD 'it''s secret' */;"));
    // Sink and categories are static and outlive the test, and the sink holds a reference to the
    // local list, so both are reset before it goes out of scope.
    db::Trace::setCategories(0);
    db::Trace::setSink({});
    // Without a traced line, the check that the password is absent would pass while proving
    // nothing.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("secret")));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("PASSWORD '*****'")));
}

} // namespace
