// The utility routines that run SQL, on a real embedded database: one-value
// queries, statements, key column lists and the transaction marker; and the
// services-file entry on temporary files.

#include "admintool/extract/ib_utils.h"
#include "admintool/extract/tests/extract_fixture.h"

#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace wyn;
using wyn::test::ExtractFixtureDatabase;

namespace {

// PARENT has a two-column primary key and CHILD a matching two-column foreign key, so the key
// lists have an order to get right. CHILD stays empty, which lets the tests change PARENT's key
// values without breaking a reference.
class IBUtilsDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.runScript(
            QStringLiteral("CREATE TABLE PARENT (ID INTEGER NOT NULL, CODE VARCHAR(5) NOT NULL, CONSTRAINT PK_PARENT "
                           "PRIMARY KEY (ID, CODE));\n"
                           "CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, PARENT_ID INTEGER, PARENT_CODE "
                           "VARCHAR(5), TAG VARCHAR(5) UNIQUE,"
                           " FOREIGN KEY (PARENT_ID, PARENT_CODE) REFERENCES PARENT (ID, CODE));\n"
                           "INSERT INTO PARENT VALUES (1, 'A');\nINSERT INTO PARENT VALUES (2, 'B');\nCOMMIT;\n"));
    }
    ExtractFixtureDatabase fixture;
};

TEST_F(IBUtilsDatabaseTest, GetSQLValueGivesNullAValueOrAList)
{
    db::Transaction transaction(&fixture.database());
    db::Statement statement(&fixture.database(), &transaction);
    // The transaction is not started here, so the call has to work from an inactive one.
    EXPECT_EQ(IBUtils::GetSQLValue(statement, QStringLiteral("SELECT COUNT(*) FROM PARENT")).toInt(), 2);
    // The shape of the result follows the row: one column gives the bare value, several give a
    // list in select order, and no row at all gives a null value.
    const QVariantList pair =
        IBUtils::GetSQLValue(statement, QStringLiteral("SELECT ID, CODE FROM PARENT WHERE ID = 2")).toList();
    ASSERT_EQ(pair.size(), 2);
    EXPECT_EQ(pair.at(1).toString(), QStringLiteral("B"));
    EXPECT_TRUE(IBUtils::GetSQLValue(statement, QStringLiteral("SELECT ID FROM PARENT WHERE ID = 9")).isNull());

    // Committed even when it was active before the call.
    transaction.start();
    IBUtils::GetSQLValue(statement, QStringLiteral("SELECT COUNT(*) FROM PARENT"));
    // The call ends the caller's transaction as well, so any earlier work in it is finished at
    // this point and can't be rolled back afterwards.
    EXPECT_FALSE(transaction.active());
}

TEST_F(IBUtilsDatabaseTest, ExecSQLStatementCountsRecordsOrAffectedRows)
{
    db::Transaction transaction(&fixture.database());
    db::Statement statement(&fixture.database(), &transaction);
    // For a query the result is the number of records, for an update the number of rows changed.
    EXPECT_EQ(IBUtils::ExecSQLStatement(statement, QStringLiteral("SELECT * FROM PARENT")), 2);
    // Both rows may get the same CODE because the primary key includes ID: (1, 'Z') and (2, 'Z')
    // remain distinct.
    EXPECT_EQ(IBUtils::ExecSQLStatement(statement, QStringLiteral("UPDATE PARENT SET CODE = 'Z'")), 2);
    EXPECT_EQ(IBUtils::GetSQLValue(statement, QStringLiteral("SELECT COUNT(*) FROM PARENT WHERE CODE = 'Z'")).toInt(),
              2);
    // A failing statement raises the error to the caller, and the transaction must not be left
    // open behind it.
    EXPECT_THROW(IBUtils::ExecSQLStatement(statement, QStringLiteral("SELECT * FROM MISSING")), db::DatabaseError);
    EXPECT_FALSE(transaction.active());
}

TEST_F(IBUtilsDatabaseTest, KeyColumnListsOfATable)
{
    db::Transaction transaction(&fixture.database());
    db::Statement statement(&fixture.database(), &transaction);
    // Names are joined by a comma without a space, in the order of the key's columns.
    EXPECT_EQ(IBUtils::GetPKFields(statement, QStringLiteral("PARENT")), QStringLiteral("ID,CODE"));
    EXPECT_EQ(IBUtils::GetFKFields(statement, QStringLiteral("CHILD")), QStringLiteral("PARENT_ID,PARENT_CODE"));
    // The primary key's index is unique too.
    EXPECT_EQ(IBUtils::GetUniqueFields(statement, QStringLiteral("CHILD")).split(QLatin1Char(',')).size(), 2);
    // The name is bound, so a quote in it finds nothing instead of breaking the SQL.
    EXPECT_EQ(IBUtils::GetPKFields(statement, QStringLiteral("PAR'ENT")), QString());
}

TEST(ServicesEntryTest, TheEntryIsAddedOnlyWhenMissing)
{
    struct Case {
        const char* before;
        const char* after;
    };
    // A trailing line of blanks is replaced by the entry instead of staying in front of it, and an
    // empty file gets just the entry. The last case shows that gds_db counts as present even
    // inside a comment, so the file stays untouched.
    const Case cases[] = {
        {"ftp\t21/tcp\r\n", "ftp\t21/tcp\r\ngds_db\t\t\t3050/tcp\r\n"},
        {"ftp\t21/tcp\r\n  \r\n", "ftp\t21/tcp\r\ngds_db\t\t\t3050/tcp\r\n"},
        {"", "gds_db\t\t\t3050/tcp\r\n"},
        {"# gds_db is set up by hand\r\n", "# gds_db is set up by hand\r\n"},
    };
    QTemporaryDir folder;
    for (const Case& item : cases) {
        const QString path = folder.filePath(QStringLiteral("services"));
        QFile file(path);
        // Opened without text mode, so the CRLF pairs are written and read back byte for byte.
        // Truncate clears what the previous case left under the same name.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(item.before);
        // Closed so that the content is on disk before the routine opens the path itself.
        file.close();
        IBUtils::AddServicesEntry(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), item.after) << item.before;
        file.close();
    }
    // A services file that does not exist is not created, and the call returns without raising
    // anything.
    IBUtils::AddServicesEntry(folder.filePath(QStringLiteral("absent")));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("absent"))));
}

TEST(TimestampTest, ServerTimestampBecomesADateTime)
{
    // Day 0 is 17 November 1858. The second number counts ten-thousandths of a second since
    // midnight, so 36000000 / 10000 = 3600 seconds, which is 01:00 on the following day.
    EXPECT_EQ(IBUtils::IBTimestampToDateTime(0, 0), QDateTime(QDate(1858, 11, 17), QTime(0, 0)));
    EXPECT_EQ(IBUtils::IBTimestampToDateTime(1, 36000000), QDateTime(QDate(1858, 11, 18), QTime(1, 0)));
}

} // namespace
