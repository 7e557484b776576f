// What a script must carry for the database it replays into to behave as the
// original: the collation a computed text column compares by, and the
// descriptions of the objects a single-object script holds.

#include "admintool/extract/qib_extract.h"
#include "admintool/extract/tests/extract_fixture.h"

#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

using namespace wyn;
using wyn::test::ExtractFixtureDatabase;

namespace {

QStringList extractedLines(db::Database& database, TExtractObjectTypes type, const QString& name = QString(),
                           TExtractTypes types = {})
{
    TQIBExtract extraction(&database);
    extraction.ExtractObject(type, name, types);
    // Splitting on CRLF keeps a bare \n inside its entry, so multi-line source text stays one
    // element. A script that ended in CRLF would give an empty last element.
    return extraction.text().split(QStringLiteral("\r\n"));
}

QString wholeScript(db::Database& database)
{
    TQIBExtract extraction(&database);
    extraction.ExtractObject(TExtractObjectTypes::eoDatabase);
    return extraction.text();
}

// The first column of the first row, NULL as an invalid QVariant.
QVariant firstValue(db::Database& database, const QString& sql, const QVariantMap& params = {})
{
    // Declared before the query so that it is destroyed after it: the query never outlives the
    // transaction it runs in.
    db::Transaction transaction(&database);
    db::Query query(&database, &transaction);
    query.setSql(sql);
    for (auto param = params.cbegin(); param != params.cend(); ++param)
        query.setParam(param.key(), param.value());
    query.open();
    // eof() is tested first, so field(0) is read only when there is a row. An empty result and a
    // NULL both come back as an invalid QVariant, and the value is taken before the query closes.
    const QVariant value = query.eof() || query.field(0)->isNull() ? QVariant() : query.field(0)->value();
    query.close();
    return value;
}

// A column's collation is read from the RDB$FIELDS row its RDB$FIELD_SOURCE points to, which
// exists for computed columns too. Both names are compared as stored, so an unquoted BOOKS must be
// passed in upper case.
QVariant columnCollation(db::Database& database, const QString& table, const QString& column)
{
    return firstValue(database,
                      QStringLiteral("SELECT FLD.RDB$COLLATION_ID FROM RDB$RELATION_FIELDS RFR JOIN RDB$FIELDS FLD ON "
                                     "FLD.RDB$FIELD_NAME = RFR.RDB$FIELD_SOURCE WHERE RFR.RDB$RELATION_NAME = :T AND "
                                     "RFR.RDB$FIELD_NAME = :C"),
                      {{QStringLiteral("T"), table}, {QStringLiteral("C"), column}});
}

// Matches at the very start of a line, so an indented line or one that merely mentions the text is
// left out. The order of the script is kept.
QStringList linesStartingWith(const QStringList& lines, const QString& start)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(start))
            found << line;
    return found;
}

// Computed text columns over columns of several collations: each replays
// into a fresh database with the collation it had, and compares by it.
TEST(ComputedColumnCollationTest, ReplaysWithTheCollationItComparesBy)
{
    ExtractFixtureDatabase original;
    // TITLE gets its collation through a domain, LATIN through its own declaration, and PLAIN has
    // its character set's default, so the computed columns below inherit from different sources.
    original.runScript(QStringLiteral("CREATE DOMAIN D_TITLE AS VARCHAR(40) CHARACTER SET UTF8 COLLATE UNICODE_CI_AI;\n"
                                      "CREATE DOMAIN D_PLAIN AS VARCHAR(40) CHARACTER SET UTF8;\n"
                                      "CREATE TABLE BOOKS (ID INTEGER, TITLE D_TITLE, PLAIN D_PLAIN, "
                                      "LATIN VARCHAR(10) CHARACTER SET ISO8859_1 COLLATE FR_FR,\n"
                                      "  LABEL COMPUTED BY (UPPER(TITLE) || ' #' || ID),\n"
                                      "  PLAIN_LABEL COMPUTED BY (PLAIN || '!'),\n"
                                      "  LATIN_LABEL COMPUTED BY (LATIN || '-'),\n"
                                      "  FORCED COMPUTED BY ((PLAIN || '?') COLLATE UNICODE_CI),\n"
                                      "  TYPED VARCHAR(60) CHARACTER SET UTF8 COMPUTED BY (TITLE || ''));\n"
                                      "INSERT INTO BOOKS (ID, TITLE, PLAIN, LATIN) VALUES (1, 'Été', 'Été', 'a');\n"
                                      "COMMIT;\n"));
    const QString script = wholeScript(original.database());
    const QStringList lines = script.split(QStringLiteral("\r\n"));

    struct Case {
        const char* column;
        const char* line; // as the script writes it
    };
    // Two forms are expected. Where the expression's collation is not the default, the whole
    // expression is wrapped and given COLLATE, with no type. Where it is the default, the type is
    // written instead: PLAIN_LABEL is VARCHAR(41), 40 characters of PLAIN plus one for '!'. TYPED
    // is the last column and so has no closing comma.
    const Case cases[] = {
        {"LABEL", "  \"LABEL\"\tCOMPUTED BY ((UPPER(TITLE) || ' #' || ID) COLLATE UNICODE_CI_AI),"},
        {"PLAIN_LABEL", "  \"PLAIN_LABEL\"\tVARCHAR(41) CHARACTER SET UTF8 COMPUTED BY (PLAIN || '!'),"},
        {"LATIN_LABEL", "  \"LATIN_LABEL\"\tCOMPUTED BY ((LATIN || '-') COLLATE FR_FR),"},
        // Already collated as a whole: written as it stands, not collated twice.
        {"FORCED", "  \"FORCED\"\tCOMPUTED BY ((PLAIN || '?') COLLATE UNICODE_CI),"},
        // A declared type gave the character set's default collation.
        {"TYPED", "  \"TYPED\"\tVARCHAR(60) CHARACTER SET UTF8 COMPUTED BY (TITLE || '')"},
    };
    ExtractFixtureDatabase copy(QStringLiteral("copy.fdb"));
    // Fatal on failure, because the queries below need BOOKS to exist in the copy; the script is
    // printed to show which statement was refused.
    ASSERT_NO_THROW(copy.runScript(script)) << script.toStdString();
    for (const Case& item : cases) {
        const QString column = QString::fromLatin1(item.column);
        EXPECT_TRUE(lines.contains(QString::fromUtf8(item.line))) << item.line << "\n" << script.toStdString();
        // The id found in the original is the expected value, so no collation id is written into
        // the test.
        const QVariant collation = columnCollation(original.database(), QStringLiteral("BOOKS"), column);
        EXPECT_EQ(columnCollation(copy.database(), QStringLiteral("BOOKS"), column).toString().toStdString(),
                  collation.toString().toStdString())
            << item.column;
    }
    // The loop above would also pass if both databases had the default collation, id 0, or none at
    // all, since an invalid QVariant converts to 0. This shows that LABEL really has another one.
    EXPECT_NE(columnCollation(original.database(), QStringLiteral("BOOKS"), QStringLiteral("LABEL")).toInt(), 0);

    // Replayed, the label still compares without case or accents.
    copy.runScript(QStringLiteral("INSERT INTO BOOKS (ID, TITLE, PLAIN, LATIN) VALUES (1, 'Été', 'Été', 'a');\n"
                                  "COMMIT;\n"));
    // The stored label is the upper-cased title with its number, 'ÉTÉ #1', and it equals 'ete #1'
    // only under a collation that ignores case and accents. A count of exactly 1 also means the
    // replayed script brought no copy of the row itself.
    EXPECT_EQ(firstValue(copy.database(), QStringLiteral("SELECT COUNT(*) FROM BOOKS WHERE LABEL = 'ete #1'")).toInt(),
              1);

    // And the replayed database extracts to the same script.
    const QStringList again = wholeScript(copy.database()).split(QStringLiteral("\r\n"));
    // Fatal, because the loop indexes both lists by the same line number and would run past the
    // end of a shorter one.
    ASSERT_EQ(again.size(), lines.size());
    // The line with CREATE DATABASE is left out of the comparison because the two databases lie at
    // different paths.
    for (int line = 0; line < lines.size(); ++line)
        if (!lines.at(line).startsWith(QStringLiteral("/* CREATE DATABASE '")))
            EXPECT_EQ(again.at(line).toStdString(), lines.at(line).toStdString());
}

// Google Test builds a new object for each TEST_F, so each test starts from its own freshly filled
// database.
class SingleObjectDescriptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString script = ExtractFixtureDatabase::readTestFile(QStringLiteral("quoted_names.sql"));
        // readTestFile returns an empty string when the file can't be opened, so this catches a
        // missing file. A fatal failure in SetUp keeps the test body from running.
        ASSERT_FALSE(script.isEmpty());
        fixture.runScript(script);
        // Runs second because its comments name "lower view" and "lower table", which the first
        // script must have created. SET TERM lets the function body hold semicolons without ending
        // the statement. UNNOTED gets no description on purpose, so the tests can see that nothing
        // is written for it.
        fixture.runScript(
            QStringLiteral("SET TERM ^ ;\n"
                           "CREATE FUNCTION \"twice\" (\"the value\" INTEGER, UNNOTED INTEGER) RETURNS INTEGER AS\n"
                           "BEGIN\n  RETURN \"the value\" * 2;\nEND^\n"
                           "SET TERM ; ^\n"
                           "COMMENT ON FUNCTION \"twice\" IS 'doubles';\n"
                           "COMMENT ON FUNCTION PARAMETER \"twice\".\"the value\" IS 'what is doubled';\n"
                           "COMMENT ON COLUMN \"lower view\".CALC IS 'a view column';\n"
                           "COMMENT ON COLUMN \"lower table\".TOTAL IS 'it''s the total';\n"
                           "COMMIT;\n"));
    }
    ExtractFixtureDatabase fixture;
};

// Each script of one object ends with the descriptions of what it holds, the
// object's own and those of its columns or parameters, and none of another
// object's.
TEST_F(SingleObjectDescriptionsTest, TheScriptOfOneObjectCarriesItsDescriptions)
{
    struct Case {
        TExtractObjectTypes type;
        const char* name;
        TExtractTypes types;
        QStringList comments;
    };
    // An empty comments list means that no description and no heading may appear. Names written
    // unquoted in SetUp, such as TOTAL, come out quoted, and an apostrophe is doubled again. The
    // descriptions of the table's index and trigger are expected only when etIndex and etTrigger
    // are passed. "twice" and "my udf" share eoFunction but differ in their statement: FUNCTION
    // against EXTERNAL FUNCTION.
    const Case cases[] = {
        {TExtractObjectTypes::eoTable,
         "lower table",
         {},
         {"COMMENT ON TABLE \"lower table\" IS 'a table''s note';",
          "COMMENT ON COLUMN \"lower table\".\"blank col\" IS 'a column';",
          "COMMENT ON COLUMN \"lower table\".\"TOTAL\" IS 'it''s the total';"}},
        {TExtractObjectTypes::eoTable,
         "lower table",
         {etIndex, etTrigger},
         {"COMMENT ON TABLE \"lower table\" IS 'a table''s note';",
          "COMMENT ON COLUMN \"lower table\".\"blank col\" IS 'a column';",
          "COMMENT ON COLUMN \"lower table\".\"TOTAL\" IS 'it''s the total';",
          "COMMENT ON INDEX \"lower index\" IS 'an index';", "COMMENT ON TRIGGER \"lower trigger\" IS 'a trigger';"}},
        {TExtractObjectTypes::eoTable, "Mixed Table", {}, {}},
        {TExtractObjectTypes::eoView,
         "lower view",
         {},
         {"COMMENT ON VIEW \"lower view\" IS 'a view';",
          "COMMENT ON COLUMN \"lower view\".\"CALC\" IS 'a view column';"}},
        {TExtractObjectTypes::eoProcedure,
         "mixed Proc",
         {},
         {"COMMENT ON PROCEDURE \"mixed Proc\" IS 'a procedure';",
          "COMMENT ON PROCEDURE PARAMETER \"mixed Proc\".\"in Param\" IS 'an input';",
          "COMMENT ON PROCEDURE PARAMETER \"mixed Proc\".\"out value\" IS 'an output';"}},
        {TExtractObjectTypes::eoFunction,
         "twice",
         {},
         {"COMMENT ON FUNCTION \"twice\" IS 'doubles';",
          "COMMENT ON FUNCTION PARAMETER \"twice\".\"the value\" IS 'what is doubled';"}},
        {TExtractObjectTypes::eoFunction, "my udf", {}, {"COMMENT ON EXTERNAL FUNCTION \"my udf\" IS 'a function';"}},
        {TExtractObjectTypes::eoDomain, "lower domain", {}, {"COMMENT ON DOMAIN \"lower domain\" IS 'a domain';"}},
        {TExtractObjectTypes::eoGenerator, "lower gen", {}, {"COMMENT ON GENERATOR \"lower gen\" IS 'a generator';"}},
        {TExtractObjectTypes::eoException,
         "mixed Exception",
         {},
         {"COMMENT ON EXCEPTION \"mixed Exception\" IS 'an exception';"}},
        {TExtractObjectTypes::eoRole, "mixed Role", {}, {"COMMENT ON ROLE \"mixed Role\" IS 'a role';"}},
        {TExtractObjectTypes::eoRole, "lower role", {}, {}},
        {TExtractObjectTypes::eoTrigger, "lower trigger", {}, {"COMMENT ON TRIGGER \"lower trigger\" IS 'a trigger';"}},
        {TExtractObjectTypes::eoIndexes, "lower index", {}, {"COMMENT ON INDEX \"lower index\" IS 'an index';"}},
        {TExtractObjectTypes::eoBLOBFilter, "my filter", {}, {"COMMENT ON FILTER \"my filter\" IS 'a filter';"}},
        // A list of every object of a kind carries all their descriptions.
        {TExtractObjectTypes::eoRole, "", {}, {"COMMENT ON ROLE \"mixed Role\" IS 'a role';"}},
    };
    for (const Case& item : cases) {
        const QString name = QString::fromUtf8(item.name);
        const QStringList lines = extractedLines(fixture.database(), item.type, name, item.types);
        // Adds the whole extracted script to any failure message of this round.
        SCOPED_TRACE(lines.join(QLatin1Char('\n')).toStdString());
        const std::string expected = item.comments.join(QLatin1Char('\n')).toStdString();
        // Joining both lists into one string checks number, order and wording together: a missing,
        // extra or misplaced comment makes the strings differ.
        EXPECT_EQ(linesStartingWith(lines, QStringLiteral("COMMENT ON ")).join(QLatin1Char('\n')).toStdString(),
                  expected)
            << item.name;
        // indexOf gives -1 when the heading is absent, which is what an object without
        // descriptions must show.
        const int heading = int(lines.indexOf(QStringLiteral("/* Descriptions */")));
        if (item.comments.isEmpty()) {
            EXPECT_EQ(heading, -1) << item.name;
            continue;
        }
        // After the object's statements, under their heading, to the end.
        ASSERT_GT(heading, 0) << item.name;
        // Takes everything after the heading up to the end, so a statement or even an empty line
        // following the last description would fail here, though the filter above would let it
        // pass.
        EXPECT_EQ(lines.mid(heading + 1).join(QLatin1Char('\n')).toStdString(), expected) << item.name;
    }
}

// The script of one table, replayed into an empty database, gives the table
// and its columns their descriptions again; that of a procedure its own and
// its parameters'.
TEST_F(SingleObjectDescriptionsTest, AReplayedObjectScriptGivesBackTheDescriptions)
{
    TQIBExtract table(&fixture.database());
    table.ExtractObject(TExtractObjectTypes::eoTable, QStringLiteral("lower table"));
    TQIBExtract procedure(&fixture.database());
    procedure.ExtractObject(TExtractObjectTypes::eoProcedure, QStringLiteral("mixed Proc"));

    // Starts empty, so the table's script has to replay without anything else from the fixture.
    // The procedure's script follows into the same database.
    ExtractFixtureDatabase copy(QStringLiteral("copy.fdb"));
    ASSERT_NO_THROW(copy.runScript(table.text())) << table.text().toStdString();
    ASSERT_NO_THROW(copy.runScript(procedure.text())) << procedure.text().toStdString();
    struct Case {
        const char* sql;
        const char* name;
        const char* description;
    };
    // The owner's name is fixed in the SQL where one is needed, which leaves :N as the single
    // parameter of all the queries. "a table's note" is expected with one apostrophe: the script
    // doubles it inside the literal, and replaying must undo that.
    const Case cases[] = {
        {"SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N", "lower table", "a table's note"},
        {"SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'lower table' AND "
         "RDB$FIELD_NAME = :N",
         "blank col", "a column"},
        {"SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'lower table' AND "
         "RDB$FIELD_NAME = :N",
         "TOTAL", "it's the total"},
        {"SELECT RDB$DESCRIPTION FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = :N", "mixed Proc", "a procedure"},
        {"SELECT RDB$DESCRIPTION FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = 'mixed Proc' AND "
         "RDB$PARAMETER_NAME = :N",
         "out value", "an output"},
    };
    // A description that was lost reads as an invalid QVariant and turns into an empty string,
    // which matches none of the expected texts.
    for (const Case& item : cases)
        EXPECT_EQ(firstValue(copy.database(), QString::fromLatin1(item.sql),
                             {{QStringLiteral("N"), QString::fromLatin1(item.name)}})
                      .toString()
                      .toStdString(),
                  item.description)
            << item.name;
}

} // namespace
