#pragma once
// The codes that name attribute views and their columns (CODE_*_SUIV of a
// type, CODE_*_DON of an item): upper-cased, then a letter followed by
// letters, digits and "_", 15 characters at most. A code that passes is
// written as a quoted upper-case name, which is the very name an unquoted
// statement gives; any other code is refused before it reaches a statement.

#include <QString>

#include <optional>

class TAttribCode {
public:
    static constexpr int MaxLength = 15;

    // The code as it is stored and used (upper case), or none when it breaks the rule.
    static std::optional<QString> normalized(const QString& code);
    static bool isValid(const QString& code) { return normalized(code).has_value(); }
    // The code as a quoted name; raises db::DatabaseError naming a refused code.
    static QString quotedName(const QString& code);
};
