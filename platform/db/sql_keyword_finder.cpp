/*
 * Tokenizes the statement once, in the constructor, and gives each token a flag that says whether
 * it stands outside parentheses and is not a literal, quoted name or comment. The searches then
 * walk tokens and flags by the same index, so the two vectors must stay equally long. Offsets
 * taken and returned are positions in the whole text, and nothing changes after construction.
 */
#include "platform/db/sql_keyword_finder.h"

#include <QStringList>

#include <algorithm>

namespace db {

namespace {

bool isParenthesis(QStringView source, QChar which)
{
    return source.size() == 1 && source.front() == which;
}

bool isHidden(SqlTokenKind kind)
{
    return kind == SqlTokenKind::StringLiteral || kind == SqlTokenKind::QuotedName || kind == SqlTokenKind::Comment;
}

} // namespace

SqlKeywordFinder::SqlKeywordFinder(const QString& sql) : m_text(sql), m_tokens(SqlLexer::tokenize(sql, QString()))
{
    m_outer.reserve(m_tokens.size());
    int depth = 0;
    for (const SqlToken& token : m_tokens) {
        const QStringView source = QStringView(m_text).mid(token.offset, token.length);
        const bool punctuation = token.kind == SqlTokenKind::Punctuation;
        if (punctuation && isParenthesis(source, u'(')) {
            ++depth;
            m_outer.push_back(false);
        } else if (punctuation && isParenthesis(source, u')')) {
            // A stray closing parenthesis leaves the depth at 0. At -1 the test depth == 0 would
            // fail for the words after it.
            depth = std::max(depth - 1, 0);
            m_outer.push_back(false);
        } else {
            // For "a (b) c" the seven flags are true, true, false, false, false, true, true.
            m_outer.push_back(depth == 0 && !isHidden(token.kind));
        }
    }
}

SqlKeywordFinder::Match SqlKeywordFinder::find(const QString& keyword, qsizetype from) const
{
    const QStringList words = keyword.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    for (size_t first = 0; first < m_tokens.size(); ++first) {
        if (m_tokens[first].offset < from || !isOuterWord(first, words.first()))
            continue;
        size_t last = first;
        bool matched = true;
        for (qsizetype index = 1; index < words.size() && matched; ++index) {
            const size_t following = nextCodeIndex(last);
            matched = isOuterWord(following, words.at(index));
            last = following;
        }
        if (matched)
            return {m_tokens[first].offset, m_tokens[last].end() - m_tokens[first].offset};
    }
    return {};
}

qsizetype SqlKeywordFinder::firstCode() const
{
    for (size_t index = 0; index < m_tokens.size(); ++index) {
        if (m_outer[index] && m_tokens[index].kind != SqlTokenKind::WhiteSpace)
            return m_tokens[index].offset;
    }
    return -1;
}

bool SqlKeywordFinder::isOuter(qsizetype offset) const
{
    // Tokens follow one another without gaps, so the one before the first that starts beyond the
    // offset holds the character. A negative offset gives begin().
    const auto after = std::upper_bound(m_tokens.begin(), m_tokens.end(), offset,
                                        [](qsizetype value, const SqlToken& token) { return value < token.offset; });
    if (after == m_tokens.begin() || offset >= m_text.size())
        return false;
    return m_outer[size_t(after - m_tokens.begin()) - 1];
}

bool SqlKeywordFinder::isOuterWord(size_t index, const QString& word) const
{
    if (index >= m_tokens.size() || !m_outer[index] || m_tokens[index].kind != SqlTokenKind::Word)
        return false;
    const SqlToken& token = m_tokens[index];
    return QStringView(m_text).mid(token.offset, token.length).compare(word, Qt::CaseInsensitive) == 0;
}

size_t SqlKeywordFinder::nextCodeIndex(size_t index) const
{
    size_t next = index + 1;
    while (next < m_tokens.size() && m_tokens[next].isBlank())
        ++next;
    return next;
}

} // namespace db
