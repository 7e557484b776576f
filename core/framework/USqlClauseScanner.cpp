#include "core/framework/USqlClauseScanner.h"

#include <QStringList>

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Skips a literal, a quoted name or a comment starting at i; returns the
// offset after it, or i when none starts there.
int skipNonCode(const QString& sql, int i)
{
    const int n = int(sql.size());
    const QChar c = sql.at(i);
    if (c == u'\'' || c == u'"') {
        int j = i + 1;
        while (j < n) {
            if (sql.at(j) == c) {
                if (j + 1 < n && sql.at(j + 1) == c) {   // doubled quote inside
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
        const int end = int(sql.indexOf(u'\n', i));
        return end < 0 ? n : end + 1;
    }
    if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
        const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
        return end < 0 ? n : end + 2;
    }
    return i;
}

int skipBlanksAndComments(const QString& sql, int i)
{
    const int n = int(sql.size());
    while (i < n) {
        if (sql.at(i).isSpace()) {
            ++i;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == u'-' || c == u'/') {
            const int after = skipNonCode(sql, i);
            if (after != i) {
                i = after;
                continue;
            }
        }
        break;
    }
    return i;
}

// The word starting at i (i at a word character), as an end offset.
int wordEnd(const QString& sql, int i)
{
    while (i < sql.size() && isWordChar(sql.at(i)))
        ++i;
    return i;
}

bool wordAt(const QString& sql, int start, int end, const QString& word)
{
    return end - start == word.size() && QStringView(sql).mid(start, end - start).compare(word, Qt::CaseInsensitive) == 0;
}

// True when the words follow one another from start (blanks and comments between).
bool sequenceAt(const QString& sql, int start, const QStringList& words)
{
    int i = start;
    for (int w = 0; w < words.size(); ++w) {
        if (w > 0)
            i = skipBlanksAndComments(sql, i);
        if (i >= sql.size() || !isWordChar(sql.at(i)))
            return false;
        const int end = wordEnd(sql, i);
        if (!wordAt(sql, i, end, words.at(w)))
            return false;
        i = end;
    }
    return true;
}

} // namespace

int TSqlClauseScanner::findKeywords(const QString& sql, const QString& keywords)
{
    const QStringList words = keywords.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return -1;
    const int n = int(sql.size());
    int depth = 0;
    int i = 0;
    while (i < n) {
        const int after = skipNonCode(sql, i);
        if (after != i) {
            i = after;
            continue;
        }
        const QChar c = sql.at(i);
        if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            if (depth > 0)
                --depth;
            ++i;
        } else if (isWordChar(c)) {
            if (depth == 0 && sequenceAt(sql, i, words))
                return i;
            i = wordEnd(sql, i);
        } else {
            ++i;
        }
    }
    return -1;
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
    const int start = skipBlanksAndComments(text, 0);
    return start < text.size() && isWordChar(text.at(start)) && wordAt(text, start, wordEnd(text, start), keyword);
}

int TSqlClauseScanner::skipLeadingKeyword(const QString& text, const QString& keyword)
{
    if (!startsWithKeyword(text, keyword))
        return 0;
    const int start = skipBlanksAndComments(text, 0);
    return wordEnd(text, start);
}
