#pragma once
// The generated schema the administration tool's benchmarks share: 2,000
// tables of 10 columns with keys and indices, 500 views, 500 selectable
// procedures and 1,000 triggers, as one script for the script runner.

#include "bench/common/quick_mode.h"
#include <QString>

namespace benchschema {

inline const int TableCount = bench::sized(2000, 20);
inline const int ViewCount = bench::sized(500, 5);
inline const int ProcedureCount = bench::sized(500, 5);
inline const int TriggerCount = bench::sized(1000, 10);

// Ends with "SET TERM ; ^" and no commit, so callers can add their own statements.
QString generatedSchema();

} // namespace benchschema
