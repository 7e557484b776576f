#pragma once
// The script of the extraction wizard: the DROP lines of the chosen objects
// when asked, then the DDL of each object, with its data when asked, in an
// order that replays (ExtractOrder). It runs on whatever attachment it is
// given, so that the wizard can run it off the GUI thread.

#include "admintool/metadata/node_data.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace job {
class Progress;
} // namespace job

namespace wyn {

class TExtractScript {
public:
    struct Options {
        bool extractData = false;
        bool generateDrops = false;
    };

    // progress may be null; a cancel is seen between two objects.
    static QStringList build(db::Database& database, const std::vector<TDBObject>& objects, const Options& options,
                             job::Progress* progress = nullptr);

    // The object's DROP statement, its identifiers quoted for the dialect;
    // nothing for a kind without one (the database node, a user).
    static std::optional<QString> dropLine(const TDBObject& object, int dialect, bool psqlFunction);
};

} // namespace wyn
