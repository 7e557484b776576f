#pragma once
// Cuts an SQL script into statements at the current terminator (";" until a
// "SET TERM" changes it), leaving terminators inside string literals
// (including q'{...}' ones), quoted identifiers, "--" and "/* */" comments
// alone, as SqlLexer reads them. Each statement keeps the line on which it
// begins, so failures can be reported where the author will look for them.

#include <QString>

#include <vector>

namespace db {

struct ScriptStatement {
    QString sql; // without its terminator, comments kept
    int line = 0; // 1-based line of its first character that is not blank or comment
};

class ScriptSplitter {
public:
    static std::vector<ScriptStatement> split(const QString& script);

    // The statement's first words upper-cased, comments skipped ("COMMIT", "WORK"): SqlLexer::leadingWords.
    static QStringList leadingWords(const QString& sql, int count);
};

} // namespace db
