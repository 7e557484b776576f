/*
 * Checks how names and texts are quoted for SQL, first as plain strings and then on a real
 * database. The first test compares quoteIdentifier in dialects 3 and 1, delimitedIdentifier and
 * quoteLiteral with fixed results. The second sends quoted names through a Statement and expects
 * the server to hand the same names back.
 */
#include "platform/db/tests/test_support.h"

#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

using db::test::TempDatabase;

TEST(SqlQuoting, QuotesNamesAndTexts)
{
    struct Case {
        QString name;
        QString dialect3;
        QString dialect1;
        QString delimited;
    };
    // Dialect 3, the default, leaves a name bare if it is upper-case ASCII starting with a letter
    // and is not reserved; "Orders", "ORDER" and "_X" all need quotes. Dialect 1 does not quote
    // but turns to upper case, and the delimited form is quoted even where it need not be.
    const std::vector<Case> cases{
        {"NUM_INDIV", "NUM_INDIV", "NUM_INDIV", "\"NUM_INDIV\""},
        {"RDB$RELATIONS", "RDB$RELATIONS", "RDB$RELATIONS", "\"RDB$RELATIONS\""},
        {"ATTR_12", "ATTR_12", "ATTR_12", "\"ATTR_12\""},
        {"Orders", "\"Orders\"", "ORDERS", "\"Orders\""},
        {"ORDER", "\"ORDER\"", "ORDER", "\"ORDER\""},
        {"order", "\"order\"", "ORDER", "\"order\""},
        {"Say \"hi\"", "\"Say \"\"hi\"\"\"", "SAY \"HI\"", "\"Say \"\"hi\"\"\""},
        {"_X", "\"_X\"", "_X", "\"_X\""},
        {"1A", "\"1A\"", "1A", "\"1A\""},
        {"NOM CT", "\"NOM CT\"", "NOM CT", "\"NOM CT\""},
        {QStringLiteral("ÉTAT"), QStringLiteral("\"ÉTAT\""), QStringLiteral("ÉTAT"), QStringLiteral("\"ÉTAT\"")},
        {"", "\"\"", "", "\"\""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name.toStdString());
        EXPECT_EQ(db::quoteIdentifier(item.name), item.dialect3);
        EXPECT_EQ(db::quoteIdentifier(item.name, 1), item.dialect1);
        EXPECT_EQ(db::delimitedIdentifier(item.name), item.delimited);
    }
    // Quotes inside are doubled, so a text ending in a quote ends in three: two for the character
    // and one to close.
    EXPECT_EQ(db::quoteLiteral(QStringLiteral("l'an 'deux'")), QStringLiteral("'l''an ''deux'''"));
    EXPECT_EQ(db::quoteLiteral(QString()), QStringLiteral("''"));
    EXPECT_TRUE(db::isReservedWord(QStringLiteral("where")));
    EXPECT_FALSE(db::isReservedWord(QStringLiteral("TYPE")));
}

// Whatever the name, its quoted form names exactly that column on the server.
TEST(SqlQuoting, QuotedNamesReachTheServerAsWritten)
{
    TempDatabase temp;
    db::Transaction transaction(&temp.database());
    const QStringList names{QStringLiteral("WHERE"),     QStringLiteral("ORDER"),     QStringLiteral("Value"),
                            QStringLiteral("NUM_INDIV"), QStringLiteral("TYPE"),      QStringLiteral("a \"b\" c"),
                            QStringLiteral("l'an"),      QStringLiteral("RDB$DB_KEY")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        db::Statement statement(&temp.database(), &transaction);
        // The name serves as value and as alias, so both kinds of quoting are tested at once. The
        // two-argument arg() fills both places in one pass, so a percent sign in the first text
        // cannot be taken for a place marker.
        statement.prepare(
            QStringLiteral("select %1 as %2 from RDB$DATABASE").arg(db::quoteLiteral(name), db::quoteIdentifier(name)));
        statement.execute();
        ASSERT_TRUE(statement.fetch());
        EXPECT_EQ(statement.column(0).alias, name);
        EXPECT_EQ(statement.value(0).toString(), name);
    }
}
