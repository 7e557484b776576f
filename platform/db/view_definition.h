#pragma once
// The DDL of one view as the catalogue holds it: "CREATE VIEW name (columns)
// AS source;", the names in identifier form and the source exactly as its
// author wrote it (quotes, case and comments kept), so that running the text
// again gives the same view.

#include <QString>

namespace db {

class Database;
class Transaction;

// Empty when no view of that name (as stored, upper-case unless quoted) exists.
QString viewDefinition(Database& database, Transaction& transaction, const QString& viewName);

} // namespace db
