#pragma once
// Finds clause keywords at a statement's own level: outside string literals,
// quoted names, comments and parentheses (sub-selects, function arguments), so
// that a WHERE inside any of them is not the statement's WHERE. Keywords are
// whole words compared without regard to case; the words of one keyword
// ("ORDER BY") may stand apart by blanks and comments, as the server allows.

#include "platform/db/sql_lexer.h"

#include <QString>

#include <vector>

namespace db {

class SqlKeywordFinder {
public:
    struct Match {
        qsizetype offset = -1; // -1 when absent
        qsizetype length = 0;
        bool found() const { return offset >= 0; }
        qsizetype end() const { return offset + length; }
    };

    explicit SqlKeywordFinder(const QString& sql);

    // The first occurrence at the statement's level, beginning at or after
    // `from`, of the keyword ("WHERE", "ORDER BY": its words given apart by spaces).
    Match find(const QString& keyword, qsizetype from = 0) const;
    // Offset of the statement's first own token that is not blank, or -1.
    qsizetype firstCode() const;
    // True when the character at the offset belongs to the statement's level
    // (blanks between its words included).
    bool isOuter(qsizetype offset) const;

private:
    bool isOuterWord(size_t index, const QString& word) const;
    // Index of the next token after `index` that is not blank, or the token count.
    size_t nextCodeIndex(size_t index) const;

    QString m_text;
    std::vector<SqlToken> m_tokens;
    std::vector<bool> m_outer; // one flag a token
};

} // namespace db
