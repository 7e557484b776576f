/*
 * Table-driven checks of how ScriptSplitter cuts a script into statements and which line it
 * reports for them. Rows of splitCases become separate tests run by one TEST_P body, while the
 * last test loops over a second table under a trace of the script. Both compare the number of
 * statements first, then text and line. No database is needed: text goes in and ScriptStatement
 * values come out.
 */
#include "platform/db/script_runner_splitter.h"

#include <gtest/gtest.h>

#include <QStringList>

using db::ScriptSplitter;
using db::ScriptStatement;

namespace {

// A UTF-8 script and the statements it must give, in order; an empty list means that nothing may
// come out.
struct SplitCase {
    const char* name;
    const char* script;
    std::vector<std::pair<const char*, int>> expected; // statement text, line
};

class ScriptSplitterTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ScriptSplitterTest, SplitsIntoStatementsWithTheirLines)
{
    const SplitCase& c = GetParam();
    const std::vector<ScriptStatement> statements = ScriptSplitter::split(QString::fromUtf8(c.script));
    // A wrong count ends the test here, since the loop indexes both lists with the same i.
    ASSERT_EQ(statements.size(), c.expected.size());
    for (size_t i = 0; i < statements.size(); ++i) {
        EXPECT_EQ(statements[i].sql.toStdString(), c.expected[i].first) << "statement " << i;
        EXPECT_EQ(statements[i].line, c.expected[i].second) << "statement " << i;
    }
}

const SplitCase splitCases[] = {
    {"plain",
     "create table T (A integer);\ninsert into T values (1);\n",
     {{"create table T (A integer)", 1}, {"insert into T values (1)", 2}}},
    {"literal_with_terminator",
     "insert into T values ('a;b');\nselect 1 from rdb$database;",
     {{"insert into T values ('a;b')", 1}, {"select 1 from rdb$database", 2}}},
    {"doubled_quote_in_literal", "insert into T values ('l''an;née');", {{"insert into T values ('l''an;née')", 1}}},
    {"quoted_identifier", "create table \"A;B\" (X integer);", {{"create table \"A;B\" (X integer)", 1}}},
    {"alternative_literal",
     "insert into T values (q'{it's; fine}');\ncommit;",
     {{"insert into T values (q'{it's; fine}')", 1}, {"commit", 2}}},
    {"line_comment",
     "-- first; comment\ninsert into T values (1); -- tail; comment\n",
     {{"-- first; comment\ninsert into T values (1)", 2}}},
    {"block_comment", "/* a;\n b; */\ninsert into T values (2);", {{"/* a;\n b; */\ninsert into T values (2)", 3}}},
    {"set_term_procedure",
     "SET TERM ^ ;\nCREATE PROCEDURE P AS\nDECLARE X INTEGER;\nBEGIN\n  X = 1;\nEND^\nSET TERM ; ^\ncommit;",
     {{"CREATE PROCEDURE P AS\nDECLARE X INTEGER;\nBEGIN\n  X = 1;\nEND", 2}, {"commit", 8}}},
    {"missing_last_terminator",
     "select 1 from rdb$database;\nselect 2 from rdb$database",
     {{"select 1 from rdb$database", 1}, {"select 2 from rdb$database", 2}}},
    {"empty_statements", ";;\n  ;\n", {}},
    {"set_term_without_space",
     "set term !!;\ncreate trigger X for T before insert as begin end!!\nset term ;!!\n",
     {{"create trigger X for T before insert as begin end", 2}}},
    {"word_ending_in_q", "insert into FAQ values ('x;y');", {{"insert into FAQ values ('x;y')", 1}}},
};

// gtest takes letters, digits and underscores in these names and wants them unique, so the name of
// a new case must keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptSplitterTest, ::testing::ValuesIn(splitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(ScriptSplitterWords, SkipsCommentsAndUpperCases)
{
    EXPECT_EQ(ScriptSplitter::leadingWords(QStringLiteral("/* x */ -- y\n commit work retain"), 3),
              (QStringList{QStringLiteral("COMMIT"), QStringLiteral("WORK"), QStringLiteral("RETAIN")}));
    // The second argument caps the number of words: with 2 the result stops before DIALECT.
    EXPECT_EQ(ScriptSplitter::leadingWords(QStringLiteral("set sql dialect 3"), 2),
              (QStringList{QStringLiteral("SET"), QStringLiteral("SQL")}));
}

} // namespace

// Cases where the splitter once read the script unlike the server or isql.
TEST(ScriptSplitterReading, CutsAsTheServerReadsTheScript)
{
    struct Case {
        const char* script;
        std::vector<std::pair<const char*, int>> expected;
    };
    const Case cases[] = {
        // A "--" comment ends at a carriage return as well.
        {"-- note\rinsert into T values (1);", {{"-- note\rinsert into T values (1)", 1}}},
        // A word terminator cuts at whole words only, whatever their case.
        {"set term GO;\nselect ALGOL from T go\nselect 2 from T GO",
         {{"select ALGOL from T", 2}, {"select 2 from T", 3}}},
        // Any other terminator cuts straight after a word, as isql does.
        {"set term $$;\nexecute block as begin end$$\nset term ;$$\nselect 1 from T;",
         {{"execute block as begin end", 2}, {"select 1 from T", 4}}},
        {"insert into T values (q' a;b ');", {{"insert into T values (q' a;b ')", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::vector<ScriptStatement> statements = ScriptSplitter::split(QString::fromUtf8(c.script));
        ASSERT_EQ(statements.size(), c.expected.size());
        for (size_t i = 0; i < statements.size(); ++i) {
            EXPECT_EQ(statements[i].sql.toStdString(), c.expected[i].first);
            EXPECT_EQ(statements[i].line, c.expected[i].second);
        }
    }
}
