#pragma once
// Row counts of the last execution (isc_info_sql_records).

#include <QtGlobal>

namespace db {

struct AffectedRows {
    qint64 selected = 0;
    qint64 inserted = 0;
    qint64 updated = 0;
    qint64 deleted = 0;
};

} // namespace db
