/*
 * Locates keywords in SQL text and returns offsets into that same text, so a caller can cut or
 * insert there directly. The find methods all go through findKeywords, while the two
 * leading-keyword methods read just the first meaningful token with the lexer.
 */
#include "core/framework/USqlClauseScanner.h"

#include "platform/db/sql_keyword_finder.h"
#include "platform/db/sql_lexer.h"

namespace {

// The text's first token that is neither blank nor comment.
db::SqlToken leadingWord(const QString& text)
{
    db::SqlLexer lexer(text, QString());
    db::SqlToken token = lexer.next();
    while (token.isBlank())
        token = lexer.next();
    return token;
}

} // namespace

int TSqlClauseScanner::findKeywords(const QString& sql, const QString& keywords)
{
    return int(db::SqlKeywordFinder(sql).find(keywords).offset);
}

int TSqlClauseScanner::findWhere(const QString& sql)
{
    return findKeywords(sql, QStringLiteral("WHERE"));
}

int TSqlClauseScanner::findOrderBy(const QString& sql)
{
    return findKeywords(sql, QStringLiteral("ORDER BY"));
}

bool TSqlClauseScanner::startsWithKeyword(const QString& text, const QString& keyword)
{
    const db::SqlToken word = leadingWord(text);
    // The kind is tested too, so a token that is not a plain word cannot match by its letters.
    return word.kind == db::SqlTokenKind::Word
        && QStringView(text).mid(word.offset, word.length).compare(keyword, Qt::CaseInsensitive) == 0;
}

int TSqlClauseScanner::skipLeadingKeyword(const QString& text, const QString& keyword)
{
    // With "  where A = 1" and "WHERE" the result is 7, two blanks plus five letters; without the
    // keyword it is 0, which leaves the whole text.
    return startsWithKeyword(text, keyword) ? int(leadingWord(text).end()) : 0;
}
