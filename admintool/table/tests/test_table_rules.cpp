// The pure rules of the table window: statement texts, the filter's state,
// sort entries and markers, the page's rewritten statements and the
// editing statements' parameters.

#include "admintool/table/data_page_rules.h"
#include "admintool/table/edit_statement.h"
#include "admintool/table/table_catalogue.h"
#include "admintool/table/table_statements.h"

#include <gtest/gtest.h>

using namespace wyn;

namespace {

// Literals are read as UTF-8, so a case may hold characters outside ASCII and still compare
// correctly with a QString.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// A double quote inside a name is doubled and the whole name is then quoted, so Na"me becomes
// "Na""me". The same form serves columns, tables, the VW_ view name and the named parameters after
// the colon. Lists in select and view texts break with CR LF, and the comparison is exact, so a
// bare LF would fail.
TEST(TableStatements, SelectViewAndRequiredInsertQuoteEveryName)
{
    const QStringList fields{q("ID"), q("Na\"me")};
    struct Case {
        QString actual;
        const char* expected;
    };
    const Case cases[] = {
        {TTableStatements::Select(fields, q("T")), "select\r\n\"ID\",\r\n\"Na\"\"me\"\r\nfrom \"T\""},
        {TTableStatements::Select({q("ID")}, q("my table")), "select\r\n\"ID\"\r\nfrom \"my table\""},
        {TTableStatements::ViewDefinition(fields, q("T")),
         "create view \"VW_T\" (\r\n\"ID\",\r\n\"Na\"\"me\"\r\n) as\r\n\r\nselect\r\n\"ID\",\r\n\"Na\"\"me\"\r\nfrom "
         "\"T\""},
        {TTableStatements::InsertRequired(fields, q("T")),
         "insert into \"T\" (\"ID\",\"Na\"\"me\") values (:\"ID\",:\"Na\"\"me\")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, q(c.expected));
}

// Four inputs decide the next state: the text in the box, whether the button was used, the text in
// force and whether the filter is on. Empty text gives off whatever the rest says, and a text that
// differs from the one in force gives on. Only for an unchanged text does the step matter: typing
// keeps the state, the button reverses it.
TEST(DataPageRules, FilterStateFollowsTheUsersStep)
{
    struct Case {
        const char* text;
        bool byAction;
        const char* inForce;
        bool filtered;
        bool expected;
    };
    const Case cases[] = {
        {"", false, "A = 1", true, false}, // an empty box turns it off
        {"", true, "", false, false},
        {"A = 1", false, "", false, true}, // a new text turns it on
        {"A = 1", false, "a = 1", true, true}, // the same text typed twice keeps it on
        {"A = 1", false, "A = 1", false, false}, // the same text keeps it off
        {"A = 1", true, "A = 1", true, false}, // the button toggles
        {"A = 1", true, "", false, true},
        {"B = 2", false, "A = 1", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDataPageRules::nextFiltered(q(c.text), c.byAction, q(c.inForce), c.filtered), c.expected)
            << c.text << " " << c.byAction;
}

// Each sort entry is the column as the statement spells it, followed by = and the direction when
// one is written. Quotes and the case of the direction are kept, so "desc" stays "desc", while
// blanks after a comma are dropped.
TEST(DataPageRules, SortFieldsAndMarkersComeFromTheOrderBy)
{
    struct Case {
        const char* statement;
        QStringList sortFields;
    };
    const Case cases[] = {
        {"select * from T order by NAME desc", {q("NAME=desc")}},
        {"select * from T ORDER BY A,  B DESC", {q("A"), q("B=DESC")}},
        {"select * from T order by \"NAME\"", {q("\"NAME\"")}},
        {"select * from T", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDataPageRules::sortFieldsOf(q(c.statement)), c.sortFields) << c.statement;
    // Markers are -1 for descending, 1 for ascending and 0 for a column outside the sort. The
    // quoted entry "ID" still answers to the bare name ID, which is how a column title can find
    // its own entry.
    const QStringList fields{q("NAME=DESC"), q("\"ID\"")};
    EXPECT_EQ(TDataPageRules::sortMarkerOf(fields, q("NAME")), -1);
    EXPECT_EQ(TDataPageRules::sortMarkerOf(fields, q("ID")), 1);
    EXPECT_EQ(TDataPageRules::sortMarkerOf(fields, q("OTHER")), 0);
}

TEST(DataPageRules, TitleClicksSortAscendingThenReverse)
{
    // Starts as true so that the first check proves the call wrote false, rather than finding an
    // untouched initial value.
    bool descending = true;
    QString statement = q("select * from \"T\" order by NAME desc");
    statement = TDataPageRules::sortedStatement(statement, q("NAME"), &descending);
    EXPECT_FALSE(descending);
    EXPECT_EQ(TDataPageRules::sortMarkerOf(TDataPageRules::sortFieldsOf(statement), q("NAME")), 1);
    // The statement produced by the first click is fed back in. NAME is now ascending, so the
    // second click must reverse it to descending.
    statement = TDataPageRules::sortedStatement(statement, q("NAME"), &descending);
    EXPECT_TRUE(descending);
    EXPECT_EQ(TDataPageRules::sortMarkerOf(TDataPageRules::sortFieldsOf(statement), q("NAME")), -1);
    // A click on another column starts again at ascending, although the last sort was descending,
    // and the new column replaces NAME instead of joining it.
    statement = TDataPageRules::sortedStatement(statement, q("ID"), &descending);
    EXPECT_FALSE(descending);
    // Runs of blanks are collapsed before comparing, so the test fixes the words and their order
    // but not the spacing around the clause.
    EXPECT_EQ(statement.simplified(), q("select * from \"T\" ORDER BY \"ID\""));
}

TEST(DataPageRules, FilterAndCountRewriteTheStatement)
{
    // The condition has to go in before the order by, since SQL accepts no where after it.
    EXPECT_EQ(TDataPageRules::filteredStatement(q("select * from \"T\" order by A"), q("B = 2")),
              q("select * from \"T\" WHERE B = 2 order by A"));
    // An empty filter removes the existing where clause. The blank that stood before it remains,
    // and the expected text includes it.
    EXPECT_EQ(TDataPageRules::filteredStatement(q("select * from \"T\" where B = 2"), QString()),
              q("select * from \"T\" "));
    // Counting keeps the where clause, which changes the result, and drops the order by, which
    // does not.
    EXPECT_EQ(TDataPageRules::countStatement(q("select * from \"T\" where B = 2 order by A")),
              q("SELECT count(*) from \"T\" where B = 2 "));
    // Keywords match in either case, and text after the table name, here an order by, does not
    // prevent the match.
    EXPECT_TRUE(TDataPageRules::startsWithPlainStatement(q("SELECT * FROM \"T\" order by A"), q("T")));
    EXPECT_EQ(TDataPageRules::plainStatement(q("a\"b")), q("select * from \"a\"\"b\""));
    // A size of 10 keeps the first ten of twelve characters, while 0 stands for no limit and
    // returns the text whole.
    EXPECT_EQ(TDataPageRules::cutToSize(q("0123456789AB"), 10), q("0123456789"));
    EXPECT_EQ(TDataPageRules::cutToSize(q("abc"), 0), q("abc"));
}

// Named parameters turn into question marks, and their names are kept in order of appearance so
// that values can be bound by position. A quoted name loses its quotes and doubling, a plain one
// is upper-cased (:x gives X), and the string literal '?:z' passes through unchanged without
// adding a parameter.
TEST(EditStatement, QuotedAndPlainParametersBecomePositionsWithTheirNames)
{
    const TEditStatement parsed = TEditStatement::parse(
        q("update \"T\" set \"Na\"\"me\"=:\"Na\"\"me\", X = :x where \"ID\"=:\"OLD_ID\" and Y = '?:z'"));
    EXPECT_EQ(parsed.serverSql, q("update \"T\" set \"Na\"\"me\"=?, X = ? where \"ID\"=? and Y = '?:z'"));
    EXPECT_EQ(parsed.parameterNames, (QStringList{q("Na\"me"), q("X"), q("OLD_ID")}));
    // The flag tells an old key value from a new one. OLD_ID yields column ID with true, and the
    // later call for ID must set it back to false rather than leave it alone.
    bool old = false;
    EXPECT_EQ(TEditStatement::columnOf(q("OLD_ID"), &old), q("ID"));
    EXPECT_TRUE(old);
    EXPECT_EQ(TEditStatement::columnOf(q("ID"), &old), q("ID"));
    EXPECT_FALSE(old);
}

// The keyword is removed in either case together with the blanks around the value, while the
// quotes of a string default stay. An empty source gives an empty result.
TEST(TableCatalogue, DefaultSourceIsCutAfterItsKeyword)
{
    struct Case {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"DEFAULT 0", "0"}, {"default 'x'", "'x'"}, {"DEFAULT  CURRENT_DATE ", "CURRENT_DATE"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(TTableCatalogue::cutDefault(q(c.source)), q(c.expected)) << c.source;
}

} // namespace
