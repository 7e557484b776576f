/*
 * Checks a parser that splits a SELECT into its clauses and rewrites one of them in place, leaving
 * the rest of the statement as it stood. Text goes in through setSQL, Parse fills the clause
 * values, and ReplaceBody returns the changed statement and also makes it the parser's new text.
 * Most tests run tables of statements, with a focus on keywords that must not count: those in
 * sub-selects, literals, quoted names and comments. Others cover the statement type, the keyword
 * search and the clean-up of line breaks.
 */
#include "admintool/common/sql_parser.h"

#include <gtest/gtest.h>

using namespace wyn;

namespace {

// The clause texts are expected without their keywords, and an absent clause as an empty string. A
// trailing desc belongs in direction, not in orderBy.
struct ParseCase {
    const char* sql;
    const char* select;
    const char* from;
    const char* where;
    const char* orderBy;
    TOrderDir direction;
};

// clause is the parser's keyword number. In the cases below 4 replaces FROM, 5 WHERE and 10 ORDER
// BY. An empty body removes the clause.
struct ReplaceCase {
    const char* sql;
    int clause;
    const char* body;
    TOrderDir direction;
    const char* expected;
};

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(TSQLParser, ReadsTheClausesOfSelects)
{
    const ParseCase cases[] = {
        {"select * from T order by NAME desc", "*", "T", "", "NAME", TOrderDir::odDescending},
        {"select DESCRIPTION from T", "DESCRIPTION", "T", "", "", TOrderDir::odAscending},
        {"SELECT a, b FROM T WHERE a = 1 ORDER BY b", "a, b", "T", "a = 1", "b", TOrderDir::odAscending},
        {"select distinct a from T", "distinct a", "T", "", "", TOrderDir::odAscending},
        {"select a from T order\r\nby a", "a", "T", "", "a", TOrderDir::odAscending},
        // Keywords inside sub-selects, literals, quoted names and comments are not the statement's.
        {"select a, (select max(b) from U where U.id = T.id order by 1 desc) m from T where c = 'x where y order by z'",
         "a, (select max(b) from U where U.id = T.id order by 1 desc) m", "T", "c = 'x where y order by z'", "",
         TOrderDir::odAscending},
        {"select \"FROM\", FROM_DATE, SORT_DESC from T /* where nothing */ where x in (select y from V)",
         "\"FROM\", FROM_DATE, SORT_DESC", "T /* where nothing */", "x in (select y from V)", "",
         TOrderDir::odAscending},
        {"select a -- order by a\nfrom T where b = 'it''s from here'", "a /* order by a*/", "T",
         "b = 'it''s from here'", "", TOrderDir::odAscending},
        {"select q'{ where }' from T where x > all (select y from U)", "q'{ where }'", "T", "x > all (select y from U)",
         "", TOrderDir::odAscending},
    };
    for (const ParseCase& c : cases) {
        // A new parser for each case matters because the statement type can carry over from one
        // text to the next.
        TSQLParser parser;
        parser.setSQL(q(c.sql));
        parser.Parse();
        EXPECT_TRUE(parser.Parsed());
        EXPECT_EQ(parser.StmtType(), TStmtType::stSelect) << c.sql;
        EXPECT_EQ(parser.Select(), q(c.select)) << c.sql;
        EXPECT_EQ(parser.From(), q(c.from)) << c.sql;
        EXPECT_EQ(parser.Where(), q(c.where)) << c.sql;
        EXPECT_EQ(parser.OrderBy(), q(c.orderBy)) << c.sql;
        EXPECT_EQ(parser.OrderDirection(), c.direction) << c.sql;
    }
}

TEST(TSQLParser, ReplacesRemovesAndAddsClauses)
{
    const auto asc = TOrderDir::odAscending;
    const auto desc = TOrderDir::odDescending;
    // Blanks are part of the contract. Replacing a clause that had asc or desc leaves one behind,
    // as in "ORDER BY NAME ", while one without a direction word leaves none. Removing WHERE keeps
    // the blank before it. A new WHERE goes in ahead of an existing ORDER BY, written keywords are
    // upper case, and the UPDATE comes back unchanged because it is not a SELECT.
    const ReplaceCase cases[] = {
        {"select * from T order by NAME desc", 10, "NAME", asc, "select * from T ORDER BY NAME "},
        {"select * from T order by NAME desc", 10, "X", desc, "select * from T ORDER BY X DESC "},
        {"select * from T order by NAME asc", 10, "X", desc, "select * from T ORDER BY X DESC "},
        {"select * from T", 10, "ID", desc, "select * from T ORDER BY ID DESC"},
        {"select DESCRIPTION from T", 10, "X", asc, "select DESCRIPTION from T ORDER BY X"},
        {"select * from T where A = 1", 5, "", asc, "select * from T "},
        {"select * from T where A = 1", 5, "B = 2", asc, "select * from T WHERE B = 2"},
        {"select * from T", 5, "B = 2", asc, "select * from T WHERE B = 2"},
        {"select * from T order by x", 5, "B = 2", asc, "select * from T WHERE B = 2 order by x"},
        {"select * from T for update", 10, "A", asc, "select * from T ORDER BY A for update"},
        {"select a from T order\nby a", 10, "b", asc, "select a from T ORDER BY b"},
        {"select a, (select b from U order by b) from T where x = 'order by'", 10, "a", asc,
         "select a, (select b from U order by b) from T where x = 'order by' ORDER BY a"},
        {"select a from T where c = (select max(c) from T where d = 1)", 5, "e = 2", asc,
         "select a from T WHERE e = 2"},
        {"select a from T", 4, "U", asc, "select a FROM U"},
        {"update T set a = 1", 10, "a", asc, "update T set a = 1"},
    };
    for (const ReplaceCase& c : cases) {
        TSQLParser parser;
        parser.setSQL(q(c.sql));
        parser.Parse();
        EXPECT_EQ(parser.ReplaceBody(c.clause, q(c.body), c.direction), q(c.expected)) << c.sql;
        // The result replaces the parser's own text, so a second replacement builds on the first.
        // The clause values no longer match that text, hence Parsed turns false, and Parse has to
        // run again before they are read.
        EXPECT_EQ(parser.SQL(), q(c.expected));
        EXPECT_FALSE(parser.Parsed());
    }
}

TEST(TSQLParser, ClausesGoBeforeTheRowLimitsAndTheLock)
{
    const auto asc = TOrderDir::odAscending;
    // ROWS, OFFSET, FETCH, WITH LOCK and FOR UPDATE must stay behind the sorted clause, so a new
    // clause is inserted before them and a replaced one stops short of them. The ROWS inside the
    // sub-select is not the statement's, so there the ORDER BY still goes to the very end.
    const ReplaceCase cases[] = {
        {"select * from T rows 10", 10, "a", asc, "select * from T ORDER BY a rows 10"},
        {"select * from T rows 1 to 5 for update", 10, "a", asc, "select * from T ORDER BY a rows 1 to 5 for update"},
        {"select * from T order by b rows 10", 10, "a", asc, "select * from T ORDER BY a rows 10"},
        {"select * from T offset 2 rows fetch next 3 rows only", 10, "a", asc,
         "select * from T ORDER BY a offset 2 rows fetch next 3 rows only"},
        {"select * from T with lock", 10, "a", asc, "select * from T ORDER BY a with lock"},
        {"select a, (select b from U rows 1) from T", 10, "a", asc,
         "select a, (select b from U rows 1) from T ORDER BY a"},
        {"select * from T rows 10", 5, "B = 2", asc, "select * from T WHERE B = 2 rows 10"},
        {"select * from T where A = 1 rows 10", 5, "B = 2", asc, "select * from T WHERE B = 2 rows 10"},
    };
    for (const ReplaceCase& c : cases) {
        TSQLParser parser;
        parser.setSQL(q(c.sql));
        parser.Parse();
        EXPECT_EQ(parser.ReplaceBody(c.clause, q(c.body), c.direction), q(c.expected)) << c.sql;
    }
    TSQLParser parser;
    parser.setSQL(QStringLiteral("select a from T where b = 1 order by a rows 5"));
    parser.Parse();
    EXPECT_EQ(parser.From(), QStringLiteral("T"));
    EXPECT_EQ(parser.Where(), QStringLiteral("b = 1"));
    // The row limit ends the last clause: "order by a rows 5" gives just "a" as the order.
    EXPECT_EQ(parser.OrderBy(), QStringLiteral("a"));
}

TEST(TSQLParser, TurnsASelectIntoARowCount)
{
    TSQLParser parser;
    parser.setSQL(QStringLiteral("select a, b from T order by a"));
    // ReplaceBody is called here without Parse before it, so it has to work straight from the text
    // set. The order goes first because sorting by a plain column does not fit a bare count(*).
    // That leaves "select a, b from T ", and the second call turns it into "SELECT count(*) from T
    // ".
    parser.ReplaceBody(TSQLParser::kwOrderBy, {}, TOrderDir::odAscending);
    EXPECT_EQ(parser.ReplaceBody(TSQLParser::kwSelect, QStringLiteral("count(*)"), TOrderDir::odAscending),
              QStringLiteral("SELECT count(*) from T "));
    // OriginalSQL also gives the rewritten statement here, not the text that was first set.
    EXPECT_EQ(parser.OriginalSQL(), QStringLiteral("SELECT count(*) from T "));
}

TEST(TSQLParser, TellsTheStatementTypeAndKeepsItForOthers)
{
    TSQLParser parser;
    // One parser runs through the list in order. "execute procedure P" is none of the known types,
    // so it keeps stDelete from the case before it; moving that case changes what it must expect.
    // Leading blanks and comments do not hide the first word.
    const std::pair<const char*, TStmtType> cases[] = {{"insert into T values (1)", TStmtType::stInsert},
                                                       {"  update T set a = 1", TStmtType::stUpdate},
                                                       {"/* x */ delete from T", TStmtType::stDelete},
                                                       {"execute procedure P", TStmtType::stDelete},
                                                       {"select 1 from rdb$database", TStmtType::stSelect}};
    for (const auto& [sql, type] : cases) {
        parser.setSQL(q(sql));
        parser.Parse();
        EXPECT_EQ(parser.StmtType(), type) << sql;
    }
}

TEST(TSQLParser, FindKeywordMatchesWholeWordsAtTheStatementLevel)
{
    // Positions count from 1, and 0 means not found. In "order by a DESC" the keyword starts at
    // 12. Case does not matter, and ORDER BY matches across two blanks. In "select FROM_DATE from
    // T" the name is passed over and the word at 18 is found, and likewise the from inside a
    // comment is skipped.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"DESC", "select DESCRIPTION from T", 0}, {"desc", "order by a DESC", 12},
        {"ORDER BY", "x ORDER  BY y", 3},         {"FROM", "select FROM_DATE from T", 18},
        {"WHERE", "select 'where' from T", 0},    {"WHERE", "select (a where) from T", 0},
        {"FROM", "select a -- from\nfrom T", 18}, {"FROM", "", 0},
    };
    for (const auto& [keyword, text, position] : cases)
        EXPECT_EQ(TSQLParser::FindKeyword(q(keyword), q(text)), position) << keyword << " in " << text;
}

TEST(TSQLParser, NormalisesLineBreaksAndTabsOnly)
{
    TSQLParser parser;
    // A break pair in either order, \r\n or \n\r, becomes one blank, as does a lone \r or a tab.
    // Blanks already there are neither merged nor trimmed, so "\r\n a" gives two and the one at
    // the end stays.
    parser.setSQL(QStringLiteral("select\r\n a,\n\rb,\r c\t from  T "));
    EXPECT_EQ(parser.SQL(), QStringLiteral("select  a, b,  c  from  T "));
}

TEST(TSQLParser, ReadsBlankDelimitedLiteralsAndCommentsBetweenKeywordWords)
{
    TSQLParser parser;
    // The blank after q' is itself the delimiter, so the literal runs up to the next blank
    // followed by a quote, and its where is no clause. The comment between order and by does not
    // split the keyword either.
    parser.setSQL(QStringLiteral("select q' where ' from T order /* by x */ by a"));
    parser.Parse();
    EXPECT_EQ(parser.Select(), QStringLiteral("q' where '"));
    EXPECT_EQ(parser.From(), QStringLiteral("T"));
    EXPECT_EQ(parser.Where(), QString());
    EXPECT_EQ(parser.OrderBy(), QStringLiteral("a"));
    // The replaced stretch reaches from order to the end of the old body, so the comment between
    // the two keyword words disappears with it.
    EXPECT_EQ(parser.ReplaceBody(TSQLParser::kwOrderBy, QStringLiteral("b"), TOrderDir::odAscending),
              QStringLiteral("select q' where ' from T ORDER BY b"));
}
