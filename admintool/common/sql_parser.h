#pragma once
// Reads and rewrites the clauses of one SQL statement: the table window uses
// it to set or drop the ORDER BY of its SELECT, to replace or add the WHERE
// of a filter and to turn the statement into a row count. Clause keywords are
// found as whole words at the statement's own level, so literals, comments
// and sub-selects keep theirs.

#include <QString>
#include <array>

namespace wyn {

enum class TOrderDir { odAscending, odDescending };
enum class TStmtType { stSelect, stUpdate, stInsert, stDelete };

class TSQLParser {
public:
    // Indexes of the keyword table; ReplaceBody takes 0, 4, 5 or 10.
    enum Keyword {
        kwSelect = 0,
        kwUpdate,
        kwInsert,
        kwDelete,
        kwFrom,
        kwWhere,
        kwGroupBy,
        kwHaving,
        kwUnion,
        kwPlan,
        kwOrderBy,
        kwForUpdate,
        kwSet,
        kwValues,
        kwInto,
        kwTransaction,
        kwDistinct,
        kwAll,
        kwAsc,
        kwDesc,
        kwCount
    };
    static const std::array<const char*, kwCount>& keywordTable();

    QString SQL() const { return m_sql; }
    // Line breaks and tabs become blanks ("--" comments become block comments
    // first, so they still end where their line did); nothing is trimmed.
    void setSQL(const QString& value);
    QString OriginalSQL() const { return m_originalSql; }

    TStmtType StmtType() const { return m_stmtType; }
    QString Select() const { return m_select; }
    QString From() const { return m_from; }
    QString Where() const { return m_where; }
    QString OrderBy() const { return m_orderBy; }
    TOrderDir OrderDirection() const { return m_orderDir; }
    bool Parsed() const { return m_parsed; }

    void Parse();
    // The statement with one clause replaced, removed (empty body) or added;
    // it also becomes the parser's SQL. Only SELECT statements are rewritten.
    QString ReplaceBody(int clauseKeywordIdx, const QString& body, TOrderDir orderDir);

    // 1-based position of the keyword at the statement level of the text, 0 when absent.
    static int FindKeyword(const QString& keyword, const QString& text);

private:
    struct Clause {
        qsizetype keywordStart = -1;
        qsizetype bodyStart = -1;
        qsizetype bodyEnd = -1;
        bool found() const { return keywordStart >= 0; }
    };
    struct Position {
        qsizetype start = -1;
        qsizetype length = 0;
    };

    Clause clauseOf(int keyword) const;
    // Where the statement's row limits or lock begin at or after `from`, or -1.
    qsizetype limitsStart(qsizetype from) const;
    QString bodyOf(const Clause& clause) const;
    QString replaceOrderBy(QString statement, const QString& body, TOrderDir orderDir) const;
    QString replaceWhere(QString statement, const QString& body) const;

    QString m_sql;
    QString m_originalSql;
    QString m_select;
    QString m_from;
    QString m_where;
    QString m_orderBy;
    TOrderDir m_orderDir = TOrderDir::odAscending;
    TStmtType m_stmtType = TStmtType::stSelect;
    bool m_parsed = false;
    std::array<Position, kwCount> m_keywords{};
};

} // namespace wyn
