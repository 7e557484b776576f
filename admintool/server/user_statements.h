#pragma once
// The statements of the user manager: users through Firebird 3's SQL user
// management, roles and role membership. DDL takes no parameters, so every
// name is a quoted identifier and every password or name part a string
// literal, quotes doubled. A name the user typed that is a regular
// identifier is upper-cased first, as the server would have read it bare.

#include <QString>

namespace wyn {

struct TUserRec {
    QString Name;
    QString Password;
    QString First;
    QString Middle;
    QString Last;
    // The password is not kept once its statement has run.
    void forgetPassword() { Password.clear(); }
};

class UserStatements {
public:
    // "sales" as SALES, "Sales Team" and O"Neil as typed.
    static QString typedName(const QString& typed);
    // A name as the server stores it, quoted.
    static QString storedName(const QString& name);

    static QString createUser(const TUserRec& user);
    static QString alterUser(const TUserRec& user);
    static QString dropUser(const QString& storedUserName);
    static QString createRole(const QString& typedRoleName);
    static QString grantMembership(const QString& storedRoleName, const QString& storedUserName);
    static QString revokeMembership(const QString& storedRoleName, const QString& storedUserName);

    // A user's name or name part as read on a connection of that character
    // set. The security database keeps them in UTF-8 (UNICODE_FSS); a
    // connection of character set NONE receives those bytes untranslated and
    // reads them as Latin-1, so they are read again as the UTF-8 they are
    // (bytes that are no valid UTF-8 were written as Latin-1 and stay).
    static QString securityText(const QString& read, const QString& connectionCharset);

private:
    static QString userClauses(const TUserRec& user);
};

} // namespace wyn
