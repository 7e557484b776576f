#pragma once
// Reads, once per run of the attribute table generator, what it plans from:
// the follow-up types and their items, and the database's user tables with
// their fields and primary-key names (views and system tables left out).

#include "core/framework/UAttribTablePlanner.h"

namespace db {
class Database;
}

class TAttribCatalogueReader {
public:
    static TAttribTablePlanner::Definitions definitions(db::Database& database);
    static TAttribTablePlanner::Catalogue catalogue(db::Database& database);
};
