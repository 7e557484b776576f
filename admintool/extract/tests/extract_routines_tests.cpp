// Tables of cases for the pure routines: identifier quoting, type texts,
// editing statements, trigger-type texts and flags, and the grant merge.

#include "admintool/extract/grant_merger.h"
#include "admintool/extract/ib_utils.h"
#include "admintool/extract/trigger_types.h"
#include "admintool/extract/type_texts.h"

#include <gtest/gtest.h>

using namespace wyn;

namespace {

TEST(QuoteIdentifierTest, FollowsTheDialectAndDoublesInnerQuotes)
{
    struct Case {
        const char* name;
        int dialect;
        const char* quoted;
        const char* identifierForm;
    };
    // Dialect 3 wraps the name in quotes and doubles the inner ones, keeping case and spaces;
    // dialect 1 gives upper case without quotes. The two functions part only on " padded " in
    // dialect 1, where IdentifierForm also trims the spaces. In dialect 3 an empty name still
    // gives a pair of quotes.
    const Case cases[] = {
        {"Orders", 3, "\"Orders\"", "\"Orders\""},
        {"Orders", 1, "ORDERS", "ORDERS"},
        {"Say \"hi\"", 3, "\"Say \"\"hi\"\"\"", "\"Say \"\"hi\"\"\""},
        {" padded ", 3, "\" padded \"", "\" padded \""},
        {" padded ", 1, " PADDED ", "PADDED"},
        {"", 3, "\"\"", "\"\""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(IBUtils::QuoteIdentifier(QString::fromUtf8(item.name), item.dialect), QString::fromUtf8(item.quoted));
        EXPECT_EQ(IBUtils::IdentifierForm(QString::fromUtf8(item.name), item.dialect),
                  QString::fromUtf8(item.identifierForm));
    }
}

TEST(TypeTextsTest, NumericTypeTextFollowsThePrecisionRule)
{
    struct Case {
        int type;
        int scale;
        int precision;
        int subType;
        bool precisionHolds;
        const char* text;
    };
    // With precisionHolds false the precision follows from the type code: 7 gives 4, 8 gives 9 and
    // 27 gives 15, written as NUMERIC. With it true the passed precision is used, and subType 1 or
    // 2 picks NUMERIC or DECIMAL. Scales come in negative and are printed positive, so 8 with -2
    // becomes NUMERIC(9, 2). Scale 0 gives the plain type name, and the unknown code 99 an empty
    // text.
    const Case cases[] = {
        {8, -2, 0, 0, false, "NUMERIC(9, 2)"},   {8, -2, 10, 2, true, "DECIMAL(10, 2)"},
        {16, -2, 10, 1, true, "NUMERIC(10, 2)"}, {7, -1, 0, 0, false, "NUMERIC(4, 1)"},
        {27, -3, 0, 0, false, "NUMERIC(15, 3)"}, {8, 0, 0, 0, false, "INTEGER"},
        {16, 0, 0, 0, false, "BIGINT"},          {23, 0, 0, 0, false, "BOOLEAN"},
        {35, 0, 0, 0, false, "TIMESTAMP"},       {99, 0, 0, 0, false, ""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(TypeTexts::numericTypeText(item.type, item.scale, item.precision, item.subType, item.precisionHolds),
                  QString::fromLatin1(item.text));
    }
    EXPECT_EQ(TypeTexts::blobSubTypeText(1), QStringLiteral("TEXT"));
    EXPECT_EQ(TypeTexts::blobSubTypeText(8), QStringLiteral("EXTERNAL_FILE_DESCRIPTION"));
    // A subtype without a name in the table falls back to its number, sign included.
    EXPECT_EQ(TypeTexts::blobSubTypeText(0), QStringLiteral("0"));
    EXPECT_EQ(TypeTexts::blobSubTypeText(-5), QStringLiteral("-5"));
}

TEST(TypeTextsTest, SqlTypeNameOfColumnsAndDomains)
{
    db::DatabaseInfo firebird3;
    firebird3.odsMajor = 12;
    firebird3.sqlDialect = 3;
    // Copied after the fields are set, so the two infos differ in dialect alone.
    db::DatabaseInfo dialect1 = firebird3;
    dialect1.sqlDialect = 1;
    struct Case {
        const db::DatabaseInfo* info;
        int type;
        int subType;
        int precision;
        int charLength;
        int scale;
        const char* text;
    };
    // Code 16 without a subtype reads INT64 here, whereas numericTypeText calls it BIGINT. A
    // character length of 0 leaves out the parentheses, as in CHAR, and 25 gives VARCHAR(25). A
    // blob's subtype name comes before the word BLOB, with UNKNOWN for one that has no name. Codes
    // 17 and 23 both read BOOLEAN.
    const Case cases[] = {
        {&firebird3, 8, 1, 9, 0, -2, "NUMERIC(9, 2)"},    {&firebird3, 16, 2, 18, 0, -4, "DECIMAL(18, 4)"},
        {&dialect1, 8, 1, 9, 0, -2, "NUMERIC(9, 2)"},     {&firebird3, 8, 0, 0, 0, 0, "INTEGER"},
        {&firebird3, 27, 0, 0, 0, 0, "DOUBLE PRECISION"}, {&firebird3, 16, 0, 0, 0, 0, "INT64"},
        {&firebird3, 37, 0, 0, 25, 0, "VARCHAR(25)"},     {&firebird3, 14, 0, 0, 0, 0, "CHAR"},
        {&firebird3, 261, 1, 0, 0, 0, "TEXT BLOB"},       {&firebird3, 261, 12, 0, 0, 0, "UNKNOWN BLOB"},
        {&firebird3, 23, 0, 0, 0, 0, "BOOLEAN"},          {&firebird3, 17, 0, 0, 0, 0, "BOOLEAN"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(IBUtils::GetSQLTypeName(*item.info, item.type, item.subType, 0, item.precision, item.charLength,
                                          item.scale),
                  QString::fromLatin1(item.text));
    }
    // The same column as the first row above, now in parts: the precision 9 arrives in length, and
    // the scale -2 is turned into 2.
    const SQLTypeInfo numeric = IBUtils::GetSQLTypeInfo(firebird3, 8, 1, 0, 9, 0, -2);
    EXPECT_EQ(numeric.baseName, QStringLiteral("NUMERIC"));
    EXPECT_EQ(numeric.length, 9);
    EXPECT_EQ(numeric.scale, 2);
    EXPECT_EQ(IBUtils::GetSQLTypeInfo(firebird3, 261, 1, 0, 0, 0, 0).blobSubType, QStringLiteral("TEXT"));
}

TEST(TypeTextsTest, ResultColumnTypeText)
{
    struct Case {
        int sqlType;
        int size;
        unsigned length;
        int scale;
        int subType;
        int dialect;
        const char* text;
    };
    // These are the type codes of a result column, a different numbering from the system table
    // codes used above. Dialect decides code 510: TIMESTAMP in 3, DATE in 1. A scaled 496 becomes
    // NUMERIC or DECIMAL by subType, while a scaled 580 stays INT64. The segment size 80 is part
    // of the blob text and not taken from the row, whose size is 8.
    const Case cases[] = {
        {496, 4, 4, 0, 0, 3, "INTEGER"},
        {496, 4, 4, -2, 1, 3, "NUMERIC(9, 2)"},
        {496, 4, 4, -1, 2, 3, "DECIMAL(9, 1)"},
        {580, 8, 8, -2, 1, 3, "INT64"},
        {480, 8, 8, 0, 0, 3, "DOUBLE PRECISION"},
        {482, 4, 4, 0, 0, 3, "FLOAT"},
        {500, 2, 2, 0, 0, 3, "SMALLINT"},
        {448, 30, 30, 0, 0, 3, "VARCHAR(30)"},
        {452, 3, 3, 0, 0, 3, "CHAR(3)"},
        {510, 8, 8, 0, 0, 3, "TIMESTAMP"},
        {510, 8, 8, 0, 0, 1, "DATE"},
        {520, 8, 8, 0, 1, 3, "BLOB subtype TEXT segment size 80"},
        {560, 4, 4, 0, 0, 3, "TIME"},
        {570, 4, 4, 0, 0, 3, "DATE"},
        {32764, 1, 1, 0, 0, 3, "BOOLEAN"},
        {32766, 0, 0, 0, 0, 3, "UNKNOWN"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        // Built anew for each row, so no field carries over from the row before.
        db::ColumnInfo column;
        column.length = item.length;
        column.scale = item.scale;
        column.subType = item.subType;
        EXPECT_EQ(IBUtils::GetXSQLVarTypeText(item.sqlType, item.size, column, item.dialect),
                  QString::fromLatin1(item.text));
    }
}

TEST(BuildSqlTest, EditingStatementsQuoteEveryNameAndUseOldParameters)
{
    const QStringList fields{QStringLiteral("ID"), QStringLiteral("NAME")};
    struct Case {
        QString actual;
        const char* expected;
    };
    // The third argument is a comma-separated key. Its names go into the where clause as given,
    // without quotes, so "ID,NAME" becomes ID=:"OLD_ID" and NAME=:"OLD_NAME". An empty or blank
    // key falls back to all fields, this time quoted. Update and delete look for the row by its
    // OLD_ values, so an update that changes ID still finds it; refresh uses the current values,
    // without the prefix.
    const Case cases[] = {
        {IBUtils::BuildUpdateSQL(fields, QStringLiteral("ORDERS"), QString()),
         "update \"ORDERS\" set \"ID\"=:\"ID\",\"NAME\"=:\"NAME\" where \"ID\"=:\"OLD_ID\" and \"NAME\"=:\"OLD_NAME\""},
        {IBUtils::BuildUpdateSQL(fields, QStringLiteral("ORDERS"), QStringLiteral("ID")),
         "update \"ORDERS\" set \"ID\"=:\"ID\",\"NAME\"=:\"NAME\" where ID=:\"OLD_ID\""},
        {IBUtils::BuildUpdateSQL(fields, QStringLiteral("ORDERS"), QStringLiteral("   ")),
         "update \"ORDERS\" set \"ID\"=:\"ID\",\"NAME\"=:\"NAME\" where \"ID\"=:\"OLD_ID\" and \"NAME\"=:\"OLD_NAME\""},
        {IBUtils::BuildInsertSQL(fields, QStringLiteral("ORDERS")),
         "insert into \"ORDERS\" (\"ID\",\"NAME\") values (:\"ID\",:\"NAME\")"},
        {IBUtils::BuildDeleteSQL(fields, QStringLiteral("ORDERS"), QStringLiteral("ID,NAME")),
         "delete from \"ORDERS\" where ID=:\"OLD_ID\" and NAME=:\"OLD_NAME\""},
        {IBUtils::BuildRefreshSQL(fields, QStringLiteral("ORDERS"), QStringLiteral("ID")),
         "select \"ID\",\"NAME\" from \"ORDERS\" where ID=:ID"},
        {IBUtils::BuildRefreshSQL(fields, QStringLiteral("Or\"ders"), QString()),
         "select \"ID\",\"NAME\" from \"Or\"\"ders\" where \"ID\"=:\"ID\" and \"NAME\"=:\"NAME\""},
    };
    for (const Case& item : cases)
        EXPECT_EQ(item.actual.toStdString(), item.expected);
}

TEST(TriggerTypesTest, TextsOfEveryCodeFamily)
{
    struct Case {
        qint64 code;
        const char* text;
    };
    // Codes 1 to 114 decode from code + 1: the lowest bit is 0 for BEFORE and 1 for AFTER, and
    // each further pair of bits is 1 for insert, 2 for update or 3 for delete. 28 + 1 = 29 is
    // binary 11 10 1: AFTER, UPDATE, DELETE. From 8192 the codes simply count events. DDL codes
    // start at 16384 with one bit per statement and bit 0 for AFTER: 16451 is 16384 + 64 + 2 + 1.
    // The last two need Q_INT64_C for their size.
    const Case cases[] = {
        {0, ""},
        {1, "BEFORE INSERT"},
        {2, "AFTER INSERT"},
        {3, "BEFORE UPDATE"},
        {4, "AFTER UPDATE"},
        {5, "BEFORE DELETE"},
        {6, "AFTER DELETE"},
        {17, "BEFORE INSERT OR UPDATE"},
        {18, "AFTER INSERT OR UPDATE"},
        {25, "BEFORE INSERT OR DELETE"},
        {28, "AFTER UPDATE OR DELETE"},
        {113, "BEFORE INSERT OR UPDATE OR DELETE"},
        {114, "AFTER INSERT OR UPDATE OR DELETE"},
        {8192, "ON CONNECT"},
        {8193, "ON DISCONNECT"},
        {8194, "ON TRANSACTION START"},
        {8195, "ON TRANSACTION COMMIT"},
        {8196, "ON TRANSACTION ROLLBACK"},
        {16386, "BEFORE CREATE TABLE"},
        {16451, "AFTER CREATE TABLE OR DROP PROCEDURE"},
        {Q_INT64_C(9223372036854767614), "BEFORE ANY DDL STATEMENT"},
        {Q_INT64_C(9223372036854767615), "AFTER ANY DDL STATEMENT"},
    };
    for (const Case& item : cases)
        EXPECT_EQ(TriggerTypes::GetTriggerTypeText(item.code).toStdString(), item.text) << item.code;
}

TEST(TriggerTypesTest, DecodedFlags)
{
    struct Case {
        qint64 code;
        TTriggerTypeFlags flags;
    };
    // Takes the flags as before and after pairs in the order insert, update, delete, which is how
    // the rows below have to be read.
    auto flags = [](bool bi, bool ai, bool bu, bool au, bool bd, bool ad) {
        TTriggerTypeFlags result;
        result.BeforeInsert = bi;
        result.AfterInsert = ai;
        result.BeforeUpdate = bu;
        result.AfterUpdate = au;
        result.BeforeDelete = bd;
        result.AfterDelete = ad;
        return result;
    };
    const Case cases[] = {
        {0, flags(false, false, false, false, false, false)},    {1, flags(true, false, false, false, false, false)},
        {6, flags(false, false, false, false, false, true)},     {17, flags(true, false, true, false, false, false)},
        {28, flags(false, false, false, true, false, true)},     {113, flags(true, false, true, false, true, false)},
        {8192, flags(false, false, false, false, false, false)},
    };
    for (const Case& item : cases) {
        TTriggerTypeFlags decoded;
        // Set beforehand so that a decoder which merely adds flags would fail: code 1 must come
        // back with BeforeInsert alone.
        decoded.AfterDelete = true; // cleared first
        TriggerTypes::DecodeTriggerType(item.code, decoded);
        EXPECT_TRUE(decoded == item.flags) << item.code;
    }
}

// Builds one privilege row as the merger receives it. Without a field the row covers the whole
// table: fieldNull is true and the name a null string. The default userType 8 is a plain user,
// which the statements name without quotes or keyword.
PrivilegeRow row(const char* user, const char* privilege, int grantOption = 0, const char* field = nullptr,
                 int userType = 8)
{
    PrivilegeRow result;
    result.user = QString::fromLatin1(user);
    result.privilege = QString::fromLatin1(privilege);
    result.grantOption = grantOption;
    result.fieldNull = field == nullptr;
    result.fieldName = field ? QString::fromLatin1(field) : QString();
    result.userType = userType;
    return result;
}

TEST(GrantMergerTest, RowsMergeIntoStatements)
{
    struct Case {
        const char* what;
        std::vector<PrivilegeRow> rows;
        QStringList statements;
    };
    // The order of rows matters. Table and column privileges share a statement for the first
    // grantee, but once ANN has come before him, JOE gets one for each. The order inside a
    // statement is fixed instead: DELETE, INSERT, SELECT, UPDATE, REFERENCES. Views, triggers and
    // procedures are named with their kind, while grantee type 13 is quoted without a keyword.
    const Case cases[] = {
        {"privileges in the fixed order",
         {row("JOE", "S"), row("JOE", "I")},
         {QStringLiteral("GRANT INSERT, SELECT ON \"T\" TO JOE;")}},
        {"all privileges",
         {row("JOE", "U"), row("JOE", "R"), row("JOE", "D"), row("JOE", "S"), row("JOE", "I")},
         {QStringLiteral("GRANT DELETE, INSERT, SELECT, UPDATE, REFERENCES ON \"T\" TO JOE;")}},
        {"first grantee: table and column rows merge",
         {row("JOE", "S"), row("JOE", "U", 0, "C")},
         {QStringLiteral("GRANT SELECT, UPDATE (\"C\") ON \"T\" TO JOE;")}},
        {"later grantee: table and column rows split",
         {row("ANN", "S"), row("JOE", "S"), row("JOE", "U", 0, "C")},
         {QStringLiteral("GRANT SELECT ON \"T\" TO ANN;"), QStringLiteral("GRANT SELECT ON \"T\" TO JOE;"),
          QStringLiteral("GRANT UPDATE (\"C\") ON \"T\" TO JOE;")}},
        {"same column, two privileges keep the column on each",
         {row("JOE", "U", 0, "C"), row("JOE", "R", 0, "C")},
         {QStringLiteral("GRANT UPDATE (\"C\"), REFERENCES (\"C\") ON \"T\" TO JOE;")}},
        {"grant option splits, without first",
         {row("JOE", "S", 0), row("JOE", "S", 1)},
         {QStringLiteral("GRANT SELECT ON \"T\" TO JOE;"),
          QStringLiteral("GRANT SELECT ON \"T\" TO JOE WITH GRANT OPTION;")}},
        {"grantee kinds",
         {row("V1", "S", 0, nullptr, 1), row("TR", "S", 0, nullptr, 2), row("P", "S", 0, nullptr, 5),
          row("Clerk", "S", 0, nullptr, 13)},
         {QStringLiteral("GRANT SELECT ON \"T\" TO VIEW \"V1\";"),
          QStringLiteral("GRANT SELECT ON \"T\" TO TRIGGER \"TR\";"),
          QStringLiteral("GRANT SELECT ON \"T\" TO PROCEDURE \"P\";"),
          QStringLiteral("GRANT SELECT ON \"T\" TO \"Clerk\";")}},
        {"execute and unknown letters name nothing",
         {row("JOE", "X"), row("JOE", "S")},
         {QStringLiteral("GRANT SELECT ON \"T\" TO JOE;")}},
        {"no rows", {}, {}},
    };
    // One merger serves all the cases, so "first grantee" has to be counted anew in each call: the
    // third case still merges although others ran before it.
    const GrantMerger merger(3);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        EXPECT_EQ(merger.merge(QStringLiteral("T"), item.rows, QStringLiteral(";")), item.statements);
    }
}

TEST(GrantMergerTest, GrantsOnRoutinesSequencesAndExceptions)
{
    const GrantMerger merger(3);
    struct Case {
        int objectType;
        PrivilegeRow grantee;
        const char* text;
    };
    // objectType picks the kind of object and userType the kind of grantee, and both use the same
    // numbers: 15 is FUNCTION and 18 is PACKAGE on either side. The letter X gives EXECUTE and G
    // gives USAGE. A grantOption of 1 adds WITH GRANT OPTION before the terminator.
    const Case cases[] = {
        {5, row("JOE", "X", 1), "GRANT EXECUTE ON PROCEDURE \"P\" TO JOE WITH GRANT OPTION;"},
        {15, row("CLERK", "X", 0, nullptr, 13), "GRANT EXECUTE ON FUNCTION \"P\" TO \"CLERK\";"},
        {18, row("F", "X", 0, nullptr, 15), "GRANT EXECUTE ON PACKAGE \"P\" TO FUNCTION \"F\";"},
        {14, row("PK", "G", 0, nullptr, 18), "GRANT USAGE ON SEQUENCE \"P\" TO PACKAGE \"PK\";"},
        {7, row("JOE", "G"), "GRANT USAGE ON EXCEPTION \"P\" TO JOE;"},
    };
    // All the rows grant on the same name, P, so the texts differ only through the object type and
    // the grantee row.
    for (const Case& item : cases)
        EXPECT_EQ(
            merger.objectGrant(item.objectType, QStringLiteral("P"), item.grantee, QStringLiteral(";")).toStdString(),
            item.text);
}

} // namespace
