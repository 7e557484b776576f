// Privilege lists and GRANT/REVOKE statements against the fixture.

#include "admintool/common/wyn_error.h"
#include "admintool/metadata/tests/metadata_fixture.h"

#include <gtest/gtest.h>

namespace wyn::test {
namespace {

// SetUpTestSuite builds the fixture once for the whole suite, so the tests here work on the same
// database. A test that writes grants has to revoke them again, or a later test could see them.
class PrivilegesTest : public ::testing::Test {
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

MetadataFixture* PrivilegesTest::fixture = nullptr;

// An entry is the grantee's kind, a star, the name, an equals sign and the letters. 8 stands for a
// user and 13 for a role. A G belongs to the letter just before it, so 8*U=SGI means SELECT with
// the grant option and INSERT without it.
TEST_F(PrivilegesTest, GrantsGroupLettersWithTheGrantOption)
{
    // The rows (8, U, S, grant option 1), (8, U, I, 0) in this order.
    EXPECT_EQ(PrivilegeLists::groupByName({"8*U=S", "8*U=G", "8*U=I"}), QStringList{"8*U=SGI"});
    // The server returns the rows of one grantee in the order of their letters.
    QStringList list;
    dm().GetGrants(QStringLiteral("CUSTOMER"), list);
    EXPECT_TRUE(list.contains(QStringLiteral("8*U=ISG"))) << list.join(' ').toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("13*R_CLERK=S"))) << list.join(' ').toStdString();
}

TEST_F(PrivilegesTest, UsageAndOtherLettersOfFirebird3AreLeftOut)
{
    QStringList list;
    dm().GetGrantList(QStringLiteral("G_SMALL"), list);
    // The text searched for has no kind number before the star, so an entry for U fails the check
    // whatever kind of grantee it is listed under.
    EXPECT_FALSE(list.join(' ').contains(QStringLiteral("*U="))) << list.join(' ').toStdString();
    dm().GetGrantListForUser(QStringLiteral("U"), otUser, list);
    EXPECT_FALSE(list.join(' ').contains(QStringLiteral("G_SMALL"))) << list.join(' ').toStdString();
}

TEST_F(PrivilegesTest, GrantsForUserCarryTheObjectKind)
{
    QStringList list;
    dm().GetGrantsForUser(QStringLiteral("U"), otUser, list);
    // Here the number before the star is the kind of the object, not of the grantee: 5 for a
    // procedure, 0 for a table. Comparing the whole list also fixes its order and rules out
    // further entries.
    EXPECT_EQ(list, (QStringList{"5*ADD_ORDER=X", "0*CUSTOMER=SGI"}));
    dm().GetGrantsForUser(QStringLiteral("ADD_ORDER"), otProcedure, list);
    EXPECT_EQ(list, QStringList{"0*ORDERS=SI"});
    // The same names as grantees of another kind hold nothing.
    dm().GetGrantsForUser(QStringLiteral("ADD_ORDER"), otUser, list);
    // The list still held the ORDERS entry from the call before, so an empty result also shows
    // that a call replaces the content of the list it is given.
    EXPECT_TRUE(list.isEmpty()) << list.join(' ').toStdString();
    dm().GetGrantsForUser(QStringLiteral("U"), otRole, list);
    EXPECT_TRUE(list.isEmpty()) << list.join(' ').toStdString();
}

TEST_F(PrivilegesTest, StatementTextsByKindAndGrantee)
{
    struct Case {
        bool set;
        TObjectType type;
        QString privileges;
        bool grantOption;
        TGranteeKind grantee;
        QString expected;
    };
    // The texts are compared to the last blank. A table has no kind word, which leaves two blanks
    // after ON, and a GRANT without the option ends in the blank that would come before WITH GRANT
    // OPTION. A user is named without a kind word, while other grantees get theirs, as in TO ROLE.
    const Case cases[] = {
        {true, otTable, "SELECT,INSERT", false, TGranteeKind::User, "GRANT SELECT,INSERT ON  \"T\" TO \"U\" "},
        {true, otTable, "SELECT", true, TGranteeKind::Role, "GRANT SELECT ON  \"T\" TO ROLE \"U\" WITH GRANT OPTION"},
        {false, otProcedure, "EXECUTE", false, TGranteeKind::Procedure,
         "REVOKE EXECUTE ON PROCEDURE \"T\" FROM PROCEDURE \"U\""},
        {true, otFunction, "EXECUTE", false, TGranteeKind::Trigger,
         "GRANT EXECUTE ON FUNCTION \"T\" TO TRIGGER \"U\" "},
        {true, otGenerator, "USAGE", false, TGranteeKind::View, "GRANT USAGE ON GENERATOR \"T\" TO VIEW \"U\" "},
        {false, otException, "USAGE", false, TGranteeKind::User, "REVOKE USAGE ON EXCEPTION \"T\" FROM \"U\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrivilegeStatements::privsStatement(c.set, c.type, "T", "U", c.privileges, c.grantOption, c.grantee),
                  c.expected);
    EXPECT_EQ(PrivilegeStatements::grantOptionStatement(false, otView, "T", "U", "ALL", TGranteeKind::User),
              QStringLiteral("REVOKE GRANT OPTION FOR ALL ON  \"T\" FROM \"U\""));
}

TEST_F(PrivilegesTest, PrivilegeTextOutsideTheKeywordsIsRefusedBeforeAnythingRuns)
{
    // The number of privilege rows is taken before the refused calls and compared after them, so a
    // call that throws but has already granted something fails the test too.
    const QString before =
        fixture->valueElsewhere(QStringLiteral("select count(*) from rdb$user_privileges")).toString();
    // In turn: a second statement after a semicolon, a comma with nothing after it, no text at
    // all, and a keyword followed by more words.
    for (const QString& text : {QStringLiteral("SELECT; DROP TABLE T"), QStringLiteral("SELECT,"), QString(),
                                QStringLiteral("SELECT TO X")}) {
        EXPECT_THROW(dm().SetPrivsTo(true, otTable, "CUSTOMER", "V", text), WynError) << text.toStdString();
        EXPECT_THROW(dm().SetGrantOptionTo(true, otTable, "CUSTOMER", "V", text), WynError);
    }
    EXPECT_EQ(fixture->valueElsewhere(QStringLiteral("select count(*) from rdb$user_privileges")).toString(), before);
    // Lower case, mixed case and blanks around the commas are accepted.
    EXPECT_TRUE(PrivilegeStatements::isValidPrivilegeText(QStringLiteral(" select , Update,ALL")));
}

TEST_F(PrivilegesTest, GrantToAProcedureGranteeWritesAProcedureRow)
{
    dm().SetPrivsTo(true, otTable, QStringLiteral("REGION"), QStringLiteral("USE_NET"), QStringLiteral("SELECT"),
                    TGranteeKind::Procedure);
    const QString sql =
        QStringLiteral("select RDB$USER_TYPE from RDB$USER_PRIVILEGES where RDB$RELATION_NAME = 'REGION' "
                       "and RDB$USER = 'USE_NET'");
    // 5 is the user type of a procedure; a row for a user named USE_NET would carry 8. A missing
    // row gives 0 here and fails as well.
    EXPECT_EQ(fixture->valueElsewhere(sql).toInt(), 5);
    dm().SetPrivsTo(false, otTable, QStringLiteral("REGION"), QStringLiteral("USE_NET"), QStringLiteral("SELECT"),
                    TGranteeKind::Procedure);
    // The revoke has to name the same grantee kind to reach that row. With the row gone the query
    // has no value, and REGION is back as the other tests expect it.
    EXPECT_TRUE(fixture->valueElsewhere(sql).isNull());
}

TEST_F(PrivilegesTest, GrantAndRevokeTheGrantOptionOfARole)
{
    dm().SetGrantTo(true, otTable, QStringLiteral("REGION"), QStringLiteral("R_CLERK"), QStringLiteral("UPDATE"), true,
                    TGranteeKind::Role);
    QStringList list;
    dm().GetGrants(QStringLiteral("REGION"), list);
    EXPECT_TRUE(list.contains(QStringLiteral("13*R_CLERK=UG"))) << list.join(' ').toStdString();
    // This takes away the option and keeps the privilege, so the entry goes from UG to U; the
    // revoke further down then removes the entry itself.
    dm().SetGrantOptionTo(false, otTable, QStringLiteral("REGION"), QStringLiteral("R_CLERK"), QStringLiteral("UPDATE"),
                          TGranteeKind::Role);
    dm().GetGrants(QStringLiteral("REGION"), list);
    EXPECT_TRUE(list.contains(QStringLiteral("13*R_CLERK=U"))) << list.join(' ').toStdString();
    dm().SetGrantTo(false, otTable, QStringLiteral("REGION"), QStringLiteral("R_CLERK"), QStringLiteral("UPDATE"),
                    false, TGranteeKind::Role);
    dm().GetGrants(QStringLiteral("REGION"), list);
    // The bare name is searched for, so no entry of any kind may remain. The checks above are
    // EXPECT and not ASSERT, so the revoke runs even when one of them fails.
    EXPECT_FALSE(list.join(' ').contains(QStringLiteral("R_CLERK")));
}

} // namespace
} // namespace wyn::test
