/*
 * Gives the clause parser its view of an SQL text by passing keyword searches to the platform's
 * keyword finder. The one piece of work done here is the rewriting of line comments, which goes
 * through the lexer so that "--" inside a literal is left alone.
 */
#include "admintool/common/sql_text_scanner.h"

#include "platform/db/sql_lexer.h"

namespace wyn {

SqlTextScanner::SqlTextScanner(const QString& text) : m_finder(text) {}

bool SqlTextScanner::isTopLevel(qsizetype position) const
{
    return m_finder.isOuter(position);
}

SqlTextScanner::Match SqlTextScanner::find(const QString& keyword, qsizetype from) const
{
    const db::SqlKeywordFinder::Match match = m_finder.find(keyword, qMax<qsizetype>(from, 0));
    return {match.offset, match.length};
}

qsizetype SqlTextScanner::firstCode() const
{
    return m_finder.firstCode();
}

QString SqlTextScanner::lineCommentsToBlockComments(const QString& text)
{
    QString result;
    result.reserve(text.size() + 8);
    db::SqlLexer lexer(text, QString());
    for (db::SqlToken token = lexer.next(); token.kind != db::SqlTokenKind::End; token = lexer.next()) {
        const QStringView source = lexer.source(token);
        if (token.kind != db::SqlTokenKind::Comment || !source.startsWith(u"--")) {
            result += source;
            continue;
        }
        QString comment = source.mid(2).toString();
        comment.replace(QStringLiteral("*/"), QStringLiteral("* /"));
        result += QStringLiteral("/*") + comment + QStringLiteral("*/");
    }
    return result;
}

} // namespace wyn
