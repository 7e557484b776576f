#include "platform/db/named_params.h"

#include <QStringList>

namespace db {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Index just past a literal/identifier opened at `start` with `quote`; a doubled quote stays inside.
qsizetype skipQuoted(const QString& sql, qsizetype start, QChar quote)
{
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

qsizetype skipComment(const QString& sql, qsizetype start)
{
    if (sql[start] == u'-') {
        const qsizetype end = sql.indexOf(u'\n', start);
        return end < 0 ? sql.size() : end;
    }
    const qsizetype end = sql.indexOf(QStringLiteral("*/"), start + 2);
    return end < 0 ? sql.size() : end + 2;
}

bool commentStarts(const QString& sql, qsizetype i)
{
    return i + 1 < sql.size()
        && ((sql[i] == u'-' && sql[i + 1] == u'-') || (sql[i] == u'/' && sql[i + 1] == u'*'));
}

// The first two words of the statement, comments skipped, upper case.
QStringList leadingWords(const QString& sql)
{
    QStringList words;
    qsizetype i = 0;
    while (i < sql.size() && words.size() < 2) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (commentStarts(sql, i)) {
            i = skipComment(sql, i);
        } else if (isNameStart(sql[i])) {
            const qsizetype start = i;
            while (i < sql.size() && isNameChar(sql[i]))
                ++i;
            words << sql.mid(start, i - start).toUpper();
        } else {
            break;
        }
    }
    return words;
}

bool definesPsql(const QString& sql)
{
    const QStringList words = leadingWords(sql);
    const QString first = words.value(0);
    if (first == u"CREATE" || first == u"ALTER" || first == u"RECREATE" || first == u"DECLARE")
        return true;
    return first == u"EXECUTE" && words.value(1) == u"BLOCK";
}

} // namespace

NamedParams NamedParams::parse(const QString& sql)
{
    NamedParams result;
    const bool namesAllowed = !definesPsql(sql);
    result.serverSql.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        qsizetype next = i + 1;
        if (c == u'\'' || c == u'"') {
            next = skipQuoted(sql, i, c);
        } else if (commentStarts(sql, i)) {
            next = skipComment(sql, i);
        } else if (c == u':' && i + 1 < sql.size() && sql[i + 1] == u':') {
            next = i + 2;   // "::" is never a parameter
        } else if (c == u'?') {
            result.positionNames.emplace_back();
        } else if (c == u':' && namesAllowed && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
            next = i + 1;
            while (next < sql.size() && isNameChar(sql[next]))
                ++next;
            result.positionNames.push_back(sql.mid(i + 1, next - i - 1).toUpper());
            result.serverSql += u'?';
            i = next;
            continue;
        }
        result.serverSql += QStringView(sql).mid(i, next - i);
        i = next;
    }
    return result;
}

} // namespace db
