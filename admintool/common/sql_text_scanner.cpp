#include "admintool/common/sql_text_scanner.h"

#include <QStringList>

namespace wyn {

namespace {

bool isWhiteSpace(QChar character)
{
    return character == u' ' || character == u'\t' || character == u'\r' || character == u'\n';
}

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

// Skips a quoted text whose quote is doubled inside; returns the index after it.
qsizetype skipQuoted(const QString &text, qsizetype position, QChar quote)
{
    ++position;
    while (position < text.size()) {
        if (text.at(position) == quote) {
            if (position + 1 < text.size() && text.at(position + 1) == quote) {
                position += 2;
                continue;
            }
            return position + 1;
        }
        ++position;
    }
    return position;
}

// q'<delimiter>...<closing delimiter>' literals; returns the index after it,
// or -1 when the text at position is no such literal.
qsizetype skipAlternativeLiteral(const QString &text, qsizetype position)
{
    if (position + 3 >= text.size() || text.at(position).toLower() != u'q' || text.at(position + 1) != u'\'')
        return -1;
    if (position > 0 && SqlTextScanner::isIdentifierCharacter(text.at(position - 1)))
        return -1;
    const QChar opening = text.at(position + 2);
    if (isWhiteSpace(opening))
        return -1;
    const QChar closing = closingDelimiterOf(opening);
    for (qsizetype index = position + 3; index + 1 < text.size(); ++index) {
        if (text.at(index) == closing && text.at(index + 1) == u'\'')
            return index + 2;
    }
    return text.size();
}

bool matchesWordAt(const QString &text, qsizetype position, const QString &word)
{
    if (position + word.size() > text.size())
        return false;
    return QStringView(text).mid(position, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

bool SqlTextScanner::isIdentifierCharacter(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') || (code >= u'0' && code <= u'9')
        || code == u'_' || code == u'$' || (code > 0x7F && character.isLetterOrNumber());
}

SqlTextScanner::SqlTextScanner(const QString &text)
    : m_text(text), m_topLevel(std::size_t(text.size()), false)
{
    int depth = 0;
    qsizetype position = 0;
    while (position < text.size()) {
        const QChar character = text.at(position);
        const QChar next = position + 1 < text.size() ? text.at(position + 1) : QChar();
        qsizetype after = -1;
        if (character == u'\'' || character == u'"')
            after = skipQuoted(text, position, character);
        else if (character == u'/' && next == u'*') {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), position + 2);
            after = close < 0 ? text.size() : close + 2;
        } else if (character == u'-' && next == u'-') {
            after = position;
            while (after < text.size() && text.at(after) != u'\r' && text.at(after) != u'\n')
                ++after;
        } else {
            after = skipAlternativeLiteral(text, position);
        }
        if (after >= 0) {
            position = after;
            continue;
        }
        if (character == u'(') {
            ++depth;
        } else if (character == u')') {
            depth = depth > 0 ? depth - 1 : 0;
        } else if (depth == 0) {
            m_topLevel[std::size_t(position)] = true;
        }
        ++position;
    }
}

bool SqlTextScanner::isTopLevel(qsizetype position) const
{
    return position >= 0 && position < m_text.size() && m_topLevel[std::size_t(position)];
}

SqlTextScanner::Match SqlTextScanner::find(const QString &keyword, qsizetype from) const
{
    const QStringList words = keyword.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    for (qsizetype start = qMax<qsizetype>(from, 0); start < m_text.size(); ++start) {
        if (!isTopLevel(start) || !matchesWordAt(m_text, start, words.first()))
            continue;
        if (start > 0 && isIdentifierCharacter(m_text.at(start - 1)))
            continue;
        qsizetype end = start + words.first().size();
        bool matched = true;
        for (qsizetype index = 1; index < words.size() && matched; ++index) {
            const qsizetype gapStart = end;
            while (end < m_text.size() && isTopLevel(end) && isWhiteSpace(m_text.at(end)))
                ++end;
            matched = end > gapStart && isTopLevel(end) && matchesWordAt(m_text, end, words.at(index));
            if (matched)
                end += words.at(index).size();
        }
        if (!matched)
            continue;
        for (qsizetype index = start; index < end && matched; ++index)
            matched = isTopLevel(index);
        if (matched && (end >= m_text.size() || !isIdentifierCharacter(m_text.at(end))))
            return {start, end - start};
    }
    return {};
}

qsizetype SqlTextScanner::firstCode() const
{
    for (qsizetype position = 0; position < m_text.size(); ++position) {
        if (isTopLevel(position) && !isWhiteSpace(m_text.at(position)))
            return position;
    }
    return -1;
}

QString SqlTextScanner::lineCommentsToBlockComments(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    qsizetype position = 0;
    while (position < text.size()) {
        const QChar character = text.at(position);
        const QChar next = position + 1 < text.size() ? text.at(position + 1) : QChar();
        qsizetype after = -1;
        if (character == u'\'' || character == u'"')
            after = skipQuoted(text, position, character);
        else if (character == u'/' && next == u'*') {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), position + 2);
            after = close < 0 ? text.size() : close + 2;
        } else if (character != u'-' || next != u'-') {
            after = skipAlternativeLiteral(text, position);
        }
        if (after >= 0) {
            result += QStringView(text).mid(position, after - position);
            position = after;
            continue;
        }
        if (character == u'-' && next == u'-') {
            qsizetype end = position + 2;
            while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
                ++end;
            QString comment = text.mid(position + 2, end - position - 2);
            comment.replace(QStringLiteral("*/"), QStringLiteral("* /"));
            result += QStringLiteral("/*") + comment + QStringLiteral("*/");
            position = end;
            continue;
        }
        result += character;
        ++position;
    }
    return result;
}

} // namespace wyn
