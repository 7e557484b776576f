#pragma once
// A stored script reading a large table through TIBQuery, next to the same
// loop over db::Query in C++, on one generated database.

#include <QString>

namespace benchscript {

// Prints both loops' times and their ratio; false when the database failed.
bool measureDataReading(const QString& databasePath, int rowCount);

} // namespace benchscript
