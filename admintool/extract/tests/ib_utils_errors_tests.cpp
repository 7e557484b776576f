// The utility routines tell an absent value apart from a failure: a missing
// column or row answers false, while a database that fails raises its
// DatabaseError to the caller instead of a bare false.

#include "admintool/extract/ib_utils.h"
#include "admintool/extract/tests/extract_fixture.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace wyn;
using wyn::test::ExtractFixtureDatabase;

namespace {

// The text is built with ASCII_CHAR(13) and ASCII_CHAR(10), so the blob really contains a CRLF and
// has to come back as two lines without it.
class IBUtilsErrorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.runScript(
            QStringLiteral("CREATE TABLE NOTE (ID INTEGER NOT NULL PRIMARY KEY, BODY BLOB SUB_TYPE TEXT);\n"
                           "INSERT INTO NOTE VALUES (1, 'first line' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'second "
                           "line');\nCOMMIT;\n"));
    }
    ExtractFixtureDatabase fixture;
};

TEST_F(IBUtilsErrorsTest, BlobLinesOrFalseWithoutColumnOrRow)
{
    db::Transaction transaction(&fixture.database());
    db::Statement statement(&fixture.database(), &transaction);
    // Started by hand, since the statement is prepared, executed and fetched directly and its
    // cursor must stay open while the blob is read.
    transaction.start();
    statement.prepare(QStringLiteral("SELECT ID, BODY FROM NOTE"));
    statement.execute();
    ASSERT_TRUE(statement.fetch());
    QStringList lines;
    EXPECT_TRUE(IBUtils::BlobFieldToStrings(statement, QStringLiteral("BODY"), lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("first line"), QStringLiteral("second line")}));
    // An unknown column is answered with false even though a row is current.
    EXPECT_FALSE(IBUtils::BlobFieldToStrings(statement, QStringLiteral("MISSING"), lines));
    // This fetch runs past the single row. The same column that was read above now gives false,
    // because there is no current row to read it from.
    EXPECT_FALSE(statement.fetch());
    EXPECT_FALSE(IBUtils::BlobFieldToStrings(statement, QStringLiteral("BODY"), lines));
    // The cursor is closed before the transaction it reads in is committed.
    statement.close();
    transaction.commit();
}

TEST_F(IBUtilsErrorsTest, CheckConnectedRaisesWhyTheServerRefused)
{
    db::Database lost;
    // Without a database name there is nothing to connect to: that is an answer, not a failure, so
    // nothing is raised.
    EXPECT_FALSE(IBUtils::CheckConnected(lost)); // no database named

    QTemporaryDir folder;
    // The folder exists but the file does not, so the attempt to connect really fails and the
    // reason has to reach the caller as an exception. The object must not count as connected
    // afterwards.
    lost.setDatabaseName(QDir(folder.path()).filePath(QStringLiteral("absent.fdb")));
    lost.setParams({QStringLiteral("user_name=SYSDBA")});
    EXPECT_THROW(IBUtils::CheckConnected(lost), db::DatabaseError);
    EXPECT_FALSE(lost.connected());

    EXPECT_TRUE(IBUtils::CheckConnected(fixture.database()));
    // Checking also connects: after the disconnect the same call opens the database again and
    // answers true, so a caller can use it right away.
    fixture.database().disconnect();
    EXPECT_TRUE(IBUtils::CheckConnected(fixture.database()));
    EXPECT_TRUE(fixture.database().connected());
}

} // namespace
