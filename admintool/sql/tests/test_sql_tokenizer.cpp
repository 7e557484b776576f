// Token kinds, texts and the rebuilt statement.

#include "admintool/sql/sql_tokenizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace wyn {
namespace {

using K = SqlTokenKind;

// The tokenizer stands on its first token once constructed, so the loop begins with current() and
// moves on with next(). The EndOfText token is stored before the loop ends, so each list has at
// least one entry and finishes with that kind.
std::vector<std::pair<K, QString>> tokensOf(const QString& text, const QString& terminator = QStringLiteral(";"))
{
    std::vector<std::pair<K, QString>> tokens;
    SqlTokenizer tokenizer(text, terminator);
    for (SqlToken token = tokenizer.current();; token = tokenizer.next()) {
        tokens.emplace_back(token.kind, token.text);
        if (token.kind == K::EndOfText)
            break;
    }
    return tokens;
}

TEST(SqlTokenizer, GivesEveryKind)
{
    // Token texts lose their outer quotes but keep doubled quotes inside, so 'it''s' gives it''s.
    // A parameter loses its colon, comments keep their marks, and a line comment stops before the
    // line break, which becomes white space.
    const auto tokens = tokensOf("select \"My \"\"col\"\"\", 'it''s', :P1, 12.5e3 -- c\r\n/* b */ t.a=(1);");
    const std::vector<std::pair<K, QString>> expected = {
        {K::Identifier, "select"}, {K::WhiteSpace, " "}, {K::QuotedIdentifier, "My \"\"col\"\""},
        {K::Comma, ","},           {K::WhiteSpace, " "}, {K::StringLiteral, "it''s"},
        {K::Comma, ","},           {K::WhiteSpace, " "}, {K::Parameter, "P1"},
        {K::Comma, ","},           {K::WhiteSpace, " "}, {K::Number, "12.5e3"},
        {K::WhiteSpace, " "},      {K::Comment, "-- c"}, {K::WhiteSpace, "\r\n"},
        {K::Comment, "/* b */"},   {K::WhiteSpace, " "}, {K::Identifier, "t"},
        {K::Period, "."},          {K::Identifier, "a"}, {K::Equals, "="},
        {K::LeftParenthesis, "("}, {K::Number, "1"},     {K::RightParenthesis, ")"},
        {K::OtherSymbol, ";"},     {K::EndOfText, ""}};
    EXPECT_EQ(tokens, expected);
}

TEST(SqlTokenizer, AlternativeQuotingIsOneLiteral)
{
    struct Case {
        QString text;
        QString literal;
    };
    // The character after q' decides what closes the literal: a bracket needs its partner, any
    // other listed one repeats itself. The close counts only when a quote follows, so in q'<a>b>'
    // the first > belongs to the text and the result is a>b.
    for (const Case& testCase :
         {Case{"q'{a;'b}'", "a;'b"}, Case{"Q'(x)'", "x"}, Case{"q'!it's!'", "it's"}, Case{"q'<a>b>'", "a>b"}}) {
        const auto tokens = tokensOf(testCase.text);
        // One literal and EndOfText; a quote or semicolon inside that ended it early would give
        // more tokens.
        ASSERT_EQ(tokens.size(), 2u) << testCase.text.toStdString();
        EXPECT_EQ(tokens[0].first, K::StringLiteral);
        EXPECT_EQ(tokens[0].second, testCase.literal);
    }
}

TEST(SqlTokenizer, TerminatorIsOneSymbol)
{
    struct Case {
        QString terminator;
        QString text;
        QString symbol;
    };
    // A terminator of several characters is one token. A word terminator matches in either case,
    // and its token keeps the spelling of the text, so "go" stays "go" when GO is set.
    for (const Case& testCase :
         {Case{"^", "END^", "^"}, Case{"!!", "END!!", "!!"}, Case{"GO", "x GO", "GO"}, Case{"GO", "x go", "go"}}) {
        const auto tokens = tokensOf(testCase.text, testCase.terminator);
        const auto symbol =
            std::find_if(tokens.begin(), tokens.end(), [](const auto& token) { return token.first == K::OtherSymbol; });
        ASSERT_NE(symbol, tokens.end()) << testCase.text.toStdString();
        EXPECT_EQ(symbol->second, testCase.symbol);
    }
    // A word terminator is not the start of a longer word.
    const auto tokens = tokensOf("GOOD", "GO");
    EXPECT_EQ(tokens[0], std::make_pair(K::Identifier, QStringLiteral("GOOD")));
}

TEST(SqlTokenizer, RebuiltStatementIsTheSourceWithoutComments)
{
    const QString source = "select 'a--b', \"x/*y\" /* drop */ from t -- tail\r\nwhere q'{--}' = :p";
    SqlTokenizer tokenizer(source);
    QString rebuilt;
    // source() returns a token as it was written, with quotes and prefixes, whereas token.text has
    // lost them. Joining the texts instead would change the statement.
    for (SqlToken token = tokenizer.current(); token.kind != K::EndOfText; token = tokenizer.next())
        if (token.kind != K::Comment)
            rebuilt += tokenizer.source(token);
    // The blanks on both sides of a removed comment stay, which leaves two before "from". The line
    // break after the tail comment also stays, so the words around it do not run together.
    EXPECT_EQ(rebuilt, "select 'a--b', \"x/*y\"  from t \r\nwhere q'{--}' = :p");
}

TEST(SqlTokenizer, UnclosedLiteralsAndCommentsRunToTheEnd)
{
    // Input without a closing mark must not stall the scan or be split: all of it is one token,
    // followed by EndOfText.
    for (const QString text : {"'abc", "\"abc", "/* abc", "q'{abc"}) {
        const auto tokens = tokensOf(text);
        EXPECT_EQ(tokens.size(), 2u) << text.toStdString();
    }
}

TEST(SqlTokenizer, ReadsAsTheOtherScannersDo)
{
    // "::" holds no parameter, as named parameters read it.
    const auto cast = tokensOf("a::b");
    const std::vector<std::pair<K, QString>> expected = {
        {K::Identifier, "a"}, {K::OtherSymbol, "::"}, {K::Identifier, "b"}, {K::EndOfText, ""}};
    EXPECT_EQ(cast, expected);
    // A terminator that is no word ends the statement straight after a word.
    EXPECT_EQ(tokensOf("end$$", "$$")[1], std::make_pair(K::OtherSymbol, QStringLiteral("$$")));
}

} // namespace
} // namespace wyn
