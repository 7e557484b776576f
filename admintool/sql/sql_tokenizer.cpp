#include "admintool/sql/sql_tokenizer.h"

namespace wyn {

namespace {

bool isIdentifierStart(QChar character)
{
    return character.isLetter() || character == u'_';
}

bool isIdentifierPart(QChar character)
{
    return character.isLetterOrNumber() || character == u'_' || character == u'$';
}

QChar closingDelimiter(QChar opening)
{
    switch (opening.unicode()) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return opening;
    }
}

} // namespace

SqlTokenizer::SqlTokenizer(const QString &text, const QString &terminator)
    : m_terminator(terminator)
{
    reset(text);
}

void SqlTokenizer::reset(const QString &text)
{
    m_text = text;
    m_position = 0;
    readToken();
}

const SqlToken &SqlTokenizer::next()
{
    if (m_current.kind != SqlTokenKind::EndOfText)
        readToken();
    return m_current;
}

void SqlTokenizer::setToken(SqlTokenKind kind, qsizetype end)
{
    m_current.kind = kind;
    m_current.start = m_position;
    m_current.length = end - m_position;
    m_current.text = m_text.mid(m_position, end - m_position);
    m_position = end;
}

bool SqlTokenizer::terminatorAt(qsizetype position) const
{
    const qsizetype length = m_terminator.size();
    if (length == 0 || QStringView(m_text).mid(position, length).compare(m_terminator, Qt::CaseInsensitive) != 0)
        return false;
    // A word terminator ("GO") must not be the start of a longer word ("GOOD").
    if (isIdentifierPart(m_terminator.back()) && position + length < m_text.size()
        && isIdentifierPart(m_text.at(position + length)))
        return false;
    return true;
}

qsizetype SqlTokenizer::endOfQuoted(qsizetype position, QChar quote) const
{
    // position is on the opening quote; a doubled quote stays inside. An
    // unclosed literal runs to the end of the text.
    qsizetype index = position + 1;
    while (index < m_text.size()) {
        if (m_text.at(index) == quote) {
            if (index + 1 < m_text.size() && m_text.at(index + 1) == quote) {
                index += 2;
                continue;
            }
            return index + 1;
        }
        ++index;
    }
    return m_text.size();
}

qsizetype SqlTokenizer::endOfAlternativeLiteral(qsizetype position) const
{
    // position is on the q of q'X...X'.
    const QChar closing = closingDelimiter(m_text.at(position + 2));
    for (qsizetype index = position + 3; index + 1 < m_text.size(); ++index)
        if (m_text.at(index) == closing && m_text.at(index + 1) == u'\'')
            return index + 2;
    return m_text.size();
}

qsizetype SqlTokenizer::endOfNumber(qsizetype position) const
{
    qsizetype index = position;
    auto digits = [&] {
        while (index < m_text.size() && m_text.at(index).isDigit())
            ++index;
    };
    digits();
    if (index < m_text.size() && m_text.at(index) == u'.') {
        ++index;
        digits();
    }
    if (index < m_text.size() && (m_text.at(index) == u'e' || m_text.at(index) == u'E')) {
        qsizetype exponent = index + 1;
        if (exponent < m_text.size() && (m_text.at(exponent) == u'+' || m_text.at(exponent) == u'-'))
            ++exponent;
        if (exponent < m_text.size() && m_text.at(exponent).isDigit()) {
            index = exponent;
            digits();
        }
    }
    return index;
}

void SqlTokenizer::readToken()
{
    const qsizetype size = m_text.size();
    if (m_position >= size) {
        m_current = SqlToken{SqlTokenKind::EndOfText, QString(), size, 0};
        return;
    }
    const QChar character = m_text.at(m_position);
    const QChar following = m_position + 1 < size ? m_text.at(m_position + 1) : QChar();

    if (character == u'-' && following == u'-') {
        qsizetype end = m_position;
        while (end < size && m_text.at(end) != u'\n' && m_text.at(end) != u'\r')
            ++end;
        return setToken(SqlTokenKind::Comment, end);
    }
    if (character == u'/' && following == u'*') {
        const qsizetype close = m_text.indexOf(QLatin1String("*/"), m_position + 2);
        return setToken(SqlTokenKind::Comment, close < 0 ? size : close + 2);
    }
    if (character == u'\'') {
        const qsizetype end = endOfQuoted(m_position, u'\'');
        setToken(SqlTokenKind::StringLiteral, end);
        m_current.text = m_current.text.mid(1, m_current.text.size() - (m_current.text.endsWith(u'\'') && m_current.length > 1 ? 2 : 1));
        return;
    }
    if (character == u'"') {
        const qsizetype end = endOfQuoted(m_position, u'"');
        setToken(SqlTokenKind::QuotedIdentifier, end);
        m_current.text = m_current.text.mid(1, m_current.text.size() - (m_current.text.endsWith(u'"') && m_current.length > 1 ? 2 : 1));
        return;
    }
    if ((character == u'q' || character == u'Q') && following == u'\'' && m_position + 2 < size) {
        const qsizetype end = endOfAlternativeLiteral(m_position);
        setToken(SqlTokenKind::StringLiteral, end);
        m_current.text = m_current.text.mid(3, qMax<qsizetype>(0, m_current.length - 5));
        return;
    }
    if (terminatorAt(m_position))
        return setToken(SqlTokenKind::OtherSymbol, m_position + m_terminator.size());
    if (character.isSpace()) {
        qsizetype end = m_position;
        while (end < size && m_text.at(end).isSpace())
            ++end;
        return setToken(SqlTokenKind::WhiteSpace, end);
    }
    if (isIdentifierStart(character)) {
        qsizetype end = m_position + 1;
        while (end < size && isIdentifierPart(m_text.at(end)))
            ++end;
        return setToken(SqlTokenKind::Identifier, end);
    }
    if (character.isDigit() || (character == u'.' && following.isDigit()))
        return setToken(SqlTokenKind::Number, endOfNumber(m_position));
    if (character == u':' && (isIdentifierStart(following) || following == u'"')) {
        qsizetype end = m_position + 1;
        if (following == u'"')
            end = endOfQuoted(end, u'"');
        else
            while (end < size && isIdentifierPart(m_text.at(end)))
                ++end;
        setToken(SqlTokenKind::Parameter, end);
        m_current.text = m_current.text.mid(1);
        return;
    }
    switch (character.unicode()) {
    case u',': return setToken(SqlTokenKind::Comma, m_position + 1);
    case u'.': return setToken(SqlTokenKind::Period, m_position + 1);
    case u'=': return setToken(SqlTokenKind::Equals, m_position + 1);
    case u'(': return setToken(SqlTokenKind::LeftParenthesis, m_position + 1);
    case u')': return setToken(SqlTokenKind::RightParenthesis, m_position + 1);
    default: return setToken(SqlTokenKind::OtherSymbol, m_position + 1);
    }
}

} // namespace wyn
