#pragma once
// Tells which characters of an SQL text are the statement's own top-level
// words: outside string literals ('...', q'{...}'), quoted identifiers,
// comments and parentheses (sub-selects, function arguments). Clause keywords
// are looked for only there, so that a WHERE inside a literal, a comment or a
// sub-select does not count as the statement's WHERE. db::SqlKeywordFinder
// reads the text.

#include "platform/db/sql_keyword_finder.h"

#include <QString>

namespace wyn {

class SqlTextScanner {
public:
    struct Match {
        qsizetype position = -1; // 0-based; -1 when absent
        qsizetype length = 0;
        bool found() const { return position >= 0; }
        qsizetype end() const { return position + length; }
    };

    explicit SqlTextScanner(const QString& text);

    bool isTopLevel(qsizetype position) const;
    // The first top-level occurrence at or after `from` of a keyword of one
    // or more words (words apart by any white space or comments), as a whole
    // word and ignoring case.
    Match find(const QString& keyword, qsizetype from = 0) const;
    // The first top-level character that is not white space, or -1.
    qsizetype firstCode() const;

    // "-- ..." comments end at the line break, which the clause parser turns
    // into a blank; as block comments they survive that.
    static QString lineCommentsToBlockComments(const QString& text);

private:
    db::SqlKeywordFinder m_finder;
};

} // namespace wyn
