// What enters the SQL history, with which header, and how often the file is written.

#include "admintool/common/sql_history.h"
#include "admintool/sql/password_masker.h"
#include "admintool/sql/sql_history_writer.h"
#include "admintool/sql/tests/sql_test_database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace wyn::test {
namespace {

// The history file gets a folder of its own, apart from the database's. The tests compare the
// in-memory history with what a writer saves to that file.
class HistoryTest : public ::testing::Test {
protected:
    QString historyFile() const { return folder.filePath("WYN.shf"); }
    QStringList headers() const
    {
        // The pattern is anchored at both ends and wants one decimal in the seconds, as in "(0.0 s
        // / 2 rows)]", so statement lines are not counted as entries.
        return history.lines().filter(QRegularExpression("^\\[.* \\(\\d+\\.\\d s / \\d+ rows\\)\\]$"));
    }

    SqlTestDatabase database;
    QTemporaryDir folder;
    SqlHistory history;
};

TEST_F(HistoryTest, SuccessfulStatementsOnly)
{
    database.execute({"create table T (ID integer)"});
    TSettings settings = EditorCore::defaultSettings();
    settings.ComplexParser = false;
    EditorCore core(database, settings);
    // The invariant locale fixes the decimal point that the header checks below rely on.
    TSqlHistoryWriter writer(history, historyFile(), core.connection.server(), core.connection.fileName(),
                             LocaleFormat::invariant());
    core.runner.setHistorySink(&writer);
    // Three of these seven statements leave an entry: the two inserts and the select on T. The
    // failing select and the three transaction statements leave none.
    core.runner.ExecuteBatch("insert into T values (1);\ninsert into T values (2);select * from T;"
                             "select x from nowhere;commit;set transaction;rollback");
    // A script run adds nothing even when it succeeds, so the count stays at three and the select
    // remains the newest entry.
    core.runner.ExecuteAsScript("insert into T values (3);");
    const QStringList lines = history.lines();
    ASSERT_EQ(headers().size(), 3) << lines.join('\n').toStdString();
    // Newest first; the simple mode keeps the statement's leading line break.
    EXPECT_EQ(lines[1], "select * from T");
    EXPECT_TRUE(lines[0].endsWith(" (0.0 s / 2 rows)]")) << lines[0].toStdString();
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "insert into T values (2)");
    EXPECT_TRUE(lines[2].endsWith(" (0.0 s / 1 rows)]"));
    // Local file: no server, two backslashes, then the file name.
    EXPECT_TRUE(lines[0].contains(" - \\\\" + database.path() + " (")) << lines[0].toStdString();
    EXPECT_TRUE(QFile::exists(historyFile()));
}

TEST_F(HistoryTest, BatchOfAThousandStatementsWritesTheFileOnce)
{
    EditorCore core(database);
    TSqlHistoryWriter writer(history, historyFile(), core.connection.server(), core.connection.fileName());
    core.runner.setHistorySink(&writer);
    QString batch;
    for (int index = 0; index < 1000; ++index)
        batch += QStringLiteral("select %1 from rdb$database;\n").arg(index);
    TSettings settings = EditorCore::defaultSettings();
    settings.SilentMode = true;
    core.runner.setSettings(settings);
    EXPECT_EQ(core.runner.ExecuteBatch(batch).errors, 0);
    EXPECT_EQ(headers().size(), 1000);
    // Once at the end of the run, unless the run outlasts the save interval.
    EXPECT_GE(writer.saveCount(), 1);
    EXPECT_LE(writer.saveCount(), 1 + int(5 * 60 * 1000 / TSqlHistoryWriter::kSaveIntervalMilliseconds));
    // Reading the file back into a second history shows that the last write held the complete list
    // in the same order.
    SqlHistory reread;
    reread.load(folder.path());
    EXPECT_EQ(reread.lines(), history.lines());
}

TEST_F(HistoryTest, UserPasswordsAreMasked)
{
    TSqlHistoryWriter writer(history, historyFile(), {}, "x.fdb");
    writer.UpdateHistory("create user BOB password 'Secret1' firstname 'Bob'", 5, 0);
    // The end of the run brings the save, so it has to come before the file is opened. The
    // password must be masked both in memory and on disk.
    writer.runEnded();
    EXPECT_EQ(history.lines().value(1), "create user BOB password '********' firstname 'Bob'");
    QFile file(historyFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("Secret1"));
}

TEST(PasswordMasker, MasksUserStatementsOnly)
{
    struct Case {
        QString statement;
        QString masked;
    };
    // The mask is eight stars whatever the password's length. A doubled quote stays inside the
    // literal, so 'it''s' is replaced whole, and a comment may stand between the keyword and the
    // literal. The last two cases hold the word only as a literal, which must not trigger masking.
    for (const Case& testCase : {
             Case{"CREATE USER A PASSWORD 'x'", "CREATE USER A PASSWORD '********'"},
             Case{"alter user A set password 'it''s'", "alter user A set password '********'"},
             Case{"create or alter user A password /* c */ 'x' grant admin role",
                  "create or alter user A password /* c */ '********' grant admin role"},
             Case{"alter current user password 'x'", "alter current user password '********'"},
             Case{"insert into T values ('password', 'x')", "insert into T values ('password', 'x')"},
             Case{"create user A firstname 'password'", "create user A firstname 'password'"},
         })
        EXPECT_EQ(PasswordMasker::mask(testCase.statement).toStdString(), testCase.masked.toStdString());
}

} // namespace
} // namespace wyn::test
