#pragma once
// Server account names enter CREATE/ALTER USER, GRANT and REVOKE as bare
// identifiers, so each one is checked before any such statement is built:
// letters, digits and "_", beginning with a letter. Passwords and names of
// persons go in as string literals with their quotes doubled.

#include <QString>

class ServerAccountName {
public:
    static bool isValid(const QString& name);
    // Raises db::DatabaseError naming the refused account.
    static void require(const QString& name);
    // 'text' with every quote doubled.
    static QString quotedLiteral(const QString& text);
};
