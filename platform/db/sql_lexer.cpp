/*
 * Reads text one token at a time: next() asks readAt for the token at the current position and
 * moves to its end, so the tokens cover the text without gaps. readAt picks the kind from the
 * first characters, and the endOf functions return the offset just past the token. The order of
 * its tests decides wherever a character could begin more than one kind. Reading changes only the
 * position and the line count, so the terminator can be replaced between two calls.
 */
#include "platform/db/sql_lexer.h"

namespace db {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The server ends a "--" comment at a carriage return as well as at a line feed.
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Brackets pair up in q'(...)', q'[...]', q'{...}' and q'<...>'; any other
// character, a blank included, closes what it opens.
QChar closingDelimiterOf(QChar opening)
{
    switch (opening.unicode()) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return opening;
    }
}

SqlToken makeToken(SqlTokenKind kind, qsizetype offset, qsizetype end, bool closed = true)
{
    SqlToken token;
    token.kind = kind;
    token.offset = offset;
    token.length = end - offset;
    token.closed = closed;
    return token;
}

} // namespace

SqlLexer::SqlLexer(const QString& text, const QString& terminator) : m_text(text), m_terminator(terminator) {}

SqlToken SqlLexer::next()
{
    SqlToken token = readAt(m_position);
    token.line = m_line;
    // Counted after the token has received its line, so a literal that spans lines reports the one
    // it starts on. Only line feeds count: CR LF is one line, a lone carriage return none.
    m_line += int(source(token).count(u'\n'));
    m_position = token.end();
    return token;
}

std::vector<SqlToken> SqlLexer::tokenize(const QString& text, const QString& terminator)
{
    // Tokens hold offsets and no text, so the caller needs the same string to read them.
    std::vector<SqlToken> tokens;
    SqlLexer lexer(text, terminator);
    for (SqlToken token = lexer.next(); token.kind != SqlTokenKind::End; token = lexer.next())
        tokens.push_back(token);
    return tokens;
}

QStringList SqlLexer::leadingWords(const QString& sql, int count)
{
    QStringList words;
    SqlLexer lexer(sql, QString());
    for (SqlToken token = lexer.next(); token.kind != SqlTokenKind::End && words.size() < count; token = lexer.next()) {
        if (!token.isBlank())
            words << lexer.source(token).toString().toUpper();
    }
    return words;
}

SqlToken SqlLexer::readAt(qsizetype position) const
{
    if (position >= m_text.size())
        return makeToken(SqlTokenKind::End, m_text.size(), m_text.size());
    const QChar c = m_text.at(position);
    const QChar following = at(position + 1);
    bool closed = true;
    // Comments and quoted text are tested before the terminator, so a ";" inside them ends no
    // statement.
    if (c == u'-' && following == u'-')
        return makeToken(SqlTokenKind::Comment, position, endOfLineComment(position));
    if (c == u'/' && following == u'*') {
        const qsizetype end = endOfBlockComment(position, &closed);
        return makeToken(SqlTokenKind::Comment, position, end, closed);
    }
    if (c == u'\'' || c == u'"') {
        const qsizetype end = endOfQuoted(position, &closed);
        return makeToken(c == u'"' ? SqlTokenKind::QuotedName : SqlTokenKind::StringLiteral, position, end, closed);
    }
    // Must precede the word test. Otherwise the q would be a word of its own and q'{it's}' would
    // break at the inner quote.
    if (alternativeLiteralAt(position)) {
        const qsizetype end = endOfAlternativeLiteral(position, &closed);
        return makeToken(SqlTokenKind::StringLiteral, position, end, closed);
    }
    // Tested before words and punctuation, which would otherwise take "GO" or ";".
    if (terminatorAt(position))
        return makeToken(SqlTokenKind::Terminator, position, position + m_terminator.size());
    if (c.isSpace())
        return makeToken(SqlTokenKind::WhiteSpace, position, endOfWhiteSpace(position));
    if (isNameStart(c))
        return makeToken(SqlTokenKind::Word, position, endOfWord(position));
    // ".5" is a number, while the dot in a.b falls through to punctuation.
    if (c.isDigit() || (c == u'.' && following.isDigit()))
        return makeToken(SqlTokenKind::Number, position, endOfNumber(position));
    if (parameterAt(position)) {
        const qsizetype end = endOfParameter(position, &closed);
        return makeToken(SqlTokenKind::Parameter, position, end, closed);
    }
    // Takes both colons of a::b at once. If only the first were taken, the second would begin a
    // parameter :b.
    const bool doubleColon = c == u':' && following == u':';
    return makeToken(SqlTokenKind::Punctuation, position, position + (doubleColon ? 2 : 1));
}

bool SqlLexer::terminatorAt(qsizetype position) const
{
    const qsizetype length = m_terminator.size();
    // An empty terminator has to be ruled out first: it would match everywhere with length 0, and
    // next() would stop advancing. Near the end of the text mid() gives a shorter view, which does
    // not compare equal.
    if (length == 0 || QStringView(m_text).mid(position, length).compare(m_terminator, Qt::CaseInsensitive) != 0)
        return false;
    if (terminatorCutsWords())
        return true;
    // A word terminator ("GO") is neither the end nor the start of a longer word ("ALGO", "GOOD").
    return !(position > 0 && isNamePart(m_text.at(position - 1))) && !isNamePart(at(position + length));
}

bool SqlLexer::terminatorCutsWords() const
{
    return !m_terminator.isEmpty() && !m_terminator.front().isLetterOrNumber();
}

bool SqlLexer::alternativeLiteralAt(qsizetype position) const
{
    const QChar c = m_text.at(position);
    // Requires a character after the quote, because endOfAlternativeLiteral reads the delimiter at
    // position + 2.
    return (c == u'q' || c == u'Q') && at(position + 1) == u'\'' && position + 2 < m_text.size();
}

bool SqlLexer::parameterAt(qsizetype position) const
{
    const QChar c = m_text.at(position);
    const QChar following = at(position + 1);
    // A colon before a digit or blank stays punctuation, as in a[1:2].
    return c == u'?' || (c == u':' && (isNameStart(following) || following == u'"'));
}

qsizetype SqlLexer::endOfLineComment(qsizetype position) const
{
    qsizetype end = position + 2;
    // The line break is left out of the comment and begins the white space after it.
    while (end < m_text.size() && !isLineBreak(m_text.at(end)))
        ++end;
    return end;
}

qsizetype SqlLexer::endOfBlockComment(qsizetype position, bool* closed) const
{
    const qsizetype close = m_text.indexOf(QLatin1String("*/"), position + 2);
    *closed = close >= 0;
    return close < 0 ? m_text.size() : close + 2;
}

qsizetype SqlLexer::endOfQuoted(qsizetype position, bool* closed) const
{
    const QChar quote = m_text.at(position);
    qsizetype index = position + 1;
    while (index < m_text.size()) {
        if (m_text.at(index) == quote) {
            // In 'a''b' the quote at 2 is followed by another, so the index moves on to 4, and the
            // quote at 5 ends the literal with 6 returned. At the end of the text at() gives a
            // null character, which differs from the quote. The flag is written only when no end
            // is found, so callers pass it in as true.
            if (at(index + 1) != quote)
                return index + 1;
            ++index; // a doubled quote stands for one and stays inside
        }
        ++index;
    }
    *closed = false;
    return m_text.size();
}

qsizetype SqlLexer::endOfAlternativeLiteral(qsizetype position, bool* closed) const
{
    // position is on the q of q'<opening>...<closing>'
    const QChar closing = closingDelimiterOf(m_text.at(position + 2));
    for (qsizetype index = position + 3; index + 1 < m_text.size(); ++index) {
        // The delimiter closes only directly before a quote: q'(a)b)' runs on to its last
        // parenthesis. Starting at position + 3 keeps the opening delimiter from closing itself.
        if (m_text.at(index) == closing && m_text.at(index + 1) == u'\'')
            return index + 2;
    }
    *closed = false;
    return m_text.size();
}

qsizetype SqlLexer::endOfWord(qsizetype position) const
{
    const bool cuts = terminatorCutsWords();
    qsizetype end = position + 1;
    // "$" may be part of a name, so with the terminator "$$" the word in END$$ has to be cut at
    // offset 3. A terminator such as "GO" is not looked for here, as it never splits a word.
    while (end < m_text.size() && isNamePart(m_text.at(end)) && !(cuts && terminatorAt(end)))
        ++end;
    return end;
}

qsizetype SqlLexer::endOfNumber(qsizetype position) const
{
    qsizetype end = position;
    const auto skipDigits = [&] {
        while (end < m_text.size() && m_text.at(end).isDigit())
            ++end;
    };
    // Skips nothing for ".5", where the dot comes first.
    skipDigits();
    if (at(end) == u'.') {
        ++end;
        skipDigits();
    }
    if (at(end) == u'e' || at(end) == u'E') {
        qsizetype exponent = end + 1;
        if (at(exponent) == u'+' || at(exponent) == u'-')
            ++exponent;
        // The exponent belongs to the number only if a digit follows: 1e3 and 1e-3 are read whole,
        // but 1em gives the number 1 and the word em.
        if (at(exponent).isDigit()) {
            end = exponent;
            skipDigits();
        }
    }
    return end;
}

qsizetype SqlLexer::endOfWhiteSpace(qsizetype position) const
{
    qsizetype end = position + 1;
    while (end < m_text.size() && m_text.at(end).isSpace())
        ++end;
    return end;
}

qsizetype SqlLexer::endOfParameter(qsizetype position, bool* closed) const
{
    if (m_text.at(position) == u'?')
        return position + 1;
    // Starts at the quote behind the colon, so a doubled quote inside :"a""b" is handled as in a
    // quoted name.
    if (at(position + 1) == u'"')
        return endOfQuoted(position + 1, closed);
    qsizetype end = position + 1;
    while (end < m_text.size() && isNamePart(m_text.at(end)))
        ++end;
    return end;
}

} // namespace db
