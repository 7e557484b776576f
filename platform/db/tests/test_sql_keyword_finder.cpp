/*
 * Checks where SqlKeywordFinder finds a keyword in a statement when literals, quoted names,
 * comments and parentheses are passed over. A match is an offset and a length in the source text,
 * or -1 and 0 when there is none. The second test covers the start offset, firstCode and isOuter
 * on one statement.
 */
#include "platform/db/sql_keyword_finder.h"

#include <gtest/gtest.h>

using db::SqlKeywordFinder;

TEST(SqlKeywordFinder, FindsKeywordsAtTheStatementsOwnLevel)
{
    struct Case {
        const char* sql;
        const char* keyword;
        qsizetype offset;
        qsizetype length;
    };
    const Case cases[] = {
        {"select q'{it's :x}' from RDB$DATABASE where ID = :ID", "WHERE", 38, 5},
        {"select 'where' from T", "WHERE", -1, 0},
        {"select \"WHERE\" from T", "WHERE", -1, 0},
        {"select q' where ' from T", "WHERE", -1, 0},
        {"select (select x from U where y = 1) from T", "WHERE", -1, 0},
        {"select a from T -- where\nwhere a = 1", "WHERE", 25, 5},
        {"select a from T -- c\rwhere a = 1", "WHERE", 21, 5},
        {"select a from T /* where */ where a = 1", "WHERE", 28, 5},
        {"select nowhere, WHERE_X from T", "WHERE", -1, 0},
        {"select a from T ORDER  BY a", "ORDER BY", 16, 9},
        {"select a from T order\r\n  by a", "ORDER BY", 16, 11},
        {"select a from T order /* x */ by a", "ORDER BY", 16, 16},
        {"select a from T order (by) a", "ORDER BY", -1, 0},
        {"select a from T where (a) in (select b from U) order by a", "order by", 47, 8},
        {"select a) from T where a = 1", "WHERE", 17, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const SqlKeywordFinder::Match match =
            SqlKeywordFinder(QString::fromUtf8(c.sql)).find(QString::fromUtf8(c.keyword));
        EXPECT_EQ(match.offset, c.offset);
        EXPECT_EQ(match.length, c.length);
    }
}

TEST(SqlKeywordFinder, StartsWhereAskedAndTellsTheFirstCode)
{
    const SqlKeywordFinder finder(QStringLiteral("/* c */ (select 1) union select 2 from T union select 3 from U"));
    EXPECT_EQ(finder.find(QStringLiteral("UNION")).offset, 19);
    // Position 20 lies inside the first UNION, so the next match is the one at 41.
    EXPECT_EQ(finder.find(QStringLiteral("UNION"), 20).offset, 41);
    // The parenthesis at 8 does not count: blanks, comments and parenthesised text are all passed
    // over, up to the UNION at 19.
    EXPECT_EQ(finder.firstCode(), 19);
    EXPECT_FALSE(finder.isOuter(2)); // comment
    EXPECT_FALSE(finder.isOuter(10)); // inside the parentheses
    EXPECT_TRUE(finder.isOuter(18)); // blank at the statement's level
    EXPECT_TRUE(finder.isOuter(19));
    EXPECT_EQ(SqlKeywordFinder(QStringLiteral(" -- only\n")).firstCode(), -1);
}
