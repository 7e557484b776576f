#pragma once
// Finds where the clauses of a SELECT statement begin without changing its text:
// keywords are recognised only at the outer level, never inside string
// literals, quoted names, comments or parenthesised sub-selects, and compared
// without regard to case (db::SqlKeywordFinder reads the statement).

#include <QString>

class TSqlClauseScanner {
public:
    // Offset of the first outer "WHERE", or -1.
    static int findWhere(const QString& sql);
    // Offset of the first outer "ORDER BY" (any spacing between the words), or -1.
    static int findOrderBy(const QString& sql);
    // Offset of the first outer occurrence of the keyword sequence ("GROUP BY"), or -1.
    static int findKeywords(const QString& sql, const QString& keywords);
    // True when the text begins, after blanks, with the keyword.
    static bool startsWithKeyword(const QString& text, const QString& keyword);
    // Offset just past the leading keyword (and the blanks before it).
    static int skipLeadingKeyword(const QString& text, const QString& keyword);
};
