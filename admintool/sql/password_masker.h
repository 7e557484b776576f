#pragma once
// Hides the password literal of CREATE USER, ALTER USER and CREATE OR ALTER
// USER statements ("PASSWORD 'secret'" becomes "PASSWORD '********'") before
// the statement is kept anywhere in the clear, such as the history file.

#include <QString>

namespace wyn {

class PasswordMasker {
public:
    static QString mask(const QString& statement);
    static bool isUserStatement(const QString& statement);
};

} // namespace wyn
