#pragma once
// The generated schema the administration tool's benchmarks share: 2,000
// tables of 10 columns with keys and indices, 500 views, 500 selectable
// procedures and 1,000 triggers, as one script for the script runner.

#include <QString>

namespace benchschema {

constexpr int TableCount = 2000;
constexpr int ViewCount = 500;
constexpr int ProcedureCount = 500;
constexpr int TriggerCount = 1000;

// Ends with "SET TERM ; ^" and no commit, so callers can add their own statements.
QString generatedSchema();

} // namespace benchschema
