#pragma once
// The order in which chosen objects are written to a script so that it
// replays: each object's DDL after the chosen objects it depends on, the DROP
// lines of dependents before those of what they use. Objects that depend on
// one another in a cycle, and objects with no dependency between them, keep
// the order in which they were chosen.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace wyn {

class ExtractOrder {
public:
    // first depends on second (a foreign key's table on the referenced one, a
    // view on its table, a table on its domain).
    using Dependency = std::pair<QString, QString>;

    // Indices into names; a dependency naming an object outside names, or
    // itself, is ignored.
    static std::vector<int> creationOrder(const QStringList& names, const std::vector<Dependency>& dependencies);
    static std::vector<int> dropOrder(const QStringList& names, const std::vector<Dependency>& dependencies);

    // Every dependency between user objects the catalogue records: foreign
    // keys, RDB$DEPENDENCIES and the domains of table columns.
    static std::vector<Dependency> readDependencies(db::Database& database, db::Transaction* transaction);
};

} // namespace wyn
