#pragma once
// Turns the options of a SET TRANSACTION statement into the parameters the
// editor's transaction starts with. Firebird 3 answers SET TRANSACTION with a
// transaction object of its own, which the editor could not commit or roll
// back; starting transQuery with the same options keeps one transaction the
// editor controls. Options without a parameter (RESERVING, NAME) raise.

#include <QString>
#include <QStringList>

namespace wyn {

class SetTransactionOptions {
public:
    static bool isSetTransaction(const QString& statement);
    // Raises db::DatabaseError for an option it cannot translate.
    static QStringList parameters(const QString& statement);
};

} // namespace wyn
