#pragma once
// The attribute table generator's run as a job: the plan is made first, then
// each statement runs in a transaction of its own, and the progress says how
// many of the planned statements are done. A cancel stops between two
// statements; the structure is then part-way, as after a statement the
// server refuses, and the next run completes what is left, since every run
// plans anew from the definitions and the catalogue.

#include "core/framework/UAttribTableGenerator.h"

namespace db {
class Database;
}
namespace job {
class Progress;
}

class TAttribTableJob {
public:
    // True when the run changes the structure (the generator's own result).
    static bool run(db::Database& administrator, const TAttribTableGenerator::Options& options,
                    job::Progress& progress);
};
