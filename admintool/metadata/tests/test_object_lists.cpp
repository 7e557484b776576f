// The list shapes of the data module over real queries of the fixture.

#include "admintool/metadata/tests/metadata_fixture.h"
#include "admintool/metadata/object_type.h"

#include <gtest/gtest.h>

namespace wyn::test {
namespace {

// The fixture is built once for the suite and shared. Many tests select literals from
// rdb$database, so their expected lists do not depend on the fixture's schema.
class ObjectListsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture = new MetadataFixture(); }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }
    Tdm_wyn_Main& dm() { return fixture->dataModule(); }
    static MetadataFixture* fixture;
};

MetadataFixture* ObjectListsTest::fixture = nullptr;

// rdb$database holds exactly one row, so each part of the union adds one: a repeated name, an
// empty third column and an empty second column are all covered.
const QString threeRows = QStringLiteral("select 'A' as N, 'x y' as V, 'P' as M from rdb$database union all "
                                         "select 'A', 'z', '' from rdb$database union all "
                                         "select 'B', '', 'Q' from rdb$database");

// A line is built as prefix*name=value. The row 'A', 'x y', 'P' gives "P*A=x y". With a third
// column present the star stays even when the prefix is empty, as in "*A=z", and with descriptions
// on, the equals sign stays even without a value, as in "B=".
TEST_F(ObjectListsTest, LineShapesOfGetObjectsAndGetObjectsEx)
{
    struct Case {
        QString sql;
        bool includeDesc;
        bool ex;
        QStringList expected;
    };
    const QString oneColumn = QStringLiteral("select 'A' from rdb$database");
    const QString twoColumns = QStringLiteral("select 'A', 'descr' from rdb$database");
    const QString fourColumns = QStringLiteral("select 'A', 'second', '', 'last' from rdb$database");
    const Case cases[] = {
        {oneColumn, false, false, {"A"}},
        {oneColumn, true, false, {"A="}},
        {twoColumns, true, false, {"A=descr"}},
        {twoColumns, false, false, {"A"}},
        {threeRows, true, false, {"P*A=x y", "*A=z", "Q*B="}},
        // Ex: the value is the last column, the prefix the first non-empty one from the third.
        {fourColumns, true, true, {"last*A=last"}},
        {threeRows, true, true, {"P*A=P", "*A=", "Q*B=Q"}},
    };
    for (const Case& c : cases) {
        // The true passed as third argument empties the list first, so "kept" must be gone. The
        // call after the loop passes false and appends behind it.
        QStringList list{QStringLiteral("kept")};
        if (c.ex)
            dm().GetObjectsEx(c.sql, list, true, c.includeDesc);
        else
            dm().GetObjects(c.sql, list, true, c.includeDesc);
        EXPECT_EQ(list, c.expected) << c.sql.toStdString();
    }
    QStringList appended{QStringLiteral("kept")};
    dm().GetObjects(oneColumn, appended, false, false);
    EXPECT_EQ(appended, (QStringList{"kept", "A"}));
}

TEST_F(ObjectListsTest, DistinctObjectsJoinValuesPerName)
{
    // Names are matched without regard to case, so 'a' joins the line of 'A', which keeps the
    // spelling of its first row. A value seen twice is listed once, and a space inside a value
    // becomes an underscore: 'x y', 'z' and 'z' give "x_y,z".
    QStringList list;
    dm().GetDistinctObjects(QStringLiteral("select 'A', 'x y' from rdb$database union all "
                                           "select 'a', 'z' from rdb$database union all "
                                           "select 'A', 'z' from rdb$database union all "
                                           "select 'B', '' from rdb$database"),
                            list, true);
    EXPECT_EQ(list, (QStringList{"A=x_y,z", "B="}));
}

TEST_F(ObjectListsTest, DependInfoKeepsTheFieldsOfOneObject)
{
    QStringList list{QStringLiteral("old")};
    // Four rows, one survivor: the second has no field, the third belongs to another object, and
    // the fourth differs in case, which counts here.
    dm().GetDependInfo(QStringLiteral("select 'T' as Relation, 'F1' as RDB$FIELD_NAME from rdb$database union all "
                                      "select 'T', null from rdb$database union all "
                                      "select 'U', 'F2' from rdb$database union all "
                                      "select 't', 'F3' from rdb$database"),
                       QString(), QStringLiteral("T"), list);
    EXPECT_EQ(list, QStringList{"F1"});
    // A statement that fails to prepare leaves an empty list instead of the earlier result, and no
    // exception reaches the caller.
    dm().GetDependInfo(QStringLiteral("select broken"), QString(), QStringLiteral("T"), list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ObjectListsTest, LookupsFindPlainAndQuotedNames)
{
    EXPECT_TRUE(dm().IsTable(QStringLiteral("CUSTOMER")));
    EXPECT_FALSE(dm().IsView(QStringLiteral("CUSTOMER")));
    EXPECT_TRUE(dm().IsView(QStringLiteral("V_CUSTOMER_ORDERS")));
    EXPECT_TRUE(dm().IsProcedure(QStringLiteral("ADD_ORDER")));
    EXPECT_FALSE(dm().IsProcedure(QStringLiteral("CUSTOMER")));
    // Names are passed plain, even with quotes in them. The next line uses only the first part of
    // this name, which must not match.
    EXPECT_TRUE(dm().IsTable(MetadataFixture::quotedTable));
    EXPECT_FALSE(dm().IsTable(QStringLiteral("O'Brien")));
    EXPECT_EQ(dm().GetRecordCount(MetadataFixture::quotedTable), 0);
    EXPECT_EQ(dm().GetGenValue(MetadataFixture::quotedGenerator), 0);
}

TEST_F(ObjectListsTest, GeneratorValueKeepsAllSixtyFourBits)
{
    // 2^32 + 1 would come back as 1 if the value passed through 32 bits.
    EXPECT_EQ(dm().GetGenValue(QStringLiteral("G_BIG")), Q_INT64_C(4294967297));
}

TEST_F(ObjectListsTest, DescriptionsByKind)
{
    // The database has a single description, so no name is needed.
    EXPECT_EQ(dm().GetDescription(QString(), otDatabase), QStringLiteral("Fixture database"));
    EXPECT_EQ(dm().GetDescription(QStringLiteral("CUSTOMER"), otTable), QStringLiteral("Customers"));
    EXPECT_EQ(dm().GetDescription(QStringLiteral("ORDERS"), otTable), QString());
    EXPECT_EQ(dm().GetDescription(QStringLiteral("ID"), otField), QString());
    // The name exists as a table but is asked for as an index, so the kind decides and nothing is
    // found.
    EXPECT_EQ(dm().GetDescription(QStringLiteral("CUSTOMER"), otIndex), QString());
}

TEST_F(ObjectListsTest, KindCaptionsAndImages)
{
    struct Case {
        TObjectType type;
        QString caption;
        int image;
    };
    // Kinds without a group caption give an empty text, yet still have an image of their own.
    const Case cases[] = {
        {otDatabase, "Databases", 1}, {otRole, "Roles", 10}, {otField, "Fields", 15}, {otIndex, "Indices", 21},
        {otPrimary, "", 29},          {otUnique, "", 31},    {otCheck, "", 32},       {otData, "", 16},
        {otUser, "Users", 33}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetObjectTypeCaption(c.type), c.caption) << c.type;
        EXPECT_EQ(GetObjectImageIndex(c.type), c.image) << c.type;
    }
}

TEST_F(ObjectListsTest, ExtractObjectKeepsLongLinesWhole)
{
    QStringList lines;
    dm().ExtractObject(QStringLiteral("LONG_LINE"), otProcedure, false, lines);
    // The long line must come back as one list entry, neither wrapped nor split. The failure
    // message is cut to 3000 characters to stay readable.
    EXPECT_TRUE(lines.contains(MetadataFixture::longProcedureLine()))
        << lines.join(QLatin1Char('\n')).left(3000).toStdString();
    // The other side of the rule: no entry may hold several lines of text glued together.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QLatin1Char('\n')));
}

} // namespace
} // namespace wyn::test
