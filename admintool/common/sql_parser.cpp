/*
 * Holds one SQL statement, locates its keywords and swaps single clauses of a SELECT. setSQL
 * normalises the text and lowers the parsed flag; Parse then records where each table keyword
 * first stands and cuts the clause bodies out of m_sql. ReplaceBody parses when the flag is down,
 * edits a copy by the recorded offsets and hands the result back to setSQL, so the next call
 * parses anew. The offsets in m_keywords belong to the exact m_sql they were read from and lose
 * their meaning once it changes.
 */
#include "admintool/common/sql_parser.h"

#include "admintool/common/sql_text_scanner.h"

namespace wyn {

namespace {

QString keywordText(int keyword)
{
    return QString::fromLatin1(TSQLParser::keywordTable().at(std::size_t(keyword)));
}

// Keywords that may stand inside a clause without ending it: SELECT DISTINCT,
// SELECT ALL and the quantified comparisons (> ALL (...)).
bool endsClauses(int keyword)
{
    return keyword != TSQLParser::kwDistinct && keyword != TSQLParser::kwAll;
}

} // namespace

const std::array<const char*, TSQLParser::kwCount>& TSQLParser::keywordTable()
{
    // The order has to match the Keyword enum, whose values index both this table and m_keywords.
    // These spellings are also the ones written into a rewritten statement.
    static const std::array<const char*, kwCount> table = {
        "SELECT",   "UPDATE",     "INSERT", "DELETE", "FROM", "WHERE",       "GROUP BY", "HAVING", "UNION", "PLAN",
        "ORDER BY", "FOR UPDATE", "SET",    "VALUES", "INTO", "TRANSACTION", "DISTINCT", "ALL",    "ASC",   "DESC"};
    return table;
}

void TSQLParser::setSQL(const QString& value)
{
    QString text = SqlTextScanner::lineCommentsToBlockComments(value);
    // Two-character breaks go first, so that one break gives one blank and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QStringLiteral("\n\r"), QStringLiteral(" "));
    text.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
    m_sql = text;
    m_originalSql = text;
    // Bodies and offsets of the former text stay in place until Parse runs; this flag is what
    // makes ReplaceBody refresh them.
    m_parsed = false;
}

int TSQLParser::FindKeyword(const QString& keyword, const QString& text)
{
    const auto match = SqlTextScanner(text).find(keyword);
    return match.found() ? int(match.position + 1) : 0;
}

void TSQLParser::Parse()
{
    m_select.clear();
    m_from.clear();
    m_where.clear();
    m_orderBy.clear();
    m_orderDir = TOrderDir::odAscending;

    const SqlTextScanner scanner(m_sql);
    for (int keyword = 0; keyword < kwCount; ++keyword) {
        const auto match = scanner.find(keywordText(keyword));
        // Offsets count from the start of m_sql. An absent keyword gets start -1, which the tests
        // below and in clauseOf rely on.
        m_keywords[std::size_t(keyword)] = {match.position, match.length};
    }

    // The statement's first word tells its type; leading blanks and comments are passed over.
    const qsizetype first = scanner.firstCode();
    const std::pair<int, TStmtType> kinds[] = {{kwSelect, TStmtType::stSelect},
                                               {kwInsert, TStmtType::stInsert},
                                               {kwUpdate, TStmtType::stUpdate},
                                               {kwDelete, TStmtType::stDelete}};
    for (const auto& [keyword, type] : kinds) {
        // "INSERT INTO T SELECT A FROM U" holds two of these words, but INSERT stands at 0 and
        // SELECT at 14, so it is an insert. The test on first keeps a text without code, where
        // first is -1, from matching the -1 of an absent keyword.
        if (first >= 0 && m_keywords[std::size_t(keyword)].start == first) {
            m_stmtType = type;
            break;
        }
    }

    if (m_stmtType == TStmtType::stSelect) {
        m_select = bodyOf(clauseOf(kwSelect));
        m_from = bodyOf(clauseOf(kwFrom));
        m_where = bodyOf(clauseOf(kwWhere));
        m_orderBy = bodyOf(clauseOf(kwOrderBy));
        if (m_keywords[kwDesc].start >= 0)
            m_orderDir = TOrderDir::odDescending;
    }
    m_parsed = true;
}

TSQLParser::Clause TSQLParser::clauseOf(int keyword) const
{
    const Position& own = m_keywords[std::size_t(keyword)];
    if (own.start < 0)
        return {};
    // The clause runs to the keyword that follows it most closely.
    qsizetype end = m_sql.size();
    for (int other = 0; other < kwCount; ++other) {
        const Position& candidate = m_keywords[std::size_t(other)];
        // ASC and DESC do end a clause: in "SELECT * FROM T ORDER BY NAME DESC" the ORDER BY
        // starts at 16 and DESC at 30, so the body is NAME without its direction.
        if (other != keyword && endsClauses(other) && candidate.start > own.start && candidate.start < end)
            end = candidate.start;
    }
    // The row limits and the lock come after every clause the parser edits.
    const qsizetype limits = limitsStart(own.start + own.length);
    if (limits >= 0 && limits < end)
        end = limits;
    Clause clause;
    clause.keywordStart = own.start;
    clause.bodyStart = own.start + own.length;
    clause.bodyEnd = end;
    // Testing for the blank alone is enough, as setSQL has already turned tabs and line breaks
    // into blanks.
    while (clause.bodyStart < clause.bodyEnd && m_sql.at(clause.bodyStart) == u' ')
        ++clause.bodyStart;
    // Trailing blanks stay outside the clause, so a replacement remains separated from the keyword
    // that follows.
    while (clause.bodyEnd > clause.bodyStart && m_sql.at(clause.bodyEnd - 1) == u' ')
        --clause.bodyEnd;
    return clause;
}

qsizetype TSQLParser::limitsStart(qsizetype from) const
{
    static const char* const limitWords[] = {"ROWS", "OFFSET", "FETCH", "FOR UPDATE", "WITH LOCK"};
    const SqlTextScanner scanner(m_sql);
    qsizetype start = -1;
    for (const char* word : limitWords) {
        const auto match = scanner.find(QString::fromLatin1(word), from);
        // The earliest word wins, whatever its place in the list: in "OFFSET 10 ROWS" the search
        // meets ROWS at 10 first, then OFFSET at 0, and returns 0.
        if (match.found() && (start < 0 || match.position < start))
            start = match.position;
    }
    return start;
}

QString TSQLParser::bodyOf(const Clause& clause) const
{
    return clause.found() ? m_sql.mid(clause.bodyStart, clause.bodyEnd - clause.bodyStart) : QString();
}

QString TSQLParser::ReplaceBody(int clauseKeywordIdx, const QString& body, TOrderDir orderDir)
{
    if (!m_parsed)
        Parse();
    QString statement = m_sql;
    if (m_stmtType == TStmtType::stSelect) {
        switch (clauseKeywordIdx) {
        case kwSelect:
        case kwFrom: {
            const Clause clause = clauseOf(clauseKeywordIdx);
            // Keyword and body are replaced together. With the body COUNT(*), "SELECT A, B FROM T"
            // loses the characters 0 to 10 and becomes "SELECT COUNT(*) FROM T".
            if (clause.found())
                statement.replace(clause.keywordStart, clause.bodyEnd - clause.keywordStart,
                                  keywordText(clauseKeywordIdx) + u' ' + body);
            break;
        }
        case kwWhere: statement = replaceWhere(statement, body); break;
        case kwOrderBy: statement = replaceOrderBy(statement, body, orderDir); break;
        default: break;
        }
    }
    // This has to come after the edits, which still need the old offsets. It also runs for a
    // statement left unchanged, which is then parsed again on the next call.
    setSQL(statement);
    return statement;
}

QString TSQLParser::replaceWhere(QString statement, const QString& body) const
{
    const QString keyword = keywordText(kwWhere) + u' ';
    const Clause where = clauseOf(kwWhere);
    if (where.found()) {
        // An empty body takes the keyword out too; the blanks on both sides of the clause remain.
        statement.replace(where.keywordStart, where.bodyEnd - where.keywordStart,
                          body.isEmpty() ? QString() : keyword + body);
        return statement;
    }
    const Clause from = clauseOf(kwFrom);
    // A new WHERE must stand before GROUP BY and ORDER BY, hence the end of the FROM body: "SELECT
    // A FROM T ORDER BY A" gets it at offset 15, right after T.
    if (!body.isEmpty() && from.found())
        statement.insert(from.bodyEnd, u' ' + keyword + body);
    return statement;
}

QString TSQLParser::replaceOrderBy(QString statement, const QString& body, TOrderDir orderDir) const
{
    const bool descending = orderDir == TOrderDir::odDescending;
    const QString clauseText = body.isEmpty()
        ? QString()
        : keywordText(kwOrderBy) + u' ' + body + (descending ? QStringLiteral(" DESC") : QString());
    const Clause orderBy = clauseOf(kwOrderBy);
    if (orderBy.found()) {
        // The direction word after the old clause goes when the new clause is
        // descending (it would stand twice) or when it is DESC and the new one ascending.
        for (const int direction : {kwDesc, kwAsc}) {
            const Position& word = m_keywords[std::size_t(direction)];
            // Skips a word that stands before the clause end as well as an absent one, whose start
            // is -1.
            if (word.start < orderBy.bodyEnd)
                continue;
            const bool follows = m_sql.mid(orderBy.bodyEnd, word.start - orderBy.bodyEnd).trimmed().isEmpty();
            if (follows && (descending || direction == kwDesc))
                statement.remove(word.start, word.length);
        }
        // The removed direction word stood behind the clause, so the clause's own offsets still
        // fit the shortened text. Replacing first would shift the word.
        statement.replace(orderBy.keywordStart, orderBy.bodyEnd - orderBy.keywordStart, clauseText);
        return statement;
    }
    if (clauseText.isEmpty())
        return statement;
    // ROWS, OFFSET ... FETCH and FOR UPDATE have to follow the ORDER BY.
    const Clause from = clauseOf(kwFrom);
    // Starting at the FROM body keeps a word such as ROWS in the select list from being taken for
    // a row limit.
    const qsizetype limits = limitsStart(from.found() ? from.bodyStart : 0);
    if (limits >= 0)
        return statement.insert(limits, clauseText + u' ');
    return statement + u' ' + clauseText;
}

} // namespace wyn
