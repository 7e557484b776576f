// The extraction on a real embedded database: the fixture schema's whole
// script against its golden file, single objects, table data, and the round
// trip (extract, replay into a fresh database, extract again).

#include "admintool/extract/qib_extract.h"
#include "admintool/extract/tests/extract_fixture.h"

#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace wyn;
using wyn::test::ExtractFixtureDatabase;

namespace {

// The header line names the database file, which differs from run to run.
QString withoutHeaderPath(QString script)
{
    // The character class stops at the closing apostrophe, so the path alone is masked and the
    // rest of the header line is still compared.
    script.replace(QRegularExpression(QStringLiteral("CREATE DATABASE '[^']*'")),
                   QStringLiteral("CREATE DATABASE '<file>'"));
    // The extraction writes CRLF between its lines, while the golden texts are compared with plain
    // LF.
    return script.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Runs one extraction on a new TQIBExtract, so nothing from an earlier call can show up in the
// text. The empty default name asks for every object of the kind, and the empty type set for no
// dependent objects.
QString extract(db::Database& database, TExtractObjectTypes type, const QString& name = QString(),
                TExtractTypes types = {})
{
    TQIBExtract extraction(&database);
    extraction.ExtractObject(type, name, types);
    return extraction.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// With WYN_UPDATE_GOLDEN in the environment, the golden file is first overwritten with the actual
// text and then read back for the comparison, so an update run also checks that the text survives
// being stored. The variable only has to be set: a value of 0 switches updating on too.
void expectGolden(const QString& fileName, const QString& actual)
{
    if (qEnvironmentVariableIsSet("WYN_UPDATE_GOLDEN"))
        ExtractFixtureDatabase::writeTestFile(fileName, actual);
    EXPECT_EQ(actual.toStdString(), ExtractFixtureDatabase::readTestFile(fileName).toStdString())
        << "golden file " << fileName.toStdString();
}

// GoogleTest builds a new object of this class for each test, so the fixture script is run again
// every time and a test may insert rows or disconnect without regard to the others.
class ExtractDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString script = ExtractFixtureDatabase::readTestFile(QStringLiteral("fixture.sql"));
        // A fatal failure in SetUp keeps the test body from running, so an empty script is
        // reported here instead of as a series of golden mismatches against a bare database.
        ASSERT_FALSE(script.isEmpty());
        fixture.runScript(script);
    }
    ExtractFixtureDatabase fixture;
};

TEST_F(ExtractDatabaseTest, WholeDatabaseMatchesItsGoldenScript)
{
    // The raw text goes straight to withoutHeaderPath, which converts the line ends itself; the
    // extract helper would leave the run-dependent path in place.
    TQIBExtract extraction(&fixture.database());
    extraction.ExtractObject(TExtractObjectTypes::eoDatabase);
    expectGolden(QStringLiteral("whole_database.sql"), withoutHeaderPath(extraction.text()));
}

TEST_F(ExtractDatabaseTest, ObjectsMatchTheirExpectedTexts)
{
    // One extraction request and the file that holds its expected text. The strings are plain
    // ASCII, so fromLatin1 converts them without loss.
    struct Case {
        TExtractObjectTypes type;
        const char* name;
        TExtractTypes types;
        const char* goldenFile;
    };
    // An empty name takes all objects of the kind. In the eoDomain row the name is that of a
    // table: etTable turns the request into the domains used by ORDER_LINES. Names are given in
    // their stored case, as with Orders next to CUSTOMERS.
    const Case cases[] = {
        {TExtractObjectTypes::eoTable,
         "CUSTOMERS",
         {etDomain, etIndex, etForeign, etCheck, etTrigger, etGrant},
         "table_customers.sql"},
        {TExtractObjectTypes::eoTable, "Orders", {etIndex, etForeign, etCheck, etTrigger, etGrant}, "table_orders.sql"},
        {TExtractObjectTypes::eoView, "V_TOTALS", {etGrant}, "view_totals.sql"},
        {TExtractObjectTypes::eoProcedure, "ORDER_TOTAL", {etGrant}, "procedure_order_total.sql"},
        {TExtractObjectTypes::eoProcedure, "CALLER", {etAlterProc}, "procedure_caller_alter.sql"},
        {TExtractObjectTypes::eoFunction, "DOUBLED", {}, "function_doubled.sql"},
        {TExtractObjectTypes::eoTrigger, "", {}, "triggers.sql"},
        {TExtractObjectTypes::eoGenerator, "", {}, "generators.sql"},
        {TExtractObjectTypes::eoException, "", {}, "exceptions.sql"},
        {TExtractObjectTypes::eoRole, "", {}, "roles.sql"},
        {TExtractObjectTypes::eoDomain, "ORDER_LINES", {etTable}, "domains_of_order_lines.sql"},
        {TExtractObjectTypes::eoChecks, "", {}, "checks.sql"},
    };
    for (const Case& item : cases) {
        // A mismatch does not end the loop, as expectGolden uses EXPECT, so the trace tells which
        // of the cases failed.
        SCOPED_TRACE(item.goldenFile);
        expectGolden(QString::fromLatin1(item.goldenFile),
                     extract(fixture.database(), item.type, QString::fromLatin1(item.name), item.types));
    }
}

// Checks single items with their exact line ends and tabs. The golden comparisons can't see a
// change from CRLF to LF, since they normalise line ends first.
TEST_F(ExtractDatabaseTest, KeyTextsAreWrittenToTheCharacter)
{
    TQIBExtract extraction(&fixture.database());
    extraction.ExtractObject(TExtractObjectTypes::eoTable, QStringLiteral("Orders"));
    // This reference is read only up to the second ExtractObject; the trigger checks call Items()
    // again to see the new result.
    const QStringList& items = extraction.Items();
    EXPECT_EQ(items.at(0), QStringLiteral("\r\n/* Table: Orders, Owner: SYSDBA */\r\n"));
    EXPECT_EQ(items.at(1), QStringLiteral("CREATE TABLE \"Orders\" "));
    EXPECT_EQ(items.at(2), QStringLiteral("("));
    // A named NOT NULL constraint has to keep its name in the column line, between the type and
    // NOT NULL.
    EXPECT_EQ(items.at(4), QStringLiteral("  \"CUSTOMER_ID\"\tINTEGER CONSTRAINT \"NN_CUSTOMER\" NOT NULL,"));
    // The column is called Quote"Col; inside a quoted identifier the quote is doubled, giving
    // "Quote""Col".
    EXPECT_EQ(items.at(5), QStringLiteral("  \"Quote\"\"Col\"\tVARCHAR(10) CHARACTER SET UTF8,"));
    EXPECT_EQ(items.last(), QStringLiteral(");"));

    extraction.ExtractObject(TExtractObjectTypes::eoTrigger, QStringLiteral("ORDERS_AIUD"));
    EXPECT_TRUE(
        extraction.Items().contains(QStringLiteral("CREATE OR ALTER TRIGGER \"ORDERS_AIUD\" FOR \"Orders\" INACTIVE")));
    EXPECT_TRUE(extraction.Items().contains(QStringLiteral("AFTER INSERT OR UPDATE OR DELETE POSITION 5")));
    // The last item puts the terminator back to a semicolon. The statement doing so still has to
    // end with ^, the terminator in force until then.
    EXPECT_EQ(extraction.Items().last(), QStringLiteral("SET TERM ;^"));
}

TEST_F(ExtractDatabaseTest, DataBecomesInsertStatementsWithPortableLiterals)
{
    // The values cover doubled apostrophes, a leading blank, a number beyond 32 bits, NULLs and a
    // BLOB column. The closing COMMIT makes the rows visible to transactions other than the one
    // that inserted them.
    fixture.runScript(QStringLiteral(
        "INSERT INTO CUSTOMERS (ID, NAME, CODE, ACTIVE, BALANCE, BIG, RATE, CREATED, NOTE) VALUES "
        "(1, 'it''s', 'AB', TRUE, 2.5, 12345678901, 0.125, TIMESTAMP '2026-03-04 05:06:07.1234', 'long text');\n"
        "INSERT INTO CUSTOMERS (ID, NAME, CODE, ACTIVE, BALANCE, BIG, RATE, CREATED) VALUES "
        "(2, ' lead', NULL, FALSE, 0, NULL, NULL, NULL);\n"
        "INSERT INTO \"Orders\" VALUES (7, 1, NULL, 10.50, DATE '2026-12-31', TIME '23:59:58.5');\nCOMMIT;\n"));
    const QString customers = extract(fixture.database(), TExtractObjectTypes::eoData, QStringLiteral("CUSTOMERS"));
    // Numbers are written with the scale of their column, so 2.5 becomes 2.50 and 0 becomes 0.00.
    // NOTE is missing from both column lists and is named in the leading comment instead. The last
    // statement has no line end after it.
    EXPECT_EQ(customers.toStdString(),
              "/* BLOB and ARRAY columns not written: \"NOTE\" */\n"
              "INSERT INTO \"CUSTOMERS\" (\"ID\", \"NAME\", \"CODE\", \"ACTIVE\", \"BALANCE\", \"BIG\", \"RATE\", "
              "\"CREATED\") "
              "VALUES (1, 'it''s', 'AB', TRUE, 2.50, 12345678901, 0.125, '2026-03-04 05:06:07.1230');\n"
              "INSERT INTO \"CUSTOMERS\" (\"ID\", \"NAME\", \"CODE\", \"ACTIVE\", \"BALANCE\", \"BIG\", \"RATE\", "
              "\"CREATED\") "
              "VALUES (2, ' lead', 'NONE', FALSE, 0.00, NULL, NULL, NULL);");
    // Dates and times come out as plain quoted strings without the DATE or TIME keyword, and
    // fractions of a second are padded to four digits: .5 becomes .5000. Without a BLOB or ARRAY
    // column there is no leading comment.
    const QString orders = extract(fixture.database(), TExtractObjectTypes::eoData, QStringLiteral("Orders"));
    EXPECT_EQ(orders.toStdString(),
              "INSERT INTO \"Orders\" (\"ORDER_ID\", \"CUSTOMER_ID\", \"Quote\"\"Col\", \"AMOUNT\", \"SHIPPED\", "
              "\"AT_TIME\") "
              "VALUES (7, 1, NULL, 10.50, '2026-12-31', '23:59:58.5000');");
    // No rows were inserted into ORDER_LINES here, and a table without rows must give an empty
    // text.
    EXPECT_TRUE(extract(fixture.database(), TExtractObjectTypes::eoData, QStringLiteral("ORDER_LINES")).isEmpty());
}

TEST_F(ExtractDatabaseTest, ADisconnectedDatabaseIsConnectedForTheExtractionAndLeftDisconnected)
{
    // Running the fixture script needed a connection, so it is closed explicitly to make the
    // extraction open its own.
    fixture.database().disconnect();
    TQIBExtract extraction(&fixture.database());
    extraction.ExtractObject(TExtractObjectTypes::eoDatabase);
    // The caller's connection state must be restored, yet the text stays readable afterwards, as
    // the next check shows.
    EXPECT_FALSE(fixture.database().connected());
    EXPECT_TRUE(extraction.text().startsWith(QStringLiteral("SET SQL DIALECT 3;\r\n\r\n/* CREATE DATABASE '")));
}

TEST_F(ExtractDatabaseTest, TheScriptReplaysIntoAFreshDatabaseAndExtractsTheSame)
{
    TQIBExtract first(&fixture.database());
    first.ExtractObject(TExtractObjectTypes::eoDatabase);

    // A file name of its own keeps the copy apart from the fixture database while both are open.
    ExtractFixtureDatabase copy(QStringLiteral("copy.fdb"));
    copy.runScript(first.text());
    TQIBExtract second(&copy.database());
    second.ExtractObject(TExtractObjectTypes::eoDatabase);

    QStringList firstLines = first.text().split(QStringLiteral("\r\n"));
    QStringList secondLines = second.text().split(QStringLiteral("\r\n"));
    // Equal line counts are a condition for the loop: it indexes both lists with the same number,
    // and at() needs an index in range.
    ASSERT_EQ(firstLines.size(), secondLines.size());
    int differing = 0;
    for (int line = 0; line < firstLines.size(); ++line) {
        if (firstLines.at(line) == secondLines.at(line))
            continue;
        ++differing;
        EXPECT_TRUE(firstLines.at(line).startsWith(QStringLiteral("/* CREATE DATABASE '")))
            << firstLines.at(line).toStdString() << " / " << secondLines.at(line).toStdString();
    }
    // Exactly one line has to differ. The two databases lie in different files, so a count of 0
    // would mean that the header does not name the file.
    EXPECT_EQ(differing, 1);
}

} // namespace

namespace {

// The lines of two whole-database scripts that differ, the header line that
// names the database file aside.
QStringList differingLines(const QString& first, const QString& second)
{
    // Lines are paired by position, so one added line also makes the lines after it count as
    // different.
    const QStringList firstLines = first.split(QStringLiteral("\r\n"));
    const QStringList secondLines = second.split(QStringLiteral("\r\n"));
    QStringList differing;
    for (int line = 0; line < qMax(firstLines.size(), secondLines.size()); ++line) {
        // value() returns an empty string past the end of a list. With 3 lines against 5, the last
        // two of the longer script are therefore paired with empty text and reported.
        const QString left = firstLines.value(line);
        const QString right = secondLines.value(line);
        if (left != right && !left.startsWith(QStringLiteral("/* CREATE DATABASE '")))
            differing << left + QStringLiteral("  /  ") + right;
    }
    return differing;
}

// Extracts the whole database once per test during set-up. The tests look up single lines in the
// split text, and use the unsplit script for replaying and for failure messages.
class QuotedNamesExtractTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString script = ExtractFixtureDatabase::readTestFile(QStringLiteral("quoted_names.sql"));
        ASSERT_FALSE(script.isEmpty());
        fixture.runScript(script);
        TQIBExtract extraction(&fixture.database());
        extraction.ExtractObject(TExtractObjectTypes::eoDatabase);
        wholeScript = extraction.text();
        lines = extraction.text().split(QStringLiteral("\r\n"));
    }
    ExtractFixtureDatabase fixture;
    QString wholeScript;
    QStringList lines;
};

// contains() compares whole lines, so a missing quote, option or closing semicolon fails the check
// just as a missing statement does. Grantees need quotes as much as objects do, because an
// unquoted name is folded to upper case and can't hold a blank.
TEST_F(QuotedNamesExtractTest, NamesThatNeedQuotesAreQuotedWhereTheyAreWrittenAsRead)
{
    EXPECT_TRUE(lines.contains(QStringLiteral("DECLARE EXTERNAL FUNCTION \"my udf\""))) << wholeScript.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("DECLARE FILTER \"my filter\" INPUT_TYPE 1 OUTPUT_TYPE -4")));
    EXPECT_TRUE(lines.contains(QStringLiteral("GRANT SELECT ON \"lower table\" TO \"mixed User\";")));
    EXPECT_TRUE(lines.contains(QStringLiteral("GRANT INSERT ON \"lower table\" TO \"blank user\" WITH GRANT OPTION;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("GRANT EXECUTE ON PROCEDURE \"mixed Proc\" TO \"lower user\";")));
    EXPECT_TRUE(lines.contains(QStringLiteral("GRANT \"mixed Role\" TO \"mixed User\";")));
    EXPECT_TRUE(lines.contains(QStringLiteral("GRANT \"lower role\" TO \"blank user\" WITH ADMIN OPTION;")));
}

TEST_F(QuotedNamesExtractTest, AComputedColumnKeepsItsTypeAndCharacterSet)
{
    EXPECT_TRUE(lines.contains(QStringLiteral("  \"CALC\"\tNUMERIC(18, 2) COMPUTED BY (TOTAL * 2),")))
        << wholeScript.toStdString();
    // The character set is written even when it is NONE; left out, the replayed column would take
    // the default character set of the new database.
    EXPECT_TRUE(
        lines.contains(QStringLiteral("  \"none calc\"\tVARCHAR(20) CHARACTER SET NONE COMPUTED BY (\"none col\" || "
                                      "\"none col\"),")));
}

TEST_F(QuotedNamesExtractTest, ThePrimaryKeyComesFirstThenUniqueConstraintsByNameOrFirstColumn)
{
    const int table = int(lines.indexOf(QStringLiteral("CREATE TABLE \"lower table\" ")));
    // indexOf gives -1 for a missing line, and the offset below would then pick unrelated lines
    // from the top of the script.
    ASSERT_GE(table, 0);
    // The opening parenthesis and the column lines lie between CREATE TABLE and the first key, so
    // a column added to this table in quoted_names.sql moves the offset of 8. The four lines taken
    // are three keys and the closing parenthesis.
    const QStringList keys = lines.mid(table + 8, 4);
    // An unnamed constraint is sorted by its first column: TOTAL comes before "unique first"
    // because upper-case T precedes lower-case u. Unnamed keys start with a blank, named ones with
    // CONSTRAINT, and the last key has no comma.
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral(" PRIMARY KEY (\"Mixed Key\"),"), QStringLiteral(" UNIQUE (\"TOTAL\"),"),
                           QStringLiteral("CONSTRAINT \"unique first\" UNIQUE (\"blank col\")"), QStringLiteral(");")}))
        << wholeScript.toStdString();
}

TEST_F(QuotedNamesExtractTest, EveryDescriptionBecomesACommentAfterTheObjects)
{
    const int heading = int(lines.indexOf(QStringLiteral("/* Descriptions */")));
    ASSERT_GE(heading, 0) << wholeScript.toStdString();
    // Everything from the heading to the end of the script is compared, so the order of the kinds
    // is fixed and nothing may follow the role comments. The apostrophe in the table's note must
    // come out doubled.
    EXPECT_EQ(lines.mid(heading + 1),
              (QStringList{
                  QStringLiteral("COMMENT ON FILTER \"my filter\" IS 'a filter';"),
                  QStringLiteral("COMMENT ON EXTERNAL FUNCTION \"my udf\" IS 'a function';"),
                  QStringLiteral("COMMENT ON DOMAIN \"lower domain\" IS 'a domain';"),
                  QStringLiteral("COMMENT ON TABLE \"lower table\" IS 'a table''s note';"),
                  QStringLiteral("COMMENT ON VIEW \"lower view\" IS 'a view';"),
                  QStringLiteral("COMMENT ON COLUMN \"lower table\".\"blank col\" IS 'a column';"),
                  QStringLiteral("COMMENT ON INDEX \"lower index\" IS 'an index';"),
                  QStringLiteral("COMMENT ON GENERATOR \"lower gen\" IS 'a generator';"),
                  QStringLiteral("COMMENT ON EXCEPTION \"mixed Exception\" IS 'an exception';"),
                  QStringLiteral("COMMENT ON PROCEDURE \"mixed Proc\" IS 'a procedure';"),
                  QStringLiteral("COMMENT ON PROCEDURE PARAMETER \"mixed Proc\".\"in Param\" IS 'an input';"),
                  QStringLiteral("COMMENT ON PROCEDURE PARAMETER \"mixed Proc\".\"out value\" IS 'an output';"),
                  QStringLiteral("COMMENT ON TRIGGER \"lower trigger\" IS 'a trigger';"),
                  QStringLiteral("COMMENT ON ROLE \"mixed Role\" IS 'a role';"),
              }));
}

TEST_F(QuotedNamesExtractTest, TheWholeDatabaseReplaysWithoutErrorAndExtractsIdentically)
{
    ExtractFixtureDatabase copy(QStringLiteral("copy.fdb"));
    // The assertion ends the test when a statement fails, so a half-built copy is not compared.
    ASSERT_NO_THROW(copy.runScript(wholeScript));
    TQIBExtract second(&copy.database());
    second.ExtractObject(TExtractObjectTypes::eoDatabase);
    // Comparing the joined lines with an empty string makes a failure print the differing lines
    // themselves.
    EXPECT_EQ(differingLines(wholeScript, second.text()).join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace

namespace {

// Names that hold a double quote, keys between quoted tables, named checks,
// a column typed by a quoted domain, a descending index, a view with its own
// column names, an exception raised from a trigger: the script runs back and
// extracts the same.
TEST(QuotedNamesReplayTest, QuotesInsideNamesKeysChecksAndIndicesRunBack)
{
    ExtractFixtureDatabase fixture;
    // Two levels of escaping meet here: \"Parent \"\"P\"\"\" in C++ is "Parent ""P""" in SQL,
    // which names the table Parent "P". Objects are created before their users: the domain before
    // its column, the parent table before the foreign key, the exception before the trigger. SET
    // TERM is needed because the procedure and trigger bodies contain semicolons.
    fixture.runScript(QStringLiteral(
        "CREATE DOMAIN \"say \"\"hi\"\"\" AS INTEGER CHECK (VALUE > 0);\n"
        "CREATE TABLE \"Parent \"\"P\"\"\" (\"Key \"\"K\"\"\" INTEGER NOT NULL PRIMARY KEY, \"v\" \"say \"\"hi\"\"\" "
        "DEFAULT 1);\n"
        "CREATE TABLE \"child\" (ID INTEGER NOT NULL, \"parent key\" INTEGER, \"Amount\" NUMERIC(9, 2), "
        "CONSTRAINT \"pk child\" PRIMARY KEY (ID), "
        "CONSTRAINT \"fk \"\"parent\"\"\" FOREIGN KEY (\"parent key\") REFERENCES \"Parent \"\"P\"\"\" "
        "(\"Key \"\"K\"\"\") ON DELETE CASCADE, "
        "CONSTRAINT \"positive amount\" CHECK (\"Amount\" >= 0));\n"
        "CREATE DESCENDING INDEX \"by \"\"amount\"\"\" ON \"child\" (\"Amount\", ID);\n"
        "CREATE GENERATOR \"gen \"\"g\"\"\";\n"
        "CREATE VIEW \"view \"\"v\"\"\" (\"k\", \"a\") AS SELECT \"parent key\", \"Amount\" FROM \"child\";\n"
        "CREATE EXCEPTION \"ex \"\"e\"\"\" 'it''s wrong';\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE \"proc \"\"p\"\"\" (\"in \"\"x\"\"\" INTEGER) RETURNS (\"out\" INTEGER) AS\n"
        "BEGIN\n  \"out\" = \"in \"\"x\"\"\";\n  SUSPEND;\nEND^\n"
        "CREATE TRIGGER \"trg \"\"t\"\"\" FOR \"child\" ACTIVE BEFORE INSERT POSITION 0 AS\n"
        "BEGIN\n  IF (NEW.\"Amount\" IS NULL) THEN EXCEPTION \"ex \"\"e\"\"\";\nEND^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n"));
    TQIBExtract first(&fixture.database());
    first.ExtractObject(TExtractObjectTypes::eoDatabase);
    ExtractFixtureDatabase copy(QStringLiteral("copy.fdb"));
    // The extracted script is printed on failure, since it is generated and can't be looked up in
    // a file.
    ASSERT_NO_THROW(copy.runScript(first.text())) << first.text().toStdString();
    TQIBExtract second(&copy.database());
    second.ExtractObject(TExtractObjectTypes::eoDatabase);
    EXPECT_EQ(differingLines(first.text(), second.text()).join(QLatin1Char('\n')).toStdString(), "");
    // Two extractions that both dropped the foreign key would still agree, so the reference is
    // also looked for in the text itself.
    EXPECT_TRUE(first.text().contains(QStringLiteral("REFERENCES \"Parent \"\"P\"\"\""))) << first.text().toStdString();
}

} // namespace
