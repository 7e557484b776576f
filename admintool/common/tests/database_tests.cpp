// The helpers over a real embedded Firebird database: the connection
// parameters of a stored connection attach, and the dataset helpers work on
// the fields of a query.

#include "admintool/common/connection_helpers.h"
#include "admintool/common/dataset_helpers.h"

#include "platform/db/database.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace wyn;

namespace {

// Members are destroyed in reverse order of declaration, so the database object goes before the
// temporary folder that holds its file. Keep folder as the first member.
class EmbeddedDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT_TRUE leaves SetUp at once, and GoogleTest then skips the test body, so no test
        // runs against a folder that was not created.
        ASSERT_TRUE(folder.isValid());
        connection.Alias = QStringLiteral("Test");
        connection.Filename = QDir(folder.path()).filePath(QStringLiteral("wyn.fdb"));
        connection.Protocol = TIBConnection::Local;
        connection.Username = QStringLiteral("SYSDBA");
        // The embedded engine checks no password; this one would once have been cut in three.
        connection.Password = QStringLiteral("a,b c\"d");
        connection.Charset = QStringLiteral("UTF8");
        connection.Parameters = QStringLiteral("PAGE_SIZE=8192");

        // The database takes its name and its attach parameters from the same TIBConnection
        // through ConnectionHelpers, so the helpers are exercised before a single query runs.
        database.setDatabaseName(ConnectionHelpers::connectionTarget(connection));
        const QStringList lines = ConnectionHelpers::connectParameterLines(connection);
        // The second line is expected to be the password, with its comma, blank and quote intact.
        // A change in the order of the parameter lines also fails here, before the file is
        // created.
        ASSERT_EQ(lines.at(1), QStringLiteral("password=a,b c\"d"));
        database.setParams(lines);
        database.create();
        // The table must come first, since the inserts are prepared against it. Both tests rely on
        // these rows: Durand has codes A and B, Martin only B, and row 2 has neither a date nor a
        // note.
        run({QStringLiteral("create table SALES (ID integer not null, CUSTOMER varchar(20), CODE char(3), "
                            "AMOUNT numeric(10,2), SOLD date, NOTE blob sub_type text)"),
             QStringLiteral("insert into SALES values (1, 'Durand', 'A', 10.50, date '2026-01-05', 'first')"),
             QStringLiteral("insert into SALES values (2, 'Martin', 'B', 20.00, null, null)"),
             QStringLiteral("insert into SALES values (3, 'Durand', 'B', 30.25, date '2026-02-01', null)")});
    }

    void run(const QStringList& statements)
    {
        db::Transaction transaction(&database);
        transaction.start();
        for (const QString& sql : statements) {
            db::Statement statement(&database, &transaction);
            statement.prepare(sql);
            statement.execute();
            // Firebird lets a new table be used only once its creation is committed, so the commit
            // follows each statement rather than the whole list. Retaining keeps the transaction
            // active for the next statement; the plain commit after the loop ends it.
            transaction.commitRetaining();
        }
        transaction.commit();
    }

    QTemporaryDir folder;
    TIBConnection connection;
    db::Database database;
};

} // namespace

TEST_F(EmbeddedDatabaseTest, NamesTheTypesOfQueryFieldsAndCopiesRows)
{
    db::Transaction transaction(&database);
    db::Query query(&database, &transaction);
    query.setSql(QStringLiteral("select ID, CUSTOMER, CODE, AMOUNT, SOLD, NOTE from SALES order by ID"));
    query.open();
    EXPECT_EQ(DataSetHelpers::GetFieldTypeText(*query.fieldByName(QStringLiteral("ID")), true),
              QStringLiteral("32-bit integer"));
    EXPECT_TRUE(DataSetHelpers::GetFieldTypeText(*query.fieldByName(QStringLiteral("CUSTOMER")), true)
                    .startsWith(QStringLiteral("String(")));
    EXPECT_EQ(DataSetHelpers::GetFieldTypeText(*query.fieldByName(QStringLiteral("SOLD")), true),
              QStringLiteral("Date"));
    EXPECT_EQ(DataSetHelpers::GetFieldTypeText(*query.fieldByName(QStringLiteral("NOTE")), true),
              QStringLiteral("Text memo"));

    // The memo stays out of a copied row, as do null values.
    query.next();
    // The query stood on row 1 after open, so next has moved it to row 2, Martin. SOLD is null
    // there and is left out, which leaves four names. Values share the index of their names, so
    // position 1 is CUSTOMER.
    const RecordValue record = DataSetHelpers::RecordToVariant(query, {}, {});
    EXPECT_EQ(record.names,
              (QStringList{QStringLiteral("ID"), QStringLiteral("CUSTOMER"), QStringLiteral("CODE"),
                           QStringLiteral("AMOUNT")}));
    EXPECT_EQ(record.values.at(1).toString(), QStringLiteral("Martin"));
}

TEST_F(EmbeddedDatabaseTest, PivotsAQuery)
{
    db::Transaction transaction(&database);
    db::Query query(&database, &transaction);
    query.setSql(QStringLiteral("select CUSTOMER, CODE, AMOUNT from SALES order by ID"));
    db::MemTable pivot;
    DataSetHelpers::CreatePivotTable(QStringLiteral("CUSTOMER"), QStringLiteral("CODE"), QStringLiteral("AMOUNT"),
                                     pivot, query);
    // Three fields are one for the customers plus one for each distinct code, A and B. The
    // assertion is fatal because the checks below read these fields.
    ASSERT_EQ(pivot.fieldCount(), 3);
    EXPECT_EQ(pivot.field(0)->fieldName(), QStringLiteral("CUSTOMER/CODE"));
    EXPECT_EQ(pivot.recordCount(), 2);
    // The pivot is read without a call to first, so CreatePivotTable has to leave it on its first
    // row. Durand's two source rows, 10.50 under A and 30.25 under B, have become one record.
    EXPECT_EQ(pivot.field(0)->asString(), QStringLiteral("Durand"));
    EXPECT_DOUBLE_EQ(pivot.fieldByName(QStringLiteral("A"))->asDouble(), 10.5);
    EXPECT_DOUBLE_EQ(pivot.fieldByName(QStringLiteral("B"))->asDouble(), 30.25);
    pivot.next();
    // Martin has no row with code A, so that cell stays null instead of becoming 0.
    EXPECT_TRUE(pivot.fieldByName(QStringLiteral("A"))->isNull());
    EXPECT_DOUBLE_EQ(pivot.fieldByName(QStringLiteral("B"))->asDouble(), 20);
}
