/*
 * Checks the tokens SqlLexer makes of a text, written out as one line so that an expected result
 * is easy to read and compare. Rows of lexerCases go through a single TEST_P body: it tokenizes
 * the text, renders the tokens with kindName and compares. The same body then checks rules that
 * hold whatever the row, namely that tokens cover the text without gaps and that a text cut at any
 * place still comes to an end. A new row therefore gets those checks for free.
 */
#include "platform/db/sql_lexer.h"

#include <gtest/gtest.h>

#include <QStringList>

using db::SqlLexer;
using db::SqlToken;
using db::SqlTokenKind;

namespace {

// There is no default branch, so compilers that check enum switches point out a kind added later.
// The empty result is for values outside the enumeration.
QString kindName(SqlTokenKind kind)
{
    switch (kind) {
    case SqlTokenKind::Word: return QStringLiteral("word");
    case SqlTokenKind::QuotedName: return QStringLiteral("name");
    case SqlTokenKind::StringLiteral: return QStringLiteral("string");
    case SqlTokenKind::Number: return QStringLiteral("number");
    case SqlTokenKind::Parameter: return QStringLiteral("param");
    case SqlTokenKind::Comment: return QStringLiteral("comment");
    case SqlTokenKind::WhiteSpace: return QStringLiteral("blank");
    case SqlTokenKind::Punctuation: return QStringLiteral("punct");
    case SqlTokenKind::Terminator: return QStringLiteral("term");
    case SqlTokenKind::End: return QStringLiteral("end");
    }
    return {};
}

// The tokens other than white space as kind[source], "open" after one the
// text cut short, "@line" after one that begins below the first line.
QString rendered(const QString& text, const QString& terminator)
{
    QStringList parts;
    for (const SqlToken& token : SqlLexer::tokenize(text, terminator)) {
        // White space is left out of the rendering but not of the tokens; the coverage check in
        // the test body still sees it.
        if (token.kind == SqlTokenKind::WhiteSpace)
            continue;
        QString part = kindName(token.kind) + u'[' + text.mid(token.offset, token.length) + u']';
        if (!token.closed)
            part += QStringLiteral("open");
        if (token.line > 1)
            part += u'@' + QString::number(token.line);
        parts << part;
    }
    return parts.join(u' ');
}

// With an empty terminator nothing ends a statement, and ";" comes out as punctuation.
struct LexerCase {
    const char* name;
    const char* text;
    const char* terminator;
    const char* tokens;
};

// A q literal ends at its closing character followed by a quote, so in q'(a']'b)' the quote after
// a is text. An exponent needs digits: 3e is the number 3 and the word e. A lone carriage return
// ends a "--" comment without starting a new line, so the word after it carries no @2.
const LexerCase lexerCases[] = {
    {"probe: a colon and a quote inside q'{...}' are text", "select q'{it's :x}' from RDB$DATABASE where ID = :ID", ";",
     "word[select] string[q'{it's :x}'] word[from] word[RDB$DATABASE] word[where] word[ID] punct[=] param[:ID]"},
    {"comment markers inside literals and names", "select '/* no', \"-- no\", 'a--b' /* ' \" */ from T", ";",
     "word[select] string['/* no'] punct[,] name[\"-- no\"] punct[,] string['a--b'] comment[/* ' \" */] word[from] "
     "word[T]"},
    {"literal markers inside comments", "-- it's\n/* \"x */ select 1", ";",
     "comment[-- it's] comment[/* \"x */]@2 word[select]@2 number[1]@2"},
    {"doubled quotes stay inside", "select \"Say \"\"hi\"\"\", 'l''an' from T", ";",
     "word[select] name[\"Say \"\"hi\"\"\"] punct[,] string['l''an'] word[from] word[T]"},
    {"-- at the end of the text", "select 1 --", ";", "word[select] number[1] comment[--]"},
    {"-- ends at a carriage return as the server reads it", "select 1 -- a\rwhere x\r\n", ";",
     "word[select] number[1] comment[-- a] word[where] word[x]"},
    {"terminators", "select 1; select 2;", ";", "word[select] number[1] term[;] word[select] number[2] term[;]"},
    {"no terminator: one statement", "select 1; select 2", "",
     "word[select] number[1] punct[;] word[select] number[2]"},
    {"^ under SET TERM, straight after a word", "begin x = 1; end^", "^",
     "word[begin] word[x] punct[=] number[1] punct[;] word[end] term[^]"},
    {"!! of two characters", "end!!select 1 from T!!", "!!",
     "word[end] term[!!] word[select] number[1] word[from] word[T] term[!!]"},
    {"$$ cuts a word as isql does", "end$$", "$$", "word[end] term[$$]"},
    {"a word terminator is a whole word only", "go GO algo good", "GO", "term[go] term[GO] word[algo] word[good]"},
    {"unterminated literal", "select 'abc", ";", "word[select] string['abc]open"},
    {"unterminated quoted name", "select \"abc", ";", "word[select] name[\"abc]open"},
    {"unterminated block comment", "select 1 /* abc", ";", "word[select] number[1] comment[/* abc]open"},
    {"unterminated q literal", "select q'{abc", ";", "word[select] string[q'{abc]open"},
    {"q alone at the end", "select q'", ";", "word[select] word[q] string[']open"},
    {"q'(...)'", "q'(a']'b)'", ";", "string[q'(a']'b)']"},
    {"q'[...]'", "Q'[a)'b]'", ";", "string[Q'[a)'b]']"},
    {"q'{...}'", "q'{a>'b}'", ";", "string[q'{a>'b}']"},
    {"q'<...>'", "q'<a}'b>' x", ";", "string[q'<a}'b>'] word[x]"},
    {"q'x...x' with any other character", "q'!it's!' q'xaxbx'", ";", "string[q'!it's!'] string[q'xaxbx']"},
    {"q' ... ' with a blank, as the server takes it", "q' x ' from", ";", "string[q' x '] word[from]"},
    {"a word ending in q is no q literal", "FAQ'x'", ";", "word[FAQ] string['x']"},
    {"parameters next to punctuation", "values (:A,:B_2$)", ";",
     "word[values] punct[(] param[:A] punct[,] param[:B_2$] punct[)]"},
    {"question marks", "where a=? and b in (?,?)", ";",
     "word[where] word[a] punct[=] param[?] word[and] word[b] word[in] punct[(] param[?] punct[,] param[?] punct[)]"},
    {":: is no parameter, :1 neither", "a::b, :1", ";", "word[a] punct[::] word[b] punct[,] punct[:] number[1]"},
    {"quoted parameter name", ":\"Ma var\"", ";", "param[:\"Ma var\"]"},
    {"numbers", "1 12.5 .5 1e3 2E-4 3e", ";",
     "number[1] number[12.5] number[.5] number[1e3] number[2E-4] number[3] word[e]"},
    {"names with $ and _", "_x RDB$DB_KEY", ";", "word[_x] word[RDB$DB_KEY]"},
    {"lines", "a\n'b\nc'\n\n/*\n*/ d", ";", "word[a] string['b\nc']@2 comment[/*\n*/]@5 word[d]@6"},
    {"empty text", "", ";", ""},
};

class SqlLexerTest : public ::testing::TestWithParam<LexerCase> {};

TEST_P(SqlLexerTest, GivesTheTokensOfTheText)
{
    const LexerCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const QString terminator = QString::fromUtf8(c.terminator);
    EXPECT_EQ(rendered(text, terminator).toStdString(), c.tokens);

    // The tokens cover the text end to end, each at least one character long.
    qsizetype offset = 0;
    // Each token must start where the one before it ended, and the check after the loop catches an
    // uncovered tail. The list holds no End token, so for an empty text it is empty.
    for (const SqlToken& token : SqlLexer::tokenize(text, terminator)) {
        EXPECT_EQ(token.offset, offset);
        EXPECT_GT(token.length, 0);
        offset = token.end();
    }
    EXPECT_EQ(offset, text.size());

    // Every prefix (a text cut anywhere) still ends, in one End token after the last.
    for (qsizetype size = 0; size <= text.size(); ++size) {
        // Cutting leaves literals, comments and numbers unfinished at many places; "select 1 --"
        // has 11 characters and gives 12 texts. As a token takes at least one character, there can
        // be at most size tokens. A lexer that never ended would leave the loop with count at size
        // + 1 and fail the check instead of hanging.
        SqlLexer lexer(text.left(size), terminator);
        int count = 0;
        while (lexer.next().kind != SqlTokenKind::End && count <= size)
            ++count;
        EXPECT_LE(count, size);
        // Asking once more after the end must give End again, so callers may read past it.
        EXPECT_EQ(lexer.next().kind, SqlTokenKind::End);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SqlLexerTest, ::testing::ValuesIn(lexerCases),
                         [](const ::testing::TestParamInfo<LexerCase>& info) {
                             // The case names hold blanks and punctuation, which gtest does not
                             // allow in test names, so the index stands in: the first row is
                             // case_0.
                             return "case_" + std::to_string(info.index);
                         });

} // namespace
